#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "interpreter/utilities/backup_set.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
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
bool PlainHostName(const std::string& name, const std::string& dosName) {
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  return !platform::Drives::IsValid83(name) || Upper(name) == dosName;
}

std::vector<std::string> SplitOn(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string part;
  while (std::getline(s, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

// The host path a record is restored to; directories on the way are made, with the host
// names the set recorded when they are plain names. The DOS path decides where: a path
// can never leave the target drive.
// A directory made gets the permission bits the set recorded for it (its owner keeping
// the right to fill it), else those of a new directory.
std::optional<fs::path> PrepareTarget(char drive, const BackupRecord& r, const std::map<std::string, uint32_t>& modes,
                                      platform::DosError& error) {
  auto& drives = platform::pcDrives();
  auto dosParts = SplitOn(r.dosPath, '\\');
  auto hostParts = SplitOn(r.hostPath, '/');
  auto hostName = [&](size_t i) {
    return hostParts.size() == dosParts.size() && PlainHostName(hostParts[i], dosParts[i])
               ? hostParts[i]
               : platform::Drives::HostNameForNew(dosParts[i]);
  };
  auto dosPrefix = [&](size_t n) {
    std::string path = std::string(1, drive) + ":";
    for (size_t i = 0; i < n; ++i) path += "\\" + dosParts[i];
    return n == 0 ? path + "\\" : path;
  };
  // The deepest directory on the way that is there (mostly the file's own directory).
  size_t have = dosParts.size() - 1;
  platform::ResolvedPath dir;
  while (true) {
    dir = drives.resolve(dosPrefix(have));
    if (dir.error == platform::DosError::None && dir.exists && (drives.attributes(dir.host) & platform::kAttrDirectory))
      break;
    if (have == 0) {
      error = dir.error == platform::DosError::None ? platform::DosError::PathNotFound : dir.error;
      return std::nullopt;
    }
    --have;
  }
  // The rest is made, with the host names the set recorded when they are plain names.
  fs::path host = dir.host;
  for (size_t i = have; i < dosParts.size(); ++i) {
    bool last = i + 1 == dosParts.size();
    if (auto existing = drives.entry(host, dosParts[i])) {
      if (!last || (existing->attributes & platform::kAttrDirectory)) {
        error = platform::DosError::AccessDenied;  // a file where a directory must go, or the reverse
        return std::nullopt;
      }
      return host / existing->hostName;
    }
    host /= hostName(i);
    if (last) return host;
    auto mode = modes.find(dosPrefix(i + 1).substr(2));
    error = drives.makeDirectory(host, mode == modes.end() ? 0777 : (mode->second & 07777) | S_IRWXU);
    if (error != platform::DosError::None) return std::nullopt;
  }
  error = platform::DosError::PathNotFound;
  return std::nullopt;
}

// Writes the record's bytes aside and renames them into place, so that a failure never
// leaves a half-restored file in place of the one that was there. The file gets the
// permission bits it had.
platform::DosError WriteRecord(int data, uint64_t dataSize, const BackupRecord& r, const fs::path& to) {
  if (r.offset > dataSize || r.size > dataSize - r.offset) return platform::DosError::ReadFault;
  platform::DosError error{};
  platform::NewFile file = platform::pcDrives().createFile(to, (r.mode & 0777) | S_IWUSR, &error);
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
  explicit Restore(CommandContext& ctx) : StepwiseRun(ctx), args_(SplitArguments(ctx)), drives_(platform::pcDrives()) {}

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
    std::vector<std::string> order;
    std::map<std::string, const BackupRecord*> newest;
    for (const auto& r : set_->records) {
      if (!newest.count(r.dosPath)) order.push_back(r.dosPath);
      newest[r.dosPath] = &r;
    }
    const Selection selection = SelectionOf(args_.params[1], target_, *set_);
    const bool subdirectories = args_.has("S");
    for (const auto& path : order) {
      const BackupRecord& r = *newest[path];
      if (!Selected(selection, r, subdirectories)) continue;
      if (before_ && r.modifiedMs >= *before_ + 86400000) continue;
      if (after_ && r.modifiedMs < *after_) continue;
      if (ctx_.breakPressed()) {
        PrintBreak(ctx_);
        return stop(3);
      }
      auto existing = drives_.resolve(std::string(1, target_) + ":" + r.dosPath);
      const bool present = existing.error == platform::DosError::None && existing.exists;
      const uint8_t presentAttributes = present ? drives_.attributes(existing.host) : 0;
      if (args_.has("N") && present) continue;
      if (args_.has("M") && present && !(presentAttributes & platform::kAttrArchive)) continue;
      if (args_.has("P") && present && !(presentAttributes & platform::kAttrDirectory)) {
        char answer = askToReplace(r, existing, presentAttributes);
        if (answer == 0) {
          PrintBreak(ctx_);
          return stop(3);
        }
        if (answer == 'N') continue;
      }
      restoreRecord(r, present, presentAttributes);
    }
    return true;
  }

  // /P: a read-only file, or one changed after the backup, is replaced only when the user
  // says so. 'Y' (also when there is nothing to ask), 'N', or 0 on Ctrl+C.
  char askToReplace(const BackupRecord& r, const platform::ResolvedPath& existing, uint8_t presentAttributes) {
    std::string_view why;
    if (presentAttributes & platform::kAttrReadOnly)
      why = Message(Msg::IsReadOnlyFile);
    else if (drives_.entry(existing.host.parent_path(), existing.name)->modifiedMs / 2000 > r.modifiedMs / 2000)
      why = Message(Msg::ChangedAfterBackup);
    if (why.empty()) return 'Y';
    ctx_.printLine();
    ctx_.printLine(Message(Msg::WarningFile, {FileName(r.dosPath)}));
    ctx_.printLine(why);
    return AskYesNo(ctx_, Message(Msg::ReplaceTheFile));
  }

  // One file put back with its date and attributes; a failure is reported (level 4) and
  // the others still go.
  void restoreRecord(const BackupRecord& r, bool present, uint8_t presentAttributes) {
    ++restored_;
    ctx_.printLine(r.dosPath);
    platform::DosError error{};
    auto host = PrepareTarget(target_, r, directoryModes_, error);
    if (host) {
      if (present && (presentAttributes & platform::kAttrReadOnly))
        drives_.setAttributes(*host, presentAttributes & ~platform::kAttrReadOnly);
      error = WriteRecord(data_.get(), static_cast<uint64_t>(dataStatus_.st_size), r, *host);
    }
    if (error != platform::DosError::None) {
      ctx_.printLine(Message(Msg::NamedError, {r.dosPath, platform::DosErrorMessage(error)}));
      level_ = 4;
      return;
    }
    drives_.setModifiedMs(*host, r.modifiedMs);
    drives_.setAttributes(*host, r.attributes & ~platform::kAttrDirectory);
  }

  Arguments args_;
  platform::Drives& drives_;
  char source_ = 0, target_ = 0;
  std::string sourceText_;
  std::optional<int64_t> before_, after_;
  std::optional<BackupSet> set_;
  platform::UniqueFd data_;
  struct stat dataStatus_ {};
  std::map<std::string, uint32_t> directoryModes_;  // DOS path -> permission bits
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
