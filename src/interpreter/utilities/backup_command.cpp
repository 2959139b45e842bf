#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interpreter/utilities/backup_set.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/clock.h"
#include "platform/directory_chain.h"
#include "platform/dos_error.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

mode_t ReadMode(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? (st.st_mode & 07777) : 0600;
}

struct Candidate {
  TreeEntry file;        // its directories are gone once the walk is done
  std::string hostPath;  // from the drive's directory, '/' separated
};

std::string WithoutDrive(const std::string& dosPath) { return dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath.substr(2) : dosPath; }

// The DOS path of the directory a file of a walk lies in, on `drive`: "C:\DOS".
std::string DirectoryOf(char drive, const std::string& dosPath) {
  const size_t slash = dosPath.rfind('\\');
  return std::string(1, drive) + ":" + (slash == 0 || slash == std::string::npos ? "\\" : dosPath.substr(0, slash));
}

// Appends one file's bytes to the data file, read beneath the chain's open directory;
// the DOS error when it fails.
platform::DosError AppendFile(int data, platform::DirectoryChain& chain, const std::string& name, uint64_t& written) {
  written = 0;
  platform::UniqueFd in = chain.openFile(name);
  if (!in) return platform::DosError::AccessDenied;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(in.get(), buf, sizeof buf)) > 0) {
    if (!platform::WriteAllBytes(data, std::string_view(buf, static_cast<size_t>(n)))) return platform::DosError::DiskFull;
    written += static_cast<uint64_t>(n);
  }
  return n < 0 ? platform::DosError::ReadFault : platform::DosError::None;
}

// The host paths (from the drive's directory) of the directories the walk stands in, by
// depth from where it started, each built from its parent's as the walk goes into it: a
// file's path costs its length, not a climb through every directory above it.
class WalkHostPaths {
 public:
  // The path of an entry of the walk; a directory's is kept for its entries, which the
  // walk visits next.
  std::string of(const TreeEntry& t) {
    if (paths_.empty()) paths_.push_back(t.in->relative());  // where the walk started
    const size_t depth = static_cast<size_t>(t.depth);
    std::string path = paths_[depth - 1].empty() ? t.entry.hostName : paths_[depth - 1] + "/" + t.entry.hostName;
    if (t.opened) {
      paths_.resize(depth);
      paths_.push_back(path);
    }
    return path;
  }

 private:
  std::vector<std::string> paths_;  // [0]: where the walk started, [d]: the directory at depth d
};

// The directories a set records, and the permission bits of those the walk went through.
struct SetDirectories {
  std::unordered_set<std::string> known;                // by DOS path
  std::unordered_map<std::string, uint32_t> walkModes;  // by DOS path
};

// Records the directories on the way to a file with their permission bits, once each,
// so that RESTORE makes them as they were. They are looked at from the file's own up to
// the first one known already (all above it are known too), so a file costs the length
// of its path, however deep it lies.
void NoteDirectories(BackupSet& set, SetDirectories& directories, const BackupRecord& r, const fs::path& sourceRoot) {
  std::vector<std::pair<size_t, size_t>> ends;  // where each directory's DOS and host paths end
  for (size_t dosAt = 0, hostAt = 0;;) {
    const size_t dosNext = r.dosPath.find('\\', dosAt + 1), hostNext = r.hostPath.find('/', hostAt);
    if (dosNext == std::string::npos || hostNext == std::string::npos) break;
    ends.emplace_back(dosNext, hostNext);
    dosAt = dosNext;
    hostAt = hostNext + 1;
  }
  size_t firstNew = ends.size();
  while (firstNew > 0 && !directories.known.count(r.dosPath.substr(0, ends[firstNew - 1].first))) --firstNew;
  for (size_t i = firstNew; i < ends.size(); ++i) {
    std::string dos = r.dosPath.substr(0, ends[i].first), host = r.hostPath.substr(0, ends[i].second);
    directories.known.insert(dos);
    if (auto walked = directories.walkModes.find(dos); walked != directories.walkModes.end())
      set.directories.push_back({dos, host, walked->second & 07777u});
    else if (auto st = platform::pcDrives().status(sourceRoot / host))
      set.directories.push_back({dos, host, st->st_mode & 07777u});
  }
}

// One run of BACKUP, step by step.
class Backup : StepwiseRun {
 public:
  explicit Backup(CommandContext& ctx)
      : StepwiseRun(ctx), args_(SplitArguments(ctx)), drives_(platform::pcDrives()), chain_(drives_) {}

  int run() {
    if (!readCommandLine() || !chooseFiles() || !prepareDiskette()) return level_;
    announce();
    backUpFiles();
    if (full_ || !closeSet()) {
      dropSet();
      return level_;
    }
    clearArchiveBits();
    return level_;
  }

 private:
  // The switches, the two drives (they must differ and be ready) and /D's date.
  bool readCommandLine() {
    if (!SwitchesAllowed(ctx_, args_, {"S", "M", "A"}, {"D:"})) return stop(4);
    if (args_.params.size() != 2) return stop(4, platform::DosError::InvalidNumberOfParameters);
    auto target = DriveOnly(args_.params[1]);
    if (!target) return stop(4, platform::DosError::InvalidDrive);
    target_ = *target;
    if (auto d = args_.valueOf("D:")) {
      since_ = ParseDosDate(*d);
      if (!since_) return stop(4, platform::DosError::InvalidDate);
    }
    source_ = DriveOfPath(args_.params[0]);
    if (!drives_.exists(source_) || !drives_.exists(target_)) return stop(4, platform::DosError::InvalidDrive);
    if (source_ == target_) return stop(4, platform::DosError::SameDrives);
    if (!CheckDrive(ctx_, source_, false) || !CheckDrive(ctx_, target_, true)) return stop(4);
    targetText_ = std::string(1, target_) + ":";
    adding_ = args_.has("A");
    setDir_ = BackupDirectoryOf(target_);
    resolveSetFiles();
    return true;
  }

  void resolveSetFiles() {
    dataPath_ = drives_.resolve(JoinDosPath(setDir_, kBackupDataName));
    controlPath_ = drives_.resolve(JoinDosPath(setDir_, kBackupControlName));
  }

  // The files to back up.
  bool chooseFiles() {
    auto start = drives_.resolve(args_.params[0]);
    if (start.error != platform::DosError::None) return stop(4, start.error);
    fs::path startHost = start.host.parent_path();
    std::string startDos = start.dosPath.substr(0, start.dosPath.rfind('\\'));
    std::string pattern = start.name;
    if (start.name.empty() || (start.exists && (drives_.attributes(start.host) & platform::kAttrDirectory))) {
      startHost = start.host;
      startDos = start.dosPath;
      pattern = "*.*";
    }
    bool recurse = args_.has("S");
    WalkHostPaths hostPaths;
    WalkTree(
        startHost, WithoutDrive(startDos),
        [&](const TreeEntry& t) {
          const auto& e = t.entry;
          if (t.opened) hostPaths.of(t);
          if (e.attributes & platform::kAttrDirectory) directories_.walkModes.emplace(Upper(t.dosPath), e.mode);
          if (e.attributes & (platform::kAttrDirectory | platform::kAttrVolume)) return true;
          if (!platform::Drives::WildcardMatch(pattern, e.name)) return true;
          if (args_.has("M") && !(e.attributes & platform::kAttrArchive)) return true;
          if (since_ && e.modifiedMs < *since_) return true;
          // The set's own files, where drives share host directories.
          if ((e.name == kBackupDataName || e.name == kBackupControlName) &&
              (PathWithin(t.host(), dataPath_.host) || PathWithin(t.host(), controlPath_.host)))
            return true;
          files_.push_back({t, hostPaths.of(t)});
          files_.back().file.in = files_.back().file.opened = nullptr;
          return true;
        },
        // A directory it cannot go into is named: its files are not saved (level 2).
        [&](const TreeEntry&) { return recurse; }, ReportUnreadable(ctx_, source_, level_, 2));
    if (files_.empty()) {
      ctx_.printLine();
      return stop(1, Message(Msg::NoFilesToBackUp));
    }
    return true;
  }

  // The diskette: a new set erases the files of the set's directory, /A adds to the set.
  bool prepareDiskette() {
    ctx_.printLine();
    if (adding_) {
      ctx_.printLine(Message(Msg::InsertLastBackupDiskette, {targetText_}));
    } else {
      ctx_.printLine(Message(Msg::InsertBackupDiskette, {targetText_}));
      ctx_.printLine();
      if (drives_.removable(target_))
        ctx_.printLine(Message(Msg::TargetRootWillBeErased, {targetText_}));
      else
        ctx_.printLine(Message(Msg::TargetDirectoryWillBeErased, {setDir_}));
    }
    if (!WaitForAnyKey(ctx_)) {
      PrintBreak(ctx_);
      return stop(3);
    }
    if (!CheckDrive(ctx_, target_, true)) return stop(4);
    auto setDirectory = drives_.resolve(setDir_);
    if (!setDirectory.exists) {
      if (auto error = drives_.makeDirectory(setDirectory.host); error != platform::DosError::None)
        return stop(4, error);
      resolveSetFiles();
    }
    if (adding_) return readSetToAddTo() && setFits(0);
    // The files DOS sees go; the drive's own files (its volume label) stay. Nothing goes
    // unless the new set fits in the room they leave.
    std::vector<fs::path> erased;
    uint64_t freed = 0;
    for (const auto& e : drives_.list(setDirectory.host)) {
      if (e.attributes & platform::kAttrDirectory) continue;
      erased.push_back(setDirectory.host / e.hostName);
      if (auto st = drives_.status(erased.back())) freed += static_cast<uint64_t>(st->st_blocks) * 512;
    }
    if (!setFits(freed)) return false;
    for (const auto& file : erased) drives_.removeFile(file);
    return true;
  }

  // Whether the set fits in the target's free room (with `freed` more): a set that
  // cannot fit is refused before anything on the diskette changes, since BACKUP asks
  // for no second diskette. Each file of the set may take a block more than its bytes.
  bool setFits(uint64_t freed) {
    constexpr uint64_t kBlock = 4096;
    uint64_t bytes = 0, control = 256;
    for (const auto& f : files_) {
      bytes += f.file.entry.size;
      control += 96 + 2 * (f.file.dosPath.size() + f.hostPath.size());
    }
    for (const auto& r : set_.records) control += 96 + 2 * (r.dosPath.size() + r.hostPath.size());
    const uint64_t need = bytes + control + 3 * kBlock;
    if (need <= drives_.freeSpace(target_).freeBytes + freed) return true;
    return stop(4, platform::DosError::DiskFull);
  }

  // A set that could not be finished is taken back: a new one removed, one added to cut
  // back to what it held, so that the diskette holds what it held before or a whole set.
  void dropSet() {
    data_.reset();
    if (!adding_) {
      drives_.removeFile(dataPath_.host);
      return;
    }
    platform::UniqueFd data = drives_.openFile(dataPath_.host, O_WRONLY);
    if (data) (void)::ftruncate(data.get(), static_cast<off_t>(startOffset_));
  }

  // /A: new bytes go after whatever the data file holds, new records after the set's.
  bool readSetToAddTo() {
    if (dataPath_.exists) {
      auto st = drives_.status(dataPath_.host);
      if (!st) return stop(4, platform::DosError::AccessDenied);
      offset_ = startOffset_ = static_cast<uint64_t>(st->st_size);
    }
    if (controlPath_.exists) {
      auto text = ReadDriveFile(controlPath_.host);
      auto existing = text ? DecodeControl(*text) : std::nullopt;
      if (!existing) return stop(4, Message(Msg::LastBackupDisketteNotInserted));
      set_ = *existing;
      for (const auto& d : set_.directories) directories_.known.insert(d.dosPath);
    }
    return true;
  }

  void announce() {
    set_.dateMs = platform::DosEpochMs();
    set_.sourceDrive = source_;
    ctx_.printLine();
    ctx_.printLine(Message(Msg::BackingUpFiles, {targetText_}));
    ctx_.printLine(Message(Msg::BackupDisketteNumber));
    ctx_.printLine();
  }

  // Each file's bytes go into the data file and its record into the set. An unreadable
  // file is left out (level 2); a full disk or Ctrl+C ends the copying, not the set.
  void backUpFiles() {
    // The set is readable by no one the files it holds were closed to.
    for (const auto& f : files_) setMode_ &= (f.file.entry.mode & 0666) | 0600;
    platform::DosError openError{};
    data_ = drives_.openFile(dataPath_.host, O_WRONLY | O_CREAT | (adding_ ? O_APPEND : O_TRUNC), &openError,
                             setMode_);
    // Made with the mode less the umask; a data file there already is only closed further.
    if (data_) ::fchmod(data_.get(), setMode_ & ReadMode(data_.get()));
    for (const auto& f : files_) {
      if (ctx_.breakPressed()) {
        PrintBreak(ctx_);
        level_ = 3;
        return;
      }
      ctx_.printLine(f.file.dosPath);
      uint64_t written = 0;
      // The files come in the walk's order: the chain keeps the directories they share open.
      auto error = data_ ? chain_.open(DirectoryOf(source_, f.file.dosPath)) : openError;
      if (error == platform::DosError::None) error = AppendFile(data_.get(), chain_, f.file.entry.name, written);
      if (error == platform::DosError::DiskFull) {
        ctx_.printLine(platform::DosErrorMessage(error));
        level_ = 4;
        full_ = true;
        return;
      }
      if (error != platform::DosError::None) {
        ctx_.printLine(Message(Msg::NamedError, {f.file.dosPath, platform::DosErrorMessage(error)}));
        offset_ += written;
        level_ = std::max(level_, 2);
        continue;
      }
      set_.records.push_back({offset_, written, f.file.entry.attributes, f.file.entry.modifiedMs,
                              Upper(f.file.dosPath), f.hostPath, f.file.entry.mode});
      NoteDirectories(set_, directories_, set_.records.back(), drives_.find(source_)->root);
      offset_ += written;
      done_.push_back(&f);
    }
  }

  // The data file closed and the control file written whole: the set is complete.
  bool closeSet() {
    if (!data_ || ::close(data_.release()) != 0) return stop(4, platform::DosError::DiskFull);
    platform::NewFile control = drives_.createFile(controlPath_.host, setMode_);
    if (!control || !platform::WriteAllBytes(control.fd(), EncodeControl(set_)) ||
        control.commit() != platform::DosError::None)
      return stop(4, platform::DosError::DiskFull);
    return true;
  }

  // Beneath each file's directory, as the files were read.
  void clearArchiveBits() {
    for (const auto* f : done_) {
      if (chain_.open(DirectoryOf(source_, f->file.dosPath)) != platform::DosError::None) continue;
      if (auto e = chain_.entry(f->file.entry.name))
        chain_.setAttributes(f->file.entry.name, e->attributes & ~platform::kAttrArchive);
    }
  }

  Arguments args_;
  platform::Drives& drives_;
  platform::DirectoryChain chain_;  // the source's directories, kept open from one file to the next
  char source_ = 0, target_ = 0;
  std::string targetText_, setDir_;
  std::optional<int64_t> since_;
  bool adding_ = false;
  platform::ResolvedPath dataPath_, controlPath_;
  std::vector<Candidate> files_;
  SetDirectories directories_;
  std::vector<const Candidate*> done_;
  BackupSet set_;
  uint64_t offset_ = 0;
  uint64_t startOffset_ = 0;  // /A: what the data file held before
  bool full_ = false;         // the target filled up while the files were copied
  mode_t setMode_ = 0666;
  platform::UniqueFd data_;
};

}  // namespace

// BACKUP source d: [/S] [/M] [/A] [/D:mm-dd-yy]: copies the files the source names (with /S
// also those of its sub-directories) into a backup set on drive d: (see backup_set.h),
// and clears their archive attribute. The files are chosen before anything is erased:
// with none to back up, the target stays as it was.
int RunBackup(CommandContext& ctx) { return Backup(ctx).run(); }

}  // namespace vorn::interpreter::utilities
