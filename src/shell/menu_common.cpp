#include "shell/menu_common.h"

#include "shell/access.h"
#include "shell/shell_state.h"

namespace vorn::shell {

bool IdentificationInUse() {
  const std::string& option = g().optionTable[9];
  return option == "1" || option == "2";
}

bool IdentificationCancelled() {
  auto& s = g();
  s.entryMode = 5;
  s.fieldSlot = 10;
  s.textIndex = kIdentificationText;
  s.geometrySlot = 10;
  AccessScreen();
  EnterIdentification();
  if (s.entryCancelled != 1) return false;
  s.entryCancelled = 0;
  return true;
}

bool PasswordCancelled() {
  auto& s = g();
  s.entryMode = 3;
  EnterPassword();
  if (s.entryCancelled != 1) return false;
  s.entryCancelled = 0;
  return true;
}

}  // namespace vorn::shell
