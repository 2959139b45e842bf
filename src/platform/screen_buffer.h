#pragma once
// The PC's text page: 80x25 cells of (CP437 character, attribute), as in video memory.
#include <cstdint>

namespace vorn::platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // PC attribute: bits 0-3 foreground, 4-6 background, 7 blink
  bool operator==(const Cell&) const = default;
};

// PC attribute from a foreground 0..31 (16 = blinking) and a background 0..7.
constexpr uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<uint8_t>(((foreground & 16) ? 0x80 : 0) | ((background & 7) << 4) | (foreground & 15));
}

// Plain data, so that it can live in the memory-mapped PC state shared by all programs.
struct ScreenBuffer {
  Cell cells[kRows][kColumns];
  uint8_t cursorRow = 0;  // 0-based
  uint8_t cursorColumn = 0;
  uint8_t cursorVisible = 1;
  uint8_t pendingWrap = 0;  // a character went into column 80: the next one starts a new row
  // Where the selection is while the cursor is hidden (the menu's prompt or selected
  // line): the terminal's cursor rests there, for screen readers and magnifiers to follow.
  // kNoFocus: wherever drawing ended.
  static constexpr uint8_t kNoFocus = 0xFF;
  uint8_t focusRow = kNoFocus;  // 0-based
  uint8_t focusColumn = 0;

  Cell& at(int row0, int column0) { return cells[row0][column0]; }
  const Cell& at(int row0, int column0) const { return cells[row0][column0]; }
  void fill(Cell c) {
    for (auto& row : cells)
      for (auto& cell : row) cell = c;
  }
};

}  // namespace vorn::platform
