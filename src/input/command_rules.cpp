#include "input/command_rules.h"

#include <array>

namespace vorn::input {
namespace {

struct SkipRule {
  int command;
  int row;  // 0: any row
  int from, to;
};

// Applied in this order. A move to 30 steps over the colon of a drive prefix; a move back
// to 28 keeps the cursor on an entry that holds one letter only; the date and time entries
// step over their separators at columns 30 and 33.
constexpr std::array<SkipRule, 16> kSkipRight{{
    {1, 0, 29, 30},
    {2, 21, 29, 28},
    {2, 23, 29, 30},
    {3, 21, 29, 28},
    {3, 23, 29, 30},
    {4, 0, 29, 30},
    {5, 0, 29, 28},
    {6, 0, 29, 28},
    {7, 0, 30, 31},
    {7, 0, 33, 34},
    {8, 0, 30, 31},
    {8, 0, 33, 34},
    {14, 0, 29, 30},
    {17, 21, 29, 28},
    {18, 23, 29, 30},
    {25, 21, 29, 30},
}};

}  // namespace

bool IsDrivePrefixed(int commandNumber, int cursorRow) {
  return (commandNumber >= 1 && commandNumber <= 8) || commandNumber == 14 ||
         (commandNumber == 18 && cursorRow == 23) || (commandNumber == 25 && cursorRow == 21);
}

int SkipRight(int commandNumber, int cursorRow, int column) {
  for (const SkipRule& rule : kSkipRight)
    if (rule.command == commandNumber && (rule.row == 0 || rule.row == cursorRow) && column == rule.from)
      column = rule.to;
  return column;
}

int SkipLeft(int commandNumber, int column) {
  if (commandNumber != 7 && commandNumber != 8) return column;
  if (column == 30) column = 29;
  if (column == 33) column = 32;
  return column;
}

int PlacedSeparatorColumn(int commandNumber, bool drivePrefixed, int cursorColumn, unsigned char c) {
  if (commandNumber == 7 || commandNumber == 8) {
    if (c != (commandNumber == 7 ? '-' : ':')) return 0;
    return cursorColumn == 31 || cursorColumn == 34 ? cursorColumn - 1 : 0;
  }
  // A one-letter drive entry keeps the cursor on its letter; the others skip to column 30.
  if (!drivePrefixed || c != ':') return 0;
  return cursorColumn == 28 || cursorColumn == 30 ? 29 : 0;
}

bool CharacterAllowed(int commandNumber, int cursorRow, int cursorColumn, bool drivePrefixed, unsigned char c) {
  if (commandNumber == 16) return true;  // the typing line takes every character
  if (c == ' ' && drivePrefixed && cursorColumn < 30) return false;
  if (c == '"' || c == ',' || c == '|' || c == '>') return false;
  if (commandNumber == 4 && cursorColumn == 28 && c != 'A' && c != 'B') return false;
  if (commandNumber == 7 && cursorColumn > 35) return false;
  if (commandNumber == 8 && cursorColumn > 36) return false;
  if (commandNumber == 17 && cursorRow != 23 && c != ' ' && c != 'A' && c != 'H' && c != 'N' && c != 'R')
    return false;
  return true;
}

}  // namespace vorn::input
