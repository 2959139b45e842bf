#include "platform/dos_error.h"

#include <cerrno>

namespace vorn::platform {

std::string DosErrorMessage(DosError e) {
  switch (e) {
    case DosError::None: return "No error";
    case DosError::InvalidFunction: return "Invalid function";
    case DosError::FileNotFound: return "File not found";
    case DosError::PathNotFound: return "Path not found";
    case DosError::TooManyOpenFiles: return "Too many open files";
    case DosError::AccessDenied: return "Access denied";
    case DosError::InvalidDrive: return "Invalid drive specification";
    case DosError::CurrentDirectory: return "Attempt to remove current directory";
    case DosError::NotSameDevice: return "Not same device";
    case DosError::NoMoreFiles: return "No more files";
    case DosError::WriteProtect: return "Write protect";
    case DosError::NotReady: return "Not ready";
    case DosError::WriteFault: return "Write fault";
    case DosError::ReadFault: return "Read fault";
    case DosError::GeneralFailure: return "General failure";
    case DosError::DiskFull: return "Insufficient disk space";
    case DosError::FileExists: return "File exists";
    case DosError::InputPastEnd: return "Input past end of file";
    case DosError::SyntaxError: return "Syntax error";
    case DosError::InvalidParameter: return "Invalid parameter";
    case DosError::InvalidNumberOfParameters: return "Invalid number of parameters";
    case DosError::RequiredParameterMissing: return "Required parameter missing";
    case DosError::FileCreationError: return "File creation error";
    case DosError::InvalidDevice: return "Invalid device";
    case DosError::MustSpecifyOnOrOff: return "Must specify ON or OFF";
    case DosError::DestinationLost: return "Content of destination lost before copy";
    case DosError::CannotCopyOntoItself: return "File cannot be copied onto itself";
    case DosError::UnableToCreateDirectory: return "Unable to create directory";
    case DosError::BadCommand: return "Bad command or file name";
    case DosError::InsufficientMemory: return "Insufficient memory";
    case DosError::InvalidDirectory: return "Invalid directory";
    case DosError::InvalidPath: return "Invalid path";
    case DosError::InvalidDate: return "Invalid date";
    case DosError::InvalidLabelCharacters: return "Invalid characters in volume label";
    case DosError::SameDrives: return "Source and target drives are the same";
    case DosError::FormatFailure: return "Format failure";
  }
  return "General failure";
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
