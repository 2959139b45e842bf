// A file with more than one hard link is given a copy of its own before DOS changes it:
// to DOS every name is its own file (as a file copied or unpacked by cp or tar is), so
// writing it, or changing its attributes, must leave the file's other names as they were.
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drive_internals.h"

namespace vorn::platform {
using namespace drive_detail;

namespace {

constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

// Copies what `from` holds (bytes when `withBytes`, the DOS attributes, mode, owner and
// times) into the new file `to`; 0 or the errno.
int CopyInto(int from, int to, const struct stat& st, bool withBytes) {
  if (withBytes) {
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(from, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || !WriteAllBytes(to, std::string_view(buffer, static_cast<size_t>(n)))) return errno ? errno : EIO;
    }
  }
  char attribute[64];
  ssize_t length = ::fgetxattr(from, kDosAttribXattr, attribute, sizeof attribute);
  if (length > 0) ::fsetxattr(to, kDosAttribXattr, attribute, static_cast<size_t>(length), 0);
  if (::fchown(to, st.st_uid, st.st_gid) != 0) {
    // Only the owner's own: a file it could not give away stays the writer's.
  }
  if (::fchmod(to, st.st_mode & 07777) != 0) return errno;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(to, times);
  return 0;
}

}  // namespace

DosError Drives::giveOwnCopy(const Location& where, bool keepBytes) const {
  std::string name;
  UniqueFd dir = openParent(where, name);
  if (!dir) return DosError::None;  // nothing there to share; the caller's open says why
  struct stat st {};
  // A link of another kind is followed by DOS as it is: only the entry itself counts.
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
    return DosError::None;
  UniqueFd from(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat opened {};
  if (!from || ::fstat(from.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
    return DosErrorFromErrno(from ? EAGAIN : errno);
  std::string temporary;
  UniqueFd to = CreateTemporaryAt(dir.get(), 0600, temporary);
  if (!to) return DosErrorFromErrno(errno);
  int error = CopyInto(from.get(), to.get(), opened, keepBytes);
  if (error == 0 && ::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return DosErrorFromErrno(error);
  }
  return DosError::None;
}

}  // namespace vorn::platform
