#include "shell/menu_common.h"

#include "services/screen_block.h"
#include "shell/access.h"
#include "shell/launch.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::shell {

using namespace shellcore;

bool IdentificationInUse() {
  const std::string& option = shellState().optionTable[9];
  return option == "1" || option == "2";
}

bool IdentificationCancelled() {
  auto& s = shellState();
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
  auto& s = shellState();
  s.entryMode = 3;
  EnterPassword();
  if (s.entryCancelled != 1) return false;
  s.entryCancelled = 0;
  return true;
}

Stage LaunchChosen(Stage menuKeys, Stage menuKeysNoClick) {
  auto& s = shellState();
  LaunchItem();
  if (s.sharedStatus == 1 || s.shellCommandRan == 1) services::RestoreScreenBlock(1, 1, 25, 80);
  if (s.sharedStatus == 1) {
    s.sharedStatus = 0;
    ErrorBeep();
    s.shellCommandRan = 0;
    return menuKeysNoClick;
  }
  if (s.shellCommandRan == 1) {
    s.shellCommandRan = 0;
    return menuKeys;
  }
  if (s.optionTable[7] == "Y") {
    s.logFlag = 1;
    s.logRecordType = 0;
    WriteLog();
  }
  return Stage::EndProgram;
}

}  // namespace vorn::shell
