/*
 * Draws the three screens of the DOS command shell at fixed rows and columns. DrawCommandScreen
 * paints the parts that belong to a screen and selects its first command; ShowCommandPanel must
 * follow, since it fills in that command's texts, resets both entry lines and places the cursor.
 * Later selections need only the panel. Row 12 is shared by warnings, hints and error messages,
 * and whichever is printed last stays. Colours remain set after printing, so many functions end
 * with EntryColours for the typing that comes next.
 */
#include "commandshell/command_screen.h"

#include "commandshell/command_shell_state.h"
#include "commandshell/command_tables.h"
#include "services/video.h"
#include "shellcore/highlight_colour.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

const char kSquare[] = "\xFE";
// One entry line: 52 blanks from column 28 reach column 79.
const std::string kBlank52(52, ' ');

// Screen 3 holds nine commands where the others hold eight. The 1 returned for it adds the extra
// item and moves the list up by one item, which is two rows.
int Shift() { return shellState().utilityScreen == 3 ? 1 : 0; }

// Items stand on every second row. On screens 1 and 2 item 1 is on row 5 and item 8 on row 19; on
// screen 3 item 1 is on row 3 and item 9 on row 19.
int ItemRow(int item) { return 2 * item - 2 * Shift() + 3; }

// Commands are numbered through all screens, so 17 on screen 3 is 17 - 16 = item 1. The command
// must belong to the current screen, or the row comes out wrong.
int ItemOf(int command) { return command - 8 * (shellState().utilityScreen - 1); }

// The colours stay in force afterwards, and callers rely on that when a plain PrintAt follows.
void PrintIn(void (*colours)(), int row, int column, const std::string& text) {
  colours();
  PrintAt(row, column, text);
}

// "ALT P" of screens 1 and 2, blinking while the printer echo is on.
void PrinterKeyColours() {
  if (shellState().printerEcho == 1)
    HeaderBlinking();
  else
    HeaderColours();
}

// On screen 2, item 3 is command 16 - 8 + 3 = 11. The first name is left out of the loop because
// the last call prints it as the selected one.
void DrawItems() {
  auto& s = shellState();
  const int items = 8 + Shift();
  for (int i = 1; i <= items; ++i) {
    PrintIn(HeaderColours, ItemRow(i), 2, "F0" + std::to_string(i));
    const int command = 8 * s.utilityScreen - 8 + i;
    if (i > 1) PrintIn(TextColours, ItemRow(i), 5, " " + Tables().commands[command].name);
  }
  ShowCommandName(8 * s.utilityScreen - 7, true);
}

void DrawBottomRow() {
  auto& s = shellState();
  if (s.utilityScreen == 1) {
    PrinterKeyColours();
    PrintAt(25, 7, "ALT P");
    PrintIn(TextColours, 25, 12, " Print");
  } else if (s.utilityScreen == 2) {
    PrintIn(HeaderColours, 25, 7, "ALT F");
    PrintIn(TextColours, 25, 12, " Form Feed");
  }
  PrintIn(HeaderColours, 25, 28, "ENTER");
  PrintIn(TextColours, 25, 33, " Execute  ");
  PrintIn(HeaderColours, 25, 43, "PG \x18\x19");
  PrintIn(TextColours, 25, 48, " Screen \x18\x19  ");
  PrintIn(HeaderColours, 25, 60, "ALT H");
  PrintIn(TextColours, 25, 65, " Help  ");
  PrintIn(HeaderColours, 25, 72, "ESC");
  PrintIn(TextColours, 25, 75, " Exit");
}

// ALT S blinks as long as a sort key other than 0 is chosen.
void DrawSortKey() {
  auto& s = shellState();
  PrintIn(HeaderColours, 9, 42, s.sortKeyNames[s.sortKey]);
  if (s.sortKey > 0)
    HeaderBlinking();
  else
    HeaderColours();
  PrintAt(9, 54, "ALT S");
}

// Hints over the blank part of an entry line, in a brighter colour than the entry.
void SyntaxHintColours() {
  // A display without colour brightens the entry colours, but only if their foreground is 7; a
  // colour display brightens the header colours instead. Otherwise the hints look like the entry
  // itself.
  auto& s = shellState();
  if (s.colourDisplay == 0 && s.entryForeground == 7)
    SetColours(HighlightColour(s.entryForeground), s.entryBackground);
  else if (s.colourDisplay == 1)
    SetColours(HighlightColour(s.headerForeground), s.headerBackground);
  else
    EntryColours();
}

// The hints are only printed and never stored in the text table, so they are no part of what is
// typed. Those at column 30 leave the preset drive in columns 28 and 29 visible.
void DrawSyntaxHints(int c) {
  SyntaxHintColours();
  if (c == 1) PrintAt(23, 30, "PATH\\FILENAME.EXT/PARAMETERS");
  if (c == 2 || c == 3 || c == 4 || c == 14 || c == 18) PrintAt(23, 30, "/PARAMETERS");
  if (c == 10) PrintAt(21, 28, "DRIVE:PATH\\FILENAME.EXT/PARAMETERS");
  if (c == 20 || c == 25) PrintAt(23, 28, "DRIVE:PATH\\FILENAME.EXT/PARAMETERS");
}

// Fills both lines with the presets of the command: drives for disk commands, the current date or
// time for 7 and 8, blanks for the rest. Command 16 uses the full 80 columns, with the ruler as
// its second line.
void SetUpEntryLines(int c) {
  auto& s = shellState();
  std::string& line1 = s.textTable[kFirstEntryLine];
  std::string& line2 = s.textTable[kSecondEntryLine];
  line1 = c == 16 ? std::string(80, ' ') : (c == 2 || c == 3 || c == 25) ? Padded(0, "A:") : kBlank52;
  if (c == 16)
    line2 = s.columnRuler;
  else if (c == 4 || c == 6 || c == 18)
    line2 = Padded(0, "A:");
  else if (c == 2 || c == 3)
    line2 = Padded(0, "B:");
  else if (c == 1 || c == 5 || c == 14)
    line2 = Padded(0, "C:");
  else if (c == 7) {
    // Leaves out the first two digits of the year: MM-DD-YYYY becomes MM-DD-YY.
    const std::string date = DateText();
    line2 = Padded(0, date.substr(0, 6) + date.substr(8, 2));
  } else if (c == 8)
    line2 = Padded(0, TimeText().substr(0, 8));
  else
    line2 = kBlank52;
  const int column = c == 16 ? 1 : 28;
  PrintIn(EntryColours, 21, column, line1);
  PrintIn(EntryColours, 23, column, line2);
  if (c == 16) {
    // Entry colours swapped, to mark column 1 of the ruler below the typing line.
    SetColours(s.entryBackground, s.entryForeground);
    PrintAt(23, 1, ".");
  }
}

// Codes 1 and 3 start the entry on the first line, any other code on the second. Command 16 then
// replaces the slot with its own, so this override has to come before geometrySlot and the column
// are taken from fieldSlot.
void PlaceEntryCursor(int c) {
  auto& s = shellState();
  if (s.entryLineCode[c] == 1 || s.entryLineCode[c] == 3) {
    s.fieldSlot = 12;
    s.textIndex = kFirstEntryLine;
    s.cursorRow = 21;
  } else {
    s.fieldSlot = 13;
    s.textIndex = kSecondEntryLine;
    s.cursorRow = 23;
  }
  s.entryMode = 0;
  if (c == 16) {
    s.fieldSlot = 16;
    s.entryMode = 1;
    commandShellState().typedLineCount = 1;
  }
  s.geometrySlot = s.fieldSlot;
  s.cursorColumn = s.fieldSlots[s.fieldSlot].column;
  // These commands have a drive preset in the first two columns, so the cursor starts behind it:
  // 28 + 2 = 30.
  if ((c >= 1 && c <= 4) || c == 14) s.cursorColumn = 30;
}

// The blinking "WARNING:" over the warning texts of commands 4, 12 and 13.
void BlinkWarning(int c) {
  EntryBlinking();
  PrintAt(12, c == 4 ? 34 : 30, "WARNING:");
}

}  // namespace

void HeaderColours() { SetColours(shellState().headerForeground, shellState().headerBackground); }
// Adding 16 to a foreground colour makes it blink, so the stored colour must be in the range 0 to
// 15.
void HeaderBlinking() { SetColours(shellState().headerForeground + 16, shellState().headerBackground); }
void TextColours() { SetColours(shellState().textForeground, shellState().screenBackground); }
void LabelColours() { SetColours(shellState().accentBackground, shellState().screenBackground); }
void EntryColours() { SetColours(shellState().entryForeground, shellState().entryBackground); }
void EntryBlinking() { SetColours(shellState().entryForeground + 16, shellState().entryBackground); }

void PrintAt(int row, int column, const std::string& text) {
  Locate(row, column, false);
  Print(text);
}

void ShowCommandName(int command, bool selected) {
  if (selected)
    HeaderColours();
  else
    TextColours();
  PrintAt(ItemRow(ItemOf(command)), 6, Tables().commands[command].name);
}

void DrawCommandScreen() {
  auto& s = shellState();
  auto& c = commandShellState();
  // Paging only adds or subtracts 1; the wrap happens here, 0 becoming 3 and 4 becoming 1.
  if (s.utilityScreen <= 0) s.utilityScreen = 3;
  if (s.utilityScreen >= 4) s.utilityScreen = 1;
  const int screen = s.utilityScreen;
  // The first command of the screen: 1, 9 or 17. With previousCommand 0 the next panel leaves the
  // names alone, as DrawItems has already highlighted this one.
  s.commandNumber = 8 * screen - 7;
  c.previousCommand = 0;
  s.selectedItem = screen;
  s.functionKeyPressed = 0;
  c.selectedCommandItem = 1;

  TextColours();
  ClearScreen();
  HeaderColours();
  // The fixed parts take 20 + 11 + 8 + 1 + 1 = 41 columns, so a title of 39 characters fills the
  // row.
  PrintAt(1, 1, std::string(20, ' ') + Tables().screenTitles[screen] + std::string(11, ' ') + "SCREEN 0" +
                    std::to_string(screen) + " ");
  DrawItems();

  TextColours();
  // The squares mark the commands that can print: row 5 is command 1, and on screen 2 rows 7, 15,
  // 17 and 19 are commands 10, 14, 15 and 16. The same square stands beside ALT P.
  if (screen == 1) PrintAt(5, 1, kSquare);
  if (screen == 2)
    for (int row : {7, 15, 17, 19}) PrintAt(row, 1, kSquare);
  if (screen != 3) PrintAt(25, 6, kSquare);

  PrintIn(LabelColours, 21, 7, (screen == 3 ? s.attributeCaption : s.sourceCaption) + " = ");
  PrintIn(LabelColours, 23, 7, s.targetCaption + " = ");
  DrawBottomRow();
  // On screen 3 the first command name already takes this part of row 3.
  if (screen != 3) PrintIn(LabelColours, 3, 7, "Default DRIVE:PATH = ");
  ShowDefaultPath(s.defaultPath);
  PrintIn(HeaderColours, 5, 28, kBlank52);

  if (screen == 2) {
    PrintIn(TextColours, 7, 53, kSquare);
    PrinterKeyColours();
    PrintAt(7, 54, "ALT P");
    PrintIn(TextColours, 7, 59, " Print/Cursor Return");
    DrawSortKey();
    PrintIn(TextColours, 9, 59, " Sort Directory");
  } else {
    PrintIn(HeaderColours, 6, 28, Padded(0, " OPTIONS:"));
    PrintAt(7, 28, kBlank52);
    PrintAt(8, 28, kBlank52);
  }
  if (screen == 3) {
    PrintIn(HeaderColours, 10, 28, "ENTER");
    PrintIn(TextColours, 10, 33, " Display Attribute  ");
    PrintAt(10, 53, kSquare);
    PrintIn(HeaderColours, 10, 54, "ALT A");
    PrintIn(TextColours, 10, 59, " Change Attribute ");
  }
  if (screen == 1) {
    PrintIn(HeaderColours, 9, 28, kBlank52);
    PrintAt(10, 28, kBlank52);
  }
  PrintIn(EntryColours, 12, 28, kBlank52);
  PrintIn(HeaderColours, 14, 28, Padded(0, " OTHER"));
  PrintAt(15, 28, Padded(0, " OPTIONS:"));
  PrintAt(16, 28, kBlank52);
  PrintAt(17, 28, kBlank52);
  EntryColours();
  for (int row : {19, 21, 23}) PrintAt(row, 28, kBlank52);
}

void ShowCommandPanel() {
  auto& s = shellState();
  auto& st = commandShellState();
  // The keys are off during a run or while a panel is being drawn, and then nothing is drawn.
  // Otherwise they stay off until the panel is complete.
  if (s.functionKeysOff == 1) return;
  s.functionKeysOff = 1;
  s.blankingSuspended = 1;
  const int c = s.commandNumber;
  // Plain first, then selected: when the same command is chosen again, its name still ends up
  // highlighted.
  if (st.previousCommand != 0) {
    ShowCommandName(st.previousCommand, false);
    ShowCommandName(c, true);
  }
  // Command 16 writes over all 80 columns of rows 21 and 23. Its neighbours on the screen clean up
  // what their captions and 52-column lines do not cover: columns 1 to 6, 25 to 27 and 80.
  if (s.utilityScreen == 2 && c != 16) {
    LabelColours();
    for (int row : {21, 23}) {
      PrintAt(row, 1, std::string(6, ' '));
      PrintAt(row, 25, " = ");
      PrintAt(row, 80, " ");
    }
  }
  if (c != 16) {
    PrintIn(LabelColours, 21, 7, c == 17 ? s.attributeCaption : s.sourceCaption);
    PrintAt(23, 7, s.targetCaption);
  }
  PrintIn(HeaderColours, 5, 29, c == 17 ? "ATTRIBUTE" : "PARAMETER");
  // Option texts fill rows 5 to 10 on screen 1 and 5 to 8 on screen 3. On screen 2 only row 5 is
  // free, because key hints stand below it.
  const int optionRows = s.utilityScreen == 2 ? 1 : s.utilityScreen == 1 ? 6 : 4;
  for (int line = 1; line <= optionRows; ++line) PrintAt(4 + line, 40, Tables().optionTexts[Tables().commands[c].optionLines[line - 1]]);
  if (c == 16) PrintIn(EntryColours, 7, 28, "     Line Number 001     ");
  // Removes the 25 characters of command 16's line counter, stopping just before the square in
  // column 53.
  if (c >= 9 && c <= 15) PrintIn(TextColours, 7, 28, std::string(25, ' '));
  DrawMessageRow();
  HeaderColours();
  for (int line = 1; line <= 4; ++line) PrintAt(13 + line, 40, Tables().noteTexts[Tables().commands[c].noteLines[line - 1]]);
  PrintIn(EntryColours, 19, 28, Tables().commands[c].prompt);
  // The order matters: the lines are printed first, then the hints over their blank part.
  SetUpEntryLines(c);
  DrawSyntaxHints(c);
  PlaceEntryCursor(c);
  if (c == 4 || c == 12 || c == 13) ErrorBeep();
  EntryColours();
  s.functionKeysOff = 0;
  s.blankingSuspended = 0;
  s.insertMode = 0;
}

void DrawMessageRow() {
  auto& s = shellState();
  const int c = s.commandNumber;
  const CommandTables& t = Tables();
  if (c == 4 || c == 12 || c == 13) {
    PrintIn(EntryColours, 12, 28, c == 4 ? t.formatWarning : c == 12 ? t.removeWarning : t.renameWarning);
    BlinkWarning(c);
  } else if (c == 16 || (s.printerEcho == 1 && (c == 1 || c == 10 || c == 14 || c == 15))) {
    PrintIn(EntryBlinking, 12, 28, t.printerTopOfForm);
  } else if (c == 18 || c == 20 || c == 21 || c == 22) {
    struct Hint {
      const std::string* text;
      const char* key;
      int column;
    };
    // The column is where the key name stands inside the hint text: 40 is 12 characters after the
    // start at 28. A reworded hint needs its column adjusted, or the blinking copy covers other
    // letters.
    const Hint hint = c == 18 ? Hint{&t.backupHint, "ALT B", 40}
                      : c == 20 ? Hint{&t.copyHint, "ALT C", 41}
                      : c == 21 ? Hint{&t.deleteHint, "ALT D", 40}
                                : Hint{&t.moveHint, "ALT M", 41};
    PrintIn(EntryColours, 12, 28, *hint.text);
    PrintIn(EntryBlinking, 12, hint.column, hint.key);
  } else {
    PrintIn(EntryColours, 12, 28, kBlank52);
  }
  EntryColours();
}

void ResetMessageRow() {
  // Command 4 gets blanks here; its warning comes back only through DrawMessageRow.
  const int c = shellState().commandNumber;
  if (c == 12 || c == 13) {
    PrintIn(EntryColours, 12, 28, c == 12 ? Tables().removeWarning : Tables().renameWarning);
    BlinkWarning(c);
  } else {
    PrintIn(EntryColours, 12, 28, kBlank52);
  }
  EntryColours();
}

void ShowMessage(int number) {
  // Numbers outside 1 to 17, including 0 for no error, print nothing, although ShowShellError
  // beeps all the same.
  if (number < 1 || number > 17) return;
  PrintIn(EntryBlinking, 12, 28, Tables().messages[number]);
  EntryColours();
}

void ShowShellError() {
  ShowMessage(commandShellState().errorNumber);
  ErrorBeep();
}

void ShowDefaultPath(const std::string& path) { PrintIn(EntryColours, 3, 28, Padded(0, path)); }

void ShowBanner(const std::string& text) {
  HeaderBlinking();
  PrintAt(1, 1, std::string(14, ' ') + Padded(0, text) + std::string(14, ' '));
}

}  // namespace vorn::commandshell
