#pragma once
// DOS error codes (INT 21h extended error numbers) and their messages.
#include <stdexcept>
#include <string>
#include <utility>

namespace vorn::platform {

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

  // The errors DOS's commands and utilities report themselves, numbered past DOS's own.
  // Their other texts (reports, questions) are in the interpreter's message table.
  SyntaxError = 0x100,
  InvalidParameter,
  InvalidNumberOfParameters,
  RequiredParameterMissing,
  FileCreationError,
  InvalidDevice,
  MustSpecifyOnOrOff,
  DestinationLost,
  CannotCopyOntoItself,
  UnableToCreateDirectory,
  BadCommand,
  InsufficientMemory,
  InvalidDirectory,
  InvalidPath,
  InvalidDate,
  InvalidLabelCharacters,
  SameDrives,
  FormatFailure,
};

// The message DOS (or the BASIC run time, for InputPastEnd) gives for an error.
std::string DosErrorMessage(DosError e);
// The DOS error for a host errno.
DosError DosErrorFromErrno(int err);

// Thrown by file services where the caller does not trap errors itself.
struct DosException : std::runtime_error {
  explicit DosException(DosError e) : std::runtime_error(DosErrorMessage(e)), error(e) {}
  // The same error, naming the file it happened to and, when the name holds no file,
  // what stands there ("a directory").
  DosException(DosError e, std::string file, std::string standing)
      : std::runtime_error(DosErrorMessage(e)), error(e), file(std::move(file)), standing(std::move(standing)) {}
  DosError error;
  std::string file;      // the DOS name, when known
  std::string standing;  // empty when nothing odd stands there
};

}  // namespace vorn::platform
