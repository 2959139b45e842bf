#include <sys/stat.h>

#include <cstdio>

#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

// Conventional memory of the PC, and what DOS and the command interpreter keep of it.
constexpr uint64_t kTotalMemory = 655360;
constexpr uint64_t kResidentMemory = 57344;

struct DiskCount {
  uint64_t hiddenFiles = 0, hiddenBytes = 0;
  uint64_t directories = 0, directoryBytes = 0;
  uint64_t userFiles = 0, userBytes = 0;
};

uint64_t HostDirectorySize(const platform::WalkedDirectory* dir) {
  auto st = dir ? dir->status() : std::nullopt;
  return st ? static_cast<uint64_t>(st->st_size) : 0;
}

// " Volume NAME        created Mmm dd, yyyy hh:mma" of DOS, dated by the drive's root.
std::string VolumeLine(const std::string& label, const fs::path& root) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto d = platform::LocalFromEpochMs(HostModifiedMs(root));
  int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
  char name[16], when[48];
  std::snprintf(name, sizeof name, "%-11s", label.c_str());
  std::snprintf(when, sizeof when, "%s %d, %d %d:%02d%c", kMonths[(d.month + 11) % 12], d.day, d.year, hour12,
                d.minute, d.hour < 12 ? 'a' : 'p');
  return Message(Msg::VolumeCreated, {name, when});
}

}  // namespace

// CHKDSK [d:][path][name] [/F] [/V]: the space report of a drive. A host file system keeps
// itself consistent, so there is never anything to fix; /V lists every file, and a file
// name asks whether those files are contiguous (on the host: always).
int RunChkdsk(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"F", "V"})) return 1;
  if (args.params.size() > 1) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidNumberOfParameters));
    return 1;
  }
  auto& drives = platform::pcDrives();
  std::string argument = args.params.empty() ? std::string() : args.params[0];
  char drive = DriveOfPath(argument);
  if (!CheckDrive(ctx, drive, false)) return 1;
  bool listAll = args.has("V");
  fs::path root = drives.find(drive)->root;
  std::string driveText = std::string(1, drive) + ":";

  // A file part names files whose fragmentation DOS would report.
  std::vector<platform::DosDirEntry> named;
  bool fileSpec = !argument.empty() && !DriveOnly(argument);
  if (fileSpec) {
    auto resolved = drives.resolve(argument);
    if (resolved.error != platform::DosError::None) {
      ctx.printLine(platform::DosErrorMessage(resolved.error));
      return 1;
    }
    if (resolved.exists && (drives.attributes(resolved.host) & platform::kAttrDirectory))
      fileSpec = false;  // a directory: only the report
    else
      named = drives.find(argument, platform::kAttrHidden | platform::kAttrSystem);
  }

  ctx.printLine();
  std::string label = drives.label(drive);
  if (!label.empty()) {
    ctx.printLine(VolumeLine(label, root));
    ctx.printLine();
  }
  if (args.has("F")) {
    ctx.printLine(Message(Msg::NoErrorsFound));
    ctx.printLine();
  }
  DiskCount count;
  int level = 0;
  if (listAll) ctx.printLine(Message(Msg::ChkdskDirectory, {driveText + "\\"}));
  bool completed = WalkTree(root, "\\", [&](const TreeEntry& t) {
    if (ctx.breakPressed()) return false;
    const auto& e = t.entry;
    if (e.attributes & platform::kAttrDirectory) {
      ++count.directories;
      count.directoryBytes += HostDirectorySize(t.opened);
      if (listAll) ctx.printLine(Message(Msg::ChkdskDirectory, {driveText + t.dosPath}));
    } else {
      if (e.attributes & platform::kAttrHidden) {
        ++count.hiddenFiles;
        count.hiddenBytes += e.size;
      } else {
        ++count.userFiles;
        count.userBytes += e.size;
      }
      if (listAll) ctx.printLine(driveText + t.dosPath);
    }
    return true;
  }, {}, ReportUnreadable(ctx, drive, level));
  if (!completed) {
    PrintBreak(ctx);
    return 1;
  }
  if (listAll) ctx.printLine();

  // The drive's own size and free space, however large: the column of the figures
  // widens to the largest one, so that the report stays aligned.
  auto space = drives.freeSpace(drive);
  const int width = FigureColumnWidth(space.totalBytes);
  auto line = [&](Msg what, uint64_t bytes, uint64_t count = 0) {
    ctx.printLine(Message(what, {RightAligned(bytes, width), std::to_string(count)}));
  };
  line(Msg::BytesTotalDiskSpace, space.totalBytes);
  if (count.hiddenFiles) line(Msg::BytesInHiddenFiles, count.hiddenBytes, count.hiddenFiles);
  if (count.directories) line(Msg::BytesInDirectories, count.directoryBytes, count.directories);
  line(Msg::BytesInUserFiles, count.userBytes, count.userFiles);
  line(Msg::BytesAvailableOnDisk, space.freeBytes);
  ctx.printLine();
  line(Msg::BytesTotalMemory, kTotalMemory);
  line(Msg::BytesFree, kTotalMemory - kResidentMemory);

  if (fileSpec) {
    ctx.printLine();
    if (named.empty()) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::FileNotFound));
      return 1;
    }
    ctx.printLine(Message(Msg::AllContiguous));
  }
  return level;
}

}  // namespace vorn::interpreter::utilities
