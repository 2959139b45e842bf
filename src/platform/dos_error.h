#pragma once
// DOS error codes (INT 21h extended error numbers) and their messages.
#include <stdexcept>
#include <string>

namespace vorn::platform {

// The messages of DOS, its command interpreter and utilities, each worded once (the DOS
// errors' messages below are these too).
namespace dos_message {
inline constexpr const char* kAccessDenied = "Access denied";
inline constexpr const char* kBadCommand = "Bad command or file name";
inline constexpr const char* kFileCreationError = "File creation error";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kGeneralFailure = "General failure";
inline constexpr const char* kInsufficientDiskSpace = "Insufficient disk space";
inline constexpr const char* kInsufficientMemory = "Insufficient memory";
inline constexpr const char* kInvalidDirectory = "Invalid directory";
inline constexpr const char* kInvalidDrive = "Invalid drive specification";
inline constexpr const char* kInvalidNumberOfParameters = "Invalid number of parameters";
inline constexpr const char* kInvalidParameter = "Invalid parameter";
inline constexpr const char* kInvalidPath = "Invalid path";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kRequiredParameterMissing = "Required parameter missing";
inline constexpr const char* kSyntaxError = "Syntax error";
inline constexpr const char* kCopyProcessEnded = "Copy process ended";
inline constexpr const char* kFormatFailure = "Format failure";
inline constexpr const char* kInvalidDate = "Invalid date";
inline constexpr const char* kInvalidLabelCharacters = "Invalid characters in volume label";
inline constexpr const char* kSameDrives = "Source and target drives are the same";
inline constexpr const char* kStrikeAKey = "Strike a key when ready . . . ";
inline constexpr const char* kUnableToCreateDirectory = "Unable to create directory";
}  // namespace dos_message

enum class DosError : int {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidDrive = 15,
  CurrentDirectory = 16,  // attempt to remove the current directory
  NotSameDevice = 17,
  NoMoreFiles = 18,
  WriteProtect = 19,
  NotReady = 21,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  DiskFull = 39,  // "Insufficient disk space"
  FileExists = 80,
  InputPastEnd = 62,  // BASIC's "Input past end of file"
};

// The message DOS (or the BASIC run time, for InputPastEnd) gives for an error.
std::string DosErrorMessage(DosError e);
// The DOS error for a host errno.
DosError DosErrorFromErrno(int err);

// Thrown by file services where the caller does not trap errors itself.
struct DosException : std::runtime_error {
  explicit DosException(DosError e) : std::runtime_error(DosErrorMessage(e)), error(e) {}
  DosError error;
};

}  // namespace vorn::platform
