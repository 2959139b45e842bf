#include <string>

#include "shell/access.h"
#include "shell/configuration.h"
#include "shell/screen_services.h"
#include "shell/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell {

namespace {

constexpr int kAltE = 18;

// The Alt keys that open the file manager with their operation (Alt+D, C, B, M).
bool IsFileManagerKey(int key) { return key == 32 || key == 46 || key == 48 || key == 50; }

}  // namespace

// Items 1 to 3 lead to the DOS command shell (until that module is in, they take the
// "any other item" path below); item 4 and Alt+B, C, D, M to the file manager.
Stage UtilitiesDispatchStage() {
  auto& s = g();
  // File manager: Alt keys keep the directory, the digit starts with an empty listing.
  if (IsFileManagerKey(s.extendedKey)) return Stage::FileManagerEntry;
  if (s.selectedItem == 4) {
    s.extendedKey = 48;
    s.defaultPath.clear();
    return Stage::FileManagerEntry;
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
