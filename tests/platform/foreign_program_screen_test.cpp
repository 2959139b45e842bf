/*
 * Checks how a foreign program's terminal output turns into PC screen cells. PcCellOf converts a
 * single libvterm cell, and its tests feed it hand-made colours, attributes and code points.
 * ForeignScreen works in a fixed order: load() takes over a PC screen with its cursor, feed()
 * applies the program's bytes, and storeInto() writes the result back. The later tests follow that
 * path with no output, with scrolling output and with a program that uses the alternate screen.
 */
#include "platform/foreign_program_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::platform {
namespace {

VTermColor Indexed(int index) {
  VTermColor colour;
  vterm_color_indexed(&colour, static_cast<uint8_t>(index));
  return colour;
}

VTermColor Rgb(int red, int green, int blue) {
  VTermColor colour;
  vterm_color_rgb(&colour, static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
  return colour;
}

// The colour value is white for foreground and background alike; only the flag marks it as a
// default. The expected 0x07 therefore shows that the flag is looked at before the value, as plain
// white text would give 0x0f.
VTermColor Default(bool foreground) {
  VTermColor colour = Rgb(255, 255, 255);
  colour.type |= foreground ? VTERM_COLOR_DEFAULT_FG : VTERM_COLOR_DEFAULT_BG;
  return colour;
}

TEST(ForeignScreenCells, ColoursAndAttributesMapToThePcAttribute) {
  // The expected byte holds the foreground in the low four bits, the background in the next three
  // and blink in the top one. ANSI and PC numbering swap red and blue: ANSI red (1) on blue (4)
  // becomes 4 on 1, or 0x14. Reversing bright cyan on red puts cyan behind; three bits cannot hold
  // its brightness, which gives 0x34.
  struct Case {
    const char* what;
    VTermColor fg, bg;
    bool bold, reverse, blink;
    uint8_t expected;
  };
  const Case cases[] = {
      {"defaults", Default(true), Default(false), false, false, false, 0x07},
      {"ANSI red on ANSI blue", Indexed(1), Indexed(4), false, false, false, 0x14},
      {"ANSI yellow on cyan", Indexed(3), Indexed(6), false, false, false, 0x36},
      {"bright ANSI green", Indexed(10), Indexed(0), false, false, false, 0x0a},
      {"bright background loses its brightness", Indexed(7), Indexed(12), false, false, false, 0x17},
      {"bold base colour is bright", Indexed(4), Default(false), true, false, false, 0x09},
      {"bold default is white", Default(true), Default(false), true, false, false, 0x0f},
      {"bold bright stays", Indexed(11), Default(false), true, false, false, 0x0e},
      {"reverse swaps", Indexed(2), Indexed(5), false, true, false, 0x25},
      {"reverse defaults", Default(true), Default(false), false, true, false, 0x70},
      {"reverse of a bright foreground", Indexed(14), Indexed(1), false, true, false, 0x34},
      {"blink bit", Indexed(7), Indexed(1), false, false, true, 0xc7},
      {"256 colours: cube red", Indexed(196), Indexed(16), false, false, false, 0x04},
      {"256 colours: dark cube blue", Indexed(19), Indexed(232), false, false, false, 0x01},
      {"256 colours: light grey ramp", Indexed(250), Default(false), false, false, false, 0x07},
      {"RGB nearest", Rgb(160, 90, 10), Rgb(0, 0, 150), false, false, false, 0x16},
      {"RGB white on grey", Rgb(250, 250, 250), Rgb(90, 90, 90), false, false, false, 0x0f},
  };
  for (const Case& c : cases) {
    // Zeroed first, so attributes not set below are off and the character list ends after one
    // entry.
    VTermScreenCell cell{};
    cell.chars[0] = 'A';
    cell.fg = c.fg;
    cell.bg = c.bg;
    cell.attrs.bold = c.bold;
    cell.attrs.reverse = c.reverse;
    cell.attrs.blink = c.blink;
    const Cell pc = PcCellOf(cell);
    EXPECT_EQ(pc.attr, c.expected) << c.what;
    EXPECT_EQ(pc.ch, 'A') << c.what;
  }
}

TEST(ForeignScreenCells, CharactersBecomeCp437OrAQuestionMark) {
  struct Case {
    uint32_t codePoint;
    uint8_t expected;
  };
  // An empty cell becomes a blank, and 0x263a lands on 0x01, so the glyphs in the control range
  // count as characters. A code point with no CP437 match gives "?".
  const Case cases[] = {{0, ' '}, {'x', 'x'}, {0x2588, 0xdb}, {0x00e9, 0x82}, {0x263a, 0x01},
                        {0x4e2d, '?'}, {0xffffffff, ' '}};
  for (const Case& c : cases) {
    VTermScreenCell cell{};
    cell.chars[0] = c.codePoint;
    cell.fg = Default(true);
    cell.bg = Default(false);
    EXPECT_EQ(PcCellOf(cell).ch, c.expected) << std::hex << c.codePoint;
  }
}

// Characters run from 1 to 255 and attributes from 0 to 255. The cycles differ by one, so the
// pairs shift: cell 0 holds character 1 with attribute 0, cell 255 character 1 with attribute 255.
// Character 0 is left out; an empty cell reads back as a blank.
ScreenBuffer EveryCharacterAndAttribute() {
  ScreenBuffer screen;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const int i = r * kColumns + c;
      screen.cells[r][c] = Cell{static_cast<uint8_t>(i % 255 + 1), static_cast<uint8_t>(i % 256)};
    }
  screen.cursorRow = 17;
  screen.cursorColumn = 42;
  return screen;
}

TEST(ForeignScreen, ThePcScreenComesBackUnchangedWhenNothingIsWritten) {
  const ScreenBuffer original = EveryCharacterAndAttribute();
  ForeignScreen emulator;
  ASSERT_TRUE(emulator.ok());
  emulator.load(original);
  ScreenBuffer back;
  emulator.storeInto(back);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      ASSERT_EQ(back.cells[r][c], original.cells[r][c]) << r << "," << c << " ch " << int(original.cells[r][c].ch);
  EXPECT_EQ(back.cursorRow, 17);
  EXPECT_EQ(back.cursorColumn, 42);
}

TEST(ForeignScreen, OutputGoesOnAtTheCursorAndScrollsThePcScreen) {
  ScreenBuffer screen;
  for (int r = 0; r < kRows; ++r) screen.cells[r][0] = Cell{static_cast<uint8_t>('a' + r), 0x1e};
  // The cursor sits on the last row, so each of the two line ends scrolls. "one" is written from
  // column 3 of row 24 and ends in row 22, behind the "y" already there; "two" ends in row 23.
  screen.cursorRow = 24;
  screen.cursorColumn = 3;
  ForeignScreen emulator;
  emulator.load(screen);
  const std::string output = "one\r\n\x1b[31mtwo\x1b[0m\r\n";
  emulator.feed(output.data(), output.size());
  emulator.storeInto(screen);
  // Two lines scrolled off the top: row 0 is what was row 2.
  EXPECT_EQ(screen.cells[0][0], (Cell{'c', 0x1e}));
  EXPECT_EQ(screen.cells[21][0], (Cell{'x', 0x1e}));
  EXPECT_EQ(screen.cells[22][3], (Cell{'o', 0x07}));
  EXPECT_EQ(screen.cells[22][0], (Cell{'y', 0x1e}));
  EXPECT_EQ(screen.cells[23][0], (Cell{'t', 0x04}));
  EXPECT_EQ(screen.cells[24][0], (Cell{' ', 0x07}));
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 0);
}

TEST(ForeignScreen, AFullScreenProgramLeavesTheNormalScreenEvenWhenItEndsOnTheAlternate) {
  // Without the switch back, storeInto() must still deliver the normal screen, with the cursor
  // where it stood before the program and not behind "FULL SCREEN".
  for (const bool switchesBack : {true, false}) {
    SCOPED_TRACE(switchesBack);
    ScreenBuffer screen;
    screen.cells[0][0] = Cell{'P', 0x07};
    screen.cursorRow = 1;
    ForeignScreen emulator;
    emulator.load(screen);
    std::string output = "\x1b[?1049h\x1b[2J\x1b[HFULL SCREEN";
    if (switchesBack) output += "\x1b[?1049l";
    emulator.feed(output.data(), output.size());
    emulator.storeInto(screen);
    EXPECT_EQ(screen.cells[0][0], (Cell{'P', 0x07}));
    EXPECT_EQ(screen.cells[0][1], (Cell{' ', 0x07}));
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 0);
  }
}

}  // namespace
}  // namespace vorn::platform
