// Files and directories changed on a drive, each beneath its drive's directory; a new
// file written aside (NewFile) and put in place when done.
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "platform/drive_internals.h"

namespace vorn::platform {
using namespace drive_detail;

// Empty means a plain file, nothing at all or a path on no drive, so it does not tell that a file
// exists. The name is looked at in its parent without following it, so that a link can be told
// from what it leads to.
std::string Drives::whatStandsAt(const fs::path& host) const {
  auto where = locate(host);
  if (!where) return {};
  std::string name;
  UniqueFd dir = openParent(*where, name);
  struct stat st {};
  if (!dir || ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    // From here `st` describes the link's target, and the checks below judge that. A link whose
    // target is missing gets the same answer as one that leaves the drive.
    UniqueFd through = openBeneath(*where, O_PATH);
    if (!through || ::fstat(through.get(), &st) != 0) return "a link off the drive";
  }
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return {};
}

// O_PATH needs no read permission on the file and does not wait on a FIFO, so the status can be
// had of entries that could not be opened for reading.
std::optional<struct stat> Drives::status(const fs::path& host) const {
  auto where = locate(host);
  if (!where) return std::nullopt;
  UniqueFd fd = openBeneath(*where, O_PATH);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return std::nullopt;
  return st;
}

DosError Drives::eraseAll(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return DosError::InvalidDrive;
  const int root = state_->rootOf(*d, true);
  if (root < 0) return DosError::NotReady;
  // The root descriptor is an O_PATH one, which cannot list entries; opening "." through it gives
  // a readable descriptor of the same directory.
  UniqueFd dir(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The error is kept in a variable because clearing the cache may change errno.
  const int error = !dir ? errno : RemoveContentsAt(dir.get());
  state_->cache.clear();  // nothing of what was kept is there any more
  return error == 0 ? DosError::None : DosErrorFromErrno(error);
}

// Tells whether the path still leads to the file opened earlier, by device and inode together,
// since an inode number is unique only within its file system. The drive's own root is never a
// match.
bool Drives::stillNames(const fs::path& host, const struct stat& opened) const {
  auto where = locate(host);
  if (!where || where->relative.empty()) return false;
  const int root = state_->rootOf(*where->drive, false);
  struct stat st {};
  // Only compared, never opened: a path through a link can at most find the same inode.
  return root >= 0 && ::fstatat(root, where->relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
}

std::optional<uint64_t> Drives::changeStamp(const fs::path& host) const {
  auto where = locate(host);
  if (!where || where->relative.empty()) return std::nullopt;
  // Every directory on the way must be kept too: a watch sees the entries of its own
  // directory only, and a directory above renamed or removed makes the cache forget what
  // lies below it. Only asked, never read here: a directory not kept gives nullopt.
  DirectoryCache& cache = state_->cache;
  // Changes already reported are taken in first, so that the lookups below do not answer from an
  // outdated cache.
  cache.takeQueuedEvents();
  const std::string drive(1, where->drive->letter);
  const std::string parent = Parent(where->relative);
  if (!cache.find(drive + ":", false)) return std::nullopt;
  // Asks for each longer prefix in turn: for "A/B/C" these are "A", "A/B" and, once no slash is
  // left and substr takes everything, "A/B/C". An empty parent is the root, already asked for
  // above.
  for (size_t slash = 0; !parent.empty(); ++slash) {
    slash = parent.find('/', slash);
    if (!cache.find(drive + ":" + parent.substr(0, slash), false)) return std::nullopt;
    if (slash == std::string::npos) break;
  }
  return cache.entryStamp(drive + ":" + parent, LastPart(where->relative), false);
}

namespace drive_detail {
bool MayBeMade(std::string_view name) {
  if (Drives::IsDeviceName(name)) return false;
  // The cast matters where char is signed: a byte from 0x80 up would be negative there and be
  // refused as a control character.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

UniqueFd OpenPlainFileAt(int directoryFd, const std::string& name, const std::function<UniqueFd(int flags)>& openLinked) {
  // O_NOFOLLOW makes a link fail with ELOOP, which hands it to `openLinked`; O_NONBLOCK lets the
  // open of a FIFO return at once, so that the type check can refuse it.
  UniqueFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd && errno == ELOOP) fd = openLinked(O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
    errno = EACCES;
    return {};
  }
  // Non-blocking mode served only the open; the caller gets a descriptor with ordinary reads.
  if (fd) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}
}  // namespace drive_detail

namespace {
// Stores the error if the caller asked for one. Callers put it before a comma and an empty result,
// so that one return statement does both.
DosError Fail(DosError* error, DosError e) {
  if (error) *error = e;
  return e;
}
// A path that would leave its drive is, to DOS, one that is not there.
int Errno() { return errno == EXDEV ? ENOENT : errno; }
}  // namespace

UniqueFd Drives::openFile(const fs::path& host, int flags, DosError* error, mode_t mode, struct stat* status) const {
  auto where = locate(host);
  if (!where) return Fail(error, DosError::FileNotFound), UniqueFd();
  // Any access that can write first gives the name a copy of its own, so that another name sharing
  // the file does not change with it.
  if ((flags & O_ACCMODE) != O_RDONLY) {
    if (DosError own = giveOwnCopy(*where, !(flags & O_TRUNC)); own != DosError::None)
      return Fail(error, own), UniqueFd();
  }
  // O_NONBLOCK: a FIFO swapped in is never waited for; it is refused below.
  UniqueFd fd = openBeneath(*where, (flags & ~(O_CREAT | O_EXCL)) | O_NONBLOCK | O_NOCTTY);
  // The open above never creates, so ENOENT with O_CREAT is what leads to making the file.
  if (!fd && errno == ENOENT && (flags & O_CREAT)) {
    // A new file: made in its directory, never through a link of that name.
    std::string name;
    UniqueFd dir = openParent(*where, name);
    if (!dir) return Fail(error, DosErrorFromErrno(Errno())), UniqueFd();
    // Checked only when a file is made: an existing host file with such a name could already be
    // opened above.
    if (!MayBeMade(name)) return Fail(error, DosError::AccessDenied), UniqueFd();
    noteWrite(Location{where->drive, Parent(where->relative)}, dir.get());
    // O_EXCL is added even if the caller did not ask for it, so that a name taken since the first
    // open shows up as EEXIST instead of being opened unnoticed.
    fd.reset(::openat(dir.get(), name.c_str(), flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
    // Made by another program meanwhile (many append to one log): opened as it is now.
    if (!fd && errno == EEXIST && !(flags & O_EXCL))
      fd = openBeneath(*where, (flags & ~O_CREAT) | O_NONBLOCK | O_NOCTTY);
    if (!fd) return Fail(error, DosErrorFromErrno(errno == EEXIST || errno == ELOOP ? EACCES : errno)), UniqueFd();
  }
  if (!fd) return Fail(error, DosErrorFromErrno(Errno())), UniqueFd();
  struct stat st {};
  // The type is read from the open descriptor, so it holds for the very file returned. If fstat
  // fails, `st` is still zero and the answer is FileNotFound.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(error, S_ISDIR(st.st_mode) ? DosError::AccessDenied : DosError::FileNotFound), UniqueFd();
  ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);  // the status flags it was opened with
  if (error) *error = DosError::None;
  // Gives the caller the status of this descriptor, with no second look by path that might meet
  // another file.
  if (status) *status = st;
  return fd;
}

// Removes leftover temporaries before a directory is written to. A cached directory is cleaned
// only while its flag is set, and the flag is then cleared; one that is not cached is cleaned at
// each call.
void Drives::noteWrite(const Location& directory, int directoryFd) const {
  const std::string key = std::string(1, directory.drive->letter) + ":" + directory.relative;
  // Only whether leftovers were seen matters here: the queued changes can wait.
  CachedDirectory* cached = state_->cache.find(key, false);
  if (!cached || cached->hasTemporaries) {
    RemoveLeftTemporariesAt(directoryFd);
    if (cached) cached->hasTemporaries = false;
  }
}

NewFile Drives::createFile(const fs::path& target, mode_t mode, DosError* error, bool holdNewName) const {
  auto where = locate(target);
  if (!where) return Fail(error, DosError::PathNotFound), NewFile();
  if (IsDeviceName(LastPart(where->relative))) return Fail(error, DosError::AccessDenied), NewFile();
  std::string name;
  UniqueFd directory = openParent(*where, name);
  // A missing parent directory gives ENOENT, as a missing file would; ENOTDIR keeps the two apart
  // for the caller.
  if (!directory) return Fail(error, DosErrorFromErrno(errno == ENOENT ? ENOTDIR : Errno())), NewFile();
  const Location in{where->drive, Parent(where->relative)};
  noteWrite(in, directory.get());
  return createIn(in, std::move(directory), std::move(name), mode, error, holdNewName);
}

// Prepares a temporary file beside the target and leaves the target's content alone. The result
// must be finished with `commit`; if it is destroyed or assigned over before that, `drop` removes
// the temporary. Each early return hands back an empty NewFile, and the partly filled `file`
// cleans up after itself.
NewFile Drives::createIn(const Location& in, UniqueFd directory, std::string name, mode_t mode, DosError* error,
                         bool holdNewName) const {
  NewFile file;
  if (IsDeviceName(name)) return Fail(error, DosError::AccessDenied), NewFile();
  file.directory_ = std::move(directory);
  file.name_ = std::move(name);
  // A host name with a control character may be written over (through its alias), never made.
  struct stat taken {};
  if (!MayBeMade(file.name_) && ::fstatat(file.directory_.get(), file.name_.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0)
    return Fail(error, DosError::AccessDenied), NewFile();
  // The identity of the drive's root is noted now, so that `driveStillThere` can compare it at
  // commit.
  const State::Root& root = state_->roots[in.drive->letter];
  file.drive_ = in.drive->letter;
  file.driveRoot_ = in.drive->root;
  file.rootDevice_ = root.device;
  file.rootInode_ = root.inode;
  // This pointer leads to the cache but shares ownership of the whole state, so the cache lives at
  // least as long as the new file.
  file.cache_ = std::shared_ptr<DirectoryCache>(state_, &state_->cache);
  file.cacheKey_ = std::string(1, in.drive->letter) + ":" + in.relative;
  struct stat st {};
  if (holdNewName) {
    // Never through a link of that name; a name taken meanwhile is written over as below.
    EndingSignalsHeld heldBack;
    UniqueFd held(::openat(file.directory_.get(), file.name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           mode));
    if (held && ::fstat(held.get(), &st) == 0) {
      // The inode marks the placeholder as ours: `drop` removes the name only while it still
      // belongs to this file.
      file.heldName_ = st.st_ino;
      file.heldNameAtEnding_ =
          RemovedAtEnding(file.directory_.get(), file.name_, RemovedAtEnding::Kind::File, file.heldName_);
    } else if (!held && errno != EEXIST) {
      // EEXIST is no failure here: the name is already taken, and the checks below decide whether
      // it may be replaced.
      return Fail(error, DosErrorFromErrno(errno)), NewFile();
    }
  }
  if (::fstatat(file.directory_.get(), file.name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A link may stand for a file only while it stays on the drive and names a file.
      UniqueFd through = openBeneath(Location{in.drive, Join(in.relative, file.name_)}, O_PATH);
      if (!through || ::fstat(through.get(), &st) != 0) return Fail(error, DosError::AccessDenied), NewFile();
    }
    if (!S_ISREG(st.st_mode)) return Fail(error, DosError::AccessDenied), NewFile();
    // Must be checked by hand: a rename needs write permission on the directory only, so it would
    // replace a read-only file without complaint.
    if (!(st.st_mode & S_IWUSR)) return Fail(error, DosError::AccessDenied), NewFile();
  }
  {
    // Ending signals wait until the temporary is both made and registered for removal; one
    // arriving in between would leave the file behind.
    EndingSignalsHeld heldBack;
    // In the target's own directory, so that the final rename stays within one file system.
    file.fd_ = CreateTemporaryAt(file.directory_.get(), mode, file.temporary_);
    if (!file.fd_) return Fail(error, DosErrorFromErrno(errno)), NewFile();
    if (::fstat(file.fd_.get(), &st) == 0)
      file.temporaryAtEnding_ =
          RemovedAtEnding(file.directory_.get(), file.temporary_, RemovedAtEnding::Kind::File, st.st_ino);
  }
  if (error) *error = DosError::None;
  return file;
}

namespace {
// Removes `name` while it is still the file of `inode`.
void RemoveIfStill(int directoryFd, const std::string& name, ino_t inode) {
  struct stat there {};
  if (::fstatat(directoryFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == inode)
    ::unlinkat(directoryFd, name.c_str(), 0);
}
}  // namespace

// An open `fd_` is the sign of an unfinished file, so a second call, or one after a commit, does
// nothing. The files are removed before their registrations are given up, which leaves no moment
// when a signal could end the program with nobody to remove them.
void NewFile::drop() {
  if (!fd_) return;
  ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  if (heldName_ != 0) RemoveIfStill(directory_.get(), name_, heldName_);
  fd_.reset();
  temporaryAtEnding_ = RemovedAtEnding();
  heldNameAtEnding_ = RemovedAtEnding();
  heldName_ = 0;
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is given up first; once its names are overwritten, nothing could remove
    // its temporary.
    drop();
    directory_ = std::move(other.directory_);
    fd_ = std::move(other.fd_);
    temporary_ = std::move(other.temporary_);
    name_ = std::move(other.name_);
    temporaryAtEnding_ = std::move(other.temporaryAtEnding_);
    // A plain number is not cleared by a move, so it is set to 0 by hand: the placeholder now
    // belongs to this object alone.
    heldName_ = std::exchange(other.heldName_, 0);
    heldNameAtEnding_ = std::move(other.heldNameAtEnding_);
    drive_ = other.drive_;
    driveRoot_ = std::move(other.driveRoot_);
    rootDevice_ = other.rootDevice_;
    rootInode_ = other.rootInode_;
    cache_ = std::move(other.cache_);
    cacheKey_ = std::move(other.cacheKey_);
  }
  return *this;
}

NewFile::~NewFile() { drop(); }

// Looks the root up by path again: a drive unmounted or replaced since the file was begun shows
// another device or inode, although the descriptor held here still works.
bool NewFile::driveStillThere() const {
  struct stat st {};
  return ::stat(driveRoot_.c_str(), &st) == 0 && st.st_dev == rootDevice_ && st.st_ino == rootInode_;
}

// Each step runs only while `result` is None, and any failure ends in `drop`, so an unfinished
// file never takes the name. After a success `fd_` is empty and another call gives AccessDenied.
DosError NewFile::commit(bool durable) {
  if (!fd_) return DosError::AccessDenied;
  DosError result = DosError::None;
  // Before the rename, so that the name does not come to stand for data that is not yet on the
  // disk.
  if (durable && ::fsync(fd_.get()) != 0) result = DosErrorFromErrno(errno);
  if (result == DosError::None && !driveStillThere()) result = DosError::NotReady;
  // The name may have been taken meanwhile by something DOS cannot see: never replace it.
  struct stat st {};
  if (result == DosError::None && ::fstatat(directory_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    result = DosError::AccessDenied;
  // A rename within one directory replaces the name in one step: others see the old file or the
  // whole new one. If the name is a link, the link itself is replaced, not its target.
  if (result == DosError::None &&
      ::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) != 0)
    result = DosErrorFromErrno(errno);
  if (result != DosError::None) {
    drop();
    return result;
  }
  if (cache_) cache_->noteOwnRename(cacheKey_, name_);
  fd_.reset();
  // The temporary name is gone and the target name now holds the finished file, so nothing may be
  // removed at the program's end any more.
  temporaryAtEnding_ = RemovedAtEnding();
  heldNameAtEnding_ = RemovedAtEnding();
  heldName_ = 0;
  return result;
}

DosError Drives::rename(const fs::path& from, const fs::path& to) const {
  auto a = locate(from), b = locate(to);
  // A path that lies on no drive gets the same answer as two different drives.
  if (!a || !b || a->drive != b->drive) return DosError::NotSameDevice;
  if (!MayBeMade(LastPart(b->relative))) return DosError::AccessDenied;
  std::string fromName, toName;
  UniqueFd fromDir = openParent(*a, fromName), toDir = openParent(*b, toName);
  if (!fromDir || !toDir) return DosErrorFromErrno(Errno());
  noteWrite(Location{b->drive, Parent(b->relative)}, toDir.get());
#ifdef RENAME_NOREPLACE
  // The flag makes an existing target fail with EEXIST; a plain rename would overwrite it.
  if (::renameat2(fromDir.get(), fromName.c_str(), toDir.get(), toName.c_str(), RENAME_NOREPLACE) == 0)
    return DosError::None;
  // These two mean that the file system or the kernel lacks the flag; only then is the way below
  // tried.
  if (errno != EINVAL && errno != ENOSYS) return DosErrorFromErrno(errno);
#endif
  // Linking also fails when the new name exists, so nothing is overwritten here either. The old
  // name goes only after the new one stands, so the file is never without a name.
  if (::linkat(fromDir.get(), fromName.c_str(), toDir.get(), toName.c_str(), 0) != 0) return DosErrorFromErrno(errno);
  if (::unlinkat(fromDir.get(), fromName.c_str(), 0) != 0) return DosErrorFromErrno(errno);
  return DosError::None;
}

// Runs `change` with the open parent directory and the last name, so the path is resolved only
// once. `change` must return 0, or another value with errno set. `notOnDrive` is the answer for a
// path on no drive, and `writes` clears leftovers first.
DosError Drives::inDirectoryOf(const fs::path& host, DosError notOnDrive,
                               const std::function<int(int, const std::string&)>& change, bool writes) const {
  auto where = locate(host);
  if (!where) return notOnDrive;
  std::string name;
  UniqueFd dir = openParent(*where, name);
  if (!dir) return DosErrorFromErrno(Errno());
  if (writes) noteWrite(Location{where->drive, Parent(where->relative)}, dir.get());
  return change(dir.get(), name) != 0 ? DosErrorFromErrno(errno) : DosError::None;
}

DosError Drives::removeFile(const fs::path& host) const {
  return inDirectoryOf(host, DosError::FileNotFound,
                       [](int dir, const std::string& name) { return ::unlinkat(dir, name.c_str(), 0); });
}

DosError Drives::makeDirectory(const fs::path& host, mode_t mode) const {
  if (!MayBeMade(host.filename().string())) return DosError::AccessDenied;
  return inDirectoryOf(
      host, DosError::PathNotFound,
      [mode](int dir, const std::string& name) { return ::mkdirat(dir, name.c_str(), mode); }, true);
}

DosError Drives::removeDirectory(const fs::path& host) const {
  return inDirectoryOf(host, DosError::PathNotFound, [](int dir, const std::string& name) {
    // Our own files (aliases, leftovers) go with the directory; DOS sees it empty.
    UniqueFd inner(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A plain file or a link does not open here, and the removal below then reports the error.
    if (inner) {
      // The label file is spared, so a directory that holds one is not empty and stays.
      for (const std::string& n : EntryNamesAt(inner.get()))
        if (IsOwnFile(n) && n != kLabelFile) ::unlinkat(inner.get(), n.c_str(), 0);
    }
    return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  });
}

DosError Drives::setModifiedMs(const fs::path& host, int64_t epochMs) const {
  auto where = locate(host);
  if (!where) return DosError::FileNotFound;
  UniqueFd fd = openBeneath(*where, O_PATH);
  if (!fd) return DosErrorFromErrno(Errno());
  return SetModifiedMsOf(fd.get(), epochMs);
}

DosError drive_detail::SetModifiedMsOf(int fd, int64_t epochMs) {
  struct timespec times[2];
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  // Rounds down for times before 1970 too, because the nanoseconds must not be negative: -1 ms
  // gives (-1 - 999) / 1000 = -1 second and, below, 999 ms as 999000000 ns.
  int64_t secs = epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000;
  times[1].tv_sec = static_cast<time_t>(secs);
  times[1].tv_nsec = static_cast<long>((epochMs - secs * 1000) * 1000000);
  // Goes through the /proc path because futimens refuses an O_PATH descriptor; that path is a
  // link, so it has to be followed.
  if (::utimensat(AT_FDCWD, ProcPath(fd).c_str(), times, 0) != 0) return DosErrorFromErrno(errno);
  return DosError::None;
}

}  // namespace vorn::platform
