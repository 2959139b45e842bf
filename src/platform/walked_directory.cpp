// The walk over a drive's directories: each opened beneath its parent's descriptor and
// read from that descriptor alone, so that a directory costs the same at any depth.
#include "platform/walked_directory.h"

#include <fcntl.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

#include "platform/directory_cache.h"
#include "platform/drive_internals.h"
#include "platform/short_names.h"

namespace vorn::platform {

std::string WalkedDirectory::relative() const {
  // Filled from its end: its own name last, each parent's before it.
  size_t length = 0;
  for (const WalkedDirectory* d = this; d && d->parent_; d = d->parent_) length += d->name_.size() + 1;
  std::string path(length ? length - 1 : 0, '/');
  size_t end = path.size();
  for (const WalkedDirectory* d = this; d && d->parent_; d = d->parent_) {
    end -= d->name_.size();
    path.replace(end, d->name_.size(), d->name_);
    if (end > 0) --end;  // the '/' before it
  }
  return path;
}

fs::path WalkedDirectory::host() const {
  if (!drive_) return {};
  const std::string path = relative();
  return path.empty() ? drive_->root : drive_->root / path;
}

std::string WalkedDirectory::hostNameOf(std::string_view dosName) const {
  const std::string wanted = UpperAscii(dosName);
  for (const DosDirEntry& e : entries_)
    if (e.name == wanted) return e.hostName;
  return Drives::HostNameForNew(wanted);
}

std::optional<struct stat> WalkedDirectory::status() const {
  struct stat st {};
  if (!fd_ || ::fstat(fd_.get(), &st) != 0) return std::nullopt;
  return st;
}

void WalkedDirectory::take(CachedDirectory read) {
  entries_.reserve(read.dosNames.size());
  for (const auto& [dosName, host] : read.dosNames) entries_.push_back(std::move(read.hosts.at(host)));
}

size_t DirectoryHandleBudget() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
  return std::max<size_t>(8, static_cast<size_t>(limit.rlim_cur) / 4);
}

void WalkedDirectory::close() {
  struct stat st {};
  if (!fd_ || ::fstat(fd_.get(), &st) != 0) return;
  closedDevice_ = st.st_dev;
  closedInode_ = st.st_ino;
  fd_.reset();
}

namespace {

DosError WalkError(int error) {
  return error == EACCES || error == EPERM ? DosError::AccessDenied : DosError::PathNotFound;
}

}  // namespace

WalkedDirectory Drives::walkRoot(char letter, WalkReads reads) const {
  // The resolve looks at the drive's directory once (opened again when it was replaced).
  const ResolvedPath root = resolve(std::string(1, letter) + ":\\");
  if (root.error != DosError::None) return {};
  WalkedDirectory walked;
  walked.drive_ = find(root.drive);
  walked.fd_ = openBeneath(Location{walked.drive_, ""}, O_RDONLY | O_DIRECTORY);
  if (!walked.fd_) return {};
  CachedDirectory read = readWhole(Location{walked.drive_, ""}, walked.fd_.get());
  if (reads == WalkReads::Everything && !read.unread.empty()) {
    read.descriptor = std::move(walked.fd_);
    readUnread(Location{walked.drive_, ""}, read);
    walked.fd_ = std::move(read.descriptor);
  }
  walked.take(std::move(read));
  return walked;
}

WalkedDirectory Drives::walkInto(const WalkedDirectory& parent, const DosDirEntry& subdirectory, WalkReads reads,
                                 DosError* error) const {
  const std::string& name = subdirectory.hostName;
  if (error) *error = DosError::PathNotFound;
  if (!parent || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  WalkedDirectory walked;
  walked.drive_ = parent.drive_;
  walked.parent_ = &parent;
  walked.name_ = name;
  // A directory is opened beneath its parent and never through a link; a link (or what
  // was swapped in for the directory) is followed beneath the drive's directory, so that
  // links within the drive lead where they point and links leaving it lead nowhere. Its
  // path from the drive's directory is built only for that, and for links below it.
  walked.fd_.reset(::openat(parent.fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const Location where{walked.drive_, walked.fd_ || errno == ELOOP || errno == ENOTDIR ? walked.relative() : ""};
  if (!walked.fd_ && (errno == ELOOP || errno == ENOTDIR)) walked.fd_ = openBeneath(where, O_RDONLY | O_DIRECTORY);
  if (!walked.fd_) {
    if (error) *error = WalkError(errno);
    return {};
  }
  CachedDirectory read = readWhole(where, walked.fd_.get());
  if (reads == WalkReads::Everything && !read.unread.empty()) {
    read.descriptor = std::move(walked.fd_);
    readUnread(where, read);
    walked.fd_ = std::move(read.descriptor);
  }
  walked.take(std::move(read));
  if (error) *error = DosError::None;
  return walked;
}

UniqueFd Drives::openWalked(const WalkedDirectory& directory, const DosDirEntry& file) const {
  const std::string& name = file.hostName;
  if (!directory || name.empty() || name.find('/') != std::string::npos) return {};
  return drive_detail::OpenPlainFileAt(directory.fd_.get(), name, [&](int flags) {
    std::string relative = directory.relative();
    return openBeneath(Location{directory.drive_, relative.empty() ? name : relative + "/" + name}, flags);
  });
}

DosError Drives::setWalkedAttributes(const WalkedDirectory& directory, const DosDirEntry& entry,
                                     uint8_t attributes) const {
  const std::string& name = entry.hostName;
  if (!directory || name.empty() || name.find('/') != std::string::npos) return DosError::FileNotFound;
  auto where = [&] {
    const std::string relative = directory.relative();
    return Location{directory.drive_, relative.empty() ? name : relative + "/" + name};
  };
  UniqueFd fd(::openat(directory.fd_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  // A link is followed beneath the drive's directory only.
  if (fd && ::fstat(fd.get(), &st) == 0 && S_ISLNK(st.st_mode)) fd = openBeneath(where(), O_PATH);
  return setAttributesOf(std::move(fd), attributes, where);
}

bool Drives::reopenWalked(WalkedDirectory& directory) const {
  if (directory.fd_) return true;
  if (!directory.closed() || !directory.drive_) return false;
  // The way down from the nearest open parent: its directories opened on the way only.
  std::vector<const WalkedDirectory*> down{&directory};
  const WalkedDirectory* open = directory.parent_;
  for (; open && !open->fd_; open = open->parent_) down.push_back(open);
  UniqueFd at;
  if (!open) {
    const WalkedDirectory* top = down.back();
    down.pop_back();
    at = openBeneath(Location{top->drive_, top->relative()}, O_RDONLY | O_DIRECTORY);
  }
  for (auto it = down.rbegin(); it != down.rend() && (at || open); ++it) {
    const int parent = at ? at.get() : open->fd_.get();
    UniqueFd next(::openat(parent, (*it)->name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A link is followed beneath the drive's directory, as when it was first opened.
    if (!next && (errno == ELOOP || errno == ENOTDIR))
      next = openBeneath(Location{(*it)->drive_, (*it)->relative()}, O_RDONLY | O_DIRECTORY);
    at = std::move(next);
    open = nullptr;
    if (!at) return false;
  }
  struct stat st {};
  if (!at || ::fstat(at.get(), &st) != 0 || st.st_dev != directory.closedDevice_ || st.st_ino != directory.closedInode_)
    return false;
  directory.fd_ = std::move(at);
  directory.closedDevice_ = 0;
  directory.closedInode_ = 0;
  return true;
}

}  // namespace vorn::platform
