/*
 * Checks the terminal renderer by playing its bytes into a libvterm emulator and comparing the
 * resulting cells with the PC screen. A PcState holds both the page wanted (screen) and the page
 * the terminal is taken to show (shown, shownValid), so clearing shownValid forces a full repaint
 * and a further call gives just the differences. frame() returns the bytes; present() and settle()
 * write them to a descriptor, read here through a pipe. Frames must be fed in order, since each
 * builds on the last. Terminfo padding, monochrome attributes and character sets are tested too.
 */
#include "platform/terminal_display.h"

#include <unistd.h>
#include <vterm.h>

#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"

namespace vorn::platform {
namespace {

// A terminal emulator that the renderer's bytes are fed into; reads cells back as PC
// characters and attributes.
class Emulator {
 public:
  explicit Emulator(int rows = kRows, int columns = kColumns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table, so it must outlive the constructor. One static
    // table serves all emulators because the user pointer passed at registration tells the
    // callback which instance to update.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // The cell as the PC would hold it: CP437 character and attribute.
  Cell cell(int row0, int column0) const {
    // An empty cell (chars[0] of 0) reads as a blank, and a character that the code page lacks as
    // '?'. Bold counts as the 8 of a bright foreground, so yellow on blue gives 0x1e whether it
    // came as bold colour 3 or as colour 11.
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row0, column0}, &c);
    uint8_t ch = c.chars[0] ? UnicodeToCp437(c.chars[0]).value_or('?') : ' ';
    int fg = Pc(c.fg, 7) | (c.attrs.bold ? 8 : 0);
    // Background brightness is masked off because bit 7 of a PC attribute means blink here,
    // leaving three bits for the background.
    int bg = Pc(c.bg, 0) & 7;
    return Cell{ch, static_cast<uint8_t>((c.attrs.blink ? 0x80 : 0) | (bg << 4) | fg)};
  }
  // One code page byte per column, control values and trailing blanks included, so the result has
  // exactly the asked number of characters.
  std::string row(int row0, int columns = kColumns) const {
    std::string text;
    for (int c = 0; c < columns; ++c) text += static_cast<char>(cell(row0, c).ch);
    return text;
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursorVisible = true;

 private:
  static int Pc(const VTermColor& colour, int fallback) {
    // ANSI numbers have red as 1 and blue as 4, the PC the reverse, so the table swaps those two
    // bits: ANSI 3 becomes 6, and ANSI 11 becomes 6 | 8 = 14. A colour not given by index, such as
    // the terminal's default, takes the fallback.
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
    int index = colour.indexed.idx;
    return kAnsiToPc[index & 7] | (index >= 8 ? 8 : 0);
  }
  VTerm* vt_;
  VTermScreen* screen_;
};

void ExpectScreenShown(const Emulator& emulator, const ScreenBuffer& screen) {
  // Every differing cell is counted, but only the first five are described, so that a page gone
  // wrong does not flood the log.
  int wrong = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Cell want = screen.cells[r][c];
      // Character 0 shows as a blank, and the emulator can only report it as a space.
      if (want.ch == 0) want.ch = ' ';
      Cell got = emulator.cell(r, c);
      if (!(got == want) && ++wrong <= 5)
        ADD_FAILURE() << "cell " << r << "," << c << ": got ch " << int(got.ch) << " attr 0x" << std::hex
                      << int(got.attr) << ", want ch " << std::dec << int(want.ch) << " attr 0x" << std::hex
                      << int(want.attr);
    }
  EXPECT_EQ(wrong, 0);
}

// A page with every character and many attributes.
void FillPattern(ScreenBuffer& screen) {
  // The characters run on from row to row, so the first four rows already hold all 256. The
  // attribute steps by 3 from column to column, so neighbours always differ and the renderer has
  // to change its pen at each cell.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      screen.cells[r][c] = Cell{static_cast<uint8_t>((r * kColumns + c) % 256),
                                static_cast<uint8_t>((r * 7 + c * 3) % 256)};
}

// Xterm without the bright colour numbers. A bright foreground can then come back as bold, which
// Emulator::cell turns into the same attribute, so both variants are held to the same screen.
TerminalCapabilities EightColours() {
  TerminalCapabilities caps = TerminalCapabilities::Xterm();
  caps.sixteenColours = false;
  return caps;
}

class RendererWithCapabilities : public ::testing::TestWithParam<bool> {
 protected:
  TerminalCapabilities caps() const { return GetParam() ? TerminalCapabilities::Xterm() : EightColours(); }
};

TEST_P(RendererWithCapabilities, FullRepaintShowsEveryGlyphAndColour) {
  PcState state;
  ResetPcState(state);
  FillPattern(state.screen);
  // With the shown page marked invalid, frame() may not rely on anything being on the terminal and
  // must draw every cell.
  state.shownValid = 0;
  TerminalDisplay display(caps(), -1, -1);
  Emulator emulator;
  emulator.feed(display.frame(state));
  ExpectScreenShown(emulator, state.screen);
  EXPECT_EQ(state.shownValid, 1);
  // Characters 0 to 3 stand in the first four cells; the 0 reads back as a blank.
  EXPECT_EQ(emulator.row(0, 4), std::string("    ").replace(1, 3, "\x01\x02\x03"));
  // Row 2, column 45 is character 2 * 80 + 45 = 205, or 0xcd.
  EXPECT_EQ(emulator.cell(2, 45).ch, 0xcd);  // a box-drawing double line
}

TEST_P(RendererWithCapabilities, IncrementalFramesKeepTheTerminalInStep) {
  PcState state;
  ResetPcState(state);
  state.shownValid = 0;
  TerminalDisplay display(caps(), -1, -1);
  Emulator emulator;
  emulator.feed(display.frame(state));
  // The fixed seed makes a failing round repeatable. The generator returns the seed without its
  // low 8 bits, since the low bits of such a sequence repeat after very few steps.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int round = 0; round < 40; ++round) {
    // Scattered cells, short runs, runs to the end of a row and blink on and off.
    int changes = 1 + next() % 60;
    for (int i = 0; i < changes; ++i) {
      int r = next() % kRows, c = next() % kColumns, run = 1 + next() % 6;
      uint8_t attr = static_cast<uint8_t>(next());
      // A run shares one attribute while its characters vary, and is cut at the right edge rather
      // than carried into the next row.
      for (int k = 0; k < run && c + k < kColumns; ++k)
        state.screen.cells[r][c + k] = Cell{static_cast<uint8_t>(next()), attr};
    }
    emulator.feed(display.frame(state));
    ExpectScreenShown(emulator, state.screen);
    // Later frames build on this one, so going on after a mismatch would only report the same
    // damage again.
    if (HasFailure()) FAIL() << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, RendererWithCapabilities, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sixteen" : "EightWithBold"; });

TEST(TerminalDisplay, OneChangedCellWritesFewBytesAndNoChangeWritesNothing) {
  PcState state;
  ResetPcState(state);
  FillPattern(state.screen);
  state.screen.cursorVisible = 0;
  state.shownValid = 0;
  TerminalDisplay display(TerminalCapabilities::Xterm(), -1, -1);
  Emulator emulator;
  std::string full = display.frame(state);
  EXPECT_GT(full.size(), 4000u);
  emulator.feed(full);

  // The first call recorded the page as shown, so an unchanged screen leaves no difference to
  // send.
  EXPECT_EQ(display.frame(state), "");
  state.screen.cells[12][40] = Cell{'X', 0x4f};
  std::string one = display.frame(state);
  // Thirty bytes leave room for a cursor move such as ESC[13;41H, a colour change and the
  // character, but not for redrawing the row.
  EXPECT_LT(one.size(), 30u) << one.size();
  emulator.feed(one);
  EXPECT_EQ(emulator.cell(12, 40), (Cell{'X', 0x4f}));
  ExpectScreenShown(emulator, state.screen);
}

TEST(TerminalDisplay, CursorFollowsTheScreenAndIsShownOnlyWhenAsked) {
  PcState state;
  ResetPcState(state);
  state.shownValid = 0;
  state.screen.cursorRow = 9;
  state.screen.cursorColumn = 19;
  state.screen.cursorVisible = 1;
  TerminalDisplay display(TerminalCapabilities::Xterm(), -1, -1);
  Emulator emulator;
  emulator.feed(display.frame(state));
  EXPECT_TRUE(emulator.cursorVisible);
  EXPECT_EQ(emulator.cursor().row, 9);
  EXPECT_EQ(emulator.cursor().col, 19);

  // Writing a cell elsewhere must leave the cursor where the program put it.
  state.screen.cells[0][0] = Cell{'A', 0x07};
  // Printing moves the terminal's own cursor, so the frame has to end by moving it back.
  emulator.feed(display.frame(state));
  EXPECT_EQ(emulator.cursor().row, 9);
  EXPECT_EQ(emulator.cursor().col, 19);

  state.screen.cursorVisible = 0;
  std::string hide = display.frame(state);
  emulator.feed(hide);
  EXPECT_FALSE(emulator.cursorVisible);
  EXPECT_EQ(display.frame(state), "");  // hidden and unchanged: nothing to say
}

TEST(TerminalDisplay, ChildContinuesFromTheSharedShownFrame) {
  PcState state;
  ResetPcState(state);
  state.shownValid = 0;
  Emulator emulator;
  {
    TerminalDisplay parent(TerminalCapabilities::Xterm(), -1, -1);
    FillPattern(state.screen);
    emulator.feed(parent.frame(state));
  }
  TerminalDisplay child(TerminalCapabilities::Xterm(), -1, -1);
  // The child object has seen no frame itself; that the rest is already drawn it can learn only
  // from the state. The bottom right cell is also the place where a wrap would scroll the page,
  // which the full comparison would reveal.
  state.screen.cells[24][79] = Cell{'Z', 0x1e};
  std::string update = child.frame(state);
  EXPECT_LT(update.size(), 30u) << "the child must not repaint everything";
  emulator.feed(update);
  ExpectScreenShown(emulator, state.screen);
}

// A pipe the display writes into; drain() reads what has arrived.
struct OutputPipe {
  // The -1 marks an end that was never opened, so the destructor closes only what open() obtained.
  int readFd = -1, writeFd = -1;
  bool open() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    readFd = fds[0];
    writeFd = fds[1];
    return true;
  }
  std::string drain() const {
    char buffer[65536];
    // The pipe is a blocking one: call this only after something was written, or the test hangs. A
    // single read takes up to 65536 bytes of what is waiting.
    const ssize_t n = ::read(readFd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  ~OutputPipe() {
    if (readFd >= 0) ::close(readFd);
    if (writeFd >= 0) ::close(writeFd);
  }
};

// The PC's Caps Lock shows in the terminal's title, and only when it changes; the user's
// own title is kept and comes back at the end. A terminal without a title gets none.
TEST(TerminalDisplay, CapsLockShowsInTheTitle) {
  OutputPipe pipe;
  ASSERT_TRUE(pipe.open());
  auto drain = [&] { return pipe.drain(); };
  PcState state;
  ResetPcState(state);
  const TerminalCapabilities caps = TerminalCapabilities::Xterm();
  TerminalDisplay display(caps, -1, pipe.writeFd);
  display.present(state);
  EXPECT_NE(drain().find("\x1b]2;DOS VORN\x07"), std::string::npos);
  state.keyboardFlags |= kCapsLockFlag;  // switched by a key: nothing else changed
  display.settle(state);
  // An exact comparison, because settle() must send the title alone and no part of the page.
  EXPECT_EQ(drain(), "\x1b]2;DOS VORN - CAPS\x07");
  // A changed cell makes sure that present() writes something; without it drain() would wait on an
  // empty pipe.
  state.screen.cells[0][0].ch = 'x';
  display.present(state);
  EXPECT_EQ(drain().find("\x1b]2;"), std::string::npos);  // unchanged: not sent again
  EXPECT_NE(TerminalRestoreBytes(caps).find(caps.restoreTitle), std::string::npos);
  EXPECT_FALSE(caps.restoreTitle.empty());

  TerminalCapabilities plain = caps;
  // Empty strings are how the capabilities say that the terminal has no title.
  plain.titleStart = plain.titleEnd = plain.saveTitle = plain.restoreTitle = "";
  ResetPcState(state);
  TerminalDisplay console(plain, -1, pipe.writeFd);
  console.present(state);
  EXPECT_EQ(drain().find("\x1b]2;"), std::string::npos);
}

TEST(TerminalDisplay, TooSmallTerminalGetsANoticeThenAFullRepaint) {
  OutputPipe pipe;
  ASSERT_TRUE(pipe.open());
  auto drain = [&] { return pipe.drain(); };
  PcState state;
  ResetPcState(state);
  FillPattern(state.screen);
  state.shownValid = 1;  // as if an earlier frame were on the terminal
  TerminalDisplay display(TerminalCapabilities::Xterm(), -1, pipe.writeFd);

  display.setTerminalSize(20, 60);
  display.present(state);
  // The notice overwrote the page, so the earlier frame can no longer serve as a base for
  // differences.
  EXPECT_EQ(state.shownValid, 0);
  Emulator small(20, 60);
  small.feed(drain());
  std::string shown;
  // The bar between rows makes a wrapped sentence fail the search. The first sentence is 60
  // characters long and just fits this width.
  for (int r = 0; r < 4; ++r) shown += small.row(r, 60) + "|";
  EXPECT_NE(shown.find("DOS VORN needs a terminal of at least 80 columns and 25 rows"), std::string::npos) << shown;
  EXPECT_NE(shown.find("enlarge this window"), std::string::npos) << shown;
  // Writes are counted instead of drained, since reading the pipe when nothing was sent would
  // block.
  const int writesBefore = display.writes();
  display.present(state);  // still too small: no flood of notices
  EXPECT_EQ(display.writes(), writesBefore);

  display.setTerminalSize(30, 100);
  display.present(state);
  EXPECT_EQ(display.writes(), writesBefore + 1) << "one write per flush";
  EXPECT_EQ(state.shownValid, 1);
  // A blank emulator shows that this one write holds the whole page. It is larger than the PC's
  // screen, which is compared from the top left corner.
  Emulator large(30, 100);
  large.feed(drain());
  ExpectScreenShown(large, state.screen);
}

}  // namespace
}  // namespace vorn::platform

namespace vorn::platform {
namespace {

// vt100's terminfo asks for delays ("$<5>" after a cursor move): they are carried out by
// terminfo, never sent as text.
TEST(TerminalCapabilities, TerminfoPaddingNeverReachesTheTerminal) {
  const char* oldTerm = std::getenv("TERM");
  // Copied before setenv, which may invalidate the pointer from getenv; afterwards oldTerm serves
  // only to tell whether TERM was set.
  const std::string saved = oldTerm ? oldTerm : "";
  ::setenv("TERM", "vt100", 1);
  const TerminalCapabilities caps = TerminalCapabilities::FromTerminfo(STDERR_FILENO);
  if (oldTerm) ::setenv("TERM", saved.c_str(), 1);
  else ::unsetenv("TERM");
  std::vector<std::string> all = {caps.enterScreen, caps.exitScreen, caps.hideCursor, caps.showCursor,
                                  caps.resetAttributes, caps.blink, caps.bold, caps.clearScreen};
  all.insert(all.end(), caps.moveTo.begin(), caps.moveTo.end());
  for (const std::string& s : all) EXPECT_EQ(s.find("$<"), std::string::npos) << s;
  // cursorTo counts from 0 and the terminal from 1, so row 4, column 9 becomes 5;10. The move must
  // stand at the very start of the string.
  EXPECT_EQ(caps.cursorTo(4, 9).find("\x1b[5;10H"), 0u) << caps.cursorTo(4, 9);
}

}  // namespace
}  // namespace vorn::platform

namespace vorn::platform {
namespace {

struct MonoLook {
  bool bold, underline, reverse, blink;
};

// The PC's monochrome adapter's reading of an attribute.
MonoLook MonochromeLook(uint8_t attr) {
  // Foreground 0 on any background but 0 is reverse, and foreground 1 is underlined; other colours
  // look plain. So 0x70 is reverse, 0x01 underlined, 0x89 bold, underlined and blinking, and 0x00
  // none of these.
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool reverse = fg == 0 && bg != 0;
  return {(attr & 8) != 0, fg == 1 && !reverse, reverse, (attr & 0x80) != 0};
}

// How many SGR parameters in the bytes set a colour (30-49, 90-107).
int ColourSettings(const std::string& bytes) {
  static const std::regex sgr("\x1b\\[([0-9;:]*)m");
  int count = 0;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
    std::stringstream parameters((*it)[1].str());
    for (std::string p; std::getline(parameters, p, ';');) {
      // An empty parameter means 0, a reset. In "0;1;37;44" the 37 and 44 count, giving 2. With
      // colons, atoi stops at the first one, so "38:5:12" counts once as 38.
      const int n = p.empty() ? 0 : std::atoi(p.c_str());
      count += (n >= 30 && n <= 49) || (n >= 90 && n <= 107);
    }
  }
  return count;
}

TerminalCapabilities Monochrome() {
  TerminalCapabilities caps = TerminalCapabilities::Xterm();
  caps.monochrome = true;
  return caps;
}

// Every cell shows the monochrome look of its attribute and no colour, frame after frame
// (the pen is carried from cell to cell, so a missed reset shows as a wrong look).
TEST(MonochromeDisplay, ShowsThePcsMonochromeAttributesAndNoColour) {
  PcState state;
  ResetPcState(state);
  state.shownValid = 0;
  TerminalDisplay display(Monochrome(), -1, -1);
  // A bare libvterm screen is used because Emulator::cell folds everything into a PC attribute and
  // would lose underline and reverse.
  VTerm* vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 200; ++i)
      state.screen.cells[next() % kRows][next() % kColumns] = Cell{'x', static_cast<uint8_t>(next())};
    const std::string bytes = display.frame(state);
    EXPECT_EQ(ColourSettings(bytes), 0) << "round " << round;
    vterm_input_write(vt, bytes.data(), bytes.size());
    int wrong = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        const MonoLook want = MonochromeLook(state.screen.cells[r][c].attr);
        const bool ok = bool(cell.attrs.bold) == want.bold && (cell.attrs.underline != 0) == want.underline &&
                        bool(cell.attrs.reverse) == want.reverse && bool(cell.attrs.blink) == want.blink;
        if (!ok && ++wrong <= 3)
          ADD_FAILURE() << "round " << round << " cell " << r << "," << c << " attr 0x" << std::hex
                        << int(state.screen.cells[r][c].attr);
      }
    if (wrong) break;
  }
  vterm_free(vt);
}

TEST(MonochromeDisplay, NoUnderlineWhereTheTerminalHasNone) {
  TerminalCapabilities caps = Monochrome();
  caps.underline.clear();
  PcState state;
  ResetPcState(state);
  state.shownValid = 0;
  // Attribute 0x01 is the one that asks for underlining; with the capability empty, the underline
  // sequence must not be sent.
  state.screen.cells[0][0] = Cell{'u', 0x01};
  TerminalDisplay display(caps, -1, -1);
  EXPECT_EQ(display.frame(state).find("\x1b[4m"), std::string::npos);
}

// What the terminal gets for box lines and letters in each character set.
TEST(TerminalCharsets, LinesAndLettersReachTheTerminalInItsCharacterSet) {
  struct Case {
    TerminalCharset charset;
    std::string want;
  };
  // A corner, a double line, a shade, an accented letter, the PC's smiling face.
  const uint8_t glyphs[] = {0xC9, 0xCD, 0xB1, 0x82, 0x01};
  for (const Case& c : {Case{TerminalCharset::Utf8, "\u2554\u2550\u2592\u00e9\u263a"},
                        Case{TerminalCharset::Ascii, "+=#eo"}, Case{TerminalCharset::Cp437, "\xC9\xCD\xB1\x82o"}}) {
    PcState state;
    ResetPcState(state);
    state.shownValid = 1;
    // Taking the current page as already shown limits the output to the five cells set next. They
    // are adjacent and share an attribute, so their characters arrive as one unbroken string.
    state.shown = state.screen;
    for (int i = 0; i < 5; ++i) state.screen.cells[3][10 + i] = Cell{glyphs[i], 0x07};
    TerminalCapabilities caps = TerminalCapabilities::Xterm();
    caps.charset = c.charset;
    TerminalDisplay display(caps, -1, -1);
    // In the CP437 case the glyphs go out as their own bytes, except 0x01: as a raw byte it would
    // be a control character, so it becomes 'o' as in ASCII.
    const std::string bytes = display.frame(state);
    EXPECT_NE(bytes.find(c.want), std::string::npos) << static_cast<int>(c.charset);
  }
  // In ASCII every glyph of the code page keeps a printable character.
  for (int b = 0; b < 256; ++b) {
    const char ascii = Cp437ToAscii(static_cast<uint8_t>(b));
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << b;
    // Codes 0x20 to 0x7E are the same in ASCII and must map to themselves; 0x7F is left out, being
    // a control code in ASCII.
    if (b >= ' ' && b < 0x7F) {
      EXPECT_EQ(ascii, static_cast<char>(b));
    }
  }
}

// A hidden cursor rests where the screen's selection is, after whatever was drawn.
TEST(TerminalDisplay, HiddenCursorRestsOnTheFocus) {
  PcState state;
  ResetPcState(state);
  state.shownValid = 0;
  state.screen.cursorVisible = 0;
  state.screen.focusRow = 24;
  state.screen.focusColumn = 31;
  TerminalDisplay display(TerminalCapabilities::Xterm(), -1, -1);
  Emulator emulator;
  emulator.feed(display.frame(state));
  EXPECT_FALSE(emulator.cursorVisible);
  EXPECT_EQ(emulator.cursor().row, 24);
  EXPECT_EQ(emulator.cursor().col, 31);
  state.screen.cells[1][70] = Cell{'9', 0x1f};  // the clock in the header ticks
  emulator.feed(display.frame(state));
  EXPECT_EQ(emulator.cursor().row, 24);
  EXPECT_EQ(emulator.cursor().col, 31);
  // Only the focus changes here and no cell does, so the frame must carry a cursor move even with
  // nothing to draw.
  state.screen.focusRow = 2;
  state.screen.focusColumn = 35;
  emulator.feed(display.frame(state));
  EXPECT_EQ(emulator.cursor().row, 2);
  EXPECT_EQ(emulator.cursor().col, 35);
}

}  // namespace
}  // namespace vorn::platform
