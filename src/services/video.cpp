/*
 * Draws on the screen of the shared PC state and reads its clock and speaker. Printing and cursor
 * moves go through one TextScreen bound to that state, while focus and cursor visibility are
 * written to the state directly. Callers count rows and columns from 1 and the platform from 0, so
 * positions shift by one on the way in and out. Flush hands the finished state to the display.
 */
#include "services/video.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace vorn::services {
namespace {

using platform::pcState;

platform::TextScreen& Screen() {
  static platform::PcState* owner = nullptr;
  static platform::TextScreen* screen = nullptr;
  if (owner != &pcState()) {
    // A test may install a fresh PC state; follow it.
    delete screen;
    owner = &pcState();
    screen = new platform::TextScreen(owner->screen);
  }
  return *screen;
}

}  // namespace

void SetColours(int foreground, int background) {
  Screen().setAttribute(platform::MakeAttribute(foreground, background));
}

void ClearScreen() { Screen().clear(); }

void Locate(int row, int column) { Screen().moveTo(row - 1, column - 1); }

void Locate(int row, int column, bool cursorVisible) {
  Locate(row, column);
  ShowCursor(cursorVisible);
}

void ShowCursor(bool visible) { pcState().screen.cursorVisible = visible ? 1 : 0; }

void SetFocus(int row, int column) {
  platform::ScreenBuffer& screen = pcState().screen;
  // Clamped before the narrowing to a byte, so that no row wraps round: row 0 is kept as 0, and
  // row 30 of a 25-row screen as 24.
  screen.focusRow = static_cast<uint8_t>(std::clamp(row, 1, platform::kRows) - 1);
  screen.focusColumn = static_cast<uint8_t>(std::clamp(column, 1, platform::kColumns) - 1);
}

bool MonochromeDisplay() {
  const platform::Display* display = platform::machine().display;
  // With no display installed the answer is false, so colours are assumed.
  return display && display->monochrome();
}

int CursorRow() { return Screen().row() + 1; }
int CursorColumn() { return Screen().column() + 1; }

void Print(std::string_view text) { Screen().write(text); }

void PrintLine(std::string_view text) {
  Screen().write(text);
  Screen().newLine();
}

std::string IntegerText(long value) {
  char buf[32];
  // 5 gives " 5 " and -5 gives "-5 ".
  std::snprintf(buf, sizeof buf, value < 0 ? "%ld " : " %ld ", value);
  return buf;
}

void PrintInteger(long value) { Print(IntegerText(value)); }

platform::Cell CellAt(int row, int column) { return pcState().screen.at(row - 1, column - 1); }

std::string TextAt(int row, int column, int count) {
  std::string s;
  // Stops at the right edge, so the text can be shorter than count: column 78 with count 5 gives
  // three characters on an 80-column screen.
  for (int c = column; c < column + count && c <= platform::kColumns; ++c)
    s += static_cast<char>(CellAt(row, c).ch);
  return s;
}

std::string DateText() {
  auto d = platform::DosNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
  return buf;
}

std::string TimeText() {
  auto d = platform::DosNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  return buf;
}

double SecondsSinceMidnight() {
  auto d = platform::DosNow();
  // All parts come from one clock reading, so they belong together; 01:02:03.50 gives 3723.5.
  return d.hour * 3600.0 + d.minute * 60.0 + d.second + d.hundredths / 100.0;
}

void Tone(double hz, double ticks) {
  long frequency = std::lround(hz);
  // Tested after rounding, so 0.4 Hz is silent as well.
  if (frequency <= 0 || ticks <= 0) return;
  // A tone holds the program for its duration; what has been drawn must be seen first,
  // as video memory is on the PC.
  Flush();
  platform::machine().speaker->tone(static_cast<double>(frequency), ticks);
}

void Flush() { platform::machine().display->present(pcState()); }

}  // namespace vorn::services
