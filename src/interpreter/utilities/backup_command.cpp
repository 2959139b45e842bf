#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/utilities/backup_set.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/fd_io.h"

namespace vorn::interpreter::utilities {

namespace {

mode_t ReadMode(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? (st.st_mode & 07777) : 0600;
}

struct Candidate {
  TreeEntry file;        // its directories are gone once the walk is done
  fs::path host;
  std::string hostPath;  // from the drive's directory, '/' separated
};

std::string WithoutDrive(const std::string& dosPath) { return dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath.substr(2) : dosPath; }

// Appends one file's bytes to the data file; the DOS error when it fails.
platform::DosError AppendFile(int data, const fs::path& from, uint64_t& written) {
  written = 0;
  platform::UniqueFd in = DrivesOfPc().openFile(from, O_RDONLY);
  if (!in) return platform::DosError::AccessDenied;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(in.get(), buf, sizeof buf)) > 0) {
    if (!platform::WriteAllBytes(data, std::string_view(buf, static_cast<size_t>(n)))) return platform::DosError::DiskFull;
    written += static_cast<uint64_t>(n);
  }
  return n < 0 ? platform::DosError::ReadFault : platform::DosError::None;
}

}  // namespace

// BACKUP source d: [/S] [/M] [/A] [/D:mm-dd-yy]: copies the files the source names (with /S
// also those of its sub-directories) into a backup set on drive d: (see backup_set.h),
// and clears their archive attribute. The files are chosen before anything is erased:
// with none to back up, the target stays as it was.
int RunBackup(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"S", "M", "A"}, {"D:"})) return 4;
  if (args.params.size() != 2) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidNumberOfParameters));
    return 4;
  }
  auto target = DriveOnly(args.params[1]);
  if (!target) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
    return 4;
  }
  std::optional<int64_t> since;
  if (auto d = args.valueOf("D:")) {
    since = ParseDosDate(*d);
    if (!since) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDate));
      return 4;
    }
  }
  auto& drives = DrivesOfPc();
  char source = DriveOfPath(args.params[0]);
  if (!drives.exists(source) || !drives.exists(*target)) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
    return 4;
  }
  if (source == *target) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::SameDrives));
    return 4;
  }
  if (!CheckDrive(ctx, source, false) || !CheckDrive(ctx, *target, true)) return 4;
  std::string targetText = std::string(1, *target) + ":";

  // The files to back up.
  auto start = drives.resolve(args.params[0]);
  if (start.error != platform::DosError::None) {
    ctx.printLine(platform::DosErrorMessage(start.error));
    return 4;
  }
  fs::path startHost = start.host.parent_path();
  std::string startDos = start.dosPath.substr(0, start.dosPath.rfind('\\'));
  std::string pattern = start.name;
  if (start.name.empty() || (start.exists && (drives.attributes(start.host) & platform::kAttrDirectory))) {
    startHost = start.host;
    startDos = start.dosPath;
    pattern = "*.*";
  }
  fs::path sourceRoot = drives.find(source)->root;
  std::string setDir = BackupDirectoryOf(*target);
  auto dataPath = drives.resolve(JoinDosPath(setDir, kBackupDataName));
  auto controlPath = drives.resolve(JoinDosPath(setDir, kBackupControlName));
  std::vector<Candidate> files;
  bool recurse = args.has("S");
  WalkTree(
      startHost, WithoutDrive(startDos),
      [&](const TreeEntry& t) {
        const auto& e = t.entry;
        if (e.attributes & (platform::kAttrDirectory | platform::kAttrVolume)) return true;
        if (!platform::Drives::WildcardMatch(pattern, e.name)) return true;
        if (args.has("M") && !(e.attributes & platform::kAttrArchive)) return true;
        if (since && e.modifiedMs < *since) return true;
        // The set's own files, where drives share host directories.
        if ((e.name == kBackupDataName || e.name == kBackupControlName) &&
            (PathWithin(t.host(), dataPath.host) || PathWithin(t.host(), controlPath.host)))
          return true;
        fs::path host = t.host();
        std::string relative = host.lexically_relative(sourceRoot).generic_string();
        files.push_back({t, std::move(host), std::move(relative)});
        files.back().file.in = files.back().file.opened = nullptr;
        return true;
      },
      [&](const TreeEntry&) { return recurse; });
  if (files.empty()) {
    ctx.printLine();
    ctx.printLine(Message(Msg::NoFilesToBackUp));
    return 1;
  }

  // The diskette: a new set erases the files of the set's directory, /A adds to the set.
  BackupSet set;
  bool adding = args.has("A");
  ctx.printLine();
  if (adding) {
    ctx.printLine(Message(Msg::InsertLastBackupDiskette, {targetText}));
  } else {
    ctx.printLine(Message(Msg::InsertBackupDiskette, {targetText}));
    ctx.printLine();
    if (drives.removable(*target))
      ctx.printLine(Message(Msg::TargetRootWillBeErased, {targetText}));
    else
      ctx.printLine(Message(Msg::TargetDirectoryWillBeErased, {setDir}));
  }
  if (!WaitForAnyKey(ctx)) {
    PrintBreak(ctx);
    return 3;
  }
  if (!CheckDrive(ctx, *target, true)) return 4;
  auto setDirectory = drives.resolve(setDir);
  if (!setDirectory.exists) {
    if (auto error = drives.makeDirectory(setDirectory.host); error != platform::DosError::None) {
      ctx.printLine(platform::DosErrorMessage(error));
      return 4;
    }
    dataPath = drives.resolve(JoinDosPath(setDir, kBackupDataName));
    controlPath = drives.resolve(JoinDosPath(setDir, kBackupControlName));
  }
  uint64_t offset = 0;
  if (adding) {
    // New bytes go after whatever the data file holds.
    if (dataPath.exists) {
      auto st = drives.status(dataPath.host);
      if (!st) {
        ctx.printLine(platform::DosErrorMessage(platform::DosError::AccessDenied));
        return 4;
      }
      offset = static_cast<uint64_t>(st->st_size);
    }
    if (controlPath.exists) {
      auto text = ReadDriveFile(controlPath.host);
      auto existing = text ? DecodeControl(*text) : std::nullopt;
      if (!existing) {
        ctx.printLine(Message(Msg::LastBackupDisketteNotInserted));
        return 4;
      }
      set = *existing;
    }
  } else {
    // The files DOS sees go; the drive's own files (its volume label) stay.
    for (const auto& e : drives.list(setDirectory.host))
      if (!(e.attributes & platform::kAttrDirectory)) drives.removeFile(setDirectory.host / e.hostName);
  }
  set.dateMs = platform::DosEpochMs();
  set.sourceDrive = source;

  ctx.printLine();
  ctx.printLine(Message(Msg::BackingUpFiles, {targetText}));
  ctx.printLine(Message(Msg::BackupDisketteNumber));
  ctx.printLine();
  // The set is readable by no one the files it holds were closed to.
  mode_t setMode = 0666;
  for (const auto& f : files) setMode &= (f.file.entry.mode & 0666) | 0600;
  platform::DosError openError{};
  platform::UniqueFd data = drives.openFile(dataPath.host, O_WRONLY | O_CREAT | (adding ? O_APPEND : O_TRUNC),
                                            &openError, setMode);
  // Made with the mode less the umask; a data file there already is only closed further.
  if (data) ::fchmod(data.get(), setMode & ReadMode(data.get()));
  int level = 0;
  std::vector<const Candidate*> done;
  for (const auto& f : files) {
    if (ctx.breakPressed()) {
      PrintBreak(ctx);
      level = 3;
      break;
    }
    ctx.printLine(f.file.dosPath);
    uint64_t written = 0;
    auto error = data ? AppendFile(data.get(), f.host, written) : openError;
    if (error == platform::DosError::DiskFull) {
      ctx.printLine(platform::DosErrorMessage(error));
      level = 4;
      break;
    }
    if (error != platform::DosError::None) {
      // An unreadable file is left out; the others still go.
      ctx.printLine(Message(Msg::NamedError, {f.file.dosPath, platform::DosErrorMessage(error)}));
      offset += written;
      level = std::max(level, 2);
      continue;
    }
    set.records.push_back({offset, written, f.file.entry.attributes, f.file.entry.modifiedMs, Upper(f.file.dosPath),
                           f.hostPath, f.file.entry.mode});
    offset += written;
    done.push_back(&f);
  }
  if (!data || ::close(data.release()) != 0) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::DiskFull));
    return 4;
  }
  {
    platform::NewFile control = drives.createFile(controlPath.host, setMode);
    if (!control || !platform::WriteAllBytes(control.fd(), EncodeControl(set)) ||
        control.commit() != platform::DosError::None) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::DiskFull));
      return 4;
    }
  }
  for (const auto* f : done)
    drives.setAttributes(f->host, drives.attributes(f->host) & ~platform::kAttrArchive);
  return level;
}

}  // namespace vorn::interpreter::utilities
