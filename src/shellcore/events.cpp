#include "shellcore/events.h"

#include "platform/pc_state.h"
#include "services/keys.h"
#include "services/screen_block.h"
#include "services/video.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::shellcore {

using namespace vorn::services;

namespace {

// The idle count is reset when it reaches this, before it can reach 60 x 99 + 1: an idle
// time of 99 minutes or more never blanks the screen.
constexpr int kIdleSecondsLimit = 5940;

}  // namespace

// The entry colours stay in force. The cursor is hidden too: a blank screen shows nothing,
// not even the cursor of an entry field.
void BlankScreen() {
  auto& s = shellState();
  SaveScreenBlock(1, 1, 25, 80);
  s.blankedCursorRow = CursorRow();
  s.blankedCursorColumn = CursorColumn();
  s.blankedCursorVisible = platform::pcState().screen.cursorVisible != 0 ? 1 : 0;
  SetColours(0, 0);
  ClearScreen();
  ShowCursor(false);
  SetColours(s.entryForeground, s.entryBackground);
}

// The cursor goes back too, so that whatever is printed next lands where it would have.
void RestoreBlankedScreen() {
  auto& s = shellState();
  RestoreScreenBlock(1, 1, 25, 80);
  Locate(s.blankedCursorRow, s.blankedCursorColumn, s.blankedCursorVisible == 1);
}

void RearmIdleTimer() {
  if (shellState().idleMinutes > 0) SetTimer(true);
  shellState().idleSeconds = 0;
}

void ToggleBlank() {
  auto& s = shellState();
  if (s.blankingSuspended == 1) {
    s.sharedStatus = 1;
    s.idleSeconds = 0;
    return;
  }
  if (s.screenBlanked == 0) {
    s.screenBlanked = 1;
    s.functionKeysOff = 1;
    SetTimer(false);
    BlankScreen();
    s.idleSeconds = 0;
    return;
  }
  s.screenBlanked = 0;
  s.functionKeysOff = 0;
  RearmIdleTimer();
  s.idleSeconds = 0;
  RestoreBlankedScreen();
  SetColours(s.entryForeground, s.entryBackground);
}

void FunctionKeyTrap(int key) {
  auto& s = shellState();
  // A screen the idle timer blanked has the keys still on: the key only wakes it.
  if (s.functionKeysOff != 0 || s.screenBlanked != 0) return;
  if (key >= 1 && key <= 8) s.functionKeyPressed = key;
  // F9 belongs to the third screen of the DOS command shell only.
  if (key == 9 && s.utilityScreen == 3) s.functionKeyPressed = 9;
}

void TimerTick() {
  auto& s = shellState();
  if (s.blankingSuspended == 1) {
    s.idleSeconds = 0;
    return;
  }
  ++s.idleSeconds;
  if (s.idleMinutes >= 1 && s.idleSeconds >= 60 * s.idleMinutes + 1) {
    if (s.screenBlanked == 1) {
      KeyClick();
      RearmIdleTimer();
      s.idleSeconds = 0;
    } else {
      s.screenBlanked = 1;
      KeyClick();
      SetTimer(false);
      s.idleSeconds = 0;
      BlankScreen();
    }
  }
  if (s.idleSeconds >= kIdleSecondsLimit) s.idleSeconds = 0;
}

void TrapF10() {
  Traps().onF10 = ToggleBlank;
  Traps().f10On = true;
}

void StartIdleTimer() {
  Traps().onTimer = TimerTick;
  SetTimer(true);
}

void SetUpFunctionKeyTraps() { Traps().onFunctionKey = FunctionKeyTrap; }

void SetFunctionKeyTraps(bool on) { Traps().functionKeysOn = on; }

}  // namespace vorn::shellcore
