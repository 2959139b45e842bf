// DOS attributes of host files: the type, the owner's write bit and the user.DOSATTRIB
// extended attribute.
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/drive_internals.h"

namespace vorn::platform {

using namespace drive_detail;

namespace {

constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

// An extended attribute of an entry of a directory (an empty name: of the descriptor's
// own file), read without following a link. getxattrat where the kernel has it (one path
// step), else through the descriptor's /proc path.
ssize_t GetXattrAt(int fd, const char* name, const char* attribute, char* buffer, size_t size) {
#ifndef SYS_getxattrat
  constexpr long SYS_getxattrat = 464;  // the same number on every architecture
#endif
  static std::atomic<bool> kernelHasIt = true;  // read by the threads of StoredAttributesOf too
  if (kernelHasIt) {
    struct {
      uint64_t value;
      uint32_t size;
      uint32_t flags;
    } args{reinterpret_cast<uintptr_t>(buffer), static_cast<uint32_t>(size), 0};
    long n = ::syscall(SYS_getxattrat, fd, name, AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH), attribute,
                       &args, sizeof args);
    if (n >= 0 || (errno != ENOSYS && errno != EBADF && errno != EINVAL && errno != EPERM)) return n;
    if (errno == ENOSYS) kernelHasIt = false;
  }
  // The /proc path of the descriptor itself is a link to follow; an entry's is not.
  if (!*name) return ::getxattr(ProcPath(fd).c_str(), attribute, buffer, size);
  return ::lgetxattr((ProcPath(fd) + "/" + name).c_str(), attribute, buffer, size);
}

// The DOS attribute bits kept in user.DOSATTRIB, or -1 when there is no usable value.
int ReadDosAttribXattr(int fd, const char* name) {
  char buf[64];
  ssize_t n = GetXattrAt(fd, name, kDosAttribXattr, buf, sizeof buf - 1);
  if (n <= 2) return -1;
  buf[n] = '\0';
  if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return -1;
  char* end = nullptr;
  unsigned long v = std::strtoul(buf + 2, &end, 16);
  if (end == buf + 2) return -1;
  return static_cast<int>(v & 0x37);
}

}  // namespace

namespace drive_detail {

// A path that reaches the file a descriptor holds (also an O_PATH one).
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

uint8_t StoredAttributes(int fd, const char* name, bool isDirectory) {
  int stored = ReadDosAttribXattr(fd, name);
  if (stored < 0) return isDirectory ? 0 : kAttrArchive;
  return static_cast<uint8_t>(stored & (kAttrHidden | kAttrSystem | kAttrArchive));
}

std::vector<uint8_t> StoredAttributesOf(int directoryFd, const std::vector<const std::string*>& names) {
  std::vector<uint8_t> bits(names.size());
  auto read = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) bits[i] = StoredAttributes(directoryFd, names[i]->c_str(), false);
  };
  // Each read is a system call that looks the name up: for a big directory the kernel
  // does them side by side, a few threads sharing the names (none that signals reach).
  constexpr size_t kNamesPerThread = 256;
  constexpr size_t kMaxThreads = 8;
  const size_t threads = std::min(kMaxThreads, std::max<size_t>(1, names.size() / kNamesPerThread));
  const size_t share = (names.size() + threads - 1) / threads;
  std::vector<std::thread> helpers;
  if (threads > 1) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    for (size_t t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back(read, t * share, std::min(names.size(), (t + 1) * share));
      } catch (const std::system_error&) {  // no thread to be had: read here
        read(t * share, std::min(names.size(), (t + 1) * share));
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  read(0, std::min(names.size(), share));
  for (std::thread& helper : helpers) helper.join();
  return bits;
}

uint8_t AttributesOf(int fd, const char* name, const struct stat& st) {
  bool isDir = S_ISDIR(st.st_mode);
  uint8_t a = StoredAttributes(fd, name, isDir);
  if (isDir) a |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

DosDirEntry EntryOf(const std::string& hostName, int attributeFd, const char* attributeName, const struct stat& st) {
  DosDirEntry e;
  e.hostName = hostName;
  e.attributes = AttributesOf(attributeFd, attributeName, st);
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  e.modifiedMs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  e.mode = st.st_mode & 07777;
  return e;
}

}  // namespace drive_detail

uint8_t Drives::attributes(const fs::path& host) const {
  auto where = locate(host);
  if (!where) return 0;
  UniqueFd fd = openBeneath(*where, O_PATH);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return 0;
  return AttributesOf(fd.get(), "", st);
}

DosError Drives::setAttributes(const fs::path& host, uint8_t attributes) const {
  auto where = locate(host);
  if (!where) return DosError::PathNotFound;
  return setAttributesOf(openBeneath(*where, O_PATH), attributes, [&] { return *where; });
}

DosError Drives::setAttributesOf(UniqueFd fd, uint8_t attributes, const std::function<Location()>& where) const {
  struct stat st {};
  if (!fd) return DosErrorFromErrno(errno == EXDEV ? ENOENT : errno);
  if (::fstat(fd.get(), &st) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return DosError::AccessDenied;
  const uint8_t kept = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
  if ((AttributesOf(fd.get(), "", st) & kept) == (attributes & kept)) return DosError::None;
  if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
    // Another name shares the file: the change is made on a copy of its own.
    const Location entry = where();
    if (DosError own = giveOwnCopy(entry, true); own != DosError::None) return own;
    fd = openBeneath(entry, O_PATH);
    if (!fd || ::fstat(fd.get(), &st) != 0) return DosErrorFromErrno(errno == EXDEV ? ENOENT : errno);
  }
  const std::string path = ProcPath(fd.get());
  bool isDir = S_ISDIR(st.st_mode);
  mode_t finalMode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) finalMode &= ~static_cast<mode_t>(S_IWUSR);
  else finalMode |= S_IWUSR;

  // The user.* attributes need write permission, so the file is writable while they are set.
  if (!(st.st_mode & S_IWUSR) && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
    return DosErrorFromErrno(errno);
  uint8_t stored = static_cast<uint8_t>((attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive)) |
                                        (isDir ? kAttrDirectory : 0));
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", stored);
  DosError result = DosError::None;
  if (::setxattr(path.c_str(), kDosAttribXattr, text, static_cast<size_t>(len), 0) != 0) {
    // A file system without user attributes still keeps read-only and directory right.
    if (errno != ENOTSUP && errno != EOPNOTSUPP) result = DosErrorFromErrno(errno);
  }
  if (::chmod(path.c_str(), finalMode) != 0 && result == DosError::None) result = DosErrorFromErrno(errno);
  return result;
}

}  // namespace vorn::platform
