// The console as DOS programs write to it: line ends (Linux's lone LF included), the
// wrap after column 80 when text comes one character at a time, Backspace back over a
// wrap, and the scroll at row 25.
#include <gtest/gtest.h>

#include "platform/screen_rows.h"
#include "platform/text_screen.h"

namespace vorn::platform {
namespace {

// Written one byte at a time through a new TextScreen each, as the console writes.
void WriteBytes(ScreenBuffer& buffer, std::string_view bytes) {
  for (char c : bytes) TextScreen(buffer).writeConsole(std::string_view(&c, 1));
}

TEST(Console, LineEndsWrapAndScroll) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> rows;  // from the top
    int cursorRow, cursorColumn;
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"CR LF", "ab\r\ncd", {"ab", "cd"}, 1, 2},
      {"lone LF starts the line at column 1", "ab\ncd\n", {"ab", "cd", ""}, 2, 0},
      {"lone CR goes back on the row", "abc\rX", {"Xbc"}, 0, 1},
      {"LF CR", "ab\n\rcd", {"ab", "cd"}, 1, 2},
      {"column 80 waits for the next character to wrap", eighty, {eighty, ""}, 0, 79},
      {"the 81st character starts row 2", eighty + "yz", {eighty, "yz"}, 1, 2},
      {"backspace rubs out over the wrap", eighty + "y\b \b\b \b", {std::string(79, 'x'), ""}, 0, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenBuffer buffer;
    buffer.fill(Cell{});
    WriteBytes(buffer, c.text);
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(RowText(buffer, static_cast<int>(r)), c.rows[r]) << r;
    EXPECT_EQ(buffer.cursorRow, c.cursorRow);
    EXPECT_EQ(buffer.cursorColumn, c.cursorColumn);
  }
}

TEST(Console, ScrollsAtRow25) {
  ScreenBuffer buffer;
  buffer.fill(Cell{});
  for (int i = 1; i <= 26; ++i) WriteBytes(buffer, "line " + std::to_string(i) + "\n");
  EXPECT_EQ(RowText(buffer, 0), "line 3");
  EXPECT_EQ(RowText(buffer, kRows - 2), "line 26");
  EXPECT_EQ(RowText(buffer, kRows - 1), "");
  EXPECT_EQ(buffer.cursorRow, kRows - 1);

  // A wrap on the last row scrolls too.
  WriteBytes(buffer, std::string(81, 'w'));
  EXPECT_EQ(RowText(buffer, kRows - 2), std::string(80, 'w'));
  EXPECT_EQ(RowText(buffer, kRows - 1), "w");
}

}  // namespace
}  // namespace vorn::platform
