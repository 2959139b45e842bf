#include <string>

#include "services/keys.h"
#include "shell/access.h"
#include "shell/configuration.h"
#include "shell/screen_services.h"
#include "shell/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell {

namespace {



}  // namespace

// Items 1 to 4 and Alt+B, C, D, M lead to the DOS command shell and the file manager;
// until those modules are in, they take the "any other item" path below.
Stage UtilitiesDispatchStage() {
  auto& s = g();
  if (s.selectedItem == 5 || s.extendedKey == services::scan::kAltE) return Stage::TemporaryExit;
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
