// The directory chain: each directory opened beneath the one before it, kept open while
// the paths that follow pass through it.
#include "platform/directory_chain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/directory_cache.h"
#include "platform/drive_internals.h"
#include "platform/short_names.h"
#include "platform/walked_directory.h"

namespace vorn::platform {
using namespace drive_detail;

struct DirectoryChain::Level {
  std::string dosName;  // empty for the root
  std::string hostName;
  size_t relativeEnd = 0;  // the length of the host path from the root down to it
  // What it was when it gave its descriptor back (past the budget), to be opened again
  // only while it still is.
  dev_t device = 0;
  ino_t inode = 0;
  // Its entries by DOS name once read (listing.descriptor is the directory, open for
  // reading); one the chain made is known to be empty but for what the chain put there.
  CachedDirectory listing;
  bool listed = false;
  bool clean = false;  // no temporaries left by a killed writer can be in it
};

DirectoryChain::DirectoryChain(const Drives& drives) : drives_(&drives) {}
DirectoryChain::~DirectoryChain() = default;
DirectoryChain::DirectoryChain(DirectoryChain&&) noexcept = default;
DirectoryChain& DirectoryChain::operator=(DirectoryChain&&) noexcept = default;

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A host name a caller may give a new entry: one plain name, none of our own files'.
bool MayBeGiven(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && !IsOwnFile(name) && MayBeMade(name);
}

// The names of a path given whole from `from` on (DOS names between '\\', none empty, "."
// or "..", no character that no DOS name holds): where each ends, appended to `ends`;
// false for any other text. `from` past the end: no more names.
bool NamesFrom(std::string_view path, size_t from, std::vector<size_t>& ends) {
  if (from > path.size()) return true;
  if (from == path.size()) return from == 3;  // the root, or a '\\' after the last name
  for (size_t start = from, i = from;; ++i) {
    const auto c = i < path.size() ? static_cast<unsigned char>(path[i]) : '\\';
    if (c < 32 || c == '/' || c == 127) return false;
    if (c != '\\') continue;
    const std::string_view name = path.substr(start, i - start);
    if (name.empty() || name == "." || name == "..") return false;
    ends.push_back(i);
    if (i >= path.size()) return true;
    if (i + 1 == path.size()) return false;
    start = i + 1;
  }
}

DosError OpenError(int error) {
  if (error == EACCES || error == EPERM) return DosError::AccessDenied;
  if (error == EMFILE || error == ENFILE) return DosError::TooManyOpenFiles;
  return DosError::PathNotFound;
}

}  // namespace

DosError DirectoryChain::fail(DosError error) {
  failed_ = error;
  return error;
}

bool DirectoryChain::isOpen() const { return !levels_.empty() && failed_ == DosError::None; }
size_t DirectoryChain::depth() const { return levels_.empty() ? 0 : levels_.size() - 1; }

int DirectoryChain::fd() const { return levels_.empty() ? -1 : levels_.back().listing.descriptor.get(); }

std::string DirectoryChain::dosPath() const {
  if (!drive_) return {};
  std::string path = std::string(1, drive_->letter) + ":\\";
  for (size_t i = 1; i < levels_.size(); ++i) {
    if (i > 1) path += '\\';
    path += levels_[i].dosName;
  }
  return path;
}

fs::path DirectoryChain::host() const {
  if (!drive_) return {};
  return where_.relative.empty() ? drive_->root : drive_->root / where_.relative;
}

DosError DirectoryChain::openRoot(char letter) {
  levels_.clear();
  where_ = Drives::Location{};
  failed_ = DosError::None;
  drive_ = drives_->find(letter);
  if (!drive_) return fail(DosError::InvalidDrive);
  const int root = drives_->state_->rootOf(*drive_, true);
  if (root < 0) {
    drive_ = nullptr;
    return fail(DosError::NotReady);
  }
  Level level;
  level.listing.descriptor.reset(::openat(root, ".", kDirectoryFlags));
  if (!level.listing.descriptor) {
    drive_ = nullptr;
    return fail(DosError::NotReady);
  }
  const Drives::State::Root& known = drives_->state_->roots[drive_->letter];
  rootDevice_ = known.device;
  rootInode_ = known.inode;
  where_.drive = drive_;
  levels_.push_back(std::move(level));
  budget_ = DirectoryHandleBudget();
  stride_ = std::max<size_t>(2, budget_ / 4);
  firstOpen_ = 1;
  return DosError::None;
}

void DirectoryChain::cut(size_t depth) {
  if (levels_.empty() || depth >= levels_.size()) return;
  levels_.resize(depth + 1);
  where_.relative.resize(levels_.back().relativeEnd);
  failed_ = DosError::None;
  if (levels_.back().listing.descriptor) {
    firstOpen_ = std::min(firstOpen_, levels_.size() - 1);  // back on an anchor
    return;
  }
  // Back on a directory that gave its descriptor back: it and the ones above it (half a
  // budget) are opened again, each beneath the one before, from the nearest open one.
  const size_t count = std::min(levels_.size() - 1, std::max<size_t>(1, budget_ / 2));
  const size_t from = levels_.size() - count;
  size_t open = from - 1;
  while (!levels_[open].listing.descriptor) --open;  // the root is always open
  UniqueFd passing;
  int at = levels_[open].listing.descriptor.get();
  for (size_t k = open + 1; k < levels_.size(); ++k) {
    Level& level = levels_[k];
    UniqueFd next(::openat(at, level.hostName.c_str(), kDirectoryFlags | O_NOFOLLOW));
    if (!next && (errno == ELOOP || errno == ENOTDIR))
      next = drives_->openBeneath(Drives::Location{drive_, where_.relative.substr(0, level.relativeEnd)}, kDirectoryFlags);
    struct stat st {};
    if (!next || ::fstat(next.get(), &st) != 0 || st.st_dev != level.device || st.st_ino != level.inode) {
      // Moved or replaced meanwhile: the chain stands above it.
      firstOpen_ = std::min(from, k);
      levels_.resize(std::max(k, firstOpen_));
      where_.relative.resize(levels_.back().relativeEnd);
      fail(DosError::PathNotFound);
      return;
    }
    if (k < from) {
      passing = std::move(next);
      at = passing.get();
    } else {
      level.listing.descriptor = std::move(next);
      at = level.listing.descriptor.get();
    }
  }
  firstOpen_ = from;
}

void DirectoryChain::giveBack(Level& level) {
  struct stat st {};
  if (!level.listing.descriptor || ::fstat(level.listing.descriptor.get(), &st) != 0) return;
  level.device = st.st_dev;
  level.inode = st.st_ino;
  level.listing.descriptor.reset();
}

void DirectoryChain::keepWithinBudget() {
  if (levels_.size() - firstOpen_ <= budget_) return;
  // Every `stride_`th keeps its descriptor as an anchor, so that stepping back opens again
  // at most a stride on the way; anchors stay within half a budget (else every other goes).
  const size_t oldest = firstOpen_++;
  if (oldest % stride_ != 0) return giveBack(levels_[oldest]);
  if (oldest / stride_ <= budget_ / 2) return;
  stride_ *= 2;
  for (size_t i = stride_ / 2; i < oldest; i += stride_) giveBack(levels_[i]);
  if (oldest % stride_ != 0) giveBack(levels_[oldest]);
}

std::string DirectoryChain::lookUp(const std::string& dosName, bool* there, bool* directory) {
  Level& level = levels_.back();
  if (!level.listed) {
    // Read once from its own descriptor (only ever used as a directory to open in).
    UniqueFd kept = std::move(level.listing.descriptor);
    level.listing = drives_->readWhole(where_, kept.get());
    level.listing.descriptor = std::move(kept);
    level.listed = true;
    level.clean = level.clean || !level.listing.hasTemporaries;
  }
  const auto found = level.listing.dosNames.find(dosName);
  if (there) *there = found != level.listing.dosNames.end();
  if (found == level.listing.dosNames.end()) return Drives::HostNameForNew(dosName);
  // Entries not read yet are plain files; the others carry their type.
  if (directory)
    *directory = !level.listing.unread.count(found->second) &&
                 (level.listing.hosts.at(found->second).attributes & kAttrDirectory);
  return found->second;
}

void DirectoryChain::learn(const std::string& dosName, const std::string& hostName, uint8_t attributes) {
  Level& level = levels_.back();
  if (!level.listed || level.listing.dosNames.count(dosName)) return;
  DosDirEntry e;
  e.name = dosName;
  e.hostName = hostName;
  e.attributes = attributes;
  level.listing.dosNames[dosName] = hostName;
  level.listing.hosts[hostName] = std::move(e);
}

DosError DirectoryChain::enter(std::string_view name, bool create, const NewDirectory& how) {
  ++steps_;
  if (levels_.empty()) return fail(DosError::PathNotFound);
  if (failed_ != DosError::None) return failed_;
  const std::string dosName = TruncateTo83(name);
  if (dosName.empty() || dosName == "." || dosName == ".." || dosName.find('\\') != std::string::npos)
    return fail(DosError::PathNotFound);
  const int parent = fd();
  bool there = false, directory = false;
  std::string hostName = lookUp(dosName, &there, &directory);
  if (!there && create && !how.hostName.empty()) {
    if (!MayBeGiven(how.hostName)) return fail(DosError::AccessDenied);
    hostName = how.hostName;
  }
  const size_t parentEnd = where_.relative.size();
  where_.relative = Join(where_.relative, hostName);
  auto undo = [&](DosError error) {
    where_.relative.resize(parentEnd);
    return fail(error);
  };
  Level level;
  level.dosName = dosName;
  level.relativeEnd = where_.relative.size();
  bool made = false;
  if (!there && create) {
    if (!Drives::IsValid83(dosName) || !MayBeMade(hostName)) return undo(DosError::AccessDenied);
    if (::mkdirat(parent, hostName.c_str(), how.mode) == 0) made = true;
    else if (errno != EEXIST) return undo(errno == ENOENT ? DosError::PathNotFound : DosErrorFromErrno(errno));
  } else if (!there) {
    return undo(DosError::PathNotFound);
  }
  UniqueFd& opened = level.listing.descriptor;
  opened.reset(::openat(parent, hostName.c_str(), kDirectoryFlags | O_NOFOLLOW));
  // A link (or what was swapped in) is followed beneath the drive's directory only.
  if (!opened && (errno == ELOOP || errno == ENOTDIR) && !made)
    opened = drives_->openBeneath(where_, kDirectoryFlags);
  // A name DOS does not see (a link off the drive, a FIFO) is held by something else.
  if (!opened) return undo(!there && create && !made ? DosError::AccessDenied : OpenError(errno));
  if (made) learn(dosName, hostName, kAttrDirectory);
  level.hostName = hostName;
  level.listed = made;
  level.clean = made;
  levels_.push_back(std::move(level));
  keepWithinBudget();
  return DosError::None;
}

DosError DirectoryChain::open(std::string_view dosPath, bool create) { return openPath(dosPath, create, {}); }

DosError DirectoryChain::open(std::string_view dosPath, const std::function<NewDirectory(size_t)>& how) {
  return openPath(dosPath, true, how);
}

DosError DirectoryChain::openPath(std::string_view dosPath, bool create,
                                  const std::function<NewDirectory(size_t)>& how) {
  // Paths given whole one after another (a command's files in the order of a walk) mostly
  // begin as the one before: the same text names the same directories, still open, and
  // only the rest is taken apart, so that a step costs what changed and not the depth.
  const bool drivePrefix = dosPath.size() >= 3 && dosPath[1] == ':' && dosPath[2] == '\\';
  size_t sameNames = 0;  // the names this path shares as text with the last one given
  const bool followsGiven = drivePrefix && !given_.empty() && givenSteps_ == steps_ &&
                            UpperLetter(dosPath[0]) == UpperLetter(given_[0]);
  if (followsGiven) {
    const size_t limit = std::min(given_.size(), dosPath.size());
    const auto same = static_cast<size_t>(
        std::mismatch(given_.begin() + 3, given_.begin() + static_cast<std::ptrdiff_t>(limit), dosPath.begin() + 3)
            .first -
        given_.begin());
    sameNames = static_cast<size_t>(std::upper_bound(givenEnds_.begin(), givenEnds_.end(), same) - givenEnds_.begin());
    if (sameNames > 0) {
      const size_t end = givenEnds_[sameNames - 1];
      if (end != dosPath.size() && dosPath[end] != '\\') --sameNames;
    }
    givenEnds_.resize(sameNames);
  } else {
    givenEnds_.clear();
  }
  const bool whole = drivePrefix && NamesFrom(dosPath, sameNames ? givenEnds_.back() + 1 : 3, givenEnds_);
  const bool byText = followsGiven && whole;
  given_.clear();
  char letter = UpperLetter(dosPath.empty() ? 0 : dosPath[0]);
  std::vector<std::string> names;
  if (!byText && !DosPathNames(*drives_, dosPath, letter, names)) {
    if (!drives_->find(letter)) return fail(DosError::InvalidDrive);
    return fail(DosError::PathNotFound);
  }
  // The drive's directory is looked at once per path: a replaced one starts the chain again.
  bool sameRoot = drive_ && drive_->letter == letter && !levels_.empty();
  if (sameRoot) {
    const int root = drives_->state_->rootOf(*drive_, true);
    const Drives::State::Root& known = drives_->state_->roots[letter];
    sameRoot = root >= 0 && known.device == rootDevice_ && known.inode == rootInode_;
  }
  if (!sameRoot) {
    if (DosError error = openRoot(letter); error != DosError::None) return error;
  }
  size_t shared = 0;
  if (byText) {
    shared = std::min(sameNames, depth());
  } else {
    while (shared < names.size() && shared + 1 < levels_.size() && levels_[shared + 1].dosName == names[shared])
      ++shared;
  }
  cut(shared);
  DosError error = DosError::None;
  const size_t count = byText ? givenEnds_.size() : names.size();
  for (size_t i = shared; i < count && error == DosError::None; ++i) {
    const NewDirectory made = how ? how(i) : NewDirectory{};
    if (byText) {
      const size_t start = i == 0 ? 3 : givenEnds_[i - 1] + 1;
      error = enter(dosPath.substr(start, givenEnds_[i] - start), create, made);
    } else {
      error = enter(names[i], create, made);
    }
  }
  // The chain stands on a beginning of this path's names, whatever the outcome.
  if (whole) {
    given_ = dosPath;
    givenSteps_ = steps_;
  }
  return error;
}

UniqueFd DirectoryChain::openEntry(const std::string& hostName) const {
  UniqueFd entry(::openat(fd(), hostName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (entry && ::fstat(entry.get(), &st) == 0 && S_ISLNK(st.st_mode))
    entry = drives_->openBeneath(Drives::Location{drive_, Join(where_.relative, hostName)}, O_PATH);
  return entry;
}

std::string DirectoryChain::hostNameOf(std::string_view dosName, bool* there) {
  if (there) *there = false;
  if (levels_.empty()) return Drives::HostNameForNew(TruncateTo83(dosName));
  return lookUp(TruncateTo83(dosName), there);
}

std::optional<DosDirEntry> DirectoryChain::entry(std::string_view name) {
  if (!isOpen()) return std::nullopt;
  const std::string dosName = TruncateTo83(name);
  const std::string hostName = lookUp(dosName);
  // Looked at now, not taken from the read: the chain's own files came after it.
  struct stat st {};
  int attributeFd = -1;
  const char* attributeName = "";
  UniqueFd holder;
  auto linkTarget = [&] { return drives_->openBeneath(Drives::Location{drive_, Join(where_.relative, hostName)}, O_PATH); };
  if (!EntryStatus(fd(), hostName, linkTarget, st, attributeFd, attributeName, holder)) return std::nullopt;
  DosDirEntry e = EntryOf(hostName, attributeFd, attributeName, st);
  e.name = dosName;
  return e;
}

std::optional<struct stat> DirectoryChain::status(std::string_view dosName) {
  if (!isOpen()) return std::nullopt;
  const std::string hostName = hostNameOf(dosName);
  // One look at the entry itself; only a link is opened, to follow it within the drive.
  struct stat st {};
  if (::fstatat(fd(), hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISLNK(st.st_mode)) return st;
  UniqueFd entry = openEntry(hostName);
  if (!entry || ::fstat(entry.get(), &st) != 0) return std::nullopt;
  return st;
}

NewFile DirectoryChain::createFile(std::string_view name, mode_t mode, DosError* error, bool holdNewName,
                                   std::string_view givenHostName) {
  if (!isOpen()) {
    if (error) *error = levels_.empty() ? DosError::PathNotFound : failed_;
    return {};
  }
  const std::string dosName = TruncateTo83(name);
  bool there = false;
  std::string hostName = lookUp(dosName, &there);
  if (!there && !givenHostName.empty()) {
    hostName = givenHostName;
    if (!MayBeGiven(hostName)) {
      if (error) *error = DosError::AccessDenied;
      return {};
    }
  }
  Level& level = levels_.back();
  if (!level.clean) {
    RemoveLeftTemporariesAt(fd());
    level.clean = true;
  }
  UniqueFd directory(::fcntl(fd(), F_DUPFD_CLOEXEC, 0));
  if (!directory) {
    if (error) *error = DosErrorFromErrno(errno);
    return {};
  }
  NewFile file = drives_->createIn(where_, std::move(directory), hostName, mode, error, holdNewName);
  // Its name is known from now on, so that its attributes and time are set on it.
  if (file && !there) learn(dosName, hostName, 0);
  return file;
}

UniqueFd DirectoryChain::openFile(std::string_view dosName) {
  if (!isOpen()) {
    errno = ENOENT;
    return {};
  }
  const std::string hostName = hostNameOf(dosName);
  return OpenPlainFileAt(fd(), hostName, [&](int flags) {
    return drives_->openBeneath(Drives::Location{drive_, Join(where_.relative, hostName)}, flags);
  });
}

DosError DirectoryChain::setAttributes(std::string_view dosName, uint8_t attributes) {
  if (!isOpen()) return levels_.empty() ? DosError::PathNotFound : failed_;
  const std::string hostName = hostNameOf(dosName);
  return drives_->setAttributesOf(openEntry(hostName), attributes,
                                  [&] { return Drives::Location{drive_, Join(where_.relative, hostName)}; });
}

DosError DirectoryChain::setModifiedMs(std::string_view dosName, int64_t epochMs) {
  if (!isOpen()) return levels_.empty() ? DosError::PathNotFound : failed_;
  UniqueFd entry = openEntry(hostNameOf(dosName));
  if (!entry) return errno == EXDEV || errno == ENOENT ? DosError::FileNotFound : DosErrorFromErrno(errno);
  return SetModifiedMsOf(entry.get(), epochMs);
}

}  // namespace vorn::platform
