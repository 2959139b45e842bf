#pragma once
// Turning the chosen activity or item into "00.BAT", and the way back to the home
// directory after a command has run while the shell waited.
namespace vorn::shell {

inline constexpr const char* kLaunchBatch = "00.BAT";

// Prepares the launch of the entry named by activityBase and selectedItem. Leaves
// sharedStatus 1 when nothing can be launched, shellCommandRan 1 after a "SHELL "
// command; saves the whole screen first (the caller restores it in those two cases).
// Otherwise "00.BAT" is written and the caller ends the program.
void LaunchItem();
// Seven lines: to the program's directory, the command, back home, "VORN".
void ComposeBatch();
// The activity's own batch file (workFileName) with its drive line set to the alternate
// drive.
void CopyActivityBatch();
// Selects the drive of homeDirectory and changes to its directory.
void ReturnHome();

}  // namespace vorn::shell
