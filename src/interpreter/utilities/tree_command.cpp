/*
 * Prints a drive's directories as a run of blocks, each listing the sub-directories of one
 * directory and, on request, its files. The root's block comes first and by itself, since WalkTree
 * visits what lies below its start but not the start. The walk then hands over each directory
 * already opened, and its block is built from those entries. Directories that cannot be read are
 * reported between the blocks and set the exit level, while Ctrl+C ends the walk with level 1.
 */
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

constexpr std::string_view kIndent = "                  ";  // under the first entry of a list

bool Shown(const platform::DosDirEntry& e) {
  return (e.attributes & (platform::kAttrHidden | platform::kAttrSystem)) == 0;
}

// One directory's block: its path, its sub-directories and, with /F, its files.
void PrintDirectoryBlock(CommandContext& ctx, const std::string& dosPath,
                         const std::vector<platform::DosDirEntry>& entries, bool withFiles) {
  ctx.printLine();
  ctx.printLine(Message(Msg::TreePath, {dosPath}));
  ctx.printLine();
  // Goes through the same entries once per list. `first` stays true until something matches, so it
  // both puts the title on the first row and tells an empty list, which gets the title with the
  // "none" text.
  auto printList = [&](std::string_view title, bool directories) {
    bool first = true;
    for (const auto& e : entries) {
      if (!Shown(e) || ((e.attributes & platform::kAttrDirectory) != 0) != directories) continue;
      ctx.printLine((first ? std::string(title) : std::string(kIndent)) + e.name);
      first = false;
    }
    if (first) ctx.printLine(std::string(title) + std::string(Message(Msg::TreeNone)));
  };
  printList(Message(Msg::TreeSubdirectories), true);
  if (withFiles) {
    ctx.printLine();
    printList(Message(Msg::TreeFiles), false);
  }
}

}  // namespace

// TREE [d:] [/F]: every directory of the drive with its sub-directories (and files).
int RunTree(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"F"})) return 1;
  if (args.params.size() > 1) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidNumberOfParameters));
    return 1;
  }
  auto& drives = platform::pcDrives();
  char drive = drives.currentDrive();
  if (!args.params.empty()) {
    auto d = DriveOnly(args.params[0]);
    if (!d) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
      return 1;
    }
    drive = *d;
  }
  if (!CheckDrive(ctx, drive, false)) return 1;
  bool withFiles = args.has("F");
  const platform::WalkedDirectory root = drives.walkRoot(drive, platform::WalkReads::Everything);

  ctx.printLine();
  ctx.printLine(Message(Msg::TreeHeading));
  PrintDirectoryBlock(ctx, "\\", root.entries(), withFiles);
  int level = 0;
  bool completed = WalkTree(root.host(), "\\", [&](const TreeEntry& t) {
    if (ctx.breakPressed()) return false;
    // `opened` is null for a directory that could not be read; the last callback reports it, and
    // it gets no block.
    if ((t.entry.attributes & platform::kAttrDirectory) && Shown(t.entry) && t.opened)
      PrintDirectoryBlock(ctx, t.dosPath, t.opened->entries(), withFiles);
    return true;
  }, [](const TreeEntry& t) { return Shown(t.entry); }, ReportUnreadable(ctx, drive, level));
  if (!completed) {
    PrintBreak(ctx);
    return 1;
  }
  return level;
}

}  // namespace vorn::interpreter::utilities
