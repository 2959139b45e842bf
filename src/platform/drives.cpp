#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/drive_alias_table.h"
#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::platform {
namespace {

constexpr const char* kDosAttribXattr = "user.DOSATTRIB";
constexpr const char* kLabelFile = ".vorn-label";
// DOS 3.x counts space in 16-bit cluster numbers: at most 32767 clusters of 64 KB.
constexpr uint64_t kDosSpaceLimit = 32767ull * 65536ull;

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsOwnFile(const std::string& name) { return name.rfind(".vorn", 0) == 0; }

// Whether `inner` is `outer` or lies below it (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

fs::path CanonicalOr(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

// The DOS attribute bits kept in user.DOSATTRIB, or -1 when there is no usable value.
int ReadDosAttribXattr(const fs::path& host) {
  char buf[64];
  ssize_t n = ::getxattr(host.c_str(), kDosAttribXattr, buf, sizeof buf - 1);
  if (n <= 2) return -1;
  buf[n] = '\0';
  if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return -1;
  char* end = nullptr;
  unsigned long v = std::strtoul(buf + 2, &end, 16);
  if (end == buf + 2) return -1;
  return static_cast<int>(v & 0x37);
}

uint8_t AttributesOf(const fs::path& host, const struct stat& st) {
  bool isDir = S_ISDIR(st.st_mode);
  int stored = ReadDosAttribXattr(host);
  uint8_t a = 0;
  if (stored < 0) a = isDir ? 0 : kAttrArchive;
  else a = static_cast<uint8_t>(stored & (kAttrHidden | kAttrSystem | kAttrArchive));
  if (isDir) a |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

struct PathParts {
  char drive = 0;  // 0: the current drive
  std::string rest;
};

PathParts SplitDrive(std::string_view dosPath) {
  PathParts parts;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    parts.drive = UpperLetter(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  parts.rest = std::string(dosPath);
  return parts;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string CurrentDirectoryText(char letter) {
  const PcState& s = pcState();
  const char* text = s.currentDirectory[letter - 'A'];
  return std::string(text, strnlen(text, kDosPathMax));
}

// A character that may never reach a host path from a DOS name.
bool HasUnsafeChar(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == '/' || c == 127) return true;
  return false;
}

}  // namespace

void Drives::configure(std::vector<DriveConfig> drives) {
  for (auto& d : drives) d.letter = UpperLetter(d.letter);
  drives_ = std::move(drives);
}

const DriveConfig* Drives::find(char letter) const {
  letter = UpperLetter(letter);
  for (const auto& d : drives_)
    if (d.letter == letter) return &d;
  return nullptr;
}

bool Drives::ready(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return false;
  std::error_code ec;
  return fs::is_directory(d->root, ec) && ::access(d->root.c_str(), R_OK | X_OK) == 0;
}

bool Drives::removable(char letter) const {
  const DriveConfig* d = find(letter);
  return d && d->removable;
}

std::vector<DosDirEntry> Drives::list(const fs::path& hostDirectory) const {
  std::vector<DosDirEntry> entries;
  fs::path dir = CanonicalOr(hostDirectory);
  // Links may lead anywhere inside the drive, never outside it.
  fs::path bound = dir;
  for (const auto& d : drives_) {
    fs::path root = CanonicalOr(d.root);
    if (IsWithin(dir, root)) {
      bound = root;
      break;
    }
  }

  std::vector<std::string> names;
  std::vector<struct stat> stats;
  std::error_code ec;
  for (fs::directory_iterator it(hostDirectory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || IsOwnFile(name)) continue;
    fs::path full = hostDirectory / name;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      std::error_code lec;
      fs::path target = fs::canonical(full, lec);
      if (lec || !IsWithin(target, bound)) continue;
      if (::stat(full.c_str(), &st) != 0) continue;
    }
    // Only files and directories: a FIFO or device would block or misbehave when read.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    names.push_back(std::move(name));
    stats.push_back(st);
  }

  auto table = LoadAliasTable(hostDirectory);
  auto before = table;
  std::vector<std::string> dosNames = AssignDosNames(names, table);
  if (table != before) SaveAliasTable(hostDirectory, table);

  for (size_t i = 0; i < names.size(); ++i) {
    if (dosNames[i].empty()) continue;
    DosDirEntry e;
    e.name = dosNames[i];
    e.hostName = names[i];
    const struct stat& st = stats[i];
    e.attributes = AttributesOf(hostDirectory / names[i], st);
    e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    e.modifiedMs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
  return entries;
}

ResolvedPath Drives::resolve(std::string_view dosPath) const {
  ResolvedPath r;
  PathParts parts = SplitDrive(dosPath);
  char letter = parts.drive ? parts.drive : currentDrive();
  r.drive = letter;
  const DriveConfig* d = (letter >= 'A' && letter <= 'Z') ? find(letter) : nullptr;
  if (!d) {
    r.error = DosError::InvalidDrive;
    return r;
  }
  std::error_code ec;
  if (!fs::is_directory(d->root, ec)) {
    r.error = DosError::NotReady;
    return r;
  }
  if (HasUnsafeChar(parts.rest)) {
    r.error = DosError::PathNotFound;
    return r;
  }

  std::vector<std::string> components;
  if (parts.rest.empty() || parts.rest[0] != '\\') components = SplitComponents(CurrentDirectoryText(letter));
  for (auto& c : SplitComponents(parts.rest)) components.push_back(std::move(c));

  // Walk from the root; every directory on the way must exist, the last part need not.
  std::vector<std::string> dosNames;
  std::vector<fs::path> hostDirs{d->root};
  r.exists = true;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& comp = components[i];
    bool last = i + 1 == components.size();
    if (!r.exists) {  // a missing part can only be the last
      r.error = DosError::PathNotFound;
      return r;
    }
    if (comp == ".") continue;
    if (comp == "..") {
      if (!dosNames.empty()) {
        dosNames.pop_back();
        hostDirs.pop_back();
      }
      continue;
    }
    std::string wanted = TruncateTo83(comp);
    if (wanted.empty()) {
      r.error = DosError::PathNotFound;
      return r;
    }
    const fs::path& dir = hostDirs.back();
    bool found = false;
    for (const auto& e : list(dir)) {
      if (e.name != wanted) continue;
      if (!last && !(e.attributes & kAttrDirectory)) break;  // a file where a directory is needed
      dosNames.push_back(e.name);
      hostDirs.push_back(dir / e.hostName);
      found = true;
      break;
    }
    if (found) continue;
    if (!last) {
      r.error = DosError::PathNotFound;
      return r;
    }
    dosNames.push_back(wanted);
    hostDirs.push_back(dir / HostNameForNew(wanted));
    r.exists = false;
    // Something DOS cannot see holds that host name (a link leaving the drive, a FIFO):
    // creating the file would write through it, so the name is refused.
    struct stat st {};
    if (::lstat(hostDirs.back().c_str(), &st) == 0) {
      r.error = DosError::AccessDenied;
      return r;
    }
  }

  r.host = hostDirs.back();
  r.name = dosNames.empty() ? std::string() : dosNames.back();
  r.dosPath = std::string(1, letter) + ":\\";
  for (size_t i = 0; i < dosNames.size(); ++i) {
    if (i) r.dosPath += '\\';
    r.dosPath += dosNames[i];
  }
  return r;
}

std::vector<DosDirEntry> Drives::find(std::string_view dosPattern, uint8_t attributeMask, DosError* error) const {
  auto fail = [&](DosError e) {
    if (error) *error = e;
    return std::vector<DosDirEntry>{};
  };
  std::string pattern(dosPattern);
  size_t cut = pattern.rfind('\\');
  std::string dirPart, namePart;
  if (cut != std::string::npos) {
    dirPart = pattern.substr(0, cut + 1);
    namePart = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    namePart = pattern.substr(2);
  } else {
    namePart = pattern;
  }
  if (dirPart.size() > 1 && dirPart.back() == '\\' && dirPart[dirPart.size() - 2] != ':') dirPart.pop_back();
  ResolvedPath dir = resolve(dirPart);
  if (dir.error != DosError::None) return fail(dir.error);
  std::error_code ec;
  if (!dir.exists || !fs::is_directory(dir.host, ec)) return fail(DosError::PathNotFound);
  if (namePart.empty() || HasUnsafeChar(namePart)) return fail(DosError::FileNotFound);

  std::vector<DosDirEntry> matches;
  for (auto& e : list(dir.host)) {
    if ((e.attributes & kAttrDirectory) && !(attributeMask & kAttrDirectory)) continue;
    if ((e.attributes & kAttrHidden) && !(attributeMask & kAttrHidden)) continue;
    if ((e.attributes & kAttrSystem) && !(attributeMask & kAttrSystem)) continue;
    if (WildcardMatch(namePart, e.name)) matches.push_back(std::move(e));
  }
  if (error) *error = matches.empty() ? DosError::FileNotFound : DosError::None;
  return matches;
}

uint8_t Drives::attributes(const fs::path& host) const {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return 0;
  return AttributesOf(host, st);
}

DosError Drives::setAttributes(const fs::path& host, uint8_t attributes) const {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  bool isDir = S_ISDIR(st.st_mode);
  mode_t finalMode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) finalMode &= ~static_cast<mode_t>(S_IWUSR);
  else finalMode |= S_IWUSR;

  // The user.* attributes need write permission, so the file is writable while they are set.
  if (!(st.st_mode & S_IWUSR) && ::chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
    return DosErrorFromErrno(errno);
  uint8_t stored = static_cast<uint8_t>((attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive)) |
                                        (isDir ? kAttrDirectory : 0));
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", stored);
  DosError result = DosError::None;
  if (::setxattr(host.c_str(), kDosAttribXattr, text, static_cast<size_t>(len), 0) != 0) {
    // A file system without user attributes still keeps read-only and directory right.
    if (errno != ENOTSUP && errno != EOPNOTSUPP) result = DosErrorFromErrno(errno);
  }
  if (::chmod(host.c_str(), finalMode) != 0 && result == DosError::None) result = DosErrorFromErrno(errno);
  return result;
}

FreeSpace Drives::freeSpace(char letter) const {
  FreeSpace space;
  const DriveConfig* d = find(letter);
  if (!d) return space;
  struct statvfs vfs {};
  if (::statvfs(d->root.c_str(), &vfs) != 0) return space;
  uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  space.hostTotalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
  space.hostFreeBytes = std::min(static_cast<uint64_t>(vfs.f_bavail) * unit, space.hostTotalBytes);
  space.totalBytes = std::min<uint64_t>(space.hostTotalBytes, kDosSpaceLimit);
  space.freeBytes = std::min<uint64_t>(space.hostFreeBytes, kDosSpaceLimit);
  space.freeBytes = std::min(space.freeBytes, space.totalBytes);
  return space;
}

std::string Drives::label(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return {};
  std::ifstream in(d->root / kLabelFile, std::ios::binary);
  std::string text;
  if (!in || !std::getline(in, text)) return {};
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string out;
  for (unsigned char c : UpperAscii(text.substr(0, 11))) out += (c < 32 || c == 127) ? '_' : static_cast<char>(c);
  return out;
}

DosError Drives::setLabel(char letter, std::string_view label) const {
  const DriveConfig* d = find(letter);
  if (!d) return DosError::InvalidDrive;
  if (!ready(letter)) return DosError::NotReady;
  fs::path file = d->root / kLabelFile;
  std::string text;
  for (unsigned char c : UpperAscii(label.substr(0, std::min<size_t>(label.size(), 11))))
    text += (c < 32 || c == 127) ? '_' : static_cast<char>(c);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno);
    return DosError::None;
  }
  text += '\n';
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return DosErrorFromErrno(errno);
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  return ok ? DosError::None : DosErrorFromErrno(err);
}

std::string Drives::HostNameForNew(std::string_view dosName) {
  std::string name = TruncateTo83(dosName);
  for (char& c : name)
    if (c != '.' && !IsDosNameChar(static_cast<unsigned char>(c))) c = '_';
  return name;
}

bool Drives::IsValid83(std::string_view name) { return IsShortName(name); }

namespace {

// The 11-character FCB form: name and extension padded with blanks, "*" filling the
// rest of its part with "?".
std::string FcbForm(std::string_view name) {
  std::string upper = UpperAscii(name);
  std::string out(11, ' ');
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, std::min(dot, upper.size()));
  std::string ext = dot == std::string::npos ? std::string() : upper.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t offset, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) out[offset + k] = '?';
        return;
      }
      if (part[i] == '.') return;
      out[offset + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

}  // namespace

bool Drives::WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  std::string p = FcbForm(pattern);
  std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::string Drives::currentDirectory(char letter) const {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return {};
  return CurrentDirectoryText(letter);
}

DosError Drives::changeDirectory(std::string_view dosPath) {
  PathParts parts = SplitDrive(dosPath);
  if (parts.rest.empty()) {
    if (parts.drive && !find(parts.drive)) return DosError::InvalidDrive;
    return DosError::None;  // "CD" or "CD X:" only shows the directory
  }
  ResolvedPath r = resolve(dosPath);
  if (r.error != DosError::None) return r.error;
  std::error_code ec;
  if (!r.exists || !fs::is_directory(r.host, ec)) return DosError::PathNotFound;
  std::string path = r.dosPath.substr(3);
  if (path.size() >= 64) return DosError::PathNotFound;  // DOS keeps 64 bytes with the zero
  char* slot = pcState().currentDirectory[r.drive - 'A'];
  std::memset(slot, 0, kDosPathMax);
  std::memcpy(slot, path.data(), path.size());
  return DosError::None;
}

char Drives::currentDrive() const {
  char c = UpperLetter(pcState().currentDrive);
  return (c >= 'A' && c <= 'Z') ? c : 'C';
}

bool Drives::setCurrentDrive(char letter) {
  letter = UpperLetter(letter);
  if (!find(letter)) return false;
  pcState().currentDrive = letter;
  return true;
}

fs::path Drives::currentHostDirectory() const {
  char letter = currentDrive();
  const DriveConfig* d = find(letter);
  if (!d) return {};
  ResolvedPath r = resolve(std::string(1, letter) + ":\\" + CurrentDirectoryText(letter));
  if (r.error != DosError::None || !r.exists) return d->root;
  return r.host;
}

std::optional<std::string> Drives::dosPathOf(const fs::path& host) const {
  fs::path target = fs::weakly_canonical(host);
  for (const auto& d : drives_) {
    fs::path root = CanonicalOr(d.root);
    if (!IsWithin(target, root)) continue;
    fs::path rel = target.lexically_relative(root);
    std::string dos = std::string(1, d.letter) + ":\\";
    fs::path dir = root;
    bool first = true;
    std::vector<fs::path> parts(rel.begin(), rel.end());
    for (size_t i = 0; i < parts.size(); ++i) {
      std::string hostName = parts[i].string();
      if (hostName == "." || hostName.empty()) continue;
      std::string dosName;
      for (const auto& e : list(dir))
        if (e.hostName == hostName) dosName = e.name;
      if (dosName.empty()) {
        if (i + 1 != parts.size()) return std::nullopt;
        dosName = HostNameForNew(hostName);
      }
      if (!first) dos += '\\';
      dos += dosName;
      first = false;
      dir /= hostName;
    }
    return dos;
  }
  return std::nullopt;
}

}  // namespace vorn::platform
