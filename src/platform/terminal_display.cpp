#include "platform/terminal_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/fd_io.h"
#include "platform/foreign_program_relay.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"
#include "platform/terminal_session.h"

namespace vorn::platform {
namespace {

// PC colour order (black blue green cyan red magenta brown grey) to ANSI order
// (black red green yellow blue magenta cyan white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Runs of unchanged cells at most this long between changed ones are rewritten rather
// than jumped over: a cursor move costs more bytes.
constexpr int kJoinGap = 4;

volatile sig_atomic_t gResized = 1;
void OnWindowChange(int) { gResized = 1; }

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalCapabilities caps, int inFd, int outFd)
    : caps_(std::move(caps)), inFd_(inFd), outFd_(outFd) {
  if (::isatty(outFd_)) {
    struct sigaction action {};
    action.sa_handler = OnWindowChange;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
  }
  gResized = 1;
}

TerminalDisplay::~TerminalDisplay() = default;

void TerminalDisplay::setTerminalSize(int rows, int columns) {
  fixedSize_ = rows > 0;
  if (fixedSize_) {
    rows_ = rows;
    columns_ = columns;
  }
  gResized = 1;
}

void TerminalDisplay::checkSize(PcState& state) {
  if (!gResized && !fixedSize_) return;
  gResized = 0;
  int rows = rows_, columns = columns_;
  if (!fixedSize_) {
    struct winsize size {};
    if (::ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    }
  }
  if (rows != rows_ || columns != columns_ || noticeShown_) {
    // Terminals may reflow or clear on a resize: what they show is no longer known.
    state.shownValid = 0;
    noticeShown_ = noticeShown_ && (rows == rows_ && columns == columns_);
  }
  rows_ = rows;
  columns_ = columns;
}

// The PC had a Caps Lock light; the terminal's title stands in for it. The bytes that
// bring the title up to date (empty when it is).
std::string TerminalDisplay::capsTitle(PcState& state) {
  if (caps_.titleStart.empty()) return {};
  const uint8_t want = (state.keyboardFlags & kCapsLockFlag) ? 2 : 1;
  if (state.titleCaps == want) return {};
  state.titleCaps = want;
  return caps_.titleStart + (want == 2 ? "DOS VORN - CAPS" : "DOS VORN") + caps_.titleEnd;
}

void TerminalDisplay::present(PcState& state) {
  checkSize(state);
  const std::string title = capsTitle(state);
  if (rows_ < kRows || columns_ < kColumns) {
    state.shownValid = 0;  // repaint in full once the size is right
    if (!noticeShown_) {
      noticeShown_ = writeOut(title + noticeFrame());
      pen_ = Pen{};
      cursorRow_ = cursorColumn_ = -1;
    } else if (!title.empty()) {
      writeOut(title);
    }
    return;
  }
  noticeShown_ = false;
  std::string bytes = title + frame(state);
  if (!bytes.empty() && !writeOut(bytes)) {
    state.shownValid = 0;  // the terminal got some part of it at most
    pen_ = Pen{};
    cursorRow_ = cursorColumn_ = -1;
  }
}

bool TerminalDisplay::settle(PcState& state) {
  // A key read may have switched Caps Lock.
  if (const std::string title = capsTitle(state); !title.empty()) writeOut(title);
  if (gResized || noticeShown_) present(state);
  return !noticeShown_ && rows_ >= kRows && columns_ >= kColumns;
}

std::string TerminalDisplay::noticeFrame() {
  // Word-wrapped into the width there is, from the top left.
  std::string out = caps_.resetAttributes + caps_.clearScreen + caps_.hideCursor;
  std::string notice = kTooSmallNotice;
  notice += " (now " + std::to_string(columns_) + "x" + std::to_string(rows_) + ").";
  const size_t width = columns_ > 0 ? static_cast<size_t>(columns_) : 1;
  std::string line;
  size_t start = 0;
  int row = 0;
  auto emit = [&](const std::string& text) {
    if (row >= rows_ || row >= kRows) return;
    out += caps_.cursorTo(row++, 0) + text;
  };
  while (start < notice.size()) {
    size_t end = notice.find(' ', start);
    std::string word = notice.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? notice.size() : end + 1;
    while (word.size() > width) {  // a word longer than the row is cut
      if (!line.empty()) emit(line), line.clear();
      emit(word.substr(0, width));
      word.erase(0, width);
    }
    if (line.empty()) line = word;
    else if (line.size() + 1 + word.size() <= width) line += " " + word;
    else emit(line), line = word;
  }
  if (!line.empty()) emit(line);
  return out;
}

// The PC's monochrome adapter: black on a lit background is reverse video, blue (1) on
// black underlined, the intensity bit bright, bit 7 blink; no colour at all.
void TerminalDisplay::setMonochromeAttribute(std::string& out, uint8_t attr) {
  const int foreground = attr & 7;
  const int background = (attr >> 4) & 7;
  Pen want;
  want.known = true;
  want.bold = attr & 8;
  want.blink = attr & 0x80;
  want.reverse = foreground == 0 && background != 0;
  want.underline = foreground == 1 && !want.reverse && !caps_.underline.empty();
  if (!pen_.known || (pen_.bold && !want.bold) || (pen_.blink && !want.blink) || (pen_.reverse && !want.reverse) ||
      (pen_.underline && !want.underline)) {
    out += caps_.resetAttributes;
    pen_ = Pen{};
  }
  if (want.bold && !pen_.bold) out += caps_.bold;
  if (want.blink && !pen_.blink) out += caps_.blink;
  if (want.reverse && !pen_.reverse) out += caps_.reverse;
  if (want.underline && !pen_.underline) out += caps_.underline;
  pen_ = want;
}

void TerminalDisplay::appendGlyph(std::string& out, uint8_t ch) const {
  switch (caps_.charset) {
    case TerminalCharset::Utf8: AppendUtf8(out, Cp437ToUnicode(ch)); break;
    case TerminalCharset::Ascii: out += Cp437ToAscii(ch); break;
    // The glyphs of the control bytes cannot be sent as they are: the terminal would
    // act on them.
    case TerminalCharset::Cp437: out += ch < 0x20 || ch == 0x7F ? Cp437ToAscii(ch) : static_cast<char>(ch); break;
  }
}

void TerminalDisplay::setAttribute(std::string& out, uint8_t attr) {
  if (caps_.monochrome) return setMonochromeAttribute(out, attr);
  const int pcForeground = attr & 0x0f;
  const bool bright = pcForeground & 8;
  const bool blink = attr & 0x80;
  const bool bold = bright && !caps_.sixteenColours;
  const int foreground = kPcToAnsi[pcForeground & 7] + (bright && caps_.sixteenColours ? 8 : 0);
  const int background = kPcToAnsi[(attr >> 4) & 7];
  if (!pen_.known || (pen_.bold && !bold) || (pen_.blink && !blink)) {
    out += caps_.resetAttributes;
    pen_ = Pen{};
    pen_.known = true;
  }
  if (bold && !pen_.bold) out += caps_.bold;
  if (blink && !pen_.blink) out += caps_.blink;
  if (pen_.foreground != foreground) out += caps_.foreground[foreground];
  if (pen_.background != background) out += caps_.background[background];
  pen_.bold = bold;
  pen_.blink = blink;
  pen_.foreground = foreground;
  pen_.background = background;
}

void TerminalDisplay::moveCursor(std::string& out, int row0, int column0) {
  if (cursorRow_ == row0 && cursorColumn_ == column0) return;
  out += caps_.cursorTo(row0, column0);
  cursorRow_ = row0;
  cursorColumn_ = column0;
}

std::string TerminalDisplay::frame(PcState& state) {
  std::string out;
  const bool full = !state.shownValid;
  ScreenBuffer& screen = state.screen;
  ScreenBuffer& shown = state.shown;
  // Whatever another program of the PC last sent, the pen and cursor are not known here.
  pen_ = Pen{};
  cursorRow_ = cursorColumn_ = -1;

  const bool wantVisible = screen.cursorVisible != 0;
  const bool visibilityChanged = full || wantVisible != (shown.cursorVisible != 0);
  if (visibilityChanged && !wantVisible) out += caps_.hideCursor;
  if (full) {
    out += caps_.resetAttributes + caps_.clearScreen;
    cursorRow_ = cursorColumn_ = -1;
  }

  bool wrote = false;
  int lastAttr = -1;  // the attribute the terminal writes with now
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = screen.cells[r][c];
      if (!full && cell == shown.cells[r][c]) continue;
      // Bridge a short gap of unchanged cells in the current colours instead of moving.
      if (cursorRow_ == r && cursorColumn_ >= 0 && cursorColumn_ < c && c - cursorColumn_ <= kJoinGap) {
        bool samePen = lastAttr >= 0;
        for (int g = cursorColumn_; g < c && samePen; ++g) samePen = screen.cells[r][g].attr == lastAttr;
        if (samePen) {
          for (int g = cursorColumn_; g < c; ++g) appendGlyph(out, screen.cells[r][g].ch);
          cursorColumn_ = c;
        }
      }
      moveCursor(out, r, c);
      setAttribute(out, cell.attr);
      lastAttr = cell.attr;
      appendGlyph(out, cell.ch);
      wrote = true;
      // After the last column the terminal's cursor waits to wrap: its place is unknown.
      if (c + 1 < kColumns) cursorColumn_ = c + 1;
      else cursorRow_ = cursorColumn_ = -1;
    }
  }

  const int row = screen.cursorRow < kRows ? screen.cursorRow : kRows - 1;
  const int column = screen.cursorColumn < kColumns ? screen.cursorColumn : kColumns - 1;
  const bool moved = screen.cursorRow != shown.cursorRow || screen.cursorColumn != shown.cursorColumn;
  if (wantVisible && (full || wrote || moved || visibilityChanged)) {
    cursorRow_ = cursorColumn_ = -1;  // always place it: the terminal's cursor is exact
    moveCursor(out, row, column);
  }
  // A hidden cursor rests on the screen's selection, where screen readers look.
  const bool focused = screen.focusRow < kRows && screen.focusColumn < kColumns;
  const bool focusMoved = screen.focusRow != shown.focusRow || screen.focusColumn != shown.focusColumn;
  if (!wantVisible && focused && (full || wrote || focusMoved || visibilityChanged)) {
    cursorRow_ = cursorColumn_ = -1;
    moveCursor(out, screen.focusRow, screen.focusColumn);
  }
  if (visibilityChanged && wantVisible) out += caps_.showCursor;

  shown = screen;
  state.shownValid = 1;
  return out;
}

bool TerminalDisplay::writeOut(const std::string& bytes) {
  ++writes_;
  return WriteAllBytes(outFd_, bytes);
}

void TerminalDisplay::releaseTerminal() {
  PcState& state = pcState();
  writeOut(TerminalRestoreBytes(caps_));
  if (state.userTerminalValid && ::isatty(inFd_)) ::tcsetattr(inFd_, TCSADRAIN, &state.userTerminal);
  pen_ = Pen{};
  cursorRow_ = cursorColumn_ = -1;
}

void TerminalDisplay::setRawMode(const PcState& state) {
  if (!::isatty(inFd_)) return;
  struct termios mode {};
  if (state.userTerminalValid) mode = state.userTerminal;
  else ::tcgetattr(inFd_, &mode);
  struct termios raw = RawTerminalMode(mode);
  ::tcsetattr(inFd_, TCSADRAIN, &raw);
}

void TerminalDisplay::reclaimTerminal() {
  PcState& state = pcState();
  setRawMode(state);
  writeOut(caps_.enterScreen + caps_.hideCursor + caps_.saveTitle);
  state.shownValid = 0;
  state.titleCaps = 0;  // the other program's title, or the user's: ours again
  gResized = 1;  // the size may have changed while the other program ran
}

int TerminalDisplay::runForeignProgram(const std::function<pid_t(int ttyFd)>& start) {
  PcState& state = pcState();
  checkSize(state);
  if (rows_ < kRows || columns_ < kColumns) return Display::runForeignProgram(start);
  const RelayTerminal terminal{inFd_, outFd_, caps_, [this](const std::string& bytes) { return writeOut(bytes); }};
  const std::optional<int> status = RelayForeignProgram(state, terminal, start);
  if (!status) return Display::runForeignProgram(start);
  const int error = errno;
  // The whole screen scrolls again; modes a program may have left on (application cursor
  // keys and keypad, mouse reports, bracketed paste) are switched off, so that our keys
  // arrive as the decoder expects them.
  writeOut(kForeignModesOff + caps_.resetAttributes);
  setRawMode(state);  // the program had only the pseudo-terminal, but make sure
  pen_ = Pen{};
  cursorRow_ = cursorColumn_ = -1;
  state.shownValid = 0;  // the next present repaints what the program left
  gResized = 1;
  errno = error;
  return *status;
}

}  // namespace vorn::platform
