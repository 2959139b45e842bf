#include "platform/text_screen.h"

#include <cstring>

namespace vorn::platform {

void TextScreen::clear() {
  buf_.fill(Cell{' ', attr_});
  buf_.focusRow = ScreenBuffer::kNoFocus;  // a new screen has its own selection
  moveTo(0, 0);
}

void TextScreen::moveTo(int row0, int column0) {
  if (row0 < 0) row0 = 0;
  if (row0 >= kRows) row0 = kRows - 1;
  if (column0 < 0) column0 = 0;
  if (column0 >= kColumns) column0 = kColumns - 1;
  buf_.cursorRow = static_cast<uint8_t>(row0);
  buf_.cursorColumn = static_cast<uint8_t>(column0);
  buf_.pendingWrap = 0;
}

void TextScreen::scrollUp() {
  std::memmove(&buf_.cells[0][0], &buf_.cells[1][0], sizeof(Cell) * kColumns * (kRows - 1));
  for (int c = 0; c < kColumns; ++c) buf_.cells[kRows - 1][c] = Cell{' ', attr_};
}

void TextScreen::newLine() {
  buf_.pendingWrap = 0;
  buf_.cursorColumn = 0;
  if (buf_.cursorRow + 1 >= kRows)
    scrollUp();
  else
    ++buf_.cursorRow;
}

void TextScreen::putGlyph(uint8_t ch) {
  if (buf_.pendingWrap) newLine();
  // The buffer is shared with the PC's other programs: never trust its cursor blindly.
  if (buf_.cursorRow >= kRows) buf_.cursorRow = kRows - 1;
  if (buf_.cursorColumn >= kColumns) buf_.cursorColumn = kColumns - 1;
  buf_.cells[buf_.cursorRow][buf_.cursorColumn] = Cell{ch, attr_};
  if (buf_.cursorColumn + 1 >= kColumns)
    buf_.pendingWrap = 1;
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
        buf_.pendingWrap = 0;
        break;
      case '\n':
        // The PC's drives hold Linux text files, whose lines end in a lone LF: a line
        // feed starts the next line at column 1, so CR LF and LF read alike.
        newLine();
        break;
      case '\b':
        // Back over the start of a row to the end of the one above, so that the line
        // editor's "\b \b" also rubs out a character its line wrapped before.
        if (buf_.pendingWrap)
          buf_.pendingWrap = 0;
        else if (buf_.cursorColumn > 0)
          --buf_.cursorColumn;
        else if (buf_.cursorRow > 0)
          --buf_.cursorRow, buf_.cursorColumn = kColumns - 1;
        break;
      case 7:
        break;  // the bell is the speaker's business
      case '\t':
        do putGlyph(' ');
        while (!buf_.pendingWrap && buf_.cursorColumn % 8 != 0);
        break;
      default:
        putGlyph(ch);
    }
  }
}

}  // namespace vorn::platform
