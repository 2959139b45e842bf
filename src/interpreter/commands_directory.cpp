// Drive changes, CD, MD, RD and VOL.
#include <optional>

#include "interpreter/internal_commands.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter {
namespace {

// True for a bare "C:" alone; "C:\" and "C:X" are longer and count as paths.
bool IsDriveOnly(const std::string& arg) { return arg.size() == 2 && arg[1] == ':'; }

// The text must keep the form of a resolved dosPath, since CommandRd compares the two to recognise
// the current directory.
std::string CurrentPathOf(char drive) { return std::string(1, drive) + ":\\" + platform::pcDrives().currentDirectory(drive); }

}  // namespace

// The check comes first because it can wait for a drive that is not ready; the current drive
// changes only after it has passed. CheckDrive puts out its own message, so a refusal there just
// returns 1.
int ChangeDrive(CommandRun& run, char drive) {
  if (!CheckDrive(run, drive, false)) return 1;
  if (!platform::pcDrives().setCurrentDrive(drive)) return run.fail(platform::DosError::InvalidDrive);
  return 0;
}

// With no argument, or a drive alone, CD prints a path and changes nothing: "CD B:" shows the
// directory of B while the current drive stays as it is. With any other argument it changes the
// directory.
int CommandCd(CommandRun& run) {
  if (run.args.size() > 1) return run.fail(platform::DosError::InvalidNumberOfParameters);
  if (run.args.empty() || IsDriveOnly(run.args[0])) {
    char drive = run.args.empty() ? platform::pcDrives().currentDrive() : DriveOf(run.args[0]);
    if (!CheckDrive(run, drive, false)) return 1;
    run.printLine(CurrentPathOf(drive));
    return 0;
  }
  const std::string& target = run.args[0];
  if (!CheckDrive(run, DriveOf(target), false)) return 1;
  platform::DosError error = platform::pcDrives().changeDirectory(target);
  if (error == platform::DosError::None) return 0;
  // An invalid drive keeps its own message; every other failure is reported as an invalid
  // directory.
  if (error == platform::DosError::InvalidDrive) return run.fail(platform::DosError::InvalidDrive);
  return run.fail(platform::DosError::InvalidDirectory);
}

// The one directory that MD and RD take, resolved; nullopt when the message is shown.
static std::optional<platform::ResolvedPath> OneDirectoryArgument(CommandRun& run) {
  // The comma runs fail for its message and drops its result, so that the caller gets nullopt and
  // returns 1 without a second message.
  if (run.args.empty()) return run.fail(platform::DosError::RequiredParameterMissing), std::nullopt;
  if (run.args.size() > 1) return run.fail(platform::DosError::InvalidNumberOfParameters), std::nullopt;
  const std::string& target = run.args[0];
  if (!CheckDrive(run, DriveOf(target), true)) return std::nullopt;
  platform::ResolvedPath path = platform::pcDrives().resolve(target);
  if (path.error == platform::DosError::InvalidDrive) return run.fail(platform::DosError::InvalidDrive), std::nullopt;
  // Errors other than an invalid drive travel back inside the path, so that MD and RD can each
  // report them in their own words.
  return path;
}

int CommandMd(CommandRun& run) {
  auto resolved = OneDirectoryArgument(run);
  if (!resolved) return 1;
  const platform::ResolvedPath& path = *resolved;
  // The order matters: makeDirectory stands last in the chain and so runs only for a path that
  // resolved, does not exist yet and has a valid 8.3 name that is no device. An empty name is the
  // root, which cannot be created.
  if (path.error != platform::DosError::None || path.exists || path.name.empty() ||
      !platform::Drives::IsValid83(path.name) || platform::Drives::IsDeviceName(path.name) ||
      platform::pcDrives().makeDirectory(path.host) != platform::DosError::None)
    return run.fail(platform::DosError::UnableToCreateDirectory);
  return 0;
}

int CommandRd(CommandRun& run) {
  auto resolved = OneDirectoryArgument(run);
  if (!resolved) return 1;
  const platform::ResolvedPath& path = *resolved;
  const std::string_view kRefused = Message(Msg::CannotRemoveDirectory);
  if (path.error != platform::DosError::None || !path.exists || path.name.empty() ||
      !(platform::pcDrives().attributes(path.host) & platform::kAttrDirectory))
    return run.fail(kRefused);
  // Tested before the directory's contents, so that the current directory gets its own message
  // even when it holds files. The comparison is with the current directory of the path's drive,
  // which need not be the current drive.
  if (path.dosPath == CurrentPathOf(path.drive)) return run.fail(Message(Msg::RemovingCurrentDirectory, {path.dosPath}));
  // Removal is tried only once the listing has come back empty.
  if (!platform::pcDrives().list(path.host).empty() || platform::pcDrives().removeDirectory(path.host) != platform::DosError::None)
    return run.fail(kRefused);
  return 0;
}

int CommandVol(CommandRun& run) {
  if (run.args.size() > 1) return run.fail(platform::DosError::InvalidNumberOfParameters);
  char drive = run.args.empty() ? platform::pcDrives().currentDrive() : DriveOf(run.args[0]);
  // Only a bare drive is accepted: "VOL C:\" fails as an invalid drive before any drive is
  // checked.
  if (!run.args.empty() && !IsDriveOnly(run.args[0])) return run.fail(platform::DosError::InvalidDrive);
  if (!CheckDrive(run, drive, false)) return 1;
  run.printLine();
  run.printLine(VolumeLine(drive));
  return 0;
}

}  // namespace vorn::interpreter
