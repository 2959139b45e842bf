#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

// RECOVER name | d:: DOS reads a file back around its bad sectors, or rebuilds a whole
// drive's files as FILEnnnn.REC in the root. A host file system has no bad sectors to
// lose data to, so every byte is recovered where it is: files are reported whole and a
// drive's files keep their names and directories (renaming them would destroy the tree).
int RunRecover(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {})) return 1;
  if (args.params.size() != 1) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidNumberOfParameters));
    return 1;
  }
  auto& drives = platform::pcDrives();
  const std::string& fileSpec = args.params[0];
  char drive = DriveOfPath(fileSpec);
  if (!CheckDrive(ctx, drive, false)) return 1;

  ctx.printLine();
  ctx.printLine(Message(Msg::BeginRecovery));
  if (!WaitForAnyKey(ctx, Message(Msg::RecoveryDrive, {std::string(1, drive)}))) {
    PrintBreak(ctx);
    return 1;
  }
  ctx.printLine();
  if (DriveOnly(fileSpec)) {
    uint64_t files = 0;
    bool completed = WalkTree(drives.find(drive)->root, "\\", [&](const TreeEntry& t) {
      if (ctx.breakPressed()) return false;
      if (!(t.entry.attributes & platform::kAttrDirectory)) ++files;
      return true;
    });
    if (!completed) {
      PrintBreak(ctx);
      return 1;
    }
    ctx.printLine(Message(Msg::FilesRecovered, {std::to_string(files)}));
    return 0;
  }
  platform::DosError error = platform::DosError::None;
  auto matches = drives.find(fileSpec, platform::kAttrHidden | platform::kAttrSystem, &error);
  if (matches.empty()) {
    bool noPath = error == platform::DosError::PathNotFound || error == platform::DosError::InvalidDrive;
    ctx.printLine(platform::DosErrorMessage(noPath ? error : platform::DosError::FileNotFound));
    return 1;
  }
  for (const auto& m : matches) {
    std::string bytes = std::to_string(m.size);
    ctx.printLine(Message(Msg::BytesRecovered, {bytes, bytes}));
  }
  return 0;
}

}  // namespace vorn::interpreter::utilities
