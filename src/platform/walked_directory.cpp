// The walk over a drive's directories: each opened beneath its parent's descriptor and
// read from that descriptor alone.
#include "platform/walked_directory.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/directory_cache.h"
#include "platform/short_names.h"

namespace vorn::platform {

fs::path WalkedDirectory::host() const {
  if (!drive_) return {};
  return relative_.empty() ? drive_->root : drive_->root / relative_;
}

std::string WalkedDirectory::hostNameOf(std::string_view dosName) const {
  const std::string wanted = UpperAscii(dosName);
  for (const DosDirEntry& e : entries_)
    if (e.name == wanted) return e.hostName;
  return Drives::HostNameForNew(wanted);
}

void WalkedDirectory::take(CachedDirectory read) {
  entries_.reserve(read.dosNames.size());
  for (const auto& [dosName, host] : read.dosNames) entries_.push_back(std::move(read.hosts.at(host)));
}

WalkedDirectory Drives::walkRoot(char letter) const {
  // The resolve looks at the drive's directory once (opened again when it was replaced).
  const ResolvedPath root = resolve(std::string(1, letter) + ":\\");
  if (root.error != DosError::None) return {};
  WalkedDirectory walked;
  walked.drive_ = find(root.drive);
  walked.fd_ = openBeneath(Location{walked.drive_, ""}, O_RDONLY | O_DIRECTORY);
  if (!walked.fd_) return {};
  walked.take(readWhole(Location{walked.drive_, ""}, walked.fd_.get()));
  return walked;
}

WalkedDirectory Drives::walkInto(const WalkedDirectory& parent, const DosDirEntry& subdirectory) const {
  const std::string& name = subdirectory.hostName;
  if (!parent || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  WalkedDirectory walked;
  walked.drive_ = parent.drive_;
  walked.relative_ = parent.relative_.empty() ? name : parent.relative_ + "/" + name;
  const Location where{walked.drive_, walked.relative_};
  // A directory is opened beneath its parent and never through a link; a link (or what
  // was swapped in for the directory) is followed beneath the drive's directory, so that
  // links within the drive lead where they point and links leaving it lead nowhere.
  walked.fd_.reset(::openat(parent.fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!walked.fd_ && (errno == ELOOP || errno == ENOTDIR)) walked.fd_ = openBeneath(where, O_RDONLY | O_DIRECTORY);
  if (!walked.fd_) return {};
  walked.take(readWhole(where, walked.fd_.get()));
  return walked;
}

}  // namespace vorn::platform
