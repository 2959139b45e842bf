#pragma once
// Every text the interpreter and its utilities print, other than the DOS errors
// (platform/dos_error.h), in one table keyed by name: messages.cpp holds the words, byte
// for byte as DOS prints them; code names a message and never writes its text inline.
// "%1", "%2", ... in a text stand for what the caller fills in (a name, a drive, a count).
#include <initializer_list>
#include <string>
#include <string_view>

namespace vorn::interpreter {

enum class Msg {
  // The prompt, the internal commands and batch files
  Break,  // Ctrl+C or Ctrl+Break stopped what ran
  EchoIsOn,
  EchoIsOff,
  StrikeAKey,
  Version,  // VER and the prompt's $V
  BreakIsOn,
  BreakIsOff,
  VerifyIsOn,
  VerifyIsOff,
  CurrentDate,
  EnterNewDate,
  CurrentTime,
  EnterNewTime,
  InvalidTime,
  PathIs,
  NoPath,
  LabelNotFound,
  ForCannotBeNested,
  AreYouSure,
  DuplicateOrNotFound,
  CannotRemoveDirectory,  // on two lines, as DOS shows it
  RemovingCurrentDirectory,
  VolumeHasNoLabel,
  VolumeIs,
  DirSummary,  // the counts right-aligned in nine places
  DirectoryOf,
  DirDirectoryField,  // in place of a directory's size
  PrinterWriteFault,
  TerminateBatchJob,
  BatchFileMissing,
  AbortRetryFail,
  ExecFailure,
  PipeFileError,  // the text between two commands of a pipe could not be kept
  ErrorReadingDrive,  // the critical error: "Not ready error reading drive A"
  ErrorWritingDrive,

  // Shared by the utilities (and COPY)
  StrikeAnyKey,  // the utilities' wait; PAUSE and DIR /P say "Strike a key"
  AskVolumeLabel,
  NamedError,  // a file and what went wrong with it
  NameFileNotFound,
  FileNotFoundNamed,
  AccessDeniedNamed,
  PathNotFoundNamed,

  // COPY and XCOPY
  FilesCopied,  // the count right-aligned in nine places
  CopyReadFault,
  VerifyError,

  // CHKDSK
  VolumeCreated,  // the label in eleven places, then "Mmm d, yyyy h:mma"
  NoErrorsFound,
  ChkdskDirectory,
  BytesTotalDiskSpace,  // CHKDSK and FORMAT: the byte count right-aligned in nine places
  BytesInHiddenFiles,
  BytesInDirectories,
  BytesInUserFiles,
  BytesAvailableOnDisk,
  BytesTotalMemory,
  BytesFree,
  AllContiguous,

  // MORE
  More,

  // COMP
  CompPair,  // the two files compared
  FilesDifferentSizes,
  CompareErrorAtOffset,
  CompFirstByte,
  CompSecondByte,
  TenMismatches,
  FilesCompareOk,
  EnterPrimaryFileName,
  EnterSecondFileName,
  CompareMoreFiles,

  // BACKUP and RESTORE
  NoFilesToBackUp,
  InsertLastBackupDiskette,
  InsertBackupDiskette,
  TargetRootWillBeErased,
  TargetDirectoryWillBeErased,
  LastBackupDisketteNotInserted,
  BackingUpFiles,
  BackupDisketteNumber,
  NoBackupFiles,
  FilesBackedUpOn,
  RestoringFiles,
  RestoreDisketteNumber,
  IsReadOnlyFile,  // why it asks
  ChangedAfterBackup,
  WarningFile,
  ReplaceTheFile,
  NoFilesToRestore,
  BadBackupEntry,  // a FILE line of the set left out

  // LABEL
  DeleteVolumeLabel,

  // FORMAT
  DriveLetterRequired,
  ParametersNotCompatible,
  FormatRefusesFixedDrive,
  FormatRefusesOuterDrive,
  InsertNewDiskette,
  StrikeEnterWhenReady,
  FormatComplete,
  SystemTransferFailed,
  SystemTransferred,
  BytesUsedBySystem,
  FormatAnother,

  // DISKCOPY and DISKCOMP
  DriveNotRemovable,
  DiskcopyRefusesOverlap,
  InsertSourceDiskette,
  InsertTargetDiskette,
  InsertFirstDiskette,
  InsertSecondDiskette,
  CopyProcessEnded,
  TargetMayBeUnusable,
  CopyAnotherDiskette,
  CompareProcessEnded,
  CompareErrorOnSide,
  DifferenceIn,  // the file and how it differs
  VolumeLabel,
  CompareOk,
  CompareAnotherDiskette,
  LabelsDiffer,  // DISKCOMP's differences
  MissingOnDrive,
  DirectoryOnOneDrive,
  AttributesDiffer,
  SizesDiffer,
  DatesDiffer,
  ContentsDiffer,

  // FIND
  FindInvalidParameter,
  FindSyntaxError,
  FindInvalidNumberOfParameters,
  FindFileNotFound,
  FindReadError,
  FindHeading,
  FindHeadingCount,

  // RECOVER
  BeginRecovery,
  RecoveryDrive,
  FilesRecovered,
  BytesRecovered,

  // TREE
  TreePath,
  TreeNone,
  TreeSubdirectories,  // TREE's titles, as wide as its indent
  TreeFiles,
  TreeHeading,

  // XCOPY
  XcopyReading,
  XcopyConfirm,  // the file
  XcopyFileOrDirectory,
  XcopyReservedDevice,
  XcopyCyclicCopy,
  XcopyPressAnyKey,

  // PRINT
  PrintDeviceOffline,
  PrintBeingPrinted,
  PrintQueueEmpty,
};

// The text of a message; its "%1", "%2", ... left as they are.
std::string_view Message(Msg message);
// The text with "%1", "%2", ... replaced by the fills, in order ("%n" with no fill: nothing).
std::string Message(Msg message, std::initializer_list<std::string_view> fills);

}  // namespace vorn::interpreter
