#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

#include "interpreter/utilities/backup_set.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/directory_chain.h"
#include "platform/dos_error.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::pair<std::string, std::string> SplitLast(const std::string& dosPath) {
  size_t slash = dosPath.rfind('\\');
  std::string dir = slash == 0 ? "\\" : dosPath.substr(0, slash);
  return {dir, dosPath.substr(slash + 1)};
}

// Which files of the set the target names: a directory (from the root, "\DATA") and a
// name pattern. Worked out from the text, since the directories need not exist yet.
struct Selection {
  std::string directory;
  std::string pattern;
};

Selection SelectionOf(const std::string& fileSpec, char drive, const BackupSet& set) {
  auto& drives = platform::pcDrives();
  std::string path = fileSpec.size() >= 2 && fileSpec[1] == ':' ? fileSpec.substr(2) : fileSpec;
  std::vector<std::string> parts;
  auto addParts = [&](std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t slash = text.find('\\', start);
      if (slash == std::string_view::npos) slash = text.size();
      std::string part = Upper(text.substr(start, slash - start));
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = slash + 1;
    }
  };
  if (path.empty() || path[0] != '\\') addParts(drives.currentDirectory(drive));
  addParts(path);
  std::string full;
  for (const auto& p : parts) full += "\\" + p;
  if (full.empty()) return {"\\", "*.*"};
  bool directory = !path.empty() && path.back() == '\\';
  if (!directory && !HasWildcards(parts.back())) {
    auto resolved = drives.resolve(std::string(1, drive) + ":" + full);
    directory = resolved.exists && (drives.attributes(resolved.host) & platform::kAttrDirectory);
    for (const auto& r : set.records)
      if (r.dosPath.size() > full.size() && r.dosPath.compare(0, full.size() + 1, full + "\\") == 0) directory = true;
  }
  if (directory) return {full, "*.*"};
  auto [dir, name] = SplitLast(full);
  return {dir, name};
}

bool Selected(const Selection& s, const BackupRecord& r, bool subdirectories) {
  auto [dir, name] = SplitLast(r.dosPath);
  if (!platform::Drives::WildcardMatch(s.pattern, name)) return false;
  if (dir == s.directory) return true;
  if (!subdirectories) return false;
  std::string prefix = s.directory == "\\" ? "\\" : s.directory + "\\";
  return dir.compare(0, prefix.size(), prefix) == 0;
}

// A host name from the set may become a file name only if it is one plain name that
// DOS shows as the name the set gives (never one of our own files, never another name).
bool PlainHostName(std::string_view name, std::string_view dosName) {
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  return !platform::Drives::IsValid83(name) || Upper(name) == dosName;
}

// Where a record goes on the target: its directory and name, and how each directory on
// the way is made where it is missing: with the host name the set recorded when it is a
// plain one, and the permission bits the set recorded for it (its owner keeping the
// right to fill it), else those of a new directory. The DOS path decides where: a path
// can never leave the target drive.
class TargetOf {
 public:
  TargetOf(char drive, const BackupRecord& r, const std::unordered_map<std::string, uint32_t>& modes)
      : modes_(modes), dosParts_(PartsOf(r.dosPath, '\\')), hostParts_(PartsOf(r.hostPath, '/')) {
    auto [dir, name] = SplitLast(r.dosPath);
    directory_ = std::string(1, drive) + ":" + dir;
    name_ = std::move(name);
  }
  const std::string& directory() const { return directory_; }  // "C:\DATA"
  const std::string& name() const { return name_; }            // "LETTER.TXT"
  // The host name of part `i` of the path when the set's may be used; empty: the one a
  // new DOS name gets.
  std::string hostName(size_t i) const {
    return hostParts_.size() == dosParts_.size() && i < dosParts_.size() &&
                   PlainHostName(hostParts_[i], dosParts_[i])
               ? std::string(hostParts_[i])
               : std::string();
  }
  std::string fileHostName() const { return dosParts_.empty() ? std::string() : hostName(dosParts_.size() - 1); }
  platform::NewDirectory directoryAt(size_t i) const {
    std::string dos;
    for (size_t k = 0; k <= i && k < dosParts_.size(); ++k) (dos += '\\') += dosParts_[k];
    auto mode = modes_.find(dos);
    return {mode == modes_.end() ? mode_t{0777} : static_cast<mode_t>((mode->second & 07777) | S_IRWXU), hostName(i)};
  }

 private:
  const std::unordered_map<std::string, uint32_t>& modes_;
  // The non-empty parts of its paths, in the record's strings.
  static std::vector<std::string_view> PartsOf(std::string_view path, char separator) {
    std::vector<std::string_view> parts;
    for (size_t at = 0; at < path.size();) {
      const size_t end = std::min(path.find(separator, at), path.size());
      if (end > at) parts.push_back(path.substr(at, end - at));
      at = end + 1;
    }
    return parts;
  }
  std::vector<std::string_view> dosParts_, hostParts_;
  std::string directory_, name_;
};

// Writes the record's bytes aside in the chain's directory and renames them into place,
// so that a failure never leaves a half-restored file in place of the one that was
// there. The file gets the permission bits it had.
platform::DosError WriteRecord(int data, uint64_t dataSize, const BackupRecord& r, platform::DirectoryChain& chain,
                               const TargetOf& target) {
  if (r.offset > dataSize || r.size > dataSize - r.offset) return platform::DosError::ReadFault;
  platform::DosError error{};
  platform::NewFile file = chain.createFile(target.name(), (r.mode & 0777) | S_IWUSR, &error, false, target.fileHostName());
  if (!file) return error;
  char buf[65536];
  uint64_t done = 0;
  while (done < r.size) {
    auto want = static_cast<size_t>(std::min<uint64_t>(r.size - done, sizeof buf));
    ssize_t n = ::pread(data, buf, want, static_cast<off_t>(r.offset + done));
    if (n <= 0) return platform::DosError::ReadFault;
    if (!platform::WriteAllBytes(file.fd(), std::string_view(buf, static_cast<size_t>(n))))
      return platform::DosError::DiskFull;
    done += static_cast<uint64_t>(n);
  }
  return file.commit(false);  // as DOS does: many files, none forced to the disk alone
}

std::string FileName(const std::string& dosPath) { return dosPath.substr(dosPath.rfind('\\') + 1); }

// One run of RESTORE, step by step.
class Restore : StepwiseRun {
 public:
  explicit Restore(CommandContext& ctx)
      : StepwiseRun(ctx), args_(SplitArguments(ctx)), drives_(platform::pcDrives()), chain_(drives_) {}

  int run() {
    if (!readCommandLine() || !openSet()) return level_;
    announce();
    if (!restoreFiles()) return level_;
    if (restored_ == 0) stop(1, Message(Msg::NoFilesToRestore));
    return level_;
  }

 private:
  // The switches, the two drives (they must differ) and /B's and /A's dates.
  bool readCommandLine() {
    if (!SwitchesAllowed(ctx_, args_, {"S", "P", "M", "N"}, {"A:", "B:"})) return stop(4);
    if (args_.params.size() != 2) return stop(4, platform::DosError::InvalidNumberOfParameters);
    auto source = DriveOnly(args_.params[0]);
    if (!source) return stop(4, platform::DosError::InvalidDrive);
    source_ = *source;
    if (auto d = args_.valueOf("B:"); d && !(before_ = ParseDosDate(*d))) return stop(4, platform::DosError::InvalidDate);
    if (auto d = args_.valueOf("A:"); d && !(after_ = ParseDosDate(*d))) return stop(4, platform::DosError::InvalidDate);
    target_ = DriveOfPath(args_.params[1]);
    if (!drives_.exists(source_) || !drives_.exists(target_)) return stop(4, platform::DosError::InvalidDrive);
    if (source_ == target_) return stop(4, platform::DosError::SameDrives);
    sourceText_ = std::string(1, source_) + ":";
    return true;
  }

  // The diskette asked for, and the set on it: its control file and its data.
  bool openSet() {
    ctx_.printLine();
    ctx_.printLine(Message(Msg::InsertBackupDiskette, {sourceText_}));
    if (!WaitForAnyKey(ctx_)) {
      PrintBreak(ctx_);
      return stop(3);
    }
    if (!CheckDrive(ctx_, source_, false) || !CheckDrive(ctx_, target_, true)) return stop(4);
    std::string setDir = BackupDirectoryOf(source_);
    auto controlPath = drives_.resolve(JoinDosPath(setDir, kBackupControlName));
    auto dataPath = drives_.resolve(JoinDosPath(setDir, kBackupDataName));
    if (controlPath.exists) {
      if (auto text = ReadDriveFile(controlPath.host)) set_ = DecodeControl(*text);
    }
    data_ = dataPath.exists ? drives_.openFile(dataPath.host, O_RDONLY) : platform::UniqueFd();
    if (!set_ || !data_ || ::fstat(data_.get(), &dataStatus_) != 0) {
      ctx_.printLine();
      return stop(1, Message(Msg::NoBackupFiles));
    }
    return true;
  }

  void announce() {
    ctx_.printLine();
    ctx_.printLine(Message(Msg::FilesBackedUpOn, {DosDateLong(set_->dateMs)}));
    ctx_.printLine();
    ctx_.printLine(Message(Msg::RestoringFiles, {sourceText_}));
    ctx_.printLine(Message(Msg::RestoreDisketteNumber));
    ctx_.printLine();
  }

  // The newest copy of each path, in the order the set first names them, each one the
  // target and the switches select.
  bool restoreFiles() {
    for (const auto& bad : set_->skipped) {
      ctx_.printLine(Message(Msg::BadBackupEntry, {bad}));
      level_ = std::max(level_, 2);
    }
    for (const auto& d : set_->directories) directoryModes_[d.dosPath] = d.mode;
    std::vector<const BackupRecord*> newest;  // in the order of each path's first record
    std::unordered_map<std::string_view, size_t> place;
    for (const auto& r : set_->records) {
      auto [at, first] = place.emplace(r.dosPath, newest.size());
      if (first)
        newest.push_back(&r);
      else
        newest[at->second] = &r;
    }
    const Selection selection = SelectionOf(args_.params[1], target_, *set_);
    const bool subdirectories = args_.has("S");
    for (const BackupRecord* record : newest) {
      const BackupRecord& r = *record;
      if (!Selected(selection, r, subdirectories)) continue;
      if (before_ && r.modifiedMs >= *before_ + 86400000) continue;
      if (after_ && r.modifiedMs < *after_) continue;
      if (ctx_.breakPressed()) {
        PrintBreak(ctx_);
        return stop(3);
      }
      // What stands under its name: looked at in its directory, which the files before
      // it mostly share (the chain keeps it open).
      const TargetOf target(target_, r, directoryModes_);
      std::optional<platform::DosDirEntry> existing;
      const bool directoryThere = chain_.open(target.directory()) == platform::DosError::None;
      if (directoryThere) existing = chain_.entry(target.name());
      const bool present = existing.has_value();
      const uint8_t presentAttributes = present ? existing->attributes : 0;
      if (args_.has("N") && present) continue;
      if (args_.has("M") && present && !(presentAttributes & platform::kAttrArchive)) continue;
      if (args_.has("P") && present && !(presentAttributes & platform::kAttrDirectory)) {
        char answer = askToReplace(r, *existing);
        if (answer == 0) {
          PrintBreak(ctx_);
          return stop(3);
        }
        if (answer == 'N') continue;
      }
      restoreRecord(r, target, directoryThere, present, presentAttributes);
    }
    return true;
  }

  // /P: a read-only file, or one changed after the backup, is replaced only when the user
  // says so. 'Y' (also when there is nothing to ask), 'N', or 0 on Ctrl+C.
  char askToReplace(const BackupRecord& r, const platform::DosDirEntry& existing) {
    std::string_view why;
    if (existing.attributes & platform::kAttrReadOnly)
      why = Message(Msg::IsReadOnlyFile);
    else if (existing.modifiedMs / 2000 > r.modifiedMs / 2000)
      why = Message(Msg::ChangedAfterBackup);
    if (why.empty()) return 'Y';
    ctx_.printLine();
    ctx_.printLine(Message(Msg::WarningFile, {FileName(r.dosPath)}));
    ctx_.printLine(why);
    return AskYesNo(ctx_, Message(Msg::ReplaceTheFile));
  }

  // One file put back with its date and attributes; a failure is reported (level 4) and
  // the others still go.
  // The directories on the way are made where missing; a directory where the file must
  // go is left alone.
  void restoreRecord(const BackupRecord& r, const TargetOf& target, bool directoryThere, bool present,
                     uint8_t presentAttributes) {
    ++restored_;
    ctx_.printLine(r.dosPath);
    platform::DosError error = platform::DosError::None;
    if (!directoryThere) error = chain_.open(target.directory(), [&](size_t i) { return target.directoryAt(i); });
    if (error == platform::DosError::PathNotFound) error = platform::DosError::AccessDenied;  // a file in the way
    if (error == platform::DosError::None && (presentAttributes & platform::kAttrDirectory))
      error = platform::DosError::AccessDenied;
    if (error == platform::DosError::None) {
      if (present && (presentAttributes & platform::kAttrReadOnly))
        chain_.setAttributes(target.name(), presentAttributes & ~platform::kAttrReadOnly);
      error = WriteRecord(data_.get(), static_cast<uint64_t>(dataStatus_.st_size), r, chain_, target);
    }
    if (error != platform::DosError::None) {
      ctx_.printLine(Message(Msg::NamedError, {r.dosPath, platform::DosErrorMessage(error)}));
      level_ = 4;
      return;
    }
    chain_.setModifiedMs(target.name(), r.modifiedMs);
    chain_.setAttributes(target.name(), r.attributes & ~platform::kAttrDirectory);
  }

  Arguments args_;
  platform::Drives& drives_;
  char source_ = 0, target_ = 0;
  std::string sourceText_;
  std::optional<int64_t> before_, after_;
  std::optional<BackupSet> set_;
  platform::UniqueFd data_;
  struct stat dataStatus_ {};
  std::unordered_map<std::string, uint32_t> directoryModes_;  // DOS path -> permission bits
  platform::DirectoryChain chain_;  // the target's directories, kept open from one file to the next
  int restored_ = 0;
};

}  // namespace

// RESTORE d: target [/S] [/P] [/M] [/N] [/B:date] [/A:date]: puts the files of the backup
// set on drive d: back that the target names (with /S also those of its sub-directories).
// /P asks before replacing a read-only file or one changed since the backup, /M restores
// only files changed since the backup (or gone), /N only files that are gone, /B and /A
// only files dated on or before / on or after a date.
int RunRestore(CommandContext& ctx) { return Restore(ctx).run(); }

}  // namespace vorn::interpreter::utilities
