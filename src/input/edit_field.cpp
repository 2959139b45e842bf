// The field editor: applies one key to the entry named by the shell state's entry
// variables, redraws what changed and answers through sharedStatus (1 = refused).
#include "input/edit_field.h"

#include <string>

#include "input/command_rules.h"
#include "input/password_mask.h"
#include "services/keys.h"
#include "services/video.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::input {

using namespace shellcore;
namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
using namespace services::scan;
constexpr int kPasswordEntry = 3;
constexpr int kTypingEntry = 1;
constexpr int kIdentificationEntry = 5;

// Everything one call needs, worked out once after the slot rule.
struct Entry {
  int row = 0, first = 0, width = 0;
  bool commandRules = false;
  bool drivePrefixed = false;
  int last() const { return first + width - 1; }
};

ShellState& S() { return shellState(); }

// The editor raises this status but does not reset it; ReadEntryKey clears it before the next key.
void Refuse() { S().sharedStatus = 1; }

void EditTone() { services::Tone(37, 0.1); }

void FieldColours() { services::SetColours(S().entryForeground, S().entryBackground); }
void InverseColours() { services::SetColours(S().entryBackground, S().entryForeground); }

void PrintAt(int row, int column, const std::string& text) {
  services::Locate(row, column, false);
  services::Print(text);
}

// A reference into the shared table, so edits through it change the stored text. EditField checks
// textIndex before any handler gets here.
std::string& EntryText() { return S().textTable[S().textIndex]; }

// The entry padded with blanks (and cut) to exactly its width.
std::string& PadEntry(const Entry& e) {
  std::string& text = EntryText();
  text.resize(e.width, ' ');
  return text;
}

std::string Shown(const std::string& text) {
  return S().entryMode == kPasswordEntry ? MaskPassword(text) : text;
}

void ShowEntry(const Entry& e) {
  FieldColours();
  PrintAt(S().cursorRow, e.first, Shown(PadEntry(e)));
}

// The character of the entry under the cursor, in the given colours.
void DrawCharacterUnderCursor(const Entry& e, bool inverse) {
  const std::string& text = PadEntry(e);
  const int offset = S().cursorColumn - e.first;
  const std::string ch = (offset >= 0 && offset < e.width) ? text.substr(offset, 1) : std::string(" ");
  if (inverse)
    InverseColours();
  else
    FieldColours();
  PrintAt(S().cursorRow, S().cursorColumn, Shown(ch));
}

bool IsCommand(const Entry& e, int number) { return e.commandRules && S().commandNumber == number; }

void MarkEntryChanged() {
  // The path and name entries decide what the listing shows, so a change to either makes it
  // outdated; the target entry does not.
  if (S().textIndex == kPathEntry || S().textIndex == kNameEntry) S().entryChanged = 1;
}

// Rubs out an error notice the screen may have shown next to the entry.
void RestoreStatusText() {
  ShellState& s = S();
  if (s.entryMode == kTypingEntry) {
    FieldColours();
    PrintAt(12, 28, s.typingNoticeText);
  } else if (s.entryMode == kPasswordEntry) {
    FieldColours();
    std::string area = s.messageLineText.size() > 11 ? s.messageLineText.substr(11, 31) : std::string();
    area.resize(31, ' ');
    PrintAt(3, 49, area);
  } else if (s.entryMode == kIdentificationEntry && s.optionTable[9] == "2") {
    services::SetColours(s.headerForeground, s.headerBackground);
    PrintAt(4, 55, " Identification Required ");
  }
}

// Must run before the key moves the cursor: the inverse cell is redrawn at the present column, and
// a later call would leave it standing at the old one.
void CloseInsertMode(const Entry& e) {
  if (S().insertMode == 1) {
    S().insertMode = 0;
    DrawCharacterUnderCursor(e, false);
  }
  RestoreStatusText();
}

char RulerAt(int column) {
  const std::string& ruler = S().columnRuler;
  return column >= 1 && column <= static_cast<int>(ruler.size()) ? ruler[column - 1] : ' ';
}

// The ruler under the keyboard-typing line marks the cursor column.
void MarkRuler() {
  ShellState& s = S();
  if (s.commandNumber != 16 || s.textIndex > 1000) return;
  const int column = s.cursorColumn;
  // Repaints one neighbour on each side, enough for a move of one column. Home and End jump
  // farther, so they call ReprintRuler first.
  InverseColours();
  PrintAt(23, column, std::string(1, RulerAt(column)));
  FieldColours();
  if (column > 1) PrintAt(23, column - 1, std::string(1, RulerAt(column - 1)));
  if (column < 80) PrintAt(23, column + 1, std::string(1, RulerAt(column + 1)));
}

void ReprintRuler(const Entry& e) {
  if (!IsCommand(e, 16)) return;
  FieldColours();
  std::string ruler = S().columnRuler;
  ruler.resize(80, ' ');
  PrintAt(23, 1, ruler);
}

void SkipRightIfCommand(const Entry& e) {
  if (e.commandRules) S().cursorColumn = SkipRight(S().commandNumber, S().cursorRow, S().cursorColumn);
}

void SkipLeftIfCommand(const Entry& e) {
  if (e.commandRules) S().cursorColumn = SkipLeft(S().commandNumber, S().cursorColumn);
}

// Slots 10 to 13 name their own text; the file manager's texts use slots 17 and 18.
void ApplySlotRule() {
  ShellState& s = S();
  // Special modes keep the text index and geometry slot their caller set.
  if (s.entryMode > 0) return;
  // Slot 10 gives text 891, slot 13 text 894.
  if (s.fieldSlot >= 10 && s.fieldSlot <= 13) s.textIndex = 881 + s.fieldSlot;
  s.geometrySlot = s.fieldSlot;
  if (s.textIndex == kPathEntry || s.textIndex == kTargetEntry) s.geometrySlot = 17;
  if (s.textIndex == kNameEntry) s.geometrySlot = 18;
}

Entry DescribeEntry() {
  ShellState& s = S();
  Entry e;
  if (s.geometrySlot >= 1 && s.geometrySlot <= kFieldSlots) {
    const FieldSlot& slot = s.fieldSlots[s.geometrySlot];
    e.row = slot.row;
    e.first = slot.column;
    e.width = slot.width;
  }
  // Texts from kPathEntry on follow no command's rules, even while a command number is still set.
  e.commandRules = s.commandNumber > 0 && s.textIndex < kPathEntry;
  e.drivePrefixed = e.commandRules && IsDrivePrefixed(s.commandNumber, s.cursorRow);
  return e;
}

void Left(const Entry& e) {
  if (S().cursorColumn <= e.first) return Refuse();
  --S().cursorColumn;
  EditTone();
  MarkRuler();
  // From column 31 of the date entry the step lands on the separator at 30 and goes on to 29.
  SkipLeftIfCommand(e);
}

void Right(const Entry& e) {
  if (S().cursorColumn >= e.last()) return Refuse();
  ++S().cursorColumn;
  EditTone();
  MarkRuler();
  // For command 1, a step from 28 lands on the colon at 29 and goes on to 30; for command 5 it
  // goes back to 28.
  SkipRightIfCommand(e);
}

// The date and time entries get their separators back from the cursor on.
std::string ClearedTail(const Entry& e, int length) {
  std::string tail(length, ' ');
  const std::string* source = IsCommand(e, 7)   ? &S().dateTemplate
                              : IsCommand(e, 8) ? &S().timeTemplate
                                                : nullptr;
  if (source) {
    // The template is aligned with the end of the entry: for a tail of 3 and a template of 8
    // characters, its last 3 are taken. A longer tail keeps blanks in front.
    const int n = static_cast<int>(source->size());
    if (n >= length)
      tail = source->substr(n - length);
    else
      tail.replace(length - n, n, *source);
  }
  return tail;
}

void Backspace(const Entry& e) {
  ShellState& s = S();
  // Before column 31 the key just moves left, so drive letter and colon survive. Commands 7 and 8
  // count as drive-prefixed too but go on to erase.
  if (e.drivePrefixed && s.cursorColumn < 31 && s.commandNumber != 7 && s.commandNumber != 8) return Left(e);
  if (s.cursorColumn <= e.first) return Refuse();
  --s.cursorColumn;
  SkipLeftIfCommand(e);
  std::string& text = PadEntry(e);
  const int offset = s.cursorColumn - e.first;
  // Erases everything from the new cursor column on, not one character: with first 28, backspacing
  // from 33 keeps 4 characters.
  text = text.substr(0, offset) + ClearedTail(e, e.width - offset);
  ShowEntry(e);
  EditTone();
  MarkRuler();
  MarkEntryChanged();
}

void Home(const Entry& e) {
  if (S().cursorColumn == e.first) return Refuse();
  ReprintRuler(e);
  S().cursorColumn = e.first;
  EditTone();
  MarkRuler();
}

void End(const Entry& e) {
  ReprintRuler(e);
  const std::string& text = PadEntry(e);
  const size_t lastUsed = text.find_last_not_of(' ');
  const int used = lastUsed == std::string::npos ? 0 : static_cast<int>(lastUsed) + 1;
  EditTone();
  // Goes to the column after the last character. With first 24 and width 56, 10 characters give
  // column 34 and a blank entry 24; a full one gives column 79.
  S().cursorColumn = used >= e.width ? e.last() : e.first + used;
  MarkRuler();
}

// Up and Down move between the two parameter lines (slots 12 and 13) of the DOS command
// shell's two-line screens; every other entry refuses them.
void ChangeLine(int step) {
  ShellState& s = S();
  if (s.entryMode > 0) return Refuse();
  if (s.commandNumber > 0 && s.commandNumber <= 25 && s.entryLineCode[s.commandNumber] < 3) return Refuse();
  // Up leaves slot 13 and Down slot 12. Enter comes here as Down, so outside slot 12 it is
  // refused.
  const int from = step < 0 ? 13 : 12;
  if (s.fieldSlot != from) return Refuse();
  s.fieldSlot += step;
  // The new slot has its own text and place, so both are worked out again before the cursor moves
  // there.
  ApplySlotRule();
  EditTone();
  const FieldSlot& slot = s.fieldSlots[s.geometrySlot];
  s.cursorRow = slot.row;
  s.cursorColumn = slot.column;
}

unsigned char UpperCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Separators the entry places itself may be typed too, as users type dates, times and
// drives: typing the one the cursor stands on or has just skipped moves past it (the
// cursor is past it already), and a drive typed behind the drive prefix ("A:" typed at
// column 30) replaces the prefix's letter. True when the key was taken so.
bool TypedSeparator(const Entry& e, unsigned char c) {
  ShellState& s = S();
  if (!e.commandRules) return false;
  std::string& text = PadEntry(e);
  const int placed = PlacedSeparatorColumn(s.commandNumber, e.drivePrefixed, s.cursorColumn, c);
  if (placed > 0 && text[placed - e.first] == static_cast<char>(c)) {
    EditTone();
    RestoreStatusText();
    return true;
  }
  const bool drivePrefix = e.drivePrefixed && s.commandNumber != 7 && s.commandNumber != 8;
  if (!drivePrefix || c != ':' || s.cursorColumn != e.first + 3 || text[1] != ':') return false;
  const unsigned char letter = static_cast<unsigned char>(text[2]);
  if (letter < 'A' || letter > 'Z') return false;
  if (!CharacterAllowed(s.commandNumber, s.cursorRow, e.first, true, letter)) {
    Refuse();
    return true;
  }
  text[0] = static_cast<char>(letter);
  text.erase(2, 1);
  PadEntry(e);
  s.cursorColumn = e.first + 2;
  ShowEntry(e);
  EditTone();
  RestoreStatusText();
  return true;
}

void Type(const Entry& e) {
  ShellState& s = S();
  unsigned char c = static_cast<unsigned char>(s.keyText[0]);
  if (s.fieldSlot != 16) c = UpperCase(c);
  if (TypedSeparator(e, c)) return;
  if (e.commandRules && !CharacterAllowed(s.commandNumber, s.cursorRow, s.cursorColumn, e.drivePrefixed, c))
    return Refuse();
  const int offset = s.cursorColumn - e.first;
  if (offset < 0 || offset >= e.width) return Refuse();  // a cursor outside its entry
  s.keyText = std::string(1, static_cast<char>(c));
  std::string& text = PadEntry(e);
  const auto moveOn = [&] {
    if (s.cursorColumn < e.last()) ++s.cursorColumn;
    SkipRightIfCommand(e);
  };
  if (s.insertMode == 0) {
    // The first key typed at the start of an entry replaces its whole old value.
    if (!e.drivePrefixed && offset == 0)
      text = static_cast<char>(c) + std::string(e.width - 1, ' ');
    else
      text[offset] = static_cast<char>(c);
    ShowEntry(e);
    moveOn();
  } else {
    text.insert(text.begin() + offset, static_cast<char>(c));
    text.resize(e.width);
    moveOn();
    ShowEntry(e);
    DrawCharacterUnderCursor(e, true);
  }
  MarkRuler();
  RestoreStatusText();
  EditTone();
  MarkEntryChanged();
}

void Ins(const Entry& e) {
  ShellState& s = S();
  // Inserting would push the separators out of their columns.
  if (IsCommand(e, 7) || IsCommand(e, 8)) return Refuse();
  if (s.insertMode == 1) {
    s.insertMode = 0;
    DrawCharacterUnderCursor(e, false);
    RestoreStatusText();
  } else {
    s.insertMode = 1;
    DrawCharacterUnderCursor(e, true);
    RestoreStatusText();
    MarkEntryChanged();
  }
}

void Del(const Entry& e) {
  if (IsCommand(e, 7) || IsCommand(e, 8)) return Refuse();
  const int offset = S().cursorColumn - e.first;
  if (offset < 0 || offset >= e.width) return Refuse();
  std::string& text = PadEntry(e);
  text.erase(offset, 1);
  // The blank makes up for the erased character, so the width holds while the rest moves left
  // under a standing cursor.
  text.push_back(' ');
  ShowEntry(e);
  EditTone();
  RestoreStatusText();
  MarkEntryChanged();
}

void ExtendedKey(const Entry& e) {
  ShellState& s = S();
  const int key = s.extendedKey;
  // Ins is left out because it toggles the mode itself: closing it first would make each press
  // switch it on.
  if (key != kIns) CloseInsertMode(e);
  switch (key) {
    case kHome: return Home(e);
    case kEnd: return End(e);
    case kUp: return ChangeLine(-1);
    case kDown: return ChangeLine(+1);
    case kLeft: return Left(e);
    case kRight: return Right(e);
    case kIns:
    case kDel:
      // Columns 28 and 29 hold the drive prefix, which must not shift; editing starts at 30.
      if (e.drivePrefixed && s.cursorColumn <= 29) return Refuse();
      return key == kIns ? Ins(e) : Del(e);
    default: return Refuse();
  }
}

}  // namespace

// Settles slot and text index, describes the entry, then hands the key to one handler. keyText
// decides for Backspace and Enter, extendedKey for the rest.
void EditField() {
  ShellState& s = S();
  ApplySlotRule();
  // Checked before anything indexes textTable.
  if (s.textIndex < 0 || s.textIndex >= kTextTableSize) return Refuse();
  const Entry e = DescribeEntry();
  if (e.width <= 0) return Refuse();  // no entry field: nothing to edit

  if (s.keyText.size() == 1 && s.keyText[0] == kBackspace) {
    CloseInsertMode(e);
    Backspace(e);
  } else if (s.keyText.size() == 1 && s.keyText[0] == kEnter) {
    CloseInsertMode(e);
    ChangeLine(+1);
  } else if (s.extendedKey == 0) {
    if (s.keyText.empty() || static_cast<unsigned char>(s.keyText[0]) < ' ') return Refuse();
    Type(e);
  } else {
    ExtendedKey(e);
  }
  // Printing moved the cursor, so it returns to the entry, also after a handler refused the key.
  if (s.cursorRow >= 1 && s.cursorColumn >= 1) services::Locate(s.cursorRow, s.cursorColumn, false);
}

}  // namespace vorn::input
