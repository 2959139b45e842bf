#pragma once
// Drives: each letter maps to a host directory. DOS paths are resolved over the host
// tree case-insensitively with 8.3 names; host names that are no valid 8.3 name get a
// stable alias (NAME~1.EXT); a DOS path can never reach outside its drive's directory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace vorn::platform {

namespace fs = std::filesystem;

// DOS attribute bits.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct DriveConfig {
  char letter = 'C';
  fs::path root;           // absolute host directory
  bool removable = false;  // FORMAT and DISKCOPY may only write to removable drives
};

struct DosDirEntry {
  std::string name;      // as DOS shows it: upper case "NAME.EXT" (an alias for long names)
  std::string hostName;  // the name on the host
  uint8_t attributes = 0;
  uint64_t size = 0;
  int64_t modifiedMs = 0;  // host modification time, ms since 1970
};

struct ResolvedPath {
  DosError error = DosError::None;  // InvalidDrive, NotReady, PathNotFound; AccessDenied when
                                    // a new name is held on the host by something DOS cannot see
  char drive = 'C';
  std::string dosPath;  // canonical: "C:\DIR\FILE.EXT" (root "C:\")
  fs::path host;        // the host path; its last part may not exist yet
  bool exists = false;  // the last part exists on the host
  std::string name;     // the last part as DOS names it (empty for a root)
};

struct FreeSpace {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
  // The host file system's own figures, not clamped (for reports that can show them).
  uint64_t hostTotalBytes = 0;
  uint64_t hostFreeBytes = 0;
};

class Drives {
 public:
  void configure(std::vector<DriveConfig> drives);
  const std::vector<DriveConfig>& all() const { return drives_; }
  const DriveConfig* find(char letter) const;  // nullptr: no such drive

  // Mapped in the PC's configuration.
  bool exists(char letter) const { return find(letter) != nullptr; }
  // Mapped, and its host directory is there (a missing one is a drive not ready).
  bool ready(char letter) const;
  bool removable(char letter) const;

  // Resolves a DOS path: an optional "X:" drive, then a path absolute ("\...") or relative
  // to the drive's current directory (kept in the PC state); "." and ".." are understood
  // and ".." at the root stays at the root; components are matched case-insensitively by
  // their DOS names. Every directory on the way must exist; the last part need not.
  // Links that lead outside the drive's directory count as not there.
  ResolvedPath resolve(std::string_view dosPath) const;

  // The entries of a host directory of a drive, with DOS names, attributes and sizes; "."
  // and ".." are not included (DIR adds them itself). Entries whose names DOS cannot show
  // get aliases; the host's own dot-files of this system are left out.
  std::vector<DosDirEntry> list(const fs::path& hostDirectory) const;
  // Entries of the directory named by a DOS pattern ("C:\X\*.TXT", "*.*", "FILE.?"),
  // matched the way DOS matches 8.3 wildcards; attributeMask as for find-first (0 = plain
  // files only; kAttrDirectory, kAttrHidden, kAttrSystem add those).
  std::vector<DosDirEntry> find(std::string_view dosPattern, uint8_t attributeMask, DosError* error = nullptr) const;

  // DOS attributes of a host file: directory from its type, read-only from the owner's
  // write bit, hidden/system/archive from the user.DOSATTRIB extended attribute ("0x%x",
  // masked with 0x37; no usable value means archive).
  uint8_t attributes(const fs::path& host) const;
  DosError setAttributes(const fs::path& host, uint8_t attributes) const;

  // Space of the drive's host file system, clamped to what DOS can count (2 GB).
  FreeSpace freeSpace(char letter) const;

  // Volume label (11 characters at most, upper case; empty: none), kept with the drive.
  std::string label(char letter) const;
  DosError setLabel(char letter, std::string_view label) const;

  // A host file name for a new file named by DOS: upper case, as DOS would store it.
  static std::string HostNameForNew(std::string_view dosName);
  // Whether a name is a valid DOS 8.3 name (no wildcards).
  static bool IsValid83(std::string_view name);
  // DOS 8.3 wildcard match of a name against a pattern ("*.*", "A?C.T*").
  static bool WildcardMatch(std::string_view pattern, std::string_view name);

  // The current directory of a drive, as DOS path without drive and leading '\'.
  std::string currentDirectory(char letter) const;
  DosError changeDirectory(std::string_view dosPath);  // CD semantics, may name a drive
  char currentDrive() const;
  bool setCurrentDrive(char letter);  // false: no such drive

  // The host directory that is the current directory of the current drive.
  fs::path currentHostDirectory() const;
  // The DOS path of a host path that lies on a drive (for showing host paths in DOS form).
  std::optional<std::string> dosPathOf(const fs::path& host) const;

 private:
  std::vector<DriveConfig> drives_;
};

}  // namespace vorn::platform
