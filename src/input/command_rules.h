#pragma once
// The DOS command shell's rules for its parameter lines: which entries start with a drive
// letter and a colon, where the cursor skips over fixed characters, and which characters
// each command accepts. Columns and rows are screen positions (from 1).
namespace vorn::input {

// The entry of this command, on this row, holds a drive prefix in columns 28 and 29.
bool IsDrivePrefixed(int commandNumber, int cursorRow);
// The column after a move to the right (or a typed character) lands on `column`.
int SkipRight(int commandNumber, int cursorRow, int column);
// The column after a move to the left lands on `column`.
int SkipLeft(int commandNumber, int column);
// The column of the separator the entry places itself (the "-" of a date, the ":" of a
// time or of a drive prefix) that the character `c` typed at the cursor names: the one
// the cursor stands on or has just skipped. 0 when `c` names none there.
int PlacedSeparatorColumn(int commandNumber, bool drivePrefixed, int cursorColumn, unsigned char c);
// Whether the (already upper-cased) character may be typed at the cursor.
bool CharacterAllowed(int commandNumber, int cursorRow, int cursorColumn, bool drivePrefixed, unsigned char c);

}  // namespace vorn::input
