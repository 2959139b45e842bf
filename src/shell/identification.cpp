// The identification entry: who runs the activity, typed or fetched as the default (F1).
#include <string>

#include "input/edit_field.h"
#include "input/entry_key.h"
#include "services/keys.h"
#include "services/video.h"
#include "shell/access.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

using namespace shellcore;
using namespace input;
namespace {

constexpr int kCodeWidth = 14;

std::string& IdentificationCode() { return shellState().textTable[kIdentificationText]; }

// F1 fetches the default code, a second F1 blanks the entry again.
void ToggleDefault() {
  ShellState& s = shellState();
  if (s.defaultToggle == 0) {
    s.defaultToggle = 1;
    IdentificationCode() = s.optionTable[10];
  } else {
    s.defaultToggle = 0;
    IdentificationCode().clear();
  }
  FitToWidth(IdentificationCode(), kCodeWidth);
  s.cursorRow = 4;
  s.cursorColumn = 40;
  services::SetColours(s.entryForeground, s.entryBackground);
  services::Locate(4, 40, false);
  services::Print(IdentificationCode());
  s.insertMode = 0;
  services::Tone(37, 0.1);
}

}  // namespace

void EnterIdentification() {
  ShellState& s = shellState();
  services::SetColours(s.entryForeground, s.entryBackground);
  s.cursorRow = 4;
  s.cursorColumn = 40;
  bool click = true;
  for (;;) {
    if (click) KeyClick();
    click = false;
    ReadEntryKey();
    // The idle timer blanks the screen without switching the function keys off: F1 on a
    // blank screen, however it was blanked, only wakes it.
    if (s.extendedKey == services::scan::kF1 && s.functionKeysOff == 0 && s.screenBlanked == 0) {
      ToggleDefault();
      continue;
    }
    if (!KeyForEntry()) continue;

    if (s.keyText == "\r") {
      if (s.optionTable[9] == "2" && IsBlank(IdentificationCode())) {
        services::SetColours(s.headerForeground + 16, s.headerBackground);
        services::Locate(4, 55, false);
        services::Print("  Identification Error   ");
        ErrorBeep();
        continue;
      }
      s.entryMode = 0;
      s.insertMode = 0;
      s.defaultToggle = 0;
      return;
    }
    if (s.keyText == "\x1b") {
      s.entryMode = 0;
      s.entryCancelled = 1;
      s.insertMode = 0;
      s.defaultToggle = 0;
      IdentificationCode() = std::string(kCodeWidth, ' ');
      return;
    }
    s.defaultToggle = 0;
    EditField();
    click = s.sharedStatus > 0;
  }
}

}  // namespace vorn::shell
