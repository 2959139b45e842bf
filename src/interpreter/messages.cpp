/*
 * Holds the wording of the messages and turns it into finished text. The one-argument Message
 * picks a string literal by its name; the two-argument one gets its template from there and copies
 * it into a new string, putting the caller's texts where "%1" to "%9" stand. No state is kept
 * between calls. The texts end without a line break, so the caller adds one where it wants the
 * next output on a new line.
 */
#include "interpreter/messages.h"

namespace vorn::interpreter {

// The view points at a string literal, so it stays valid for the whole run and may be kept. The
// switch has no default label, which lets a compiler that checks switches over enums warn when a
// new Msg has no case here.
std::string_view Message(Msg message) {
  switch (message) {
    // The prompt, the internal commands and batch files
    case Msg::Break: return "^C";
    case Msg::EchoIsOn: return "ECHO is on";
    case Msg::EchoIsOff: return "ECHO is off";
    // The blank at the end belongs to the text: it parts the cursor or the answer from the
    // question. The same goes for the other prompts that end in one.
    case Msg::StrikeAKey: return "Strike a key when ready . . . ";
    case Msg::Version: return "VORN-DOS Version 3.30";
    case Msg::BreakIsOn: return "BREAK is on";
    case Msg::BreakIsOff: return "BREAK is off";
    case Msg::VerifyIsOn: return "VERIFY is on";
    case Msg::VerifyIsOff: return "VERIFY is off";
    case Msg::CurrentDate: return "Current date is %1";
    case Msg::EnterNewDate: return "Enter new date (mm-dd-yy): ";
    case Msg::CurrentTime: return "Current time is %1";
    case Msg::EnterNewTime: return "Enter new time: ";
    case Msg::InvalidTime: return "Invalid time";
    case Msg::PathIs: return "PATH=%1";
    case Msg::NoPath: return "No Path";
    case Msg::LabelNotFound: return "Label not found";
    case Msg::ForCannotBeNested: return "FOR cannot be nested";
    case Msg::AreYouSure: return "Are you sure (Y/N)?";
    case Msg::DuplicateOrNotFound: return "Duplicate file name or File not found";
    // One message on two screen rows: the break inside is CR LF, carriage return first, and the
    // end has none, as with the one-line texts.
    case Msg::CannotRemoveDirectory: return "Invalid path, not directory,\r\nor directory not empty";
    case Msg::RemovingCurrentDirectory: return "Attempt to remove current directory - %1";
    case Msg::VolumeHasNoLabel: return "Volume in drive %1 has no label";
    // The drive is the first fill and the label the second: {"A", "WORK"} gives "Volume in drive A
    // is WORK".
    case Msg::VolumeIs: return "Volume in drive %1 is %2";
    // Message never pads a fill, so the columns are the caller's work: each count must come in
    // already right-aligned to its width.
    case Msg::DirSummary: return "%1 File(s) %2 bytes free";
    case Msg::DirectoryOf: return " Directory of  %1";
    // Nine characters with its blanks. Another width would shift whatever follows on the same row.
    case Msg::DirDirectoryField: return " <DIR>   ";
    case Msg::PrinterWriteFault: return "Write fault error writing device PRN";
    case Msg::TerminateBatchJob: return "Terminate batch job (Y/N)? ";
    case Msg::BatchFileMissing: return "Batch file missing";
    case Msg::AbortRetryFail: return "Abort, Retry, Fail?";
    case Msg::ExecFailure: return "EXEC failure";
    case Msg::PipeFileError: return "Intermediate file error during pipe";
    // The first fill is the error's own text and the second the drive, so swapping them still
    // compiles but garbles the line.
    case Msg::ErrorReadingDrive: return "%1 error reading drive %2";
    case Msg::ErrorWritingDrive: return "%1 error writing drive %2";
    // Shared by the utilities (and COPY)
    case Msg::StrikeAnyKey: return "Strike any key when ready . . . ";
    case Msg::AskVolumeLabel: return "Volume label (11 characters, ENTER for none)? ";
    case Msg::NamedError: return "%1 - %2";
    // The next text says the same in the other order: {"A.TXT"} gives "A.TXT - File not found"
    // here and "File not found - A.TXT" there. Which one to use depends on the wording the utility
    // needs.
    case Msg::NameFileNotFound: return "%1 - File not found";
    case Msg::FileNotFoundNamed: return "File not found - %1";
    case Msg::AccessDeniedNamed: return "Access denied - %1";
    case Msg::PathNotFoundNamed: return "Path not found - %1";
    // COPY and XCOPY
    case Msg::FilesCopied: return "%1 File(s) copied";
    case Msg::CopyReadFault: return "Read fault error reading drive";
    case Msg::VerifyError: return "Verify error";
    // CHKDSK
    case Msg::VolumeCreated: return "Volume %1 created %2";
    case Msg::NoErrorsFound: return "No errors found";
    case Msg::ChkdskDirectory: return "Directory %1";
    case Msg::BytesTotalDiskSpace: return "%1 bytes total disk space";
    // Bytes come first, then the number of files: {"1024", "2"} gives "1024 bytes in 2 hidden
    // files". The noun stays plural for a count of 1 as well.
    case Msg::BytesInHiddenFiles: return "%1 bytes in %2 hidden files";
    case Msg::BytesInDirectories: return "%1 bytes in %2 directories";
    case Msg::BytesInUserFiles: return "%1 bytes in %2 user files";
    case Msg::BytesAvailableOnDisk: return "%1 bytes available on disk";
    case Msg::BytesTotalMemory: return "%1 bytes total memory";
    case Msg::BytesFree: return "%1 bytes free";
    case Msg::AllContiguous: return "All specified file(s) are contiguous";
    // MORE
    case Msg::More: return "-- More --";
    // COMP
    case Msg::CompPair: return "%1 and %2";
    case Msg::FilesDifferentSizes: return "Files are different sizes";
    case Msg::CompareErrorAtOffset: return "Compare error at OFFSET %1";
    case Msg::CompFirstByte: return "file1 = %1";
    case Msg::CompSecondByte: return "file2 = %1";
    case Msg::TenMismatches: return "10 Mismatches - ending compare";
    case Msg::FilesCompareOk: return "Files compare OK";
    case Msg::EnterPrimaryFileName: return "Enter primary file name";
    case Msg::EnterSecondFileName: return "Enter 2nd file name or drive id";
    case Msg::CompareMoreFiles: return "Compare more files (Y/N)? ";
    // BACKUP and RESTORE
    case Msg::NoFilesToBackUp: return "Warning! No files were found to back up";
    case Msg::InsertLastBackupDiskette: return "Insert last backup diskette in drive %1";
    case Msg::InsertBackupDiskette: return "Insert backup diskette 01 in drive %1";
    case Msg::TargetRootWillBeErased: return "Warning! Files in the target drive %1\\ root directory will be erased";
    case Msg::TargetDirectoryWillBeErased: return "Warning! Files in the target drive %1 directory will be erased";
    case Msg::LastBackupDisketteNotInserted: return "Last backup diskette not inserted";
    case Msg::BackingUpFiles: return "*** Backing up files to drive %1 ***";
    case Msg::BackupDisketteNumber: return "Diskette Number: 01";
    case Msg::NoBackupFiles: return "Source does not contain backup files";
    case Msg::FilesBackedUpOn: return "*** Files were backed up %1 ***";
    case Msg::RestoringFiles: return "*** Restoring files from drive %1 ***";
    case Msg::RestoreDisketteNumber: return "Diskette: 01";
    // A predicate without its subject: it reads as a sentence only after a text that names the
    // file, such as WarningFile.
    case Msg::IsReadOnlyFile: return "is a read-only file";
    case Msg::ChangedAfterBackup: return "was changed after it was backed up";
    case Msg::WarningFile: return "Warning! File %1";
    case Msg::ReplaceTheFile: return "Replace the file (Y/N)? ";
    case Msg::NoFilesToRestore: return "Warning! No files were found to restore";
    case Msg::BadBackupEntry: return "%1 - Bad entry in backup set, not restored";
    // LABEL
    case Msg::DeleteVolumeLabel: return "Delete current volume label (Y/N)? ";
    // FORMAT
    case Msg::DriveLetterRequired: return "Drive letter must be specified";
    case Msg::ParametersNotCompatible: return "Parameters not compatible";
    case Msg::FormatRefusesFixedDrive: return "FORMAT refuses drive %1 it is not a removable drive";
    case Msg::FormatRefusesOuterDrive: return "FORMAT refuses drive %1 it holds drive %2:";
    case Msg::InsertNewDiskette: return "Insert new diskette for drive %1";
    // Goes on from the sentence that InsertNewDiskette begins, hence the small letter at its
    // start.
    case Msg::StrikeEnterWhenReady: return "and strike ENTER when ready";
    case Msg::FormatComplete: return "Format complete";
    case Msg::SystemTransferFailed: return "System transfer failed";
    case Msg::SystemTransferred: return "System transferred";
    case Msg::BytesUsedBySystem: return "%1 bytes used by system";
    case Msg::FormatAnother: return "Format another (Y/N)?";
    // DISKCOPY and DISKCOMP
    case Msg::DriveNotRemovable: return "Specified drive does not exist\r\nor is non-removable";
    case Msg::DiskcopyRefusesOverlap: return "DISKCOPY refuses drive %1: it overlaps drive %2:";
    // The colon is part of the text here and in the three texts below, so the fill is the bare
    // letter: "A" gives "drive A:", while "A:" would show two colons.
    case Msg::InsertSourceDiskette: return "Insert SOURCE diskette in drive %1:";
    case Msg::InsertTargetDiskette: return "Insert TARGET diskette in drive %1:";
    case Msg::InsertFirstDiskette: return "Insert FIRST diskette in drive %1:";
    case Msg::InsertSecondDiskette: return "Insert SECOND diskette in drive %1:";
    case Msg::CopyProcessEnded: return "Copy process ended";
    case Msg::TargetMayBeUnusable: return "Target diskette may be unusable";
    case Msg::CopyAnotherDiskette: return "Copy another diskette (Y/N)? ";
    case Msg::CompareProcessEnded: return "Compare process ended";
    case Msg::CompareErrorOnSide: return "Compare error on side %1, track %2";
    // The second fill can be one of the lower-case phrases below: {"A.TXT", "sizes differ"} gives
    // "  A.TXT: sizes differ". A phrase with its own "%1", such as MissingOnDrive, must be filled
    // before it is passed in, because fills are not searched for placeholders.
    case Msg::DifferenceIn: return "  %1: %2";
    case Msg::VolumeLabel: return "Volume label";
    case Msg::CompareOk: return "Compare OK";
    // The blank stands before the question mark here, but after it in CopyAnotherDiskette. The
    // texts are kept byte for byte, so the two are not to be made alike.
    case Msg::CompareAnotherDiskette: return "Compare another diskette (Y/N) ?";
    case Msg::LabelsDiffer: return "volume labels differ";
    case Msg::MissingOnDrive: return "missing on drive %1";
    case Msg::DirectoryOnOneDrive: return "a directory on drive %1 only";
    case Msg::AttributesDiffer: return "attributes differ";
    case Msg::SizesDiffer: return "sizes differ";
    case Msg::DatesDiffer: return "dates differ";
    case Msg::ContentsDiffer: return "contents differ";
    // FIND
    case Msg::FindInvalidParameter: return "FIND: Invalid Parameter %1";
    case Msg::FindSyntaxError: return "FIND: Syntax error";
    case Msg::FindInvalidNumberOfParameters: return "FIND: Invalid number of parameters";
    case Msg::FindFileNotFound: return "FIND: File not found %1";
    case Msg::FindReadError: return "FIND: Read error in %1";
    case Msg::FindHeading: return "---------- %1";
    case Msg::FindHeadingCount: return "---------- %1: %2";
    // RECOVER
    case Msg::BeginRecovery: return "Press any key to begin recovery of the";
    // Second half of the sentence that BeginRecovery starts.
    case Msg::RecoveryDrive: return "file(s) on drive %1: ";
    case Msg::FilesRecovered: return "%1 file(s) recovered";
    case Msg::BytesRecovered: return "%1 of %2 bytes recovered";
    // TREE
    case Msg::TreePath: return "Path: %1";
    case Msg::TreeNone: return "None";
    // Padded with blanks to the same width as TreeFiles, so that what follows either title starts
    // in the same column.
    case Msg::TreeSubdirectories: return "Sub-directories:  ";
    case Msg::TreeFiles: return "Files:            ";
    case Msg::TreeHeading: return "                        DIRECTORY PATH LISTING";
    // XCOPY
    case Msg::XcopyReading: return "Reading source file(s)...";
    case Msg::XcopyConfirm: return "%1 (Y/N)?";
    case Msg::XcopyFileOrDirectory:
      return "Does %1 specify a file name\r\nor directory name on the target\r\n(F = file, D = directory)?";
    case Msg::XcopyReservedDevice: return "Cannot XCOPY to a reserved device";
    case Msg::XcopyCyclicCopy: return "Cannot perform a cyclic copy";
    case Msg::XcopyPressAnyKey: return "Press any key to begin copying file(s)";
    // PRINT
    case Msg::PrintDeviceOffline: return "Errors on list device indicate that it\r\nmay be off-line. Please check it.";
    case Msg::PrintBeingPrinted: return "    %1 is currently being printed";
    case Msg::PrintQueueEmpty: return "PRINT queue is empty";
  }
  // Reached only by a value that names no enumerator, since each case returns. The empty view
  // makes the filling overload return an empty string too.
  return {};
}

// Works in one pass from left to right: {"A.TXT", "B.TXT"} with CompPair gives "A.TXT and B.TXT".
// Inserted text is not scanned again, so a file name that contains "%1" comes out unchanged.
std::string Message(Msg message, std::initializer_list<std::string_view> fills) {
  const std::string_view text = Message(message);
  std::string out;
  // The 32 extra bytes are only a guess at the room the fills take; longer fills make the string
  // grow.
  out.reserve(text.size() + 32);
  for (size_t i = 0; i < text.size(); ++i) {
    // At the last character the look-ahead is NUL, which is below '1', so a "%" that ends the text
    // is copied as it is.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // Only one digit counts, so "%10" is the first fill followed by "0". "%0" is copied literally,
    // and there is no escape: "%%1" gives "%" and then the first fill.
    if (text[i] != '%' || next < '1' || next > '9') {
      out += text[i];
      continue;
    }
    const size_t index = static_cast<size_t>(next - '1');
    // Fills that no placeholder asks for are ignored without an error.
    if (index < fills.size()) out += fills.begin()[index];
    // Steps over the digit; the loop's own increment then leaves the placeholder behind.
    ++i;
  }
  return out;
}

}  // namespace vorn::interpreter
