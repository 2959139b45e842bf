#include <string>

#include "services/keys.h"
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

bool IsUtilitiesMenu() { return shellState().activityBase == kUtilitiesBase; }

std::string& ItemTitle(int item) { return shellState().textTable[shellState().activityBase + 4 * item + 1]; }

struct Hint {
  int row, column;
  const char* text;
};

// The hints beside the items of the utilities menu.
void DrawUtilityHints() {
  auto& s = shellState();
  static constexpr Hint kItemHints[] = {
      {11, 40, "(4 or ALT B, C, D, M)"},
      {13, 31, "(5 or ALT E)"},
      {15, 65, "(Option 1/2)"},
      {17, 65, "(Option 2  )"},
  };
  static constexpr Hint kBoxHints[] = {
      {5, 47, " Depress ALT E for Temporary    "},
      {6, 47, " Exit to DOS from any DOS       "},
      {7, 47, " Command Shell.  A syntax       "},
      {8, 47, " example will be displayed for  "},
      {9, 47, " the selected DOS Command.      "},
      {19, 28, " Flag and Log Records will not be generated unless "},
      {20, 28, " the Expanded Activity Log Option is Selected.     "},
      {21, 28, "                                                   "},
      {22, 28, " Expanded Activity Log Option =                    "},
  };
  SetColours(s.accentForeground, s.screenBackground);
  for (const Hint& h : kItemHints) {
    Locate(h.row, h.column, false);
    Print(h.text);
  }
  SetColours(s.headerForeground, s.headerBackground);
  for (const Hint& h : kBoxHints) {
    Locate(h.row, h.column, false);
    Print(h.text);
  }
  Locate(22, 60, false);
  Print(s.optionTable[8]);
}

}  // namespace

Stage DrawSubMenuStage() {
  auto& s = shellState();
  s.activityBase = s.savedActivityBase;
  s.insertMode = 0;
  SetColours(s.textForeground, s.screenBackground);
  ClearScreen();
  SetColours(s.headerForeground, s.headerBackground);
  s.screenContext = 2;
  s.centredText = UpperText(s.textTable[s.activityBase]);
  CentreText();
  Locate(1, 1, false);
  Print(s.centredText);
  DrawFrame();
  SetColours(s.accentForeground, s.screenBackground);
  Locate(3, 36, false);
  Print("Sub Menu " + s.mainMenuKey);
  for (int item = 1; item <= 8; ++item) {
    SetColours(s.accentForeground, s.screenBackground);
    Locate(2 * item + 3, 3, false);
    PrintInteger(item);
    SetColours(s.textForeground, s.screenBackground);
    Print(" " + ItemTitle(item));
  }
  SetColours(s.headerForeground, s.headerBackground);
  Locate(21, 3, false);
  Print("ESC");
  SetColours(s.textForeground, s.screenBackground);
  Print(" Exit to Main Menu");
  if (IsUtilitiesMenu()) DrawUtilityHints();
  return Stage::SubMenuKeys;
}

// A choice the site does not allow: the beep, and the user stays where he was.
Stage RefusedChoice() {
  ErrorBeep();
  return Stage::SubMenuKeysNoClick;
}

Stage SubMenuKeyLoop(bool click) {
  auto& s = shellState();
  if (click) KeyClick();
  for (;;) {
    s.extendedKey = 0;
    s.sharedStatus = 0;
    Locate(1, 1, false);
    SetFocus(3, 36);  // "Sub Menu X", above its items
    s.subMenuKey = ReadShellKey();
    if (s.subMenuKey.empty()) continue;
    s.screenContext = 2;
    WakeScreen();
    if (s.subMenuKey.empty()) continue;  // the key only woke the screen
    break;
  }
  const std::string& key = s.subMenuKey;
  if (key.size() > 1) s.extendedKey = static_cast<unsigned char>(key.back());
  if (IsUtilitiesMenu()) {
    const int e = s.extendedKey;
    if (e == scan::kAltE) {
      s.selectedItem = 5;
      return LeadsToLockedDosPrompt(5) ? RefusedChoice() : Stage::ItemChosen;
    }
    if (e == scan::kAltD || e == scan::kAltC || e == scan::kAltB || e == scan::kAltM) {
      s.selectedItem = 4;
      return Stage::ItemChosen;
    }
  }
  if (key == "\x1b") return Stage::MainMenuDraw;
  if (key.size() != 1 || key[0] < '1' || key[0] > '8') return Stage::SubMenuKeys;
  s.selectedItem = key[0] - '0';
  if (ItemTitle(s.selectedItem).empty()) return Stage::SubMenuKeys;
  if (LeadsToLockedDosPrompt(s.selectedItem)) return RefusedChoice();
  return Stage::ItemChosen;
}

Stage ItemChosenStage() {
  auto& s = shellState();
  s.screenContext = 2;
  s.centredText = UpperText(ItemTitle(s.selectedItem));
  CentreText();
  const bool finalExit = IsUtilitiesMenu() && (s.selectedItem == 6 || s.selectedItem == 7);
  if (!finalExit && s.passwordsActive == 1) {
    const int extendedKey = s.extendedKey;
    const bool cancelled = PasswordCancelled();
    s.extendedKey = extendedKey;
    if (cancelled) return Stage::SubMenuDraw;
  }
  if (IsUtilitiesMenu()) return Stage::UtilitiesDispatch;
  if (IdentificationInUse() && IdentificationCancelled()) return Stage::SubMenuDraw;

  return LaunchChosen(Stage::SubMenuKeys, Stage::SubMenuKeysNoClick);
}

}  // namespace vorn::shell
