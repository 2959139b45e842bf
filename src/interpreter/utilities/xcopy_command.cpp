// XCOPY: copies files (with /S their subdirectories, with /E empty ones too), reading as
// many as memory holds before writing them, and creating the target directories. The
// source is walked from directory handles and the target reached through a directory
// chain, so a file costs the same at any depth. The bytes go through COPY's own routine.
#include <sys/stat.h>

#include <optional>

#include "interpreter/file_copy.h"
#include "interpreter/file_specs.h"
#include "interpreter/session.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "platform/short_names.h"
#include "services/dos_services.h"

namespace vorn::interpreter::utilities {

namespace {

using platform::DosError;
using platform::DosErrorMessage;

// What is read before the first of it is written (DOS reads until its memory is full).
constexpr size_t kReadBudget = 32 * 1024 * 1024;

// DOS XCOPY's exit codes.
enum : int { kDone = 0, kNoFiles = 1, kStopped = 2, kSetupError = 4, kWriteError = 5 };

// Filled by RunXcopy and not changed afterwards. emptyToo has an effect only together with
// subdirectories; since, when set, is compared with modification times in milliseconds.
struct XcopyOptions {
  bool archiveOnly = false, clearArchive = false, subdirectories = false, emptyToo = false;
  bool confirm = false, verify = false, wait = false;
  std::optional<int64_t> since;
};

bool IsDirectory(const platform::ResolvedPath& path) { return path.error == DosError::None && path.directory; }

// The deepest part of a DOS path that exists or could be made as its last part.
platform::ResolvedPath DeepestResolvable(std::string dosPath) {
  while (true) {
    platform::ResolvedPath path = platform::pcDrives().resolve(dosPath);
    size_t split = dosPath.find_last_of("\\:");
    if (path.error != DosError::PathNotFound || split == std::string::npos) return path;
    std::string parent = dosPath.substr(0, split + (dosPath[split] == ':' || split == 0 ? 1 : 0));
    if (parent.empty() || parent.back() == ':') parent += ".";
    if (parent == dosPath) return path;
    dosPath = std::move(parent);
  }
}

// A directory below the source directory that the copy has reached, named by its parent
// and its DOS name: a file read there and written later names its place in a few bytes,
// whatever the depth. The source directory itself is record 0.
struct DirectoryRecord {
  size_t parent = 0;
  std::string name;
  size_t depth = 0;  // below the source directory
};

struct PendingFile {
  size_t directory = 0;  // its record
  std::string name;      // empty: the directory itself is to be made (/E)
  std::string data;
  struct stat source {};
  uint8_t attributes = 0;
};

// A directory chain kept on the records' directories below one base directory (the
// target's, or the source's to clear archive bits): going from one record to the next
// costs the directories that differ.
class RecordChain {
 public:
  RecordChain(std::string base, bool create) : base_(std::move(base)), create_(create) {}

  DosError go(const std::vector<DirectoryRecord>& records, size_t record) {
    if (!opened_) {
      if (DosError error = chain_.open(base_, create_); error != DosError::None) return error;
      opened_ = true;
      baseDepth_ = chain_.depth();
    }
    std::vector<size_t> missing;
    size_t at = record;
    while (records[at].depth >= path_.size() || path_[records[at].depth] != at) {
      missing.push_back(at);
      at = records[at].parent;
    }
    chain_.cut(baseDepth_ + records[at].depth);
    path_.resize(records[at].depth + 1);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (DosError error = chain_.enter(records[*it].name, create_); error != DosError::None) return error;
      path_.push_back(*it);
    }
    return DosError::None;
  }
  platform::DirectoryChain& chain() { return chain_; }

 private:
  platform::DirectoryChain chain_{platform::pcDrives()};
  std::string base_;
  bool create_;
  bool opened_ = false;
  size_t baseDepth_ = 0;
  std::vector<size_t> path_{0};  // the record the chain stands in at each depth
};

class Xcopy : StepwiseRun {
 public:
  Xcopy(CommandContext& ctx, XcopyOptions options) : StepwiseRun(ctx), options_(options) {}

  int run(const FileSpec& source, const std::string& shownPrefix, const std::string& target, bool targetIsFile) {
    shownPrefix_ = shownPrefix;
    sourcePath_ = source.directory.dosPath;
    if (targetIsFile) {
      size_t split = target.find_last_of("\\:");
      std::string parent = split == std::string::npos ? "" : target.substr(0, split + 1);
      targetName_ = platform::TruncateTo83(target.substr(parent.size()));
      target_.emplace(parent, true);
    } else {
      target_.emplace(target, true);
    }
    if (options_.clearArchive) source_.emplace(sourcePath_, false);
    ctx_.printLine(Message(Msg::XcopyReading));
    if (!collect(source) || !flush()) return level_ == kStopped ? level_ : finish();
    if (found_ == 0) {
      ctx_.printLine(Message(Msg::FileNotFoundNamed, {shownPrefix + source.pattern}));
      if (level_ == kDone) level_ = kNoFiles;
    }
    return finish();
  }

  int finish() {
    ctx_.printLine(FilesCopiedLine(copied_));
    return level_;
  }

 private:
  // A file modified exactly at the given date is still wanted; only older ones are left out.
  bool wanted(const platform::DosDirEntry& entry) const {
    if (options_.archiveOnly && !(entry.attributes & platform::kAttrArchive)) return false;
    if (options_.since && entry.modifiedMs < *options_.since) return false;
    return true;
  }

  // Reads the matching files of the source directory (with /S of its subdirectories too,
  // each directory's files before its subdirectories), each beneath its open directory.
  bool collect(const FileSpec& source) {
    const std::string dosDirectory = sourcePath_.substr(2);  // without the drive
    const size_t relativeFrom = dosDirectory.size() + (dosDirectory == "\\" ? 0 : 1);
    const char drive = sourcePath_[0];
    records_.assign(1, DirectoryRecord{});
    std::vector<size_t> path{0};  // the record of the directory the walk stands in, by depth
    auto visit = [&](const TreeEntry& t) {
      const platform::DosDirEntry& entry = t.entry;
      if (entry.attributes & platform::kAttrDirectory) {
        if (!t.opened) return true;  // not gone into (or reported unreadable)
        records_.push_back(DirectoryRecord{path[t.depth - 1], entry.name, static_cast<size_t>(t.depth)});
        path.resize(t.depth);
        path.push_back(records_.size() - 1);
        if (options_.emptyToo) pending_.push_back(PendingFile{records_.size() - 1, {}, {}, {}, 0});
        return true;
      }
      if (entry.attributes & (platform::kAttrHidden | platform::kAttrSystem | platform::kAttrVolume)) return true;
      if (!platform::Drives::WildcardMatch(source.pattern, entry.name) || !wanted(entry)) return true;
      if (ctx_.breakPressed()) {
        PrintBreak(ctx_);
        return stop(kStopped);
      }
      ++found_;
      const std::string shown = shownPrefix_ + t.dosPath.substr(relativeFrom);
      if (options_.confirm) {
        char answer = AskYesNo(ctx_, Message(Msg::XcopyConfirm, {shown}));
        if (answer == 0) return stop(kStopped);
        if (answer == 'N') return true;
      } else {
        ctx_.printLine(shown);
      }
      PendingFile file{path[t.depth - 1], entry.name, {}, {}, entry.attributes};
      platform::UniqueFd in = platform::pcDrives().openWalked(*t.in, entry);
      std::string error;
      std::optional<std::string> data = in ? ReadOpenFileForCopy(in.get(), error) : std::nullopt;
      if (!data || ::fstat(in.get(), &file.source) != 0)
        return stop(kWriteError, Message(Msg::AccessDeniedNamed, {std::string(1, drive) + ":" + t.dosPath}));
      if (pendingBytes_ > 0 && pendingBytes_ + data->size() > kReadBudget && !flush()) return false;
      pendingBytes_ += data->size();
      file.data = std::move(*data);
      pending_.push_back(std::move(file));
      return true;
    };
    auto descend = [&](const TreeEntry& t) {
      return options_.subdirectories && !(t.entry.attributes & (platform::kAttrHidden | platform::kAttrSystem));
    };
    return WalkTree(source.directory.host, dosDirectory, visit, descend, ReportUnreadable(ctx_, drive, level_, kWriteError),
                    WalkOrder::FilesFirst);
  }

  // Writes what has been read.
  bool flush() {
    std::vector<PendingFile> files = std::move(pending_);
    pending_.clear();
    pendingBytes_ = 0;
    for (PendingFile& file : files) {
      if (target_->go(records_, targetName_.empty() ? file.directory : 0) != DosError::None)
        return stop(kWriteError, DosErrorMessage(DosError::UnableToCreateDirectory));
      if (file.name.empty()) continue;  // a directory made, with /E
      platform::DirectoryChain& into = target_->chain();
      const std::string& name = targetName_.empty() ? file.name : targetName_;
      if (auto there = into.status(name); there && there->st_dev == file.source.st_dev && there->st_ino == file.source.st_ino)
        return stop(kWriteError, DosErrorMessage(DosError::CannotCopyOntoItself));
      std::string error = WriteCopiedFile(into, name, file.data, &file.source, options_.verify);
      if (!error.empty()) {
        ctx_.printLine(error);
        return stop(kWriteError);
      }
      ++copied_;
      if (options_.clearArchive && source_->go(records_, file.directory) == DosError::None)
        source_->chain().setAttributes(file.name, file.attributes & ~(platform::kAttrArchive | platform::kAttrDirectory));
    }
    return true;
  }

  XcopyOptions options_;
  std::string shownPrefix_, sourcePath_;
  std::string targetName_;  // the one file every file is copied to, when the target is a file
  std::optional<RecordChain> target_, source_;
  std::vector<DirectoryRecord> records_;
  std::vector<PendingFile> pending_;
  size_t pendingBytes_ = 0;
  int found_ = 0, copied_ = 0;  // level_ starts at kDone (0)
};

// Asks whether a target that does not exist is a file or a directory: 'F', 'D' or 0.
char AskFileOrDirectory(CommandContext& ctx, const std::string& target) {
  ctx.print(Message(Msg::XcopyFileOrDirectory, {target}));
  for (;;) {
    std::optional<std::string> key = ctx.readKey();
    if (!key) {
      ctx.printLine();
      return 0;
    }
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*key)[0])));
    if (key->size() == 1 && (c == 'F' || c == 'D')) {
      ctx.printLine(std::string(1, c));
      return c;
    }
  }
}

}  // namespace

int RunXcopy(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"A", "E", "M", "P", "S", "V", "W"}, {"D:"})) return kSetupError;
  if (args.params.empty() || args.params.size() > 2) {
    ctx.printLine(DosErrorMessage(DosError::InvalidNumberOfParameters));
    return kSetupError;
  }
  XcopyOptions options;
  options.archiveOnly = args.has("A") || args.has("M");
  options.clearArchive = args.has("M");
  options.subdirectories = args.has("S");
  options.emptyToo = args.has("E");
  options.confirm = args.has("P");
  options.verify = args.has("V");
  options.wait = args.has("W");
  if (auto date = args.valueOf("D:")) {
    options.since = ParseDosDate(*date);
    if (!options.since) {
      ctx.printLine(DosErrorMessage(DosError::InvalidParameter));
      return kSetupError;
    }
  }

  const std::string& sourceText = args.params[0];
  std::string targetText = args.params.size() > 1 ? args.params[1] : "";
  if (DeviceName(sourceText) || (!targetText.empty() && DeviceName(targetText))) {
    ctx.printLine(Message(Msg::XcopyReservedDevice));
    return kSetupError;
  }
  if (!CheckDrive(ctx, DriveOfPath(sourceText), false)) return kSetupError;
  if (!targetText.empty() && !CheckDrive(ctx, DriveOfPath(targetText), true)) return kSetupError;
  FileSpec source = ResolveFileSpec(sourceText, false);
  if (source.error != DosError::None) {
    ctx.printLine(source.error == DosError::PathNotFound
                      ? Message(Msg::FileNotFoundNamed, {Upper(sourceText)})
                      : DosErrorMessage(source.error));
    return kSetupError;
  }
  source.pattern = platform::TruncateTo83(source.pattern);
  // Files are shown with the source's drive and path as typed.
  std::string shownPrefix = Upper(sourceText);
  if (source.wholeDirectory) {
    if (!shownPrefix.empty() && shownPrefix.back() != '\\' && shownPrefix.back() != ':') shownPrefix += '\\';
  } else {
    size_t split = shownPrefix.find_last_of("\\:");
    shownPrefix = split == std::string::npos ? "" : shownPrefix.substr(0, split + 1);
  }

  // The target: the current directory, a directory, or a file; DOS asks when it cannot tell.
  if (targetText.empty()) targetText = std::string(1, platform::pcDrives().currentDrive()) + ":";
  bool targetIsFile = false;
  platform::ResolvedPath target = platform::pcDrives().resolve(targetText);
  if (target.error == DosError::InvalidDrive) {
    ctx.printLine(DosErrorMessage(DosError::InvalidDrive));
    return kSetupError;
  }
  const char last = targetText.back();
  if (last != '\\' && last != ':' && !IsDirectory(target)) {
    if (target.error == DosError::None && target.exists) {
      targetIsFile = true;
    } else {
      char answer = AskFileOrDirectory(ctx, Upper(targetText));
      if (answer == 0) return kStopped;
      targetIsFile = answer == 'F';
    }
  }
  if (options.subdirectories && !targetIsFile) {
    platform::ResolvedPath reach = DeepestResolvable(targetText);
    if (reach.error == DosError::None && PathWithin(reach.host, source.directory.host)) {
      ctx.printLine(Message(Msg::XcopyCyclicCopy));
      return kSetupError;
    }
  }
  if (options.wait && !WaitForAnyKey(ctx, Message(Msg::XcopyPressAnyKey))) return kStopped;
  return Xcopy(ctx, options).run(source, shownPrefix, targetText, targetIsFile);
}

}  // namespace vorn::interpreter::utilities
