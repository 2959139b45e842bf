/*
 * Keeps a libvterm terminal emulator in step with a program's output and turns its final picture
 * into PC text cells. load paints the PC screen into the emulator as escape sequences, feed passes
 * output on to it, and storeInto copies cells and cursor back, so they are called in that order.
 * On the way back PcCellOf builds each cell, with PcColourOf reducing its colours to the 16 PC
 * ones. A callback records whether the alternate screen is showing, which storeInto needs to know
 * before it copies.
 */
#include "platform/foreign_program_screen.h"

#include <climits>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/pc_state.h"
#include "platform/terminal_display.h"

namespace vorn::platform {
namespace {

struct Rgb {
  int red, green, blue;
};

// The VGA text palette, in PC colour order.
constexpr Rgb kPcPalette[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// ANSI colour order (black red green yellow blue magenta cyan white) to PC order.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The xterm 256-colour palette beyond the first 16: a 6x6x6 cube, then 24 greys.
Rgb XtermColour(int index) {
  // Takes indexes from 16 to 255. The greys run from 8 at 232 to 238 at 255.
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  // Index 208 gives 192, whose base-6 digits are 5, 2 and 0: red 255, green 135, blue 0.
  const int cube = index - 16;
  return {kLevels[cube / 36], kLevels[(cube / 6) % 6], kLevels[cube % 6]};
}

}  // namespace

int NearestPcColour(uint8_t red, uint8_t green, uint8_t blue) {
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    const long dr = kPcPalette[i].red - red, dg = kPcPalette[i].green - green, db = kPcPalette[i].blue - blue;
    const long distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lower colour number wins a tie: 255, 135, 0 is 9725 away from both 6
    // (brown) and 12 (light red), and becomes 6.
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return best;
}

int PcColourOf(const VTermColor& colour, int fallback) {
  // Tested first because a default colour also carries an index or RGB value, which would
  // otherwise be converted in place of the fallback.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    const int index = colour.indexed.idx;
    // The low three bits are reordered and the brightness bit is kept: ANSI 9 has low bits 1,
    // which map to 4, and with 8 added gives PC colour 12.
    if (index < 16) return kAnsiToPc[index & 7] | (index & 8);
    const Rgb rgb = XtermColour(index);
    return NearestPcColour(static_cast<uint8_t>(rgb.red), static_cast<uint8_t>(rgb.green),
                           static_cast<uint8_t>(rgb.blue));
  }
  return NearestPcColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

Cell PcCellOf(const VTermScreenCell& cell) {
  Cell out;
  const uint32_t cp = cell.chars[0];
  if (cp == 0 || cp > 0x10FFFF) out.ch = ' ';  // never written, or the right half of a wide glyph
  else out.ch = UnicodeToCp437(static_cast<char32_t>(cp)).value_or('?');
  int foreground = PcColourOf(cell.fg, 7);
  int background = PcColourOf(cell.bg, 0);
  // Bold brightens the foreground before the swap, so it belongs to the text colour. Bold red on
  // black is 12 on 0; reversed it becomes 0 on 12, and the mask below leaves attribute 0x40.
  if (cell.attrs.bold && foreground < 8) foreground |= 8;
  if (cell.attrs.reverse) std::swap(foreground, background);
  // Bit 7 means blinking, which leaves three bits for the background: bright backgrounds fall back
  // to their dark form.
  out.attr = static_cast<uint8_t>((cell.attrs.blink ? 0x80 : 0) | ((background & 7) << 4) | foreground);
  return out;
}

ForeignScreen::ForeignScreen() {
  vt_ = vterm_new(kRows, kColumns);
  // With no emulator the object stays usable but idle: feed, storeInto and the destructor each
  // test vt_.
  if (!vt_) return;
  vterm_set_utf8(vt_, 1);
  // Answers to the program's queries come from the real terminal; these are dropped.
  vterm_output_set_callback(vt_, [](const char*, size_t, void*) {}, nullptr);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer, not a copy. One table serves all objects, since
  // each passes itself as the user pointer; for the same reason an object must stay at its
  // address.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_ALTSCREEN) static_cast<ForeignScreen*>(user)->alternateScreen = value->boolean;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Gives the emulator a second buffer, so a full-screen program does not draw over the contents
  // that load put on the normal one.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

ForeignScreen::~ForeignScreen() {
  if (vt_) vterm_free(vt_);
}

void ForeignScreen::load(const ScreenBuffer& screen) {
  // The renderer's full repaint, in xterm's sequences (which the emulator speaks).
  auto state = std::make_unique<PcState>();
  state->screen = screen;
  state->shownValid = 0;
  TerminalDisplay renderer(TerminalCapabilities::Xterm(), -1, -1);
  std::string bytes = renderer.frame(*state);
  const int row = screen.cursorRow < kRows ? screen.cursorRow : kRows - 1;
  const int column = screen.cursorColumn < kColumns ? screen.cursorColumn : kColumns - 1;
  // Resets the attributes so the program does not inherit the last painted cell's colours, then
  // places the cursor. The sequence counts from 1: row 24, column 79 is sent as 25;80.
  bytes += "\x1b[0m\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  feed(bytes.data(), bytes.size());
}

void ForeignScreen::feed(const char* bytes, size_t size) {
  if (vt_ && size > 0) vterm_input_write(vt_, bytes, size);
}

void ForeignScreen::storeInto(ScreenBuffer& screen) {
  if (!vt_) return;
  if (alternateScreen) {
    // Left on the alternate screen (the program ended without switching back).
    static constexpr char kBack[] = "\x1b[?1049l";
    // Going through feed brings the normal screen back before the cells are read, and the callback
    // clears alternateScreen on the way.
    feed(kBack, sizeof kBack - 1);
  }
  vterm_screen_flush_damage(screen_);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      screen.cells[r][c] = PcCellOf(cell);
    }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  // Clamped before narrowing, because a negative or too large position would otherwise wrap into a
  // wrong uint8_t.
  screen.cursorRow = static_cast<uint8_t>(cursor.row < 0 ? 0 : cursor.row < kRows ? cursor.row : kRows - 1);
  screen.cursorColumn = static_cast<uint8_t>(cursor.col < 0 ? 0 : cursor.col < kColumns ? cursor.col : kColumns - 1);
  screen.pendingWrap = 0;
}

}  // namespace vorn::platform
