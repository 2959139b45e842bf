#include "interpreter/utility_commands.h"
#include "interpreter/utilities/disk_tree.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

// The two drives of DISKCOPY and DISKCOMP: the ones named, the current drive for one left
// out. nullopt (message shown) when a parameter is no drive.
std::optional<std::pair<char, char>> TwoDrives(CommandContext& ctx, const Arguments& args) {
  if (args.params.size() > 2) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidNumberOfParameters));
    return std::nullopt;
  }
  char drives[2] = {platform::pcDrives().currentDrive(), platform::pcDrives().currentDrive()};
  for (size_t i = 0; i < args.params.size(); ++i) {
    auto d = DriveOnly(args.params[i]);
    if (!d) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
      return std::nullopt;
    }
    drives[i] = *d;
  }
  for (char d : drives)
    if (!platform::pcDrives().exists(d)) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
      return std::nullopt;
    }
  return std::pair{drives[0], drives[1]};
}

}  // namespace

// DISKCOPY [d: [d:]] [/1]: makes the target diskette a copy of the source diskette. Only a
// removable drive can be the target, and not one whose directory overlaps the source's or
// holds another drive (emptying it first would destroy them).
int RunDiskcopy(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"1"})) return 4;
  auto pair = TwoDrives(ctx, args);
  if (!pair) return 4;
  auto [source, target] = *pair;
  auto& drives = platform::pcDrives();
  if (!drives.removable(target)) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
    ctx.printLine(Message(Msg::DriveNotRemovable));
    return 4;
  }
  if (source == target) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::SameDrives));
    return 4;
  }
  fs::path sourceRoot = drives.find(source)->root, targetRoot = drives.find(target)->root;
  char inner = DriveInside(targetRoot, target);
  if (PathWithin(sourceRoot, targetRoot) || PathWithin(targetRoot, sourceRoot) || inner) {
    ctx.printLine(Message(Msg::DiskcopyRefusesOverlap, {std::string(1, target), std::string(1, inner ? inner : source)}));
    return 4;
  }

  for (;;) {
    ctx.printLine();
    ctx.printLine(Message(Msg::InsertSourceDiskette, {std::string(1, source)}));
    ctx.printLine();
    ctx.printLine(Message(Msg::InsertTargetDiskette, {std::string(1, target)}));
    ctx.printLine();
    if (!WaitForAnyKey(ctx)) {
      PrintBreak(ctx);
      return 2;
    }
    if (!CheckDrive(ctx, source, false) || !CheckDrive(ctx, target, true)) {
      ctx.printLine(Message(Msg::CopyProcessEnded));
      return 3;
    }
    ctx.printLine();
    platform::DosError error{};
    auto result = CopyDriveTree(source, target, [&] { return ctx.breakPressed(); }, error);
    if (result == TreeResult::Stopped) {
      PrintBreak(ctx);
      return 2;
    }
    if (result == TreeResult::Failed) {
      ctx.printLine(platform::DosErrorMessage(error));
      ctx.printLine(Message(Msg::TargetMayBeUnusable));
      ctx.printLine(Message(Msg::CopyProcessEnded));
      return 3;
    }
    char again = AskYesNo(ctx, Message(Msg::CopyAnotherDiskette));
    if (again == 0) {
      PrintBreak(ctx);
      return 2;
    }
    if (again == 'N') return 0;
  }
}

// DISKCOMP [d: [d:]] [/1] [/8]: compares two diskettes. A difference is reported as DOS
// does, "Compare error on side s, track t", where the place is the difference's position
// among the paths of both trees (position p: track p / 2, side p mod 2; the volume label is
// position 0), followed by the file it concerns and how it differs.
int RunDiskcomp(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"1", "8"})) return 4;
  auto pair = TwoDrives(ctx, args);
  if (!pair) return 4;
  auto [first, second] = *pair;
  int level = 0;
  for (;;) {
    ctx.printLine();
    ctx.printLine(Message(Msg::InsertFirstDiskette, {std::string(1, first)}));
    ctx.printLine();
    ctx.printLine(Message(Msg::InsertSecondDiskette, {std::string(1, second)}));
    ctx.printLine();
    if (!WaitForAnyKey(ctx)) {
      PrintBreak(ctx);
      return 2;
    }
    if (!CheckDrive(ctx, first, false) || !CheckDrive(ctx, second, false)) {
      ctx.printLine(Message(Msg::CompareProcessEnded));
      return 3;
    }
    ctx.printLine();
    std::vector<TreeDifference> differences;
    if (CompareDriveTrees(first, second, [&] { return ctx.breakPressed(); }, differences) == TreeResult::Stopped) {
      PrintBreak(ctx);
      return 2;
    }
    for (const auto& d : differences) {
      ctx.printLine(Message(Msg::CompareErrorOnSide, {std::to_string(d.position % 2), std::to_string(d.position / 2)}));
      ctx.printLine(Message(Msg::DifferenceIn, {d.dosPath.empty() ? Message(Msg::VolumeLabel) : d.dosPath, d.what}));
    }
    if (differences.empty()) ctx.printLine(Message(Msg::CompareOk));
    level = differences.empty() ? 0 : 1;
    ctx.printLine();
    char again = AskYesNo(ctx, Message(Msg::CompareAnotherDiskette));
    if (again == 0) {
      PrintBreak(ctx);
      return 2;
    }
    if (again == 'N') return level;
  }
}

}  // namespace vorn::interpreter::utilities
