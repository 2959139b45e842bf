#include "platform/text_screen.h"

#include <cstring>

namespace vorn::platform {

void TextScreen::clear() {
  buf_.fill(Cell{' ', attr_});
  moveTo(0, 0);
}

void TextScreen::moveTo(int row0, int column0) {
  if (row0 < 0) row0 = 0;
  if (row0 >= kRows) row0 = kRows - 1;
  if (column0 < 0) column0 = 0;
  if (column0 >= kColumns) column0 = kColumns - 1;
  buf_.cursorRow = static_cast<uint8_t>(row0);
  buf_.cursorColumn = static_cast<uint8_t>(column0);
  pendingWrap_ = false;
}

void TextScreen::scrollUp() {
  std::memmove(&buf_.cells[0][0], &buf_.cells[1][0], sizeof(Cell) * kColumns * (kRows - 1));
  for (int c = 0; c < kColumns; ++c) buf_.cells[kRows - 1][c] = Cell{' ', attr_};
}

void TextScreen::newLine() {
  pendingWrap_ = false;
  buf_.cursorColumn = 0;
  if (buf_.cursorRow + 1 >= kRows)
    scrollUp();
  else
    ++buf_.cursorRow;
}

void TextScreen::putGlyph(uint8_t ch) {
  if (pendingWrap_) newLine();
  buf_.cells[buf_.cursorRow][buf_.cursorColumn] = Cell{ch, attr_};
  if (buf_.cursorColumn + 1 >= kColumns)
    pendingWrap_ = true;
  else
    ++buf_.cursorColumn;
}

void TextScreen::write(std::string_view cp437) {
  for (unsigned char ch : cp437) putGlyph(ch);
}

void TextScreen::writeConsole(std::string_view cp437) {
  for (unsigned char ch : cp437) {
    switch (ch) {
      case '\r':
        buf_.cursorColumn = 0;
        pendingWrap_ = false;
        break;
      case '\n': {
        int col = pendingWrap_ ? 0 : buf_.cursorColumn;
        newLine();
        buf_.cursorColumn = static_cast<uint8_t>(col);
        break;
      }
      case '\b':
        if (pendingWrap_)
          pendingWrap_ = false;
        else if (buf_.cursorColumn > 0)
          --buf_.cursorColumn;
        break;
      case 7:
        break;  // the bell is the speaker's business
      case '\t':
        do putGlyph(' ');
        while (!pendingWrap_ && buf_.cursorColumn % 8 != 0);
        break;
      default:
        putGlyph(ch);
    }
  }
}

}  // namespace vorn::platform
