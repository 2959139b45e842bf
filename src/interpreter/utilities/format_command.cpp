#include <fcntl.h>
#include <unistd.h>


#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

// A tiny COMMAND.COM for a system diskette when the current drive has none to copy: a
// .COM program that prints its name through INT 21h function 9 and returns.
std::string CommandComStub() {
  static const unsigned char kCode[] = {0xB4, 0x09, 0xBA, 0x08, 0x01, 0xCD, 0x21, 0xC3};
  return std::string(reinterpret_cast<const char*>(kCode), sizeof kCode) + "DOS VORN\r\n$";
}

// Puts COMMAND.COM on the new diskette: the current drive's own, else the stub.
platform::DosError TransferSystem(char target, const fs::path& root, uint64_t& bytes) {
  auto& drives = platform::pcDrives();
  fs::path to = root / "COMMAND.COM";
  auto source = drives.resolve(std::string(1, drives.currentDrive()) + ":\\COMMAND.COM");
  platform::DosError error = platform::DosError::None;
  if (drives.currentDrive() != target && source.error == platform::DosError::None && source.exists) {
    error = CopyHostFile(source.host, to);
  } else {
    platform::UniqueFd out = drives.openFile(to, O_WRONLY | O_CREAT | O_TRUNC, &error);
    if (out && !platform::WriteAllBytes(out.get(), CommandComStub())) error = platform::DosError::DiskFull;
  }
  auto st = error == platform::DosError::None ? drives.status(to) : std::nullopt;
  bytes = st ? static_cast<uint64_t>(st->st_size) : 0;
  return error;
}

}  // namespace

// FORMAT d: [/S] [/V] [/1] [/4] [/8] [/B]: makes a removable drive an empty diskette.
// Drives that pc.ini does not mark removable are refused, and so is a drive whose host
// directory holds another drive's directory (erasing it would erase that drive too).
// /1 /4 /8 /B name diskette geometries a host directory does not have: they are accepted
// and the report gives the real space of the drive.
int RunFormat(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {"S", "V", "1", "4", "8", "B"})) return 4;
  if (args.params.empty()) {
    ctx.printLine(Message(Msg::DriveLetterRequired));
    return 4;
  }
  auto driveParam = DriveOnly(args.params[0]);
  if (args.params.size() > 1 || !driveParam) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
    return 4;
  }
  if ((args.has("B") && args.has("S")) || (args.has("V") && args.has("8"))) {
    ctx.printLine(Message(Msg::ParametersNotCompatible));
    return 4;
  }
  auto& drives = platform::pcDrives();
  char drive = *driveParam;
  std::string driveText = std::string(1, drive) + ":";
  if (!drives.exists(drive)) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
    return 4;
  }
  if (!drives.removable(drive)) {
    ctx.printLine(Message(Msg::FormatRefusesFixedDrive, {driveText}));
    return 4;
  }
  fs::path root = drives.find(drive)->root;
  if (char inner = DriveInside(root, drive)) {
    ctx.printLine(Message(Msg::FormatRefusesOuterDrive, {driveText, std::string(1, inner)}));
    return 4;
  }

  for (;;) {
    ctx.printLine(Message(Msg::InsertNewDiskette, {driveText}));
    ctx.print(Message(Msg::StrikeEnterWhenReady));
    bool go = WaitForEnter(ctx);
    ctx.printLine();
    if (!go) {
      PrintBreak(ctx);
      return 3;
    }
    if (!CheckDrive(ctx, drive, true)) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::FormatFailure));
      return 4;
    }
    ctx.printLine();
    auto error = drives.eraseAll(drive);
    if (error == platform::DosError::None) error = drives.setLabel(drive, "");
    if (error != platform::DosError::None) {
      ctx.printLine(platform::DosErrorMessage(error));
      ctx.printLine(platform::DosErrorMessage(platform::DosError::FormatFailure));
      return 4;
    }
    ctx.printLine(Message(Msg::FormatComplete));
    uint64_t systemBytes = 0;
    if (args.has("S")) {
      error = TransferSystem(drive, root, systemBytes);
      if (error != platform::DosError::None) {
        ctx.printLine(platform::DosErrorMessage(error));
        ctx.printLine(Message(Msg::SystemTransferFailed));
        return 4;
      }
      ctx.printLine(Message(Msg::SystemTransferred));
    }
    if (args.has("V")) {
      ctx.printLine();
      auto label = AskVolumeLabel(ctx);
      if (!label) {
        PrintBreak(ctx);
        return 3;
      }
      if (auto e = drives.setLabel(drive, *label); e != platform::DosError::None)
        ctx.printLine(platform::DosErrorMessage(e));
    }
    auto space = drives.freeSpace(drive);
    const int width = FigureColumnWidth(space.totalBytes);
    ctx.printLine();
    ctx.printLine(Message(Msg::BytesTotalDiskSpace, {RightAligned(space.totalBytes, width)}));
    if (args.has("S")) ctx.printLine(Message(Msg::BytesUsedBySystem, {RightAligned(systemBytes, width)}));
    ctx.printLine(Message(Msg::BytesAvailableOnDisk, {RightAligned(space.freeBytes, width)}));
    ctx.printLine();
    char again = AskYesNo(ctx, Message(Msg::FormatAnother));
    if (again == 0) {
      PrintBreak(ctx);
      return 3;
    }
    if (again == 'N') return 0;
  }
}

}  // namespace vorn::interpreter::utilities
