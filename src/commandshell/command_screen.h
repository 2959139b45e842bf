#pragma once
// The screens of the DOS command shell: the whole screen of utilityScreen, the panel of
// the selected command, the message row and the default path on row 3.
#include <string>

namespace vorn::commandshell {

// Colours of the command shell's screens.
void HeaderColours();
void HeaderBlinking();
void TextColours();
void LabelColours();
void EntryColours();
void EntryBlinking();
// Prints text at row, column with the cursor hidden.
void PrintAt(int row, int column, const std::string& text);

void DrawCommandScreen();
void ShowCommandPanel();
// The panel's content of the message row for command c: warning, printer or Alt-key hint.
void DrawMessageRow();
// Row 12 at the start of a run: the warning of commands 12 and 13, else blanks.
void ResetMessageRow();
// Message errorNumber blinking on row 12, then the error beep.
void ShowShellError();
// A shellMessages entry blinking on row 12 (no beep).
void ShowMessage(int number);
// Row 3: the text blank-padded and cut to 52 characters.
void ShowDefaultPath(const std::string& path);
// The blinking banner of row 1 (14 blanks, the 52-character text, 14 blanks).
void ShowBanner(const std::string& text);
// Name of command n at its row, column 6 (header colours when selected).
void ShowCommandName(int command, bool selected);

}  // namespace vorn::commandshell
