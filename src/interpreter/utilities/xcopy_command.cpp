// XCOPY: copies files (with /S their subdirectories, with /E empty ones too), reading as
// many as memory holds before writing them, and creating the target directories. The
// bytes go through COPY's own routine.
#include <map>
#include <optional>
#include <set>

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

struct XcopyOptions {
  bool archiveOnly = false, clearArchive = false, subdirectories = false, emptyToo = false;
  bool confirm = false, verify = false, wait = false;
  std::optional<int64_t> since;
};

struct PendingFile {
  std::string relativeDirectory;  // below the source directory: "" or "SUB\INNER"
  std::string name;
  std::string sourceDosPath;
  fs::path sourceHost;
  std::string data;
};

// Joins pieces of a path that may be relative or empty ("" and "C:" keep their meaning);
// JoinDosPath is for a canonical directory.
std::string JoinRelativePath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (name.empty()) return directory;
  char last = directory.back();
  return last == '\\' || last == ':' ? directory + name : directory + "\\" + name;
}

bool IsDirectory(const platform::ResolvedPath& path) { return path.error == DosError::None && path.directory; }

// Creates every missing directory of a DOS path; the directory resolved, or nullopt
// when one cannot be made (a file or device in the way, a bad name, a read-only disk).
std::optional<platform::ResolvedPath> MakeDirectories(const std::string& dosPath) {
  size_t at = 0;
  std::string sofar;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    sofar = dosPath.substr(0, 2);
    at = 2;
  }
  if (at < dosPath.size() && dosPath[at] == '\\') {
    sofar += '\\';
    ++at;
  }
  platform::ResolvedPath path = platform::pcDrives().resolve(sofar.empty() || sofar.back() == ':' ? sofar + "." : sofar);
  while (at <= dosPath.size()) {
    size_t end = dosPath.find('\\', at);
    if (end == std::string::npos) end = dosPath.size();
    std::string part = dosPath.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    sofar = JoinRelativePath(sofar, part);
    path = platform::pcDrives().resolve(sofar);
    if (path.error != DosError::None || DeviceName(part)) return std::nullopt;
    if (!path.exists) {
      if (path.name.empty() || !platform::Drives::IsValid83(path.name) ||
          platform::pcDrives().makeDirectory(path.host) != DosError::None)
        return std::nullopt;
      path = platform::pcDrives().resolve(sofar);
    }
    if (!IsDirectory(path)) return std::nullopt;
  }
  if (!IsDirectory(path)) return std::nullopt;
  return path;
}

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

class Xcopy : StepwiseRun {
 public:
  Xcopy(CommandContext& ctx, XcopyOptions options) : StepwiseRun(ctx), options_(options) {}

  int run(const FileSpec& source, const std::string& shownPrefix, const std::string& target, bool targetIsFile) {
    shownPrefix_ = shownPrefix;
    target_ = target;
    targetIsFile_ = targetIsFile;
    ctx_.printLine(Message(Msg::XcopyReading));
    if (!collect(source.directory, source.pattern, "") || !flush()) return level_ == kStopped ? level_ : finish();
    if (found_ == 0) {
      ctx_.printLine(Message(Msg::FileNotFoundNamed, {shownPrefix + source.pattern}));
      level_ = kNoFiles;
    }
    return finish();
  }

  int finish() {
    ctx_.printLine(FilesCopiedLine(copied_));
    return level_;
  }

 private:
  bool wanted(const platform::DosDirEntry& entry) const {
    if (options_.archiveOnly && !(entry.attributes & platform::kAttrArchive)) return false;
    if (options_.since && entry.modifiedMs < *options_.since) return false;
    return true;
  }

  // Reads the matching files of a directory (then, with /S, of its subdirectories).
  bool collect(const platform::ResolvedPath& directory, const std::string& pattern, const std::string& relative) {
    if (!visited_.enter(directory)) return true;  // a link back up the tree
    std::vector<platform::DosDirEntry> entries = SortedEntries(directory.host);
    if (options_.emptyToo && options_.subdirectories && !relative.empty() && !ensureTargetDirectory(relative))
      return false;
    for (const platform::DosDirEntry& entry : entries) {
      if (entry.attributes & (platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem |
                              platform::kAttrVolume))
        continue;
      if (!platform::Drives::WildcardMatch(pattern, entry.name) || !wanted(entry)) continue;
      if (ctx_.breakPressed()) {
        PrintBreak(ctx_);
        return stop(kStopped);
      }
      ++found_;
      const std::string shown = shownPrefix_ + JoinRelativePath(relative, entry.name);
      if (options_.confirm) {
        char answer = AskYesNo(ctx_, Message(Msg::XcopyConfirm, {shown}));
        if (answer == 0) return stop(kStopped);
        if (answer == 'N') continue;
      } else {
        ctx_.printLine(shown);
      }
      PendingFile file{relative, entry.name, JoinDosPath(directory.dosPath, entry.name), directory.host / entry.hostName, {}};
      std::string error;
      std::optional<std::string> data = ReadFileForCopy(file.sourceHost, false, error);
      if (!data) return stop(kWriteError, Message(Msg::AccessDeniedNamed, {file.sourceDosPath}));
      if (pendingBytes_ > 0 && pendingBytes_ + data->size() > kReadBudget && !flush()) return false;
      pendingBytes_ += data->size();
      file.data = std::move(*data);
      pending_.push_back(std::move(file));
    }
    if (!options_.subdirectories) return true;
    for (const platform::DosDirEntry& entry : entries) {
      if (!(entry.attributes & platform::kAttrDirectory) || (entry.attributes & (platform::kAttrHidden | platform::kAttrSystem)))
        continue;
      platform::ResolvedPath inner = platform::pcDrives().resolve(JoinDosPath(directory.dosPath, entry.name));
      if (!IsDirectory(inner)) continue;
      if (!collect(inner, pattern, JoinRelativePath(relative, entry.name))) return false;
    }
    return true;
  }

  std::optional<platform::ResolvedPath> ensureTargetDirectory(const std::string& relative) {
    auto known = directories_.find(relative);
    if (known != directories_.end()) return known->second;
    std::optional<platform::ResolvedPath> made = MakeDirectories(JoinRelativePath(target_, relative));
    if (!made) {
      stop(kWriteError, DosErrorMessage(DosError::UnableToCreateDirectory));
      return std::nullopt;
    }
    directories_.emplace(relative, *made);
    return made;
  }

  // Writes what has been read.
  bool flush() {
    std::vector<PendingFile> files = std::move(pending_);
    pending_.clear();
    pendingBytes_ = 0;
    for (PendingFile& file : files) {
      fs::path host;
      if (targetIsFile_) {
        size_t split = target_.find_last_of("\\:");
        std::string parent = split == std::string::npos ? "" : target_.substr(0, split + 1);
        std::string name = platform::TruncateTo83(target_.substr(parent.size()));
        std::optional<platform::ResolvedPath> directory = parent.empty() ? platform::pcDrives().resolve(".") : MakeDirectories(parent);
        if (!directory || !IsDirectory(*directory)) return stop(kWriteError, DosErrorMessage(DosError::UnableToCreateDirectory));
        host = HostPathFor(*directory, name, nullptr);
      } else {
        std::optional<platform::ResolvedPath> directory = ensureTargetDirectory(file.relativeDirectory);
        if (!directory) return false;
        host = HostPathFor(*directory, file.name, nullptr);
      }
      if (SameFile(host, file.sourceHost)) return stop(kWriteError, DosErrorMessage(DosError::CannotCopyOntoItself));
      std::string error = WriteCopiedFile(host, file.data, &file.sourceHost, options_.verify);
      if (!error.empty()) {
        ctx_.printLine(error);
        return stop(kWriteError);
      }
      ++copied_;
      if (options_.clearArchive) {
        int attributes = 0;
        services::ReadAttributes(file.sourceDosPath, attributes);
        if (attributes >= 0) {
          attributes &= ~(platform::kAttrArchive | platform::kAttrDirectory);
          services::WriteAttributes(file.sourceDosPath, attributes);
        }
      }
    }
    return true;
  }

  XcopyOptions options_;
  std::string shownPrefix_, target_;
  bool targetIsFile_ = false;
  std::vector<PendingFile> pending_;
  size_t pendingBytes_ = 0;
  std::map<std::string, platform::ResolvedPath> directories_;
  VisitedDirectories visited_;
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
