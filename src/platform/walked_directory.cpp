// The walk over a drive's directories: each opened beneath its parent's descriptor and
// read from that descriptor alone, so that a directory costs the same at any depth.
#include "platform/walked_directory.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/directory_cache.h"
#include "platform/short_names.h"

namespace vorn::platform {

std::string WalkedDirectory::relative() const {
  std::vector<const WalkedDirectory*> chain;
  size_t length = 0;
  for (const WalkedDirectory* d = this; d && d->parent_; d = d->parent_) {
    chain.push_back(d);
    length += d->name_.size() + 1;
  }
  std::string path;
  path.reserve(length);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name_;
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
  UniqueFd fd(::openat(directory.fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd && errno == ELOOP) {
    std::string relative = directory.relative();
    fd = openBeneath(Location{directory.drive_, relative.empty() ? name : relative + "/" + name}, O_RDONLY | O_NONBLOCK);
  }
  struct stat st {};
  // Only plain files are read: a FIFO or device swapped in would hang or mislead.
  if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) return {};
  if (fd) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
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

}  // namespace vorn::platform
