#include "services/dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/drives.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::services {
namespace {

using platform::DosError;
using platform::DosException;

[[noreturn]] void ThrowErrno(int err) { throw DosException(platform::DosErrorFromErrno(err)); }

// The resolved name; its directory must exist.
platform::ResolvedPath Resolve(const std::string& name) {
  platform::ResolvedPath r = platform::pcDrives().resolve(name);
  if (r.error != DosError::None) throw DosException(r.error);
  if (r.name.empty()) throw DosException(DosError::AccessDenied);  // a root is no file
  return r;
}

bool IsDirectory(const platform::fs::path& p) { return platform::pcDrives().attributes(p) & platform::kAttrDirectory; }

// An open file of the drive, or the DOS error thrown.
platform::UniqueFd Open(const platform::ResolvedPath& r, int flags) {
  DosError error{};
  platform::UniqueFd fd = platform::pcDrives().openFile(r.host, flags | O_CLOEXEC, &error);
  if (!fd) throw DosException(error);
  return fd;
}

// Reads until the buffer is full or the file ends; -1 on an error.
ssize_t ReadFull(int fd, char* buffer, size_t size) {
  // A single read() may deliver less than asked, so reads add up until the block is full. A result
  // smaller than size therefore means that the file ended, not that more is to come.
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

std::string ReadWholeFile(const std::string& name, size_t maxBytes) {
  platform::ResolvedPath r = Resolve(name);
  if (!r.exists) throw DosException(DosError::FileNotFound);
  if (IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_RDONLY);
  std::string bytes;
  char buf[65536];
  while (bytes.size() < maxBytes) {
    ssize_t n = ::read(fd.get(), buf, std::min(sizeof buf, maxBytes - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

void TouchFile(const std::string& name) {
  platform::ResolvedPath r = Resolve(name);
  if (r.exists && IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_WRONLY | O_CREAT | O_APPEND);
  if (::close(fd.release()) != 0) ThrowErrno(errno);
}

void WriteWholeFile(const std::string& name, const std::string& bytes, bool ownerOnly) {
  platform::ResolvedPath r = Resolve(name);
  mode_t mode = 0666;
  if (r.exists) {
    auto st = platform::pcDrives().status(r.host);
    if (!st) throw DosException(DosError::FileNotFound);
    if (S_ISDIR(st->st_mode)) throw DosException(DosError::AccessDenied);
    if (!(st->st_mode & S_IWUSR)) throw DosException(DosError::AccessDenied);  // read-only file
    mode = st->st_mode & 07777;
  }
  if (ownerOnly) mode = 0600;
  DosError error{};
  platform::NewFile file = platform::pcDrives().createFile(r.host, mode, &error);
  if (!file) throw DosException(error);
  if (!platform::WriteAllBytes(file.fd(), bytes)) ThrowErrno(errno);
  error = file.commit();
  if (error != DosError::None) throw DosException(error);
}

void AppendToFile(const std::string& name, const std::string& bytes) {
  platform::ResolvedPath r = Resolve(name);
  if (r.exists && IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_WRONLY | O_CREAT | O_APPEND);
  // One write() with O_APPEND: a line lands whole even when programs append together.
  if (!platform::WriteAllBytes(fd.get(), bytes)) ThrowErrno(errno);
  if (::close(fd.release()) != 0) ThrowErrno(errno);
}

void AppendRecord(const std::string& name, const std::string& record) {
  platform::ResolvedPath r = Resolve(name);
  if (r.exists && IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_WRONLY | O_CREAT | O_APPEND);
  // The lock keeps a taken-back record from taking another writer's with it; a writer
  // that holds it too long (a stopped program) is not waited for past a second.
  bool locked = false;
  for (int tries = 0; tries < 100 && !(locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0); ++tries) ::usleep(10000);
  struct stat before {};
  const bool sized = ::fstat(fd.get(), &before) == 0;
  ssize_t written;
  do written = ::write(fd.get(), record.data(), record.size());
  while (written < 0 && errno == EINTR);
  const int writeErrno = errno;
  if (written != static_cast<ssize_t>(record.size())) {
    if (written > 0 && locked && sized) (void)::ftruncate(fd.get(), before.st_size);
    if (written >= 0) throw DosException(DosError::DiskFull);
    ThrowErrno(writeErrno);
  }
  if (::close(fd.release()) != 0) ThrowErrno(errno);
}

// The DOS path of `name` and what stands under it when that is no file; for a name that
// does not resolve because something DOS cannot see holds it, through its directory.
std::pair<std::string, std::string> NameAndStanding(const std::string& name) {
  platform::ResolvedPath r = platform::pcDrives().resolve(name);
  if (r.error == DosError::None) return {r.dosPath, platform::pcDrives().whatStandsAt(r.host)};
  const size_t cut = name.find_last_of("\\:");
  if (cut == std::string::npos && name.empty()) return {name, {}};
  const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  const std::string directory =
      cut == std::string::npos ? "." : name.substr(0, name[cut] == ':' || cut == 0 || name[cut - 1] == ':' ? cut + 1 : cut);
  r = platform::pcDrives().resolve(directory);
  if (r.error != DosError::None || last.empty()) return {name, {}};
  const std::string path = r.dosPath + (r.dosPath.back() == '\\' ? "" : "\\") + last;
  return {path, platform::pcDrives().whatStandsAt(r.host / last)};
}

// Runs `use` on the file `name`; a DOS error it throws names the file, and what stands
// under the name when that is no file (the shell's end screen shows both).
template <typename Use>
auto NamingTheFile(const std::string& name, Use&& use) {
  try {
    return use();
  } catch (const DosException& e) {
    if (!e.file.empty()) throw;
    auto [path, standing] = NameAndStanding(name);
    throw DosException(e.error, std::move(path), std::move(standing));
  }
}

}  // namespace

std::string ReadDosFile(const std::string& name, size_t maxBytes) {
  return NamingTheFile(name, [&] { return ReadWholeFile(name, maxBytes); });
}

void TouchDosFile(const std::string& name) {
  NamingTheFile(name, [&] { TouchFile(name); });
}

void WriteDosFile(const std::string& name, const std::string& bytes, bool ownerOnly) {
  NamingTheFile(name, [&] { WriteWholeFile(name, bytes, ownerOnly); });
}

void AppendDosFile(const std::string& name, const std::string& bytes) {
  NamingTheFile(name, [&] { AppendToFile(name, bytes); });
}

void AppendDosRecord(const std::string& name, const std::string& record) {
  NamingTheFile(name, [&] { AppendRecord(name, record); });
}

std::string HostPathOf(const std::string& name) {
  platform::ResolvedPath r = platform::pcDrives().resolve(name);
  if (r.error != DosError::None) return {};
  return r.host.string();
}

bool DeleteDosFile(const std::string& name) {
  platform::ResolvedPath r = platform::pcDrives().resolve(name);
  if (r.error != DosError::None || !r.exists || r.name.empty() || IsDirectory(r.host)) return false;
  return platform::pcDrives().removeFile(r.host) == DosError::None;
}

namespace {

// Host files of DOS names, reading each directory once.
class DirectoryLookup {
 public:
  // The host path of an existing plain file; nothing for a missing one or a directory.
  std::optional<platform::fs::path> file(const std::string& dosName) {
    const auto [directory, name] = find(dosName);
    auto found = directory.files.find(name);
    if (found == directory.files.end()) return std::nullopt;
    return directory.host / found->second;
  }
  // The entry of an existing plain file, with its size and date (the directory's
  // entries are all read at the first one asked for).
  std::optional<platform::DosDirEntry> entry(const std::string& dosName) {
    auto [directory, name] = find(dosName);
    if (!directory.files.count(name)) return std::nullopt;
    if (!directory.listed) {
      for (platform::DosDirEntry& e : platform::pcDrives().list(directory.host))
        directory.entries.emplace(e.name, std::move(e));
      directory.listed = true;
    }
    auto found = directory.entries.find(name);
    if (found == directory.entries.end()) return std::nullopt;
    return found->second;
  }

 private:
  struct Directory {
    platform::fs::path host;
    std::map<std::string, std::string> files;  // DOS name -> host name
    bool listed = false;
    std::map<std::string, platform::DosDirEntry> entries;  // DOS name -> entry, once listed
  };
  std::pair<Directory&, std::string> find(const std::string& dosName) {
    const size_t split = dosName.find_last_of("\\:");
    const std::string directory = split == std::string::npos ? "" : dosName.substr(0, split + 1);
    std::string name = dosName.substr(split == std::string::npos ? 0 : split + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto [at, added] = directories_.try_emplace(directory);
    if (added) at->second = read(directory);
    return {at->second, name};
  }
  Directory read(const std::string& directory) const {
    Directory files;
    const platform::Drives& drives = platform::pcDrives();
    platform::ResolvedPath dir = drives.resolve(directory.empty() ? "." : directory);
    if (dir.error != DosError::None || !dir.exists || !dir.directory) return files;
    files.host = dir.host;
    for (auto& [dosName, hostName] : drives.fileNames(dir.host)) files.files[dosName] = std::move(hostName);
    return files;
  }
  std::map<std::string, Directory> directories_;
};

bool SameBytesInAnotherFile(const platform::fs::path& a, const platform::fs::path& b) {
  platform::UniqueFd fa = platform::pcDrives().openFile(a, O_RDONLY);
  platform::UniqueFd fb = fa ? platform::pcDrives().openFile(b, O_RDONLY) : platform::UniqueFd();
  bool same = fa && fb;
  struct stat sa {}, sb {};
  if (same)
    same = ::fstat(fa.get(), &sa) == 0 && ::fstat(fb.get(), &sb) == 0 && sa.st_size == sb.st_size &&
           (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino);
  static char bufA[65536], bufB[65536];
  // The sizes are equal: each block is read to its end and no read is spent finding it.
  for (off_t left = same ? sa.st_size : 0; same && left > 0;) {
    const size_t block = static_cast<size_t>(std::min<off_t>(left, sizeof bufA));
    ssize_t n = ReadFull(fa.get(), bufA, block);
    ssize_t m = ReadFull(fb.get(), bufB, block);
    same = n == static_cast<ssize_t>(block) && m == n && std::memcmp(bufA, bufB, block) == 0;
    left -= static_cast<off_t>(block);
  }
  return same;
}

}  // namespace

std::vector<bool> CompleteCopies(const std::vector<std::pair<std::string, std::string>>& pairs) {
  DirectoryLookup lookup;
  std::vector<bool> arrived;
  for (const auto& [original, copy] : pairs) {
    // A missing file on either side gives false for that pair, and the answers stay in the order
    // of the pairs.
    std::optional<platform::fs::path> a = lookup.file(original), b = lookup.file(copy);
    arrived.push_back(a && b && SameBytesInAnotherFile(*a, *b));
  }
  return arrived;
}

std::vector<bool> CopiesOfSameSizeAndDate(const std::vector<std::pair<std::string, std::string>>& pairs) {
  DirectoryLookup lookup;
  std::vector<bool> arrived;
  for (const auto& [original, copy] : pairs) {
    const std::optional<platform::DosDirEntry> a = lookup.entry(original), b = lookup.entry(copy);
    // Without this test a file paired with itself would pass, its size and date being equal. Host
    // paths are compared here, not inodes.
    const bool itself = a && b && lookup.file(original) == lookup.file(copy);
    arrived.push_back(a && b && !itself && a->size == b->size && a->modifiedMs == b->modifiedMs);
  }
  return arrived;
}

std::vector<bool> FilesExist(const std::vector<std::string>& names) {
  DirectoryLookup lookup;
  std::vector<bool> found;
  for (const std::string& name : names) found.push_back(lookup.file(name).has_value());
  return found;
}

std::vector<std::string> FileNames(const std::string& pattern) {
  std::vector<std::string> names;
  for (const platform::DosDirEntry& entry : platform::pcDrives().find(pattern, 0)) names.push_back(entry.name);
  return names;
}

}  // namespace vorn::services
