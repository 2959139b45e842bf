#include "shell/menu_common.h"

#include "platform/site.h"
#include "services/screen_block.h"
#include "shellcore/key_input.h"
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

bool LeadsToLockedDosPrompt(int item) {
  if (platform::DosPromptAllowed()) return false;
  auto& s = shellState();
  if (s.activityBase == kUtilitiesBase) return item >= 5 && item <= 7;
  // The command's first word names COMMAND (COMMAND.COM, C:\COMMAND.COM); with /C it
  // runs one line and ends.
  const std::string command = UpperText(s.textTable[s.activityBase + 4 * item + 3]);
  const size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  const size_t end = command.find_first_of(" /", start);
  std::string program = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
  program = program.substr(program.find_last_of("\\:") == std::string::npos ? 0 : program.find_last_of("\\:") + 1);
  if (program != "COMMAND" && program != "COMMAND.COM") return false;
  return command.find("/C", end == std::string::npos ? command.size() : end) == std::string::npos;
}

}  // namespace vorn::shell
