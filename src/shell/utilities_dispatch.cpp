#include <string>

#include "commandshell/command_shell.h"
#include "services/keys.h"
#include "shell/access.h"
#include "shell/configuration.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shellcore/events.h"
#include "shell/stages.h"
#include "shell/utilities.h"

namespace vorn::shell {

using namespace shellcore;
using namespace commandshell;

namespace scan = services::scan;

namespace {


// The Alt keys that open the file manager with their operation (Alt+D, C, B, M).
bool IsFileManagerKey(int key) {
  return key == scan::kAltD || key == scan::kAltC || key == scan::kAltB || key == scan::kAltM;
}

}  // namespace

// --- DOS command shell (items 1 to 3, and back from the file manager) ---

Stage DosCommandShellEntryStage() {
  auto& s = shellState();
  SetFunctionKeyTraps(true);
  s.utilityScreen = s.selectedItem;
  PrepareUtilitiesWithWaitScreen();
  DosCommandShell();
  // Alt D, C, B or M: the file manager takes over with that key's operation.
  if (IsFileManagerKey(s.extendedKey)) return Stage::FileManagerEntry;
  if (s.reloadConfiguration == 1) {
    s.reloadConfiguration = 0;
    return Stage::ConfigurationReload;
  }
  s.sortKey = 0;
  s.printerEcho = 0;
  return Stage::SubMenuDraw;
}

// --- end of the DOS command shell ---

// Items 1 to 3 lead to the DOS command shell; item 4 and Alt+B, C, D, M to the file
// manager.
Stage UtilitiesDispatchStage() {
  auto& s = shellState();
  if (s.selectedItem >= 1 && s.selectedItem <= 3) {
    s.defaultPath = s.homeDirectory;
    return Stage::DosCommandShellEntry;
  }
  // File manager: Alt keys keep the directory, the digit starts with an empty listing.
  if (IsFileManagerKey(s.extendedKey)) return Stage::FileManagerEntry;
  if (s.selectedItem == 4) {
    s.extendedKey = scan::kAltB;
    s.defaultPath.clear();
    return Stage::FileManagerEntry;
  }
  if (s.selectedItem == 5 || s.extendedKey == scan::kAltE) return Stage::TemporaryExit;
  if (s.selectedItem == 6 || s.selectedItem == 7) return Stage::ConfirmExit;
  KeyClick();
  return Stage::SubMenuKeysNoClick;
}

// After the file manager has used the texts of the configuration as its work space.
Stage ConfigurationReloadStage() {
  auto& s = shellState();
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
