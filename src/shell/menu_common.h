#pragma once
// Small pieces shared by the main menu and the sub menus.
#include <string>

#include "shell/stages.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

// Option 9 is "1" (optional) or "2" (required).
bool IdentificationInUse();
// The identification entry of a launch: true when the user left it with Esc (the flag
// entryCancelled is then set back to 0 and the choice must not go on).
bool IdentificationCancelled();
// The password entry of the current choice (activityBase, selectedItem), same result.
bool PasswordCancelled();
// Launches the chosen activity or item from a menu: back to the menu's key loop (with or
// without the click) when nothing could be launched or a "SHELL " command has run, with
// the saved screen restored; otherwise the launch is logged and the program ends.
Stage LaunchChosen(Stage menuKeys, Stage menuKeysNoClick);

// Whether a site keeps its users from the DOS prompt and the choice (activityBase, item
// 0 for the activity itself) would lead there: the utilities menu's temporary exit and
// final exits, or an activity that starts COMMAND.COM for good. Such a choice is refused
// as a choice that is not there is.
bool LeadsToLockedDosPrompt(int item);

}  // namespace vorn::shell
