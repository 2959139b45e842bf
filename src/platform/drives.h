#pragma once
// Drives: each letter maps to a host directory. DOS paths are resolved over the host
// tree case-insensitively with 8.3 names; host names that are no valid 8.3 name get a
// stable alias (NAME~1.EXT). Every access goes through a descriptor of the drive's
// directory and is resolved beneath it by the kernel, so a DOS path can never reach
// outside its drive, whatever links are swapped in meanwhile. Each directory is read
// once and kept while an inotify watch says it is unchanged.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/drive_entry.h"
#include "platform/ending_cleanup.h"
#include "platform/fd_io.h"

namespace vorn::platform {

namespace fs = std::filesystem;

struct DriveConfig {
  char letter = 'C';
  fs::path root;           // absolute host directory
  bool removable = false;  // FORMAT and DISKCOPY may only write to removable drives
};

struct ResolvedPath {
  DosError error = DosError::None;  // InvalidDrive, NotReady, PathNotFound; AccessDenied when
                                    // a new name is held on the host by something DOS cannot see
  char drive = 'C';
  std::string dosPath;  // canonical: "C:\DIR\FILE.EXT" (root "C:\")
  fs::path host;        // the host path; its last part may not exist yet
  std::string relative; // the host path from the drive's directory, '/' separated ("" root)
  bool exists = false;  // the last part exists on the host
  bool directory = false;  // it exists and is a directory (a root is one)
  std::string name;     // the last part as DOS names it (empty for a root)
};

// The drive's true figures, however large: every report shows them (in a wider column,
// or in K or M, where DOS's 2 GB would have fitted), rather than DOS's clamp, which
// makes a disk with more than 2 GB free look empty.
struct FreeSpace {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

class Drives;
class DirectoryCache;   // platform/directory_cache.h
class WalkedDirectory;  // platform/walked_directory.h
class DirectoryChain;   // platform/directory_chain.h
// What a walk reads of a directory's plain files: their names only, or also their
// status and attributes (size, date, hidden and read-only flags).
enum class WalkReads { Names, Everything };

// A file being written aside in its directory: commit() renames it over the name it is
// for (after an fsync when `durable`); dropped without commit() it is removed again, and
// so it is when an ending signal ends the program (platform/ending_cleanup.h).
class NewFile {
 public:
  NewFile() = default;
  NewFile(NewFile&&) noexcept = default;
  NewFile& operator=(NewFile&&) noexcept;
  ~NewFile();
  int fd() const { return fd_.get(); }
  explicit operator bool() const { return static_cast<bool>(fd_); }
  // NotReady when the drive's directory went away meanwhile (renamed, removed,
  // unmounted): the file went with it, and is not put in place.
  DosError commit(bool durable = true);
  char drive() const { return drive_; }

 private:
  friend class Drives;
  void drop();
  bool driveStillThere() const;
  char drive_ = 0;
  fs::path driveRoot_;  // the drive's host directory, and what it was when the file was made
  dev_t rootDevice_ = 0;
  ino_t rootInode_ = 0;
  UniqueFd directory_;
  UniqueFd fd_;
  std::string temporary_;
  std::string name_;
  RemovedAtEnding temporaryAtEnding_;
  // The empty file that holds a new name meanwhile (see createFile), when there is one.
  ino_t heldName_ = 0;
  RemovedAtEnding heldNameAtEnding_;
  // The drives' cache and the directory's key in it, told of the file once it is in place.
  std::shared_ptr<DirectoryCache> cache_;
  std::string cacheKey_;
};

class Drives {
 public:
  Drives();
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
  // The DOS names find() gives, read no further than the search needs: no entry's status,
  // and a plain file's hidden and system bits only when the mask leaves them out.
  std::vector<std::string> findNames(std::string_view dosPattern, uint8_t attributeMask,
                                     DosError* error = nullptr) const;

  // Whether a search with this attribute mask (as for find-first) finds an entry with
  // these attributes: hidden, system and directory entries only when the mask names them.
  static bool SearchFinds(uint8_t attributes, uint8_t attributeMask);

  // A walk over a drive's directories: the root, then each subdirectory opened beneath
  // its parent and read once, with the names and attributes list() gives them, without
  // the directory cache (for one-shot programs that read every directory once). Invalid
  // when the drive is not ready, or the subdirectory cannot be opened (gone meanwhile, a
  // link that leaves the drive).
  // `reads` says whether the plain files' status is read too; `error`, when given, gets
  // why a subdirectory could not be opened.
  WalkedDirectory walkRoot(char letter, WalkReads reads = WalkReads::Names) const;
  WalkedDirectory walkInto(const WalkedDirectory& parent, const DosDirEntry& subdirectory,
                           WalkReads reads = WalkReads::Names, DosError* error = nullptr) const;
  // Opens a plain file of a walked directory for reading, beneath it (a link followed
  // only within the drive); invalid when it cannot.
  UniqueFd openWalked(const WalkedDirectory& directory, const DosDirEntry& file) const;
  // Opens a walked directory whose descriptor was given back (WalkedDirectory::close)
  // again, beneath the nearest of its parents still open (or the drive's directory);
  // false when it is no longer the directory it was (moved, removed, replaced).
  bool reopenWalked(WalkedDirectory& directory) const;
  // Sets the DOS attributes of an entry of a walked directory, beneath it, as
  // setAttributes() does by path.
  DosError setWalkedAttributes(const WalkedDirectory& directory, const DosDirEntry& entry, uint8_t attributes) const;

  // The DOS names of the plain files of a host directory with their host names, as list()
  // gives them, without reading the files' status and attributes.
  std::vector<std::pair<std::string, std::string>> fileNames(const fs::path& hostDirectory) const;

  // The entry of a DOS name in a host directory of a drive, or nullopt.
  std::optional<DosDirEntry> entry(const fs::path& hostDirectory, std::string_view dosName) const;

  // DOS attributes of a host file: directory from its type, read-only from the owner's
  // write bit, hidden/system/archive from the user.DOSATTRIB extended attribute ("0x%x",
  // masked with 0x37; no usable value means archive). 0 for a path off the drives.
  uint8_t attributes(const fs::path& host) const;
  DosError setAttributes(const fs::path& host, uint8_t attributes) const;

  // Files and directories, held beneath their drive's directory. Host paths are those
  // resolve() and list() give. A file must be one DOS sees (a regular file, or a link
  // that stays on the drive); a FIFO or device is never opened. With O_CREAT a missing
  // file is made (mode less the umask), never through a link and never with a device name.
  // `status`, when given, receives the open file's status.
  UniqueFd openFile(const fs::path& host, int flags, DosError* error = nullptr, mode_t mode = 0666,
                    struct stat* status = nullptr) const;
  // A file written aside beside `target` (an existing file or a new name), created with
  // O_EXCL and `mode` less the umask; commit() puts it in place. A target held by
  // something DOS cannot see is refused (AccessDenied). Until then the name shows the old
  // file or nothing, whatever ends the writer (SIGKILL too): never a part of the new one.
  // With `holdNewName` a name not taken yet shows an empty file meanwhile, as DOS shows a
  // file being written (DIR > FILE lists FILE); it goes again when the file is dropped.
  NewFile createFile(const fs::path& target, mode_t mode, DosError* error = nullptr, bool holdNewName = false) const;
  // Renames within a drive, never replacing an existing entry.
  DosError rename(const fs::path& from, const fs::path& to) const;
  DosError removeFile(const fs::path& host) const;
  // A new directory with `mode` less the umask.
  DosError makeDirectory(const fs::path& host, mode_t mode = 0777) const;
  DosError removeDirectory(const fs::path& host) const;
  DosError setModifiedMs(const fs::path& host, int64_t epochMs) const;
  // What stands at `host` when it is no file DOS can open there: "a directory", "a pipe",
  // "a device", "a socket", "a link off the drive"; empty for a
  // file or for nothing at all.
  std::string whatStandsAt(const fs::path& host) const;
  // The host status of an entry (links that stay on the drive followed).
  std::optional<struct stat> status(const fs::path& host) const;
  // Removes everything in a drive, its label and our own files too (a diskette made
  // empty), beneath its root and never through a link; the first failure.
  DosError eraseAll(char letter) const;
  // Whether `host` still names the file whose status `opened` is (the same inode, not
  // through a link): a file kept open may then be read on instead of opened again.
  bool stillNames(const fs::path& host, const struct stat& opened) const;
  // A stamp of a file: while it comes back the same, the watch on the file's directory
  // has seen no change to it or its name, so what was read of it since the stamp was
  // first taken stands. Take it before opening or reading. nullopt when no watch can tell
  // (the directory or one above it is not watched). A change through another hard link
  // is seen by no watch here: trust the stamp for a file with one link only.
  std::optional<uint64_t> changeStamp(const fs::path& host) const;

  // Space of the drive's host file system.
  FreeSpace freeSpace(char letter) const;

  // Volume label (11 characters at most, upper case; empty: none), kept with the drive.
  std::string label(char letter) const;
  DosError setLabel(char letter, std::string_view label) const;

  // A host file name for a new file named by DOS: upper case, as DOS would store it.
  static std::string HostNameForNew(std::string_view dosName);
  // Whether a name is one of DOS's devices (CON, PRN, AUX, NUL, COM1-4, LPT1-3, CLOCK$), with or
  // without an extension: such a name never becomes a file or directory.
  static bool IsDeviceName(std::string_view name);
  // Whether a name is a valid DOS 8.3 name (no wildcards).
  static bool IsValid83(std::string_view name);
  // DOS 8.3 wildcard match of a name against a pattern ("*.*", "A?C.T*").
  static bool WildcardMatch(std::string_view pattern, std::string_view name);
  // The one DOS name a pattern without wildcards matches ("a.txt" -> "A.TXT", "LONGNAME1.TEXT"
  // -> "LONGNAME.TEX"); nullopt for a pattern with wildcards or none at all.
  static std::optional<std::string> PlainName(std::string_view pattern);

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
  friend class DirectoryChain;
  struct Location {
    const DriveConfig* drive = nullptr;
    std::string relative;
  };
  struct State;
  std::optional<Location> locate(const fs::path& host) const;
  UniqueFd openBeneath(const Location& where, int flags, mode_t mode = 0) const;
  UniqueFd openParent(const Location& where, std::string& name) const;
  // Before a change: a plain file with other hard links is replaced by a copy of its own
  // (its bytes too when `keepBytes`), so that the change reaches no other name.
  DosError giveOwnCopy(const Location& where, bool keepBytes) const;
  // What is known of a directory; `takeEvents` false within one look at many directories.
  struct CachedDirectory* directory(const Location& where, bool takeEvents = true) const;
  // A directory read whole from its descriptor (opened for reading, not read yet): every
  // entry DOS sees named, directories with their status and attributes, plain files left
  // unread; the alias table read when it is there and saved when a new alias was given.
  struct CachedDirectory readWhole(const Location& where, int directoryFd) const;
  // Reads the status and attributes of a directory's unread files (`only`: of that one;
  // `dosPattern`: of those whose DOS names it matches).
  void readUnread(const Location& where, struct CachedDirectory& directory, const std::string* only = nullptr,
                  std::string_view dosPattern = {}) const;
  // The directory a search pattern looks in ("C:\X\*.TXT": C:\X), kept by the cache, and
  // the pattern's name part; nullptr with `error` set when there is none.
  struct CachedDirectory* searched(std::string_view dosPattern, Location& where, std::string& namePart,
                                   DosError* error) const;
  std::vector<DosDirEntry> listing(const fs::path& hostDirectory, bool takeEvents) const;
  // A new file written aside in directory `in` (open as `directory`), for `name` there.
  NewFile createIn(const Location& in, UniqueFd directory, std::string name, mode_t mode, DosError* error,
                   bool holdNewName) const;
  // Sets the DOS attributes of the entry open as `entry` (O_PATH); `where` names it, for
  // the rare change that must go by its path.
  DosError setAttributesOf(UniqueFd entry, uint8_t attributes, const std::function<Location()>& where) const;
  void noteWrite(const Location& directory, int directoryFd) const;
  // Runs `change(directoryFd, name)` in the directory of an entry; its errno as the DOS
  // error. `writes`: it adds to the directory (where left temporaries are removed).
  DosError inDirectoryOf(const fs::path& host, DosError notOnDrive,
                         const std::function<int(int, const std::string&)>& change, bool writes = false) const;

  std::vector<DriveConfig> drives_;
  std::vector<std::string> normalRoots_;  // drives_' roots, lexically normal, no trailing '/'
  std::shared_ptr<State> state_;
};

}  // namespace vorn::platform
