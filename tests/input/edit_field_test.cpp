/*
 * Drives EditField with single keystrokes and compares everything it leaves behind: the entry's
 * text, the cursor, status, insert mode, the change mark, the edit tones and the screen cells.
 * EditField takes no arguments, so a test passes its input through the global shellState and reads
 * the results back from there, from the video service and from the headless machine's speaker.
 * State has to be reset and the field slots loaded before positions or widths are read, and the
 * key fields filled in before each call. A table of cases feeds one parameterised test, and a
 * separate test sends two keys in a row to follow the ruler's cursor mark.
 */
#include "input/edit_field.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "input/entry_setup.h"
#include "input/password_mask.h"
#include "platform/machine.h"
#include "services/video.h"
#include "shellcore/shell_state.h"

namespace {

using vorn::platform::ExtendedKey;
using vorn::platform::MakeAttribute;
using vorn::shellcore::shellState;

constexpr int kFieldFg = 0, kFieldBg = 7;
const uint8_t kField = MakeAttribute(kFieldFg, kFieldBg);
// The field colours swapped. A cell in this attribute is how the tests recognise the insert-mode
// cursor and the marked column of the ruler.
const uint8_t kInverse = MakeAttribute(kFieldBg, kFieldFg);

// Brings text to exactly the given width: Pad("ABC", 14) adds 11 blanks. The resize also cuts, so
// text longer than the entry would lose its tail without a failure.
std::string Pad(std::string s, int width) {
  s.resize(width, ' ');
  return s;
}

// Keys outside the character set arrive as two characters, the second being the scan code, which
// AppliesKey copies into extendedKey. These strings are built at run time in order of definition,
// so they must stay above kCases, which copies them.
const std::string kHome = ExtendedKey(71), kEnd = ExtendedKey(79), kUp = ExtendedKey(72), kDown = ExtendedKey(80),
                  kLeft = ExtendedKey(75), kRight = ExtendedKey(77), kIns = ExtendedKey(82), kDel = ExtendedKey(83),
                  kF1 = ExtendedKey(59);

// One key applied to one entry. The entries: identification (slot 10: row 4, column 40,
// width 14), password (slot 11: row 3, column 40, width 8), the command shell's lines
// (slots 12/13: rows 21/23, column 28, width 52), the typing line (slot 16: row 21,
// column 1, width 80), the file manager's path (slot 17: row 3, column 24, width 56).
struct Case {
  // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // The defaults describe an empty-handed cursor on the first column of the identification entry,
  // so a case there needs little more than text and key. A case for another entry has to set slot,
  // textIndex, mode, row and column together, since nothing derives one from another. The column
  // is a screen column: column 45 in an entry starting at 40 is offset 5 in the text.
  int command = 0, slot = 10, textIndex = 891, mode = 5, row = 4, column = 40, insert = 0;
  std::string text{};
  // One character for an ordinary key, two for an extended one; the length alone decides which of
  // them the test reports to EditField.
  std::string key{};
  // Expected
  int status = 0;
  // Since "" stands for no change, an entry expected to end up blank must be written as a single
  // blank, which Pad then fills out. Example: Backspace at column 45 of "ABCDEFGH" moves to column
  // 44, offset 4, and clears from there, leaving "ABCD".
  std::string after{}; // the entry afterwards, padded to its width ("" = unchanged)
  int toRow = 0;       // 0 = unchanged
  // Includes any skip over a fixed separator. Typing 1 at column 29 of a blank date fills offset
  // 1; column 30 holds the dash, so the cursor is expected at 31.
  int toColumn = 0;    // 0 = unchanged
  // Set when a key leads to the other line of a two-line command: Down from slot 12 is expected to
  // give slot 13, row 23 and column 28, whatever column it started from.
  int toSlot = 0;      // 0 = unchanged
  // Defaults to off, so a case that starts with insert = 1 and leaves this out expects the key to
  // end insert mode. That holds even for a refused key, as F1ClosesInsertMode shows.
  int insertAfter = 0;
  // Defaults to one tone for an accepted key. Refused keys and an accepted Ins are expected to be
  // silent and must say 0.
  int tones = 1;       // edit tones sounded
  // Expected to be 1 only for file manager entries, when a key is typed or Ins is accepted; a
  // cursor key there leaves it 0.
  int changed = 0;     // entryChanged
  // Needed where screen and stored text differ: the password entry stores "S" but must show "*",
  // with blanks, not stars, behind it.
  std::string shown{}; // what the screen shows of the entry ("" = the entry itself)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Case. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Reads the loaded slot table, so it is meaningful only after LoadFieldSlots has run, not while
// kCases is being built.
int Width(int slot) { return shellState().fieldSlots[slot].width; }
int First(int slot) { return shellState().fieldSlots[slot].column; }

class EditFieldTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The shell state is global and outlives a single test, so it is cleared before anything else
    // is set; a later reset would undo the lines below.
    vorn::shellcore::ResetShellState();
    vorn::input::LoadFieldSlots();
    vorn::input::SetEntryTemplates();
    auto& s = shellState();
    s.entryForeground = kFieldFg;
    s.entryBackground = kFieldBg;
    // 20 + 12 + 20 characters make 52, the width of the command shell's lines.
    s.messageLineText = std::string(20, ' ') + "Message Line" + std::string(20, ' ');
    s.entryLineCode = {0, 1, 4, 4, 1, 1, 1, 2, 2, 1, 3, 1, 1, 1, 1, 1, 3, 3, 4, 1, 1, 3, 1, 1, 1, 3};
  }
  // GoogleTest builds a new fixture for each case, so this machine exists before SetUp runs and
  // its speaker starts without tones from an earlier case.
  vorn::platform::HeadlessPc pc;
};

// The blank date as the entry holds it: 8 characters of template and 44 blanks fill the 52 columns
// of a command line.
const std::string kDate = "  -  -  " + std::string(44, ' ');
const std::string kTime = "  :  :  " + std::string(44, ' ');

TEST_P(EditFieldTest, AppliesKey) {
  const Case& c = GetParam();
  auto& s = shellState();
  s.commandNumber = c.command;
  s.fieldSlot = c.slot;
  s.geometrySlot = c.slot;
  s.textIndex = c.textIndex;
  s.entryMode = c.mode;
  s.cursorRow = c.row;
  s.cursorColumn = c.column;
  s.insertMode = c.insert;
  s.keyText = c.key;
  // The cast keeps a code above 127 from turning negative where char is signed. An ordinary key
  // gives 0, so no code from a previous key remains.
  s.extendedKey = c.key.size() == 2 ? static_cast<unsigned char>(c.key[1]) : 0;
  // Cleared first, so that a 1 found afterwards was set by the call under test.
  s.sharedStatus = 0;
  const int width = Width(c.slot);
  // The entry is stored at its full width, trailing blanks included, and the comparison after the
  // call expects that same length.
  s.textTable[c.textIndex] = Pad(c.text, width);
  // The screen shows the entry as its screen drew it.
  vorn::services::SetColours(kFieldFg, kFieldBg);
  // Printing starts at the entry's first column, not at the cursor, which may stand anywhere
  // inside it. Cells that EditField leaves alone then still have to match in the checks below.
  vorn::services::Locate(c.row, First(c.slot));
  vorn::services::Print(c.mode == 3 ? vorn::input::MaskPassword(Pad(c.text, width)) : Pad(c.text, width));

  vorn::input::EditField();

  const std::string expected = c.after.empty() ? Pad(c.text, width) : Pad(c.after, width);
  EXPECT_EQ(s.sharedStatus, c.status);
  // Kept for the screen check too: once the cursor has moved to another line, no cell of the
  // original entry may be inverse.
  const int row = c.toRow ? c.toRow : c.row;
  EXPECT_EQ(s.cursorRow, row);
  EXPECT_EQ(s.cursorColumn, c.toColumn ? c.toColumn : c.column);
  EXPECT_EQ(s.fieldSlot, c.toSlot ? c.toSlot : c.slot);
  EXPECT_EQ(s.insertMode, c.insertAfter);
  EXPECT_EQ(s.entryChanged, c.changed);
  EXPECT_EQ(s.textTable[c.textIndex], expected);
  int tones = 0;
  // Counts only the edit tone, so other sounds do not disturb the result. The comparison with 0.1
  // is exact; a duration that differs by rounding would not be counted.
  for (const auto& t : pc.speaker.tones) tones += (t.hz == 37 && t.ticks == 0.1);
  EXPECT_EQ(tones, c.tones);

  // The screen: the entry in the field colours, the insert-mode cursor inverse.
  const std::string shown = c.shown.empty() ? expected : Pad(c.shown, width);
  EXPECT_EQ(vorn::services::TextAt(c.row, First(c.slot), width), shown);
  for (int col = First(c.slot); col < First(c.slot) + width; ++col) {
    // Uses the cursor position after the key. In PasswordInsertCursorMasked the cursor goes from
    // 40 to 41, so column 41 alone must be inverse; with insert mode off the whole width must be
    // in field colours.
    const bool underInsertCursor = s.insertMode == 1 && row == c.row && col == s.cursorColumn;
    EXPECT_EQ(vorn::services::CellAt(c.row, col).attr, underInsertCursor ? kInverse : kField) << "column " << col;
  }
}

// Designated initialisers must follow the order of the fields in Case. Many cases come in pairs on
// either side of a limit, such as the date refusing column 36 while the time accepts it and
// refuses 37, so a changed rule usually touches both. The drive cases rest on a prefix of letter
// and colon: with "A:B" and the cursor at column 31, a typed colon turns the B into the new
// prefix, giving "B:" and column 30.
const Case kCases[] = {
    // Overwrite and insert
    {.name = "FirstKeyReplacesWholeEntry", .text = "ABC", .key = "x", .after = "X", .toColumn = 41},
    {.name = "LaterKeyReplacesOneCharacter", .column = 41, .text = "ABC", .key = "z", .after = "AZC", .toColumn = 42},
    {.name = "DrivePrefixReplacesOnlyTheLetter", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "C:\\DIR", .key = "a", .after = "A:\\DIR", .toColumn = 30},
    {.name = "LastColumnKeepsCursor", .column = 53, .text = "ABCDEFGHIJKLMN", .key = "z", .after = "ABCDEFGHIJKLMZ",
     .toColumn = 53},
    {.name = "InsertDropsLastCharacter", .column = 42, .insert = 1, .text = "ABCDEFGHIJKLMN", .key = "z",
     .after = "ABZCDEFGHIJKLM", .toColumn = 43, .insertAfter = 1},
    {.name = "HighCharacterIsTyped", .column = 41, .text = "A", .key = "\x82", .after = "A\x82", .toColumn = 42},
    {.name = "TypingLineKeepsLowerCaseAndCommas", .command = 16, .slot = 16, .textIndex = 893, .mode = 1, .row = 21,
     .column = 5, .text = "abcd", .key = ",", .after = "abcd,", .toColumn = 6},
    {.name = "TypingLineLowerCase", .command = 16, .slot = 16, .textIndex = 893, .mode = 1, .row = 21, .column = 1,
     .text = "", .key = "q", .after = "q", .toColumn = 2},
    // Backspace, with and without the templates
    {.name = "BackspaceClearsToEnd", .column = 45, .text = "ABCDEFGH", .key = "\b", .after = "ABCD", .toColumn = 44},
    {.name = "BackspaceAtFirstColumnRefused", .text = "ABC", .key = "\b", .status = 1, .tones = 0},
    {.name = "BackspaceRestoresDateSeparators", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 32, .text = "12-34-56", .key = "\b", .after = "12-  -  ", .toColumn = 31},
    {.name = "BackspaceSkipsDateSeparator", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 31, .text = "12-34-56", .key = "\b", .after = "1 -  -  ", .toColumn = 29},
    {.name = "BackspaceRestoresTimeSeparators", .command = 8, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 35, .text = "10:20:30", .key = "\b", .after = "10:20:  ", .toColumn = 34},
    {.name = "BackspaceOnDrivePrefixMovesLeft", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 30, .text = "C:\\DIR", .key = "\b", .toColumn = 29},
    // Date and time typing
    {.name = "DateSkipsSeparatorRight", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 29, .text = kDate, .key = "1", .after = " 1-  -  ", .toColumn = 31},
    // A separator the entry places itself, typed as users type dates, times and drives,
    // moves past it; a drive typed behind the prefix replaces the prefix's letter.
    {.name = "DateDashTypedMovesPast", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 31, .text = "01-  -  ", .key = "-", .toColumn = 31},
    {.name = "DateSecondDashTypedMovesPast", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 34, .text = "01-15-  ", .key = "-", .toColumn = 34},
    {.name = "TimeColonTypedMovesPast", .command = 8, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 31, .text = "10:  :  ", .key = ":", .toColumn = 31},
    {.name = "DateColonIsNoSeparator", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 31, .text = "01-  -  ", .key = ":", .after = "01-: -  ", .toColumn = 32},
    {.name = "OneLetterDriveColonTypedMovesPast", .command = 5, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "A:", .key = ":", .toColumn = 28},
    {.name = "DriveColonTypedMovesPast", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 30, .text = "A:", .key = ":", .toColumn = 30},
    {.name = "DriveTypedBehindPrefixReplacesIt", .command = 4, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 31, .text = "A:B", .key = ":", .after = "B:", .toColumn = 30},
    {.name = "DriveTypedBehindPrefixStillChecked", .command = 4, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 31, .text = "A:C", .key = ":", .status = 1, .tones = 0},
    {.name = "DateRefusesColumn36", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23, .column = 36,
     .text = "12-34-56", .key = "7", .status = 1, .tones = 0},
    {.name = "TimeAcceptsColumn36", .command = 8, .slot = 13, .textIndex = 894, .mode = 0, .row = 23, .column = 36,
     .text = "10:20:30", .key = "7", .after = "10:20:307", .toColumn = 37},
    {.name = "TimeRefusesColumn37", .command = 8, .slot = 13, .textIndex = 894, .mode = 0, .row = 23, .column = 37,
     .text = "10:20:30", .key = "7", .status = 1, .tones = 0},
    {.name = "DateInsRefused", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23, .column = 31,
     .text = kDate, .key = kIns, .status = 1, .tones = 0},
    // Cursor keys
    {.name = "HomeMovesToFirst", .column = 45, .text = "ABCDEFGH", .key = kHome, .toColumn = 40},
    {.name = "HomeAtFirstRefused", .text = "ABC", .key = kHome, .status = 1, .tones = 0},
    {.name = "EndOnBlankEntry", .column = 45, .text = "", .key = kEnd, .toColumn = 40},
    {.name = "EndBehindText", .text = "AB D", .key = kEnd, .toColumn = 44},
    {.name = "EndOnFullEntry", .text = "ABCDEFGHIJKLMN", .key = kEnd, .toColumn = 53},
    {.name = "EndAlreadyThere", .column = 53, .text = "ABCDEFGHIJKLMN", .key = kEnd, .toColumn = 53},
    {.name = "RightAtLastRefused", .column = 53, .text = "A", .key = kRight, .status = 1, .tones = 0},
    {.name = "LeftAtFirstRefused", .text = "A", .key = kLeft, .status = 1, .tones = 0},
    {.name = "RightSkipsColon", .command = 14, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 28,
     .text = "C:\\", .key = kRight, .toColumn = 30},
    {.name = "RightStaysOnDriveLetter", .command = 5, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "C", .key = kRight, .toColumn = 28},
    {.name = "LeftSkipsDateSeparator", .command = 7, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 34, .text = "12-34-56", .key = kLeft, .toColumn = 32},
    {.name = "RightClosesInsertMode", .column = 41, .insert = 1, .text = "ABC", .key = kRight, .toColumn = 42},
    {.name = "DownToSecondLine", .command = 10, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 35,
     .text = "A", .key = kDown, .toRow = 23, .toColumn = 28, .toSlot = 13},
    {.name = "EnterToSecondLine", .command = 10, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 35,
     .text = "A", .key = "\r", .toRow = 23, .toColumn = 28, .toSlot = 13},
    {.name = "UpToFirstLine", .command = 10, .slot = 13, .textIndex = 894, .mode = 0, .row = 23, .column = 35,
     .text = "A", .key = kUp, .toRow = 21, .toColumn = 28, .toSlot = 12},
    {.name = "UpAtFirstLineRefused", .command = 10, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 35, .text = "A", .key = kUp, .status = 1, .tones = 0},
    {.name = "DownOnOneLineCommandRefused", .command = 9, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 35, .text = "A", .key = kDown, .status = 1, .tones = 0},
    {.name = "DownOnIdentificationRefused", .text = "A", .key = kDown, .status = 1, .tones = 0},
    {.name = "DownOnFileManagerEntryRefused", .slot = 17, .textIndex = 1001, .mode = 0, .row = 3, .column = 24,
     .text = "C:\\", .key = kDown, .status = 1, .tones = 0},
    // Refused keys
    {.name = "EscapeRefused", .text = "A", .key = "\x1b", .status = 1, .tones = 0},
    {.name = "TabRefused", .text = "A", .key = "\t", .status = 1, .tones = 0},
    {.name = "F1Refused", .text = "A", .key = kF1, .status = 1, .tones = 0},
    {.name = "F1ClosesInsertMode", .insert = 1, .text = "A", .key = kF1, .status = 1, .tones = 0},
    // Character checks per command
    {.name = "QuoteRefused", .command = 10, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 29,
     .text = "A", .key = "\"", .status = 1, .tones = 0},
    {.name = "PipeRefused", .command = 10, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 29,
     .text = "A", .key = "|", .status = 1, .tones = 0},
    {.name = "BlankOnDrivePrefixRefused", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "C:", .key = " ", .status = 1, .tones = 0},
    {.name = "FormatAcceptsLowerA", .command = 4, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 28,
     .text = "B:", .key = "a", .after = "A:", .toColumn = 30},
    {.name = "FormatRefusesC", .command = 4, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 28,
     .text = "B:", .key = "c", .status = 1, .tones = 0},
    {.name = "AttributeLetterAccepted", .command = 17, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "R", .key = "h", .after = "H", .toColumn = 28},
    {.name = "AttributeOtherLetterRefused", .command = 17, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "R", .key = "x", .status = 1, .tones = 0},
    {.name = "AttributeFileLineTakesAnyLetter", .command = 17, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 28, .text = "", .key = "x", .after = "X", .toColumn = 29},
    {.name = "AttributeFileLineRefusesComma", .command = 17, .slot = 13, .textIndex = 894, .mode = 0, .row = 23,
     .column = 29, .text = "X", .key = ",", .status = 1, .tones = 0},
    // Ins and Del
    {.name = "InsOnDrivePrefixRefused", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 29, .text = "C:\\DIR", .key = kIns, .status = 1, .tones = 0},
    {.name = "DelOnDrivePrefixRefused", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21,
     .column = 28, .text = "C:\\DIR", .key = kDel, .status = 1, .tones = 0},
    {.name = "InsAfterDrivePrefix", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 30,
     .text = "C:\\DIR", .key = kIns, .insertAfter = 1, .tones = 0},
    {.name = "InsSwitchesOff", .column = 41, .insert = 1, .text = "ABC", .key = kIns, .tones = 0},
    {.name = "DelAfterDrivePrefix", .command = 1, .slot = 12, .textIndex = 893, .mode = 0, .row = 21, .column = 30,
     .text = "C:\\DIR", .key = kDel, .after = "C:DIR"},
    // Password mask: never shown in clear
    {.name = "PasswordIsMasked", .slot = 11, .textIndex = 892, .mode = 3, .row = 3, .column = 40, .text = "",
     .key = "s", .after = "S", .toColumn = 41, .shown = "*"},
    {.name = "PasswordInsertCursorMasked", .slot = 11, .textIndex = 892, .mode = 3, .row = 3, .column = 40,
     .insert = 1, .text = "AB", .key = "c", .after = "CAB", .toColumn = 41, .insertAfter = 1, .shown = "***"},
    // The file manager's entries report their changes
    {.name = "FileManagerTypingMarksChanged", .slot = 17, .textIndex = 1001, .mode = 0, .row = 3, .column = 25,
     .text = "C:\\", .key = "x", .after = "CX\\", .toColumn = 26, .changed = 1},
    {.name = "FileManagerInsMarksChanged", .slot = 18, .textIndex = 1002, .mode = 0, .row = 5, .column = 24,
     .text = "*.*", .key = kIns, .insertAfter = 1, .tones = 0, .changed = 1},
    {.name = "FileManagerCursorKeyNoChange", .slot = 17, .textIndex = 1001, .mode = 0, .row = 3, .column = 24,
     .text = "C:\\", .key = kRight, .toColumn = 25},
    {.name = "FileManagerIgnoresCommandRules", .command = 4, .slot = 17, .textIndex = 1001, .mode = 0, .row = 3,
     .column = 25, .text = "C:\\", .key = "\"", .after = "C\"\\", .toColumn = 26, .changed = 1},
};

// The lambda replaces GoogleTest's running numbers with the case names, so one case can be picked
// by a filter such as Keys/EditFieldTest.AppliesKey/HomeMovesToFirst.
INSTANTIATE_TEST_SUITE_P(Keys, EditFieldTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The ruler under the typing line marks the cursor column; Home reprints it whole.
TEST(EditFieldRuler, MarksCursorColumnOnRow23) {
  // This test has no fixture, so it repeats the setup in the same order: machine, reset, slots,
  // templates.
  vorn::platform::HeadlessPc pc;
  vorn::shellcore::ResetShellState();
  vorn::input::LoadFieldSlots();
  vorn::input::SetEntryTemplates();
  auto& s = shellState();
  s.entryForeground = kFieldFg;
  s.entryBackground = kFieldBg;
  s.commandNumber = 16;
  s.fieldSlot = s.geometrySlot = 16;
  s.textIndex = 893;
  s.entryMode = 1;
  s.cursorRow = 21;
  s.cursorColumn = 9;
  // Blank text over the typing line's full 80 columns.
  s.textTable[893] = std::string(80, ' ');

  s.keyText = "w";
  vorn::input::EditField();
  // Stops here on a refusal, because the checks that follow would then look at a ruler and cursor
  // that never moved.
  ASSERT_EQ(s.sharedStatus, 0);
  EXPECT_EQ(s.cursorColumn, 10);
  // The typed key moves the cursor from 9 to 10, where the ruler carries a digit between dots. The
  // test prints no ruler itself, so the characters checked here are not its own.
  EXPECT_EQ(vorn::services::CellAt(23, 10).ch, '1');
  EXPECT_EQ(vorn::services::CellAt(23, 10).attr, kInverse);
  EXPECT_EQ(vorn::services::CellAt(23, 9).ch, '.');
  // The column the cursor has just left must be in field colours, as must column 11 ahead of it:
  // the mark is one cell wide.
  EXPECT_EQ(vorn::services::CellAt(23, 9).attr, kField);
  EXPECT_EQ(vorn::services::CellAt(23, 11).attr, kField);

  s.keyText = ExtendedKey(71);
  // Set by hand to match the second character of keyText, as AppliesKey does for its cases.
  s.extendedKey = 71;
  s.sharedStatus = 0;
  vorn::input::EditField();
  EXPECT_EQ(s.cursorColumn, 1);
  // Compares the full row, so a reprint that covered only the cells around the cursor would fail.
  EXPECT_EQ(vorn::services::TextAt(23, 1, 80), s.columnRuler);
  EXPECT_EQ(vorn::services::CellAt(23, 1).attr, kInverse);
  // Column 10 was inverse after the first key; it must be plain again now that the mark stands at
  // column 1.
  EXPECT_EQ(vorn::services::CellAt(23, 10).attr, kField);
}

}  // namespace
