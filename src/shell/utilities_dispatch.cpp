#include <string>

#include "commandshell/command_shell.h"
#include "shell/access.h"
#include "shell/configuration.h"
#include "shell/screen_services.h"
#include "shell/shell_state.h"
#include "shell/events.h"
#include "shell/stages.h"
#include "shell/utilities.h"

namespace vorn::shell {

namespace {

constexpr int kAltE = 18;

// --- DOS command shell (items 1 to 3) ---

bool AsksForFileManager(int extendedKey) {
  return extendedKey == 32 || extendedKey == 46 || extendedKey == 48 || extendedKey == 50;
}

// Alt D, C, B or M in the DOS command shell hand the user on to the file manager with
// that key's function; until the file manager is in, they lead back to X's sub menu.
Stage FileManagerHandOverStage() {
  auto& s = g();
  s.sortKey = 0;
  s.printerEcho = 0;
  return Stage::SubMenuDraw;
}

Stage DosCommandShellEntryStage() {
  auto& s = g();
  SetFunctionKeyTraps(true);
  s.utilityScreen = s.selectedItem;
  PrepareUtilitiesWithWaitScreen();
  DosCommandShell();
  if (AsksForFileManager(s.extendedKey)) return FileManagerHandOverStage();
  if (s.reloadConfiguration == 1) {
    s.reloadConfiguration = 0;
    return Stage::ConfigurationReload;
  }
  s.sortKey = 0;
  s.printerEcho = 0;
  return Stage::SubMenuDraw;
}

// --- end of the DOS command shell ---

}  // namespace

// Items 4 and Alt+B, C, D, M lead to the file manager; until that module is in, they
// take the "any other item" path below.
Stage UtilitiesDispatchStage() {
  auto& s = g();
  if (s.selectedItem >= 1 && s.selectedItem <= 3) {
    s.defaultPath = s.homeDirectory;
    return DosCommandShellEntryStage();
  }
  if (s.selectedItem == 5 || s.extendedKey == kAltE) return Stage::TemporaryExit;
  if (s.selectedItem == 6 || s.selectedItem == 7) return Stage::ConfirmExit;
  KeyClick();
  return Stage::SubMenuKeysNoClick;
}

// After the file manager has used the texts of the configuration as its work space.
Stage ConfigurationReloadStage() {
  auto& s = g();
  ShowWaitScreen();
  KeyClick();
  s.pauseSeconds = 0.2;
  Pause();
  for (int i = 1; i <= 888; ++i) s.textTable[i].clear();
  SetBuiltInActivities();
  LoadConfiguration();
  ActivatePasswordsWhenConfigured();
  s.sortKey = 0;
  s.printerEcho = 0;
  return Stage::SubMenuDraw;
}

}  // namespace vorn::shell
