#pragma once
// DOS error codes (INT 21h extended error numbers) and their messages.
#include <stdexcept>
#include <string>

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

  // The messages of DOS's commands and utilities themselves, numbered past DOS's errors.
  SyntaxError = 0x100,
  InvalidParameter,
  InvalidNumberOfParameters,
  RequiredParameterMissing,
  FileCreationError,
  InvalidDevice,
  MustSpecifyOnOrOff,
  BreakIsOn,
  BreakIsOff,
  VerifyIsOn,
  VerifyIsOff,
  DestinationLost,
  CannotCopyOntoItself,
  FilesCopied,  // after the count
  FileNotFoundNamed,  // before the name
  FindSyntaxError,
  FindInvalidNumberOfParameters,
  FindInvalidParameter,  // before the switch
  FindFileNotFound,      // before the name
  FindReadError,         // before the name
  XcopyReading,
  XcopyCyclicCopy,
  XcopyReservedDevice,
  XcopyFileOrDirectory,  // "%s" stands for the target's name
  XcopyPressAnyKey,
  UnableToCreateDirectory,
  AskYesNo,              // after the name
  AccessDeniedNamed,     // before the name
  PrintQueueEmpty,
  PrintBeingPrinted,     // after the name
  PrintDeviceOffline,
  PrintFilesCanceled,
  BadCommand,
  InsufficientMemory,
  InvalidDirectory,
  InvalidPath,
  InvalidDate,
  InvalidLabelCharacters,
  SameDrives,
  StrikeAKey,
  CopyProcessEnded,
  FormatFailure,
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
