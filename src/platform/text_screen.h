#pragma once
// Teletype-style writing into a ScreenBuffer, as the BIOS and BASIC print to the text page:
// the text runs on at the cursor, wraps after column 80 and scrolls the page at the bottom.
#include <string_view>

#include "platform/screen_buffer.h"

namespace vorn::platform {

class TextScreen {
 public:
  explicit TextScreen(ScreenBuffer& buffer) : buf_(buffer) {}

  void setAttribute(uint8_t attr) { attr_ = attr; }
  uint8_t attribute() const { return attr_; }

  // Clears the page in the current attribute; cursor to the top left.
  void clear();
  // 0-based position; a pending wrap is cancelled.
  void moveTo(int row0, int column0);
  // Writes CP437 bytes at the cursor. Wrapping is lazy: a character written in column 80
  // leaves the cursor there and the next character starts the next row (scrolling at the
  // bottom), so printing exactly to column 80 of row 25 never scrolls.
  void write(std::string_view cp437);
  // Console semantics: CR, BS, BEL and TAB act as on a DOS console, LF starts a new line
  // (CR LF, LF and CR then LF all end a line alike); other bytes print. The pending wrap
  // lives in the buffer, so that writes one character at a time wrap as one text does.
  void writeConsole(std::string_view cp437);
  void newLine();
  void scrollUp();

  int row() const { return buf_.cursorRow; }
  int column() const { return buf_.cursorColumn; }
  ScreenBuffer& buffer() { return buf_; }

 private:
  void putGlyph(uint8_t ch);
  ScreenBuffer& buf_;
  uint8_t attr_ = 0x07;
};

}  // namespace vorn::platform
