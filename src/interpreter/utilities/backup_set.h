#pragma once
// The backup set BACKUP writes and RESTORE reads: on a removable drive in its root
// directory, on a fixed drive in its directory \BACKUP, two files:
//
//   BACKUP.001   the backed-up files' bytes, one after the other
//   CONTROL.001  text lines (CR LF):
//                  VORN-BACKUP 1
//                  DISKETTE 01 LAST
//                  DATE <DOS clock of the backup, ms since 1970 in local time terms>
//                  SOURCE <drive letter>
//                  FILE <offset> <size> <attributes, 2 hex digits> <modified, host ms>
//                       <DOS path from the root> <host path from the drive's directory>
//                       [<permission bits, octal>]
//                DIRECTORY <permission bits, octal> <DOS path> <host path>
//                (one FILE line per file, one DIRECTORY line per directory on the way to
//                 them; the fields are separated by one blank, the paths are
//                 percent-encoded: bytes below 33, '%' and 127 as %XX)
//
// A host name that is a DOS device name ("aux.txt") is recorded under its alias
// ("\AUX~1.TXT"); sets that recorded the device name itself are read with the alias.
//
// A set grows with BACKUP /A: new bytes are appended to BACKUP.001 and new FILE lines to
// CONTROL.001; when a path occurs twice, the later line is the newer copy.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::interpreter::utilities {

namespace fs = std::filesystem;

struct BackupRecord {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint8_t attributes = 0;
  int64_t modifiedMs = 0;
  std::string dosPath;   // "\DATA\LETTER.TXT"
  std::string hostPath;  // "data/letter.txt" (as the host names it, '/' separated)
  uint32_t mode = 0644;  // the host permission bits the file had
};

struct BackupDirectory {
  std::string dosPath;   // "\DATA"
  std::string hostPath;  // "data"
  uint32_t mode = 0755;
};

struct BackupSet {
  int64_t dateMs = 0;
  char sourceDrive = 'C';
  std::vector<BackupRecord> records;
  std::vector<BackupDirectory> directories;
  // FILE lines that could not be taken (a path leaving its place, a broken field), as
  // they may be shown: the recorded DOS path, still percent-encoded.
  std::vector<std::string> skipped;
};

std::string EncodeControl(const BackupSet& set);
// nullopt when the text is no control file of ours (or a damaged one); a FILE or
// DIRECTORY line that is bad on its own is left out (FILE lines named in `skipped`).
std::optional<BackupSet> DecodeControl(std::string_view text);

inline constexpr const char* kBackupDataName = "BACKUP.001";
inline constexpr const char* kBackupControlName = "CONTROL.001";

// Where a drive keeps its backup set: "A:\" on a removable drive, "C:\BACKUP" on a fixed
// one (DOS style, so that backing up to a hard disk never erases its root directory).
std::string BackupDirectoryOf(char drive);

}  // namespace vorn::interpreter::utilities
