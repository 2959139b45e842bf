#include <string>

#include "services/video.h"
#include "shell/access.h"
#include "shellcore/key_input.h"
#include "shell/menu_common.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell {

using namespace shellcore;

using namespace vorn::services;

namespace {

constexpr int kColumnLetters[] = {3, 29, 55};
constexpr int kColumnTitles[] = {6, 32, 58};

// The date of the header as MM-DD-YY.
std::string ShortDate() {
  // MM-DD-YYYY loses its century: the first six characters, "MM-DD-", are joined to the last two.
  const std::string date = DateText();
  return date.substr(0, 6) + date.substr(date.size() - 2);
}

void DrawHeader() {
  auto& s = shellState();
  s.screenContext = 1;
  s.centredText = s.textTable[kTitleText];
  CentreText();
  Locate(1, 1, false);
  Print(std::string(80, ' '));
  Print("  " + ShortDate() + std::string(10, ' ') + s.centredText + std::string(20, ' '));
  Print(std::string(80, ' '));
}

// The 24 letters in three columns, then their titles as stored.
void DrawActivities() {
  auto& s = shellState();
  SetColours(s.accentForeground, s.screenBackground);
  for (int column = 0; column < 3; ++column)
    for (int line = 0; line < 8; ++line) {
      Locate(7 + 2 * line, kColumnLetters[column], false);
      Print(std::string(1, static_cast<char>('A' + 8 * column + line)));
    }
  SetColours(s.textForeground, s.screenBackground);
  for (int column = 0; column < 3; ++column)
    for (int line = 0; line < 8; ++line) {
      s.activityBase = ActivityBaseOf(static_cast<char>('A' + 8 * column + line));
      Locate(7 + 2 * line, kColumnTitles[column], false);
      Print(s.textTable[s.activityBase]);
    }
}

}  // namespace

Stage DrawMainMenuStage() {
  auto& s = shellState();
  s.selectedItem = 0;
  s.subMenuKey = "0";
  SetColours(s.textForeground, s.screenBackground);
  ClearScreen();
  SetColours(s.headerForeground, s.headerBackground);
  DrawHeader();
  DrawTime();
  s.screenContext = 1;
  DrawFrame();
  SetColours(s.accentForeground, s.screenBackground);
  Locate(5, 35, false);
  Print("DOS VORN (TM)");
  DrawActivities();
  return Stage::MainMenuKeys;
}

Stage MainMenuKeyLoop(bool click) {
  auto& s = shellState();
  if (click) KeyClick();
  SetFocus(25, 32);  // "Enter Activity Code"
  for (;;) {
    ClockTick();
    s.mainMenuKey = ReadShellKey();
    if (s.mainMenuKey.empty()) continue;
    s.screenContext = 1;
    WakeScreen();
    if (s.mainMenuKey.empty()) continue;  // the key only woke the screen
    break;
  }
  const std::string& key = s.mainMenuKey;
  if (key.size() != 1 || key[0] < 'A' || key[0] > 'X') return Stage::MainMenuKeys;
  s.activityBase = ActivityBaseOf(key[0]);
  s.savedActivityBase = s.activityBase;
  return Stage::ActivityChosen;
}

Stage ActivityChosenStage() {
  auto& s = shellState();
  const int k = s.activityBase;
  if (s.textTable[k].empty()) return Stage::MainMenuKeys;
  s.screenContext = 2;
  s.centredText = UpperText(s.textTable[k]);
  CentreText();
  if (s.passwordsActive == 1 && PasswordCancelled()) return Stage::MainMenuDraw;
  if (s.mainMenuKey == "W") return Stage::LoadUtilitiesModule;
  if (s.textTable[k + 1] == "Y") return Stage::SubMenuDraw;
  if (LeadsToLockedDosPrompt(0)) {
    ErrorBeep();
    return Stage::MainMenuDraw;
  }
  if (IdentificationInUse() && IdentificationCancelled()) return Stage::MainMenuDraw;

  return LaunchChosen(Stage::MainMenuKeys, Stage::MainMenuKeysNoClick);
}

}  // namespace vorn::shell
