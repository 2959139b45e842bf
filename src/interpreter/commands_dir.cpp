// DIR: the DOS 3.x directory listing, with /P (a pause every screenful) and /W (wide).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/dir_listing.h"
#include "interpreter/file_specs.h"
#include "interpreter/internal_commands.h"
#include "platform/dos_error.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter {
namespace {

constexpr int kLinesPerScreen = 23;

int64_t ModifiedMs(const std::filesystem::path& host) {
  auto st = platform::pcDrives().status(host);
  if (!st) return 0;
  return static_cast<int64_t>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1000000;
}

// Writes listing lines, pausing after every screenful when asked to.
class PagedOutput {
 public:
  PagedOutput(CommandRun& run, bool paged) : run_(run), paged_(paged) {}
  // False when the user broke off at a pause.
  bool line(std::string_view text) {
    run_.printLine(text);
    if (!paged_ || ++lines_ < kLinesPerScreen) return true;
    lines_ = 0;
    run_.print(Message(Msg::StrikeAKey));
    if (!run_.readKey()) return false;
    run_.printLine();
    return true;
  }

 private:
  CommandRun& run_;
  bool paged_;
  int lines_ = 0;
};

}  // namespace

int CommandDir(CommandRun& run) {
  bool paged = false, wide = false;
  std::vector<std::string> names;
  for (const std::string& arg : run.args) {
    if (arg[0] != '/') {
      names.push_back(arg);
      continue;
    }
    std::string option = ToUpper(arg);
    if (option == "/P")
      paged = true;
    else if (option == "/W")
      wide = true;
    else
      return run.fail(platform::DosError::InvalidParameter);
  }
  if (names.size() > 1) return run.fail(platform::DosError::InvalidNumberOfParameters);
  const std::string target = names.empty() ? "" : names[0];
  const char drive = DriveOf(target);
  if (!CheckDrive(run, drive, false)) return 1;

  FileSpec fileSpec = ResolveFileSpec(target, true);
  if (fileSpec.error == platform::DosError::InvalidDrive) return run.fail(fileSpec.error);

  PagedOutput out(run, paged);
  // The listing starts with a blank line, as the volume line always does in DIR and VOL.
  if (!out.line("") || !out.line(VolumeLine(drive))) return 1;
  if (fileSpec.error != platform::DosError::None) {
    // The heading names the directory asked for, even when there is no such directory.
    std::string asked = fileSpec.directory.dosPath;
    if (asked.empty()) asked = std::string(1, drive) + ":\\" + platform::pcDrives().currentDirectory(drive);
    out.line(Message(Msg::DirectoryOf, {asked}));
    out.line("");
    return run.fail(platform::DosError::FileNotFound);
  }
  if (!out.line(Message(Msg::DirectoryOf, {fileSpec.directory.dosPath})) || !out.line("")) return 1;

  std::vector<platform::DosDirEntry> entries = MatchEntries(fileSpec, true);
  const bool root = fileSpec.directory.name.empty();
  if (!root && (fileSpec.pattern == "*.*" || fileSpec.pattern == "*")) {
    // A subdirectory shows its "." and ".." first, dated like the directory itself.
    int64_t when = ModifiedMs(fileSpec.directory.host);
    for (const char* dots : {"..", "."})
      entries.insert(entries.begin(), platform::DosDirEntry{dots, dots, platform::kAttrDirectory, 0, when});
  }
  if (entries.empty()) return run.fail(platform::DosError::FileNotFound);

  if (wide) {
    std::string row;
    int inRow = 0;
    for (const platform::DosDirEntry& entry : entries) {
      if (inRow > 0) row += "    ";
      row += DirWideName(entry.name);
      if (++inRow == 5) {
        if (!out.line(Trim(row))) return 1;
        row.clear();
        inRow = 0;
      }
      if (run.breakPressed()) return 1;
    }
    if (inRow > 0 && !out.line(Trim(row))) return 1;
  } else {
    for (const platform::DosDirEntry& entry : entries) {
      const bool directory = (entry.attributes & platform::kAttrDirectory) != 0;
      if (!out.line(DirEntryLine(entry.name, directory, entry.size, entry.modifiedMs))) return 1;
      if (run.breakPressed()) return 1;
    }
  }
  out.line(DirSummaryLine(entries.size(), platform::pcDrives().freeSpace(drive).freeBytes));
  return 0;
}

}  // namespace vorn::interpreter
