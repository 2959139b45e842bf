#pragma once
// A directory chain: for commands that write into many directories one after another
// (XCOPY's and COPY's targets, RESTORE's files), the directories of the DOS paths they
// give, each opened beneath its parent's descriptor and never through a link that leaves
// the drive. Going from one directory to the next reuses the open directories of the part
// both paths share, so a step costs the directories that changed, not the path's depth,
// and no host path is built or looked up from the drive's root (deep trees have paths the
// host cannot open). Missing directories may be made on the way. Files are created in the
// open directory written aside (NewFile: a failure leaves the old file or none), and its
// entries' status, attributes and times are read and set there.
//
// What the chain knows of a directory is its DOS names, read from its descriptor the
// first time a name in it is looked up (nothing for a directory it made itself); the
// drive layer's cache learns of every change from its own watches, as for changes made
// by path. It belongs to the Drives that made it and lasts no longer than its
// configuration; it holds a descriptor for each directory of the path it stands on, up
// to a budget (DirectoryHandleBudget): past it the oldest give theirs back and are
// opened again when the chain comes back to them.
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace vorn::platform {

// How a chain makes a missing directory: its permission bits (less the umask), and the
// host name it gets when not the one a new DOS name gets (one plain name; never a
// device's, one of our own files' or one with a control character: AccessDenied).
struct NewDirectory {
  mode_t mode = 0777;
  std::string hostName;
};

class DirectoryChain {
 public:
  explicit DirectoryChain(const Drives& drives);
  ~DirectoryChain();
  DirectoryChain(DirectoryChain&&) noexcept;
  DirectoryChain& operator=(DirectoryChain&&) noexcept;

  // Goes to the directory a DOS path names: with or without a drive, absolute or from
  // the drive's current directory ("." and ".." understood), each name cut to 8.3. With
  // `create` the missing directories are made. InvalidDrive, NotReady; PathNotFound when
  // a part is missing (or is a file), AccessDenied when a directory cannot be made (a
  // device or invalid name, a read-only disk) or opened. After an error the chain stands
  // on the deepest directory it reached and creates nothing until the next open.
  DosError open(std::string_view dosPath, bool create = false);
  // open() with create, asking `how` for each directory it makes (`index` counts the
  // path's names from the root's first).
  DosError open(std::string_view dosPath, const std::function<NewDirectory(size_t index)>& how);
  // The same a step at a time, for walks that know what changed: to a drive's root; back
  // to `depth` directories below the root (never deeper than now); into one more.
  DosError openRoot(char letter);
  void cut(size_t depth);
  DosError enter(std::string_view dosName, bool create = false, const NewDirectory& how = {});

  // Where it stands: whether the last open reached its directory, how many directories
  // below the root, the drive; its DOS path ("C:\" for the root) and host path (as
  // resolve() gives them), both built when asked.
  bool isOpen() const;
  size_t depth() const;
  char drive() const { return drive_ ? drive_->letter : 0; }
  std::string dosPath() const;
  fs::path host() const;
  // The open directory's descriptor (-1 when none), for reading what it holds.
  int fd() const;

  // Entries of the open directory by DOS name (cut to 8.3). The host name a name has, or
  // the one a new entry of that name is made under; `there`, when given, says whether
  // the directory held the name when the chain read it (before the files it made).
  std::string hostNameOf(std::string_view dosName, bool* there = nullptr);
  // Its entry with status and attributes (links followed within the drive), or nullopt.
  std::optional<DosDirEntry> entry(std::string_view dosName);
  std::optional<struct stat> status(std::string_view dosName);
  // A file written aside for that name, as Drives::createFile makes one; a name not there
  // yet is made under `hostName` when given (one plain name, as for a new directory).
  NewFile createFile(std::string_view dosName, mode_t mode, DosError* error = nullptr, bool holdNewName = false,
                     std::string_view hostName = {});
  // A plain file of the open directory opened for reading (links followed within the
  // drive); invalid (errno set) when it cannot be, or is no plain file (a FIFO or device
  // swapped in would hang or mislead).
  UniqueFd openFile(std::string_view dosName);
  DosError setAttributes(std::string_view dosName, uint8_t attributes);
  DosError setModifiedMs(std::string_view dosName, int64_t epochMs);

 private:
  struct Level;
  // The host name of `dosName` in the open directory; whether it is there (per its read).
  std::string lookUp(const std::string& dosName, bool* there = nullptr, bool* directory = nullptr);
  // The names the open directory knows from now on: an entry the chain made in it.
  void learn(const std::string& dosName, const std::string& hostName, uint8_t attributes);
  // open() with `how` for what it makes (no create when empty).
  DosError openPath(std::string_view dosPath, bool create, const std::function<NewDirectory(size_t)>& how);
  // The entry opened O_PATH, links followed within the drive.
  UniqueFd openEntry(const std::string& hostName) const;
  DosError fail(DosError error);
  // Past the budget the oldest directory below the root gives its descriptor back.
  void keepWithinBudget();
  void giveBack(Level& level);

  const Drives* drives_;
  const DriveConfig* drive_ = nullptr;
  dev_t rootDevice_ = 0;
  ino_t rootInode_ = 0;
  std::vector<Level> levels_;  // the root first
  // Its host path from the drive's directory, '/' separated, grown and cut with levels_.
  Drives::Location where_;
  DosError failed_ = DosError::None;
  // The last path opened when it was given whole, while the chain stands on a beginning of
  // its names: `givenSteps_` is what `steps_` (the steps in so far) was then, so that a
  // step in by a caller's own enter() since makes it no guide.
  std::string given_;
  std::vector<size_t> givenEnds_;  // where each of its names ends in it
  size_t steps_ = 0, givenSteps_ = 0;
  size_t budget_ = 0;
  size_t stride_ = 2;
  size_t firstOpen_ = 1;  // the levels below it gave their descriptors back but for anchors;
                          // the root never does
};

}  // namespace vorn::platform
