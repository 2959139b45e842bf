/*
 * Works on directory entries through an open directory descriptor: creates temporaries, lists and
 * empties directories, reads files of bounded size and replaces files. A new temporary is locked
 * by its creator, and the sweep for leftovers relies on that lock, the name pattern and the file's
 * age to tell a dead writer's file from a live one. Failures come back as an errno value, an
 * invalid descriptor with errno set, nullopt or a shorter list.
 */
#include "platform/fd_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace vorn::platform {
namespace {

constexpr std::string_view kTemporaryPrefix = ".vorn-tmp.";
// The current prefix must stand here too: IsTemporaryName looks at this list alone, so a prefix
// missing from it would leave its leftovers unswept.
constexpr std::string_view kOlderPrefixes[] = {".vorn-tmp.", ".vorn-copy-", ".vorn-write.", ".vorn-aliases."};
// A temporary nobody holds is a leftover once it has not been written for this long.
constexpr time_t kLeftoverAgeSeconds = 120;

bool IsSuffixChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

// The length must fit exactly: ".vorn-tmp." has 10 characters, so only 16-character names match.
// ".vorn-tmp.aB3xY9" does, ".vorn-tmp.aB3x_9" does not.
bool IsTemporaryName(std::string_view name) {
  for (std::string_view prefix : kOlderPrefixes) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    bool ok = true;
    for (char c : name.substr(prefix.size())) ok = ok && IsSuffixChar(c);
    if (ok) return true;
  }
  return false;
}

UniqueFd CreateTemporaryAt(int directoryFd, mode_t mode, std::string& name) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = std::string(kTemporaryPrefix);
    // The "- 1" keeps the string's terminating null out of the draw. Characters added to kChars
    // must also pass IsSuffixChar.
    for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
    UniqueFd fd(::openat(directoryFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd) {
      ::flock(fd.get(), LOCK_EX | LOCK_NB);
      return fd;
    }
    // Only a name already taken is worth another draw; any other error would repeat.
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

UniqueFd AnonymousTemporaryFile() {
  const char* tmp = std::getenv("TMPDIR");
  const UniqueFd directory(::open(tmp && *tmp ? tmp : "/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return {};
  std::string name;
  UniqueFd file = CreateTemporaryAt(directory.get(), 0600, name);
  // With its name gone, the file lives only as long as the descriptor.
  if (file) ::unlinkat(directory.get(), name.c_str(), 0);
  return file;
}

std::vector<std::pair<std::string, unsigned char>> ReadEntries(int directoryFd) {
  std::vector<std::pair<std::string, unsigned char>> entries;
  alignas(struct dirent64) char buffer[32768];
  while (true) {
    // Each call moves the descriptor's read position, so a second pass over the same descriptor
    // would find nothing.
    const ssize_t n = ::getdents64(directoryFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return entries;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += e->d_reclen;
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") entries.emplace_back(name, e->d_type);
    }
  }
}

std::vector<std::pair<std::string, unsigned char>> EntriesAt(int directoryFd) {
  // Opening "." gives a separate read position; a dup() would share the caller's.
  UniqueFd copy(::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return copy ? ReadEntries(copy.get()) : std::vector<std::pair<std::string, unsigned char>>{};
}

std::vector<std::string> EntryNamesAt(int directoryFd) {
  std::vector<std::string> names;
  for (auto& [name, type] : EntriesAt(directoryFd)) names.push_back(std::move(name));
  return names;
}

void RemoveLeftTemporariesAt(int directoryFd) {
  const time_t now = ::time(nullptr);
  for (const std::string& name : EntryNamesAt(directoryFd)) {
    if (name[0] != '.' || !IsTemporaryName(name)) continue;
    // O_NONBLOCK keeps a FIFO with a matching name from blocking the open before its type is
    // checked.
    UniqueFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The age also protects a file just created whose lock is not taken yet. One written 119
    // seconds ago stays, at 120 it may go.
    if (now - st.st_mtime < kLeftoverAgeSeconds) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is alive
    ::unlinkat(directoryFd, name.c_str(), 0);
  }
}

int RemoveContentsAt(int directoryFd) {
  int first = 0;
  for (const std::string& name : EntryNamesAt(directoryFd)) {
    // Tried first on every entry, so a link is removed itself and only directories need the
    // descent.
    if (::unlinkat(directoryFd, name.c_str(), 0) == 0) continue;
    int error = errno;
    if (error == EISDIR || error == EPERM) {
      // A directory: emptied through a descriptor opened beneath this one, never a link.
      UniqueFd inner(::openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      error = !inner ? errno : RemoveContentsAt(inner.get());
      if (error == 0 && ::unlinkat(directoryFd, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
    }
    // An entry already gone counts as removed. Later failures don't overwrite the first, and the
    // loop still tries the rest.
    if (error != 0 && error != ENOENT && first == 0) first = error;
  }
  return first;
}

std::optional<std::string> ReadRegularFileAt(int directoryFd, const char* name, size_t limit, bool followLinks) {
  UniqueFd fd(::openat(directoryFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit)
    return std::nullopt;
  std::string text;
  char buffer[16384];
  // The file may grow after the size check. With a limit of 10, a tenth byte still allows the read
  // that finds the end; an eleventh ends the loop with nullopt.
  while (text.size() <= limit) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
  return std::nullopt;
}

int ReplaceFileAt(int directoryFd, const std::string& name, std::string_view bytes, mode_t mode) {
  std::string temporary;
  UniqueFd fd = CreateTemporaryAt(directoryFd, mode, temporary);
  if (!fd) return errno;
  int error = 0;
  // The bytes are synced before the rename, so the name never moves to unwritten data. EIO stands
  // in for a zero errno, since 0 means success here.
  if (!WriteAllBytes(fd.get(), bytes) || ::fsync(fd.get()) != 0) error = errno ? errno : EIO;
  if (!error && ::renameat(directoryFd, temporary.c_str(), directoryFd, name.c_str()) != 0) error = errno;
  if (error) ::unlinkat(directoryFd, temporary.c_str(), 0);
  return error;
}

}  // namespace vorn::platform
