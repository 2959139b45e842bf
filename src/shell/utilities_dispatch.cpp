#include <string>

#include "services/keys.h"
#include "shell/access.h"
#include "shell/configuration.h"
#include "shell/screen_services.h"
#include "shell/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell {

namespace scan = services::scan;

namespace {


// The Alt keys that open the file manager with their operation (Alt+D, C, B, M).
bool IsFileManagerKey(int key) {
  return key == scan::kAltD || key == scan::kAltC || key == scan::kAltB || key == scan::kAltM;
}

}  // namespace

// Items 1 to 3 lead to the DOS command shell (until that module is in, they take the
// "any other item" path below); item 4 and Alt+B, C, D, M to the file manager.
Stage UtilitiesDispatchStage() {
  auto& s = g();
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
