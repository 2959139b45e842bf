#include "platform/dos_error.h"

#include <cerrno>

namespace vorn::platform {

std::string DosErrorMessage(DosError e) {
  switch (e) {
    case DosError::None: return "No error";
    case DosError::InvalidFunction: return "Invalid function";
    case DosError::FileNotFound: return dos_message::kFileNotFound;
    case DosError::PathNotFound: return dos_message::kPathNotFound;
    case DosError::TooManyOpenFiles: return "Too many open files";
    case DosError::AccessDenied: return dos_message::kAccessDenied;
    case DosError::InvalidDrive: return dos_message::kInvalidDrive;
    case DosError::CurrentDirectory: return "Attempt to remove current directory";
    case DosError::NotSameDevice: return "Not same device";
    case DosError::NoMoreFiles: return "No more files";
    case DosError::WriteProtect: return "Write protect";
    case DosError::NotReady: return "Not ready";
    case DosError::WriteFault: return "Write fault";
    case DosError::ReadFault: return "Read fault";
    case DosError::GeneralFailure: return dos_message::kGeneralFailure;
    case DosError::DiskFull: return dos_message::kInsufficientDiskSpace;
    case DosError::FileExists: return "File exists";
    case DosError::InputPastEnd: return "Input past end of file";
  }
  return dos_message::kGeneralFailure;
}

DosError DosErrorFromErrno(int err) {
  switch (err) {
    case 0: return DosError::None;
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return DosError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DosError::DiskFull;
    case EEXIST: return DosError::FileExists;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    case EXDEV: return DosError::NotSameDevice;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return DosError::NotReady;
    case EINVAL:
    case ENOSYS: return DosError::InvalidFunction;
    case EIO:
    default: return DosError::GeneralFailure;
  }
}

}  // namespace vorn::platform
