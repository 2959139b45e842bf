#pragma once
// One directory of a walk over a drive (Drives::walkRoot, Drives::walkInto): held open
// while the walk is below it, read once when it was opened, nothing of it kept after.
// It belongs to the Drives that opened it and lasts no longer than its configuration;
// the directory it was opened in must stay where it is (not moved) while it lives, as
// the walk's path to it runs through its parents.
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace vorn::platform {

// How many directories one walk or directory chain keeps open at most: a quarter of the
// descriptors the process may hold (RLIMIT_NOFILE, asked each time), leaving room for the
// program's other files and a copy's second and third holder; never fewer than 8. Past
// it, they give back the oldest directories' descriptors and open them again beneath
// the nearest one still open when they come back to them.
size_t DirectoryHandleBudget();

class WalkedDirectory {
 public:
  WalkedDirectory() = default;
  // Open: opened, and its descriptor not given back.
  explicit operator bool() const { return static_cast<bool>(fd_); }
  // Gives back its descriptor while the walk is deeper down; its entries stay, and
  // Drives::reopenWalked opens it again.
  void close();
  bool closed() const { return closedDevice_ != 0 || closedInode_ != 0; }

  // Its entries in DOS name order, as list() names them; directories with their status
  // and attributes, plain files with their names only unless the walk read everything.
  const std::vector<DosDirEntry>& entries() const { return entries_; }
  // Its host path, as resolve() and list() give host paths (built when asked: deep in a
  // tree it is longer than the host lets a path be used, so nothing opens by it).
  fs::path host() const;
  // The host name a resolve of `dosName` in this directory gives: the entry's, or the
  // name a new file of that name is made under.
  std::string hostNameOf(std::string_view dosName) const;
  // Its path from the drive's directory, '/' separated ("" for the root).
  std::string relative() const;
  // The host status of the directory itself.
  std::optional<struct stat> status() const;

 private:
  friend class Drives;
  void take(struct CachedDirectory read);  // its entries from a read of the directory
  const DriveConfig* drive_ = nullptr;
  const WalkedDirectory* parent_ = nullptr;  // nullptr for the drive's root
  std::string name_;  // its host name in its parent
  UniqueFd fd_;
  // What it was when its descriptor was given back: opened again only if it still is.
  dev_t closedDevice_ = 0;
  ino_t closedInode_ = 0;
  std::vector<DosDirEntry> entries_;
};

}  // namespace vorn::platform
