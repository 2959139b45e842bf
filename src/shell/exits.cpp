#include <string>

#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/video.h"
#include "platform/pc_state.h"
#include "shell/access.h"
#include "shellcore/key_input.h"
#include "shell/launch.h"
#include "shell/menu_common.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell {

using namespace shellcore;

using namespace vorn::services;

namespace {

// "Enter <word> to return to DOS VORN" on a screen cleared white on black.
void ReturnNotice(const char* word) {
  SetColours(7, 0);
  ClearScreen();
  Print("Enter ");
  SetColours(15, 0);
  Print(word);
  SetColours(7, 0);
  Print(" to return to DOS VORN");
}

bool IsOneOrTwo(const std::string& option) { return option == "1" || option == "2"; }

// The blinking (or steady) item digit of the exit being confirmed.
void PrintItemDigit(int foreground) {
  auto& s = shellState();
  SetColours(foreground, s.screenBackground);
  Locate(2 * s.selectedItem + 3, 4, false);
  Print(s.subMenuKey);
}

// Waits for Y, N or Esc at the exit prompt; a key that only wakes the screen does not
// count, any other key clicks and waits again.
std::string ReadConfirmation() {
  auto& s = shellState();
  for (;;) {
    KeyClick();
    for (;;) {
      Locate(1, 1, false);
      s.keyText = ReadShellKey();
      if (s.keyText.empty()) continue;
      WakeScreen();
      if (!s.keyText.empty()) break;
    }
    if (s.keyText == "Y" || s.keyText == "N" || s.keyText == "\x1b") return s.keyText;
  }
}

}  // namespace

Stage TemporaryExitStage() {
  CapsLockOn();
  ReturnNotice("EXIT");
  RunInteractive();
  // The site's logout time passed at the DOS prompt: the login ends, logged.
  if (platform::pcState().loginEnded) EndLogin();
  ReturnHome();
  return Stage::SubMenuDraw;
}

Stage ConfirmExitStage() {
  auto& s = shellState();
  CapsLockOn();
  PrintItemDigit(s.accentForeground + 16);
  SetColours(s.headerForeground + 16, s.headerBackground);
  Locate(25, 1, false);
  Print("                            Are You Sure (Y or N) ?                             ");
  if (ReadConfirmation() != "Y") {
    PrintItemDigit(s.accentForeground);
    PrintLine();
    s.screenContext = 3;
    DrawFrame();
    return Stage::SubMenuKeysNoClick;
  }
  if (s.passwordsActive == 1 && PasswordCancelled()) return Stage::SubMenuDraw;
  if (s.selectedItem == 6 && IsOneOrTwo(s.optionTable[8]) && IsOneOrTwo(s.optionTable[9]) &&
      IdentificationCancelled())
    return Stage::SubMenuDraw;
  ReturnNotice("VORN");
  PrintLine();
  if (s.optionTable[7] == "Y") {
    s.logRecordType = s.selectedItem - 5;
    WriteLog();
  }
  // An empty "00.BAT" stops the launcher's cycle: the user stays at the DOS prompt.
  WriteDosFile(kLaunchBatch, "");
  RunCommandLine("ECHO OFF");
  return Stage::EndProgram;
}

Stage LoadUtilitiesModuleStage() {
  auto& s = shellState();
  s.workFileName = s.systemPath + "VN5-B010.EXE";
  int found = 0;
  FileExists(s.workFileName, found);
  s.sharedStatus = found;
  if (found == 0) {
    ErrorBeep();
    return Stage::MainMenuKeysNoClick;
  }
  SetColours(7, 0);
  ClearScreen();
  SetColours(s.headerForeground + 16, s.headerBackground);
  Locate(1, 1, false);
  Print(std::string(28, ' ') + "Loading Utilities Module" + std::string(28, ' '));
  if (s.optionTable[8] == "2") {
    s.logRecordType = 3;
    WriteLog();
  }
  SetColours(0, 0);
  Locate(1, 1, false);
  s.programToStart = s.workFileName;
  return Stage::EndProgram;
}

}  // namespace vorn::shell
