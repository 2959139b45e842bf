#pragma once
// The text screen as the shell's procedures use it: set colours, clear, place the cursor,
// print at the cursor, and the date, time and sound of the PC. Rows and columns from 1.
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"

namespace vorn::services {

// Foreground 0..31 (+16 blinking), background 0..7.
void SetColours(int foreground, int background);
// Clears the page in the current colours; the cursor goes to row 1, column 1.
void ClearScreen();
// Places the cursor; a menu screen hides it, an entry field shows it.
void Locate(int row, int column);
void Locate(int row, int column, bool cursorVisible);
void ShowCursor(bool visible);
// Where the terminal's cursor rests while the PC's cursor is hidden: the selected line or
// the prompt of the screen (1-based), until the screen is cleared.
void SetFocus(int row, int column);
// The display shows no colours (NO_COLOR, or a terminal without them).
bool MonochromeDisplay();
int CursorRow();
int CursorColumn();
// Prints CP437 text at the cursor in the current colours, the cursor running on.
void Print(std::string_view text);
// Prints and ends the line.
void PrintLine(std::string_view text = {});
// An integer as BASIC prints it: sign or blank, the digits, one blank.
void PrintInteger(long value);
std::string IntegerText(long value);

// The cell at row, column (1-based), for tests and for screen save.
platform::Cell CellAt(int row, int column);
// The characters of row `row` from `column`, `count` of them.
std::string TextAt(int row, int column, int count);

// DOS clock: "MM-DD-YYYY", "HH:MM:SS", seconds since midnight with hundredths.
std::string DateText();
std::string TimeText();
double SecondsSinceMidnight();

// A tone of hz (rounded) for ticks clock ticks; 0 for either is silent and takes no time.
void Tone(double hz, double ticks);

// Hands the screen to the display now (also done whenever a key is awaited).
void Flush();

}  // namespace vorn::services
