#include "services/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  platform::ResolvedPath r = platform::machine().drives->resolve(name);
  if (r.error != DosError::None) throw DosException(r.error);
  if (r.name.empty()) throw DosException(DosError::AccessDenied);  // a root is no file
  return r;
}

platform::Drives& TheDrives() { return *platform::machine().drives; }

bool IsDirectory(const platform::fs::path& p) { return TheDrives().attributes(p) & platform::kAttrDirectory; }

// An open file of the drive, or the DOS error thrown.
platform::UniqueFd Open(const platform::ResolvedPath& r, int flags) {
  DosError error{};
  platform::UniqueFd fd = TheDrives().openFile(r.host, flags | O_CLOEXEC, &error);
  if (!fd) throw DosException(error);
  return fd;
}

}  // namespace

std::string ReadDosFile(const std::string& name) {
  platform::ResolvedPath r = Resolve(name);
  if (!r.exists) throw DosException(DosError::FileNotFound);
  if (IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_RDONLY);
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

void TouchDosFile(const std::string& name) {
  platform::ResolvedPath r = Resolve(name);
  if (r.exists && IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_WRONLY | O_CREAT | O_APPEND);
  if (::close(fd.release()) != 0) ThrowErrno(errno);
}

void WriteDosFile(const std::string& name, const std::string& bytes, bool ownerOnly) {
  platform::ResolvedPath r = Resolve(name);
  mode_t mode = 0666;
  if (r.exists) {
    auto st = TheDrives().status(r.host);  // a link is written through, not replaced
    if (!st) throw DosException(DosError::FileNotFound);
    if (S_ISDIR(st->st_mode)) throw DosException(DosError::AccessDenied);
    if (!(st->st_mode & S_IWUSR)) throw DosException(DosError::AccessDenied);  // read-only file
    mode = st->st_mode & 07777;
  }
  if (ownerOnly) mode = 0600;
  DosError error{};
  platform::NewFile file = TheDrives().createFile(r.host, mode, &error);
  if (!file) throw DosException(error);
  if (!platform::WriteAllBytes(file.fd(), bytes)) ThrowErrno(errno);
  error = file.commit();
  if (error != DosError::None) throw DosException(error);
}

void AppendDosFile(const std::string& name, const std::string& bytes) {
  platform::ResolvedPath r = Resolve(name);
  if (r.exists && IsDirectory(r.host)) throw DosException(DosError::AccessDenied);
  platform::UniqueFd fd = Open(r, O_WRONLY | O_CREAT | O_APPEND);
  // One write() with O_APPEND: a line lands whole even when programs append together.
  if (!platform::WriteAllBytes(fd.get(), bytes)) ThrowErrno(errno);
  if (::close(fd.release()) != 0) ThrowErrno(errno);
}

std::string HostPathOf(const std::string& name) {
  platform::ResolvedPath r = platform::machine().drives->resolve(name);
  if (r.error != DosError::None) return {};
  return r.host.string();
}

}  // namespace vorn::services
