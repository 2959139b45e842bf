// The file manager's screen: the frame, the message line, the key hints and the pages
// of the listing.
#include <cstdio>
#include <string>

#include "filemanager/manager_state.h"
#include "shellcore/highlight_colour.h"
#include "services/video.h"

namespace vorn::filemanager {

using namespace shellcore;
namespace {

using services::Locate;
using services::Print;
using services::SetColours;

constexpr char kTagMark = static_cast<char>(254);
const std::string kArrows = "\x18\x19";

// Colours go first because Print writes in the current ones; they stay in force after the call, so
// code printing directly sets its own.
void PrintAt(int row, int column, const std::string& text, int foreground, int background) {
  SetColours(foreground, background);
  Locate(row, column, false);
  Print(text);
}

void HeaderText(int row, int column, const std::string& text) {
  PrintAt(row, column, text, shellState().headerForeground, shellState().headerBackground);
}
void PlainText(int row, int column, const std::string& text) {
  PrintAt(row, column, text, shellState().textForeground, shellState().screenBackground);
}
// Labels take the accent background as their foreground, on the plain screen background.
void LabelText(int row, int column, const std::string& text) {
  PrintAt(row, column, text, shellState().accentBackground, shellState().screenBackground);
}
void EntryText(int row, int column, const std::string& text) {
  PrintAt(row, column, text, shellState().entryForeground, shellState().entryBackground);
}

// Pads to 56 columns, the odd blank going to the right: 23 characters get 16 blanks before and 17
// after. Text must not exceed 56 characters, since the unsigned subtraction would wrap.
std::string Centred(const std::string& text) {
  const size_t before = (56 - text.size()) / 2;
  return std::string(before, ' ') + text + std::string(56 - before - text.size(), ' ');
}

// Works on its own copy, cutting or padding it, so a table entry passed in keeps its length.
std::string Fitted(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// An all-blank text returns early, as there is no first character to cut from. Only spaces count
// as blanks, not tabs.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table's order must match the ManagerMessage values, because the number is the index; one
// outside 0 to 15 gives message 0. The 500-file text is already 56 characters wide and so is not
// centred.
const std::string& ManagerMessageText(int number) {
  static const std::string messages[] = {
      Centred("Message Line"),
      Centred("Loading Directory Files"),
      Centred("Enter DRIVE:PATH as Target"),
      Centred("DRIVE:PATH Error"),
      Centred("Are You Sure (Y or N) ?"),
      Centred("Deleting Tagged Files"),
      Centred("Sorting Directory Files"),
      Centred("DRIVE: Error"),
      Centred("PATH Error"),
      Centred("DRIVE: Not Ready Error"),
      Centred("*** End of Directory ***"),
      "  Directory Files Exceed 500 Error  (First 500 Loaded)  ",
      Centred("Processing Tagged Files"),
      Centred("*** End of Tree ***"),
      Centred("Searching Disk Drive"),
      Centred("Loading Tree"),
  };
  return messages[number >= 0 && number <= 15 ? number : 0];
}

// Entry 0 is thirteen blanks, so an operation outside 1 to 4 wipes the title area instead of
// leaving an old title there.
const std::string& OperationTitle(int operation) {
  static const std::string titles[] = {"             ", " FILE - COPY ", "FILE - DELETE", " FILE - MOVE ",
                                       "FILE - BACKUP"};
  return titles[operation >= 1 && operation <= 4 ? operation : 0];
}

// Tagged lines and the all-tagged path entry stand out in the entry colour's highlight.
int TaggedForeground() { return HighlightColour(shellState().entryForeground); }

// Keeps the field at three columns: 7 prints as 007, 1234 as 234, and a negative value as 000.
void WriteNumber(int row, int column, int value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", value < 0 ? 0 : value % 1000);
  HeaderText(row, column, digits);
}

// Delete takes no target, so it gets the neutral text; any other operation, even none chosen yet,
// prompts for one.
void ShowIdleMessage() {
  EntryText(21, 24, ManagerMessageText(managerState().fileOperation == kDelete ? kMessageLine : kEnterTarget));
}

// Adding 16 to the foreground makes it blink. The text stays until another message overwrites the
// same 56 columns.
void ShowBlinkingMessage(int number) {
  PrintAt(21, 24, ManagerMessageText(number), shellState().entryForeground + 16, shellState().entryBackground);
}

void DrawAltR() {
  PrintAt(25, 2, "ALT R", shellState().headerForeground + 16 * (shellState().entryChanged == 1 ? 1 : 0), shellState().headerBackground);
}

void DrawSortKey() {
  ShellState& s = shellState();
  // An unknown sort key falls back to the first name, which keeps the array index in range.
  const int key = s.sortKey >= 0 && s.sortKey <= 5 ? s.sortKey : 0;
  PrintAt(21, 2, "ALT S", s.headerForeground + 16 * managerState().sortActive, s.headerBackground);
  // Eleven columns of name and four blanks always cover whatever name stood there before.
  HeaderText(21, 8, Fitted(s.sortKeyNames[key], 11) + "    ");
}

// Pads the stored entry itself, not a copy, so code comparing the path must trim it first, as
// FollowListedDirectory does.
void DrawPathEntry(int foreground) {
  std::string& entry = shellState().textTable[kPathEntry];
  entry.resize(56, ' ');
  PrintAt(3, 24, entry, foreground, shellState().entryBackground);
}

// Row 23: the target entry with its label, or blanks for delete, which has none.
void DrawTargetRow() {
  ShellState& s = shellState();
  if (managerState().fileOperation == kDelete) {
    PlainText(23, 2, std::string(78, ' '));
  } else {
    LabelText(23, 2, "Target or New Name  = ");
    s.textTable[kTargetEntry].resize(56, ' ');
    EntryText(23, 24, s.textTable[kTargetEntry]);
  }
}

// Choosing an operation discards the target typed for the previous one. The entry is blanked
// before DrawTargetRow, which prints what is stored.
void DrawOperation() {
  HeaderText(1, 34, OperationTitle(managerState().fileOperation));
  ShowIdleMessage();
  shellState().textTable[kTargetEntry] = std::string(56, ' ');
  DrawTargetRow();
}

void DrawManagerScreen() {
  ShellState& s = shellState();
  SetColours(s.textForeground, s.screenBackground);
  services::ClearScreen();
  // The pieces add up to 80 columns, and later updates rely on their places: tree line number at
  // column 9, title at 34, page number at 77.
  HeaderText(1, 1, " DIR NO 000" + std::string(22, ' ') + OperationTitle(managerState().fileOperation) + std::string(23, ' ') +
                       "DIR PG 000 ");
  LabelText(3, 2, "Default DRIVE:PATH  = ");
  DrawPathEntry(s.entryForeground);
  LabelText(5, 2, "Global FILENAME.EXT = ");
  s.textTable[kNameEntry].resize(12, ' ');
  EntryText(5, 24, s.textTable[kNameEntry]);
  PlainText(5, 36, "  ");
  HeaderText(5, 38, "F02");
  PlainText(5, 41, " Old Tree  ");
  HeaderText(5, 52, "F03");
  PlainText(5, 55, " New Tree  ");
  HeaderText(5, 66, "^PG " + kArrows);
  PlainText(5, 72, " Tree " + kArrows);
  // The X stands at column 18, where LoadTree later prints the drive letter.
  HeaderText(7, 2, "          DRIVE X: DIRECTORY TREE           ");
  HeaderText(7, 47, " FILENAME EXT     SIZE    " + managerState().dateColumnTitle + "   ");
  for (int row = 8; row <= 19; ++row) {
    EntryText(row, 2, std::string(44, ' '));
    EntryText(row, 47, std::string(33, ' '));
  }
  // Has to follow the loop above, which would otherwise paint over the highlight bar on row 14.
  BlankTreeWindow();
  DrawSortKey();
  ShowIdleMessage();
  DrawTargetRow();
  HeaderText(25, 2, "ALT R");
  PlainText(25, 7, " Reset Display   ");
  HeaderText(25, 24, "F01");
  PlainText(25, 27, " Tag/Untag  ");
  HeaderText(25, 39, "PG " + kArrows);
  PlainText(25, 44, " Dir " + kArrows + "  ");
  HeaderText(25, 53, "ENTER");
  PlainText(25, 58, " Execute  ");
  HeaderText(25, 68, "ESC");
  PlainText(25, 71, " Exit");
}

void DrawListingLine(int index, int row) {
  ShellState& s = shellState();
  const std::string line = Fitted(s.textTable[index], kListingWidth);
  // The mark has a column of its own before the line; an untagged line prints a blank there, which
  // erases the mark when a tag is removed.
  if (managerState().tagTable[index] == 1)
    PrintAt(row, 47, std::string(1, kTagMark) + line, TaggedForeground(), s.entryBackground);
  else
    EntryText(row, 47, " " + line);
}

// Also moves the selection to the page's first line, so a caller wanting the cursor elsewhere sets
// it afterwards, as TagOrUntag does.
void DrawPage() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  WriteNumber(1, 77, m.listPage);
  HeaderText(7, 47, " FILENAME EXT     SIZE    " + m.dateColumnTitle + "   ");
  // Pages count from 1 and hold 11 lines: page 1 starts at entry 1, page 2 at 12, page 3 at 23.
  const int first = kLinesPerPage * m.listPage - 10;
  for (int i = 0; i < kLinesPerPage; ++i) DrawListingLine(first + i, 9 + i);
  s.textIndex = first;
  s.cursorRow = 9;
  s.cursorColumn = 47;
  m.listingBlanked = 0;
}

// Clears only the screen; the entries, their tags and listPage stay as they are, and DrawPage
// resets the flag.
void BlankListingArea() {
  for (int row = 9; row <= 19; ++row) EntryText(row, 47, std::string(33, ' '));
  WriteNumber(1, 77, 0);
  managerState().listingBlanked = 1;
}

}  // namespace vorn::filemanager
