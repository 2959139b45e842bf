#pragma once
// Shows the PC's text page in a terminal. Only the cells that differ from the frame last
// flushed (kept in the PC state, so that a child program continues where its parent
// stopped) are written, in one write() per flush.
#include <array>
#include <string>
#include <vector>

#include "platform/display.h"

namespace vorn::platform {

// How the PC's characters reach the terminal: as UTF-8, as the nearest ASCII (a locale
// of another character set), or as the CP437 bytes themselves (vorn --cp437).
enum class TerminalCharset { Utf8, Ascii, Cp437 };

// Set by vorn --cp437 for the PC's programs: the terminal shows CP437 bytes directly.
inline constexpr const char* kCp437Variable = "VORN_CP437";

// The control strings of the terminal, from terminfo where it has them, else xterm's.
struct TerminalCapabilities {
  std::string enterScreen;      // smcup: the alternate screen
  std::string exitScreen;       // rmcup
  std::string hideCursor;       // civis
  std::string showCursor;       // cnorm
  std::string resetAttributes;  // sgr0
  std::string blink;
  std::string bold;
  std::string underline;  // smul; empty where the terminal has none
  std::string reverse;    // rev
  std::string clearScreen;
  bool sixteenColours = true;     // bright foregrounds as colours 8-15, else bold
  // The PC's monochrome attributes instead of colours (NO_COLOR set, or a terminal of
  // fewer than 8 colours): normal, bright, underline, reverse video and blink.
  bool monochrome = false;
  TerminalCharset charset = TerminalCharset::Utf8;
  // The window title (empty where the terminal has none we know of): the text goes
  // between titleStart and titleEnd; saveTitle and restoreTitle keep the user's own.
  std::string titleStart, titleEnd, saveTitle, restoreTitle;
  std::vector<std::string> moveTo;       // cup for every cell, row-major (kRows x kColumns)
  std::array<std::string, 16> foreground;  // by ANSI colour number
  std::array<std::string, 8> background;

  const std::string& cursorTo(int row0, int column0) const { return moveTo[row0 * kColumns + column0]; }

  // For the terminal named by TERM on this fd; missing capabilities fall back to xterm's.
  // NO_COLOR, the locale's character set and vorn --cp437 are taken into account.
  static TerminalCapabilities FromTerminfo(int fd);
  // xterm's sequences with 16 colours.
  static TerminalCapabilities Xterm();
};

// Why the terminal named by TERM cannot show the PC (TERM not set, "dumb", or without
// cursor addressing), as one line naming the terminal needed; empty when it can.
std::string TerminalShortcoming(int fd);

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG) decides: UTF-8, else
// ASCII; kCp437Variable set gives CP437.
TerminalCharset ChosenTerminalCharset();

// Switches off the modes a foreign program may have left on: scroll region, application
// cursor keys and keypad, mouse reports, bracketed paste.
inline constexpr const char* kForeignModesOff =
    "\x1b[r\x1b[?1l\x1b>\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l";

// What the terminal is asked to show to go back to the user's own state at the end
// (also the modes a foreign program that was ended with the PC may have left on).
std::string TerminalRestoreBytes(const TerminalCapabilities& caps);

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(TerminalCapabilities caps, int inFd = 0, int outFd = 1);
  ~TerminalDisplay() override;

  void present(PcState& state) override;
  // Acts on a resize at once (repaints, or shows or takes away the too-small notice);
  // false while the terminal is too small to show the PC screen.
  bool settle(PcState& state);
  void releaseTerminal() override;
  void reclaimTerminal() override;
  // Relays the program through a pseudo-terminal of the PC's size, so that what it
  // writes stays on the PC screen; falls back to releasing the terminal when that
  // cannot be set up (or the terminal is too small to show the PC screen).
  int runForeignProgram(const std::function<pid_t(int ttyFd)>& start) override;

  // The bytes that bring the terminal from state.shown to state.screen; updates shown.
  // (present() writes them; tests decode them.)
  std::string frame(PcState& state);
  // Uses this size instead of asking the terminal (tests; 0 rows: ask again).
  void setTerminalSize(int rows, int columns);

  int writes() const { return writes_; }
  bool monochrome() const override { return caps_.monochrome; }

  static constexpr const char* kTooSmallNotice =
      "DOS VORN needs a terminal of at least 80 columns and 25 rows - please enlarge this window, "
      "or press Ctrl+C to leave DOS VORN";

 private:
  struct Pen {
    int foreground = -1, background = -1;
    bool bold = false, blink = false, underline = false, reverse = false, known = false;
  };
  void checkSize(PcState& state);
  std::string capsTitle(PcState& state);
  std::string noticeFrame();
  void setAttribute(std::string& out, uint8_t attr);
  void setMonochromeAttribute(std::string& out, uint8_t attr);
  void appendGlyph(std::string& out, uint8_t ch) const;
  void moveCursor(std::string& out, int row0, int column0);
  bool writeOut(const std::string& bytes);
  void setRawMode(const PcState& state);

  TerminalCapabilities caps_;
  int inFd_, outFd_;
  int rows_ = kRows, columns_ = kColumns;
  bool fixedSize_ = false;
  bool noticeShown_ = false;
  Pen pen_;
  int cursorRow_ = -1, cursorColumn_ = -1;  // where the terminal's cursor is (-1 unknown)
  int writes_ = 0;
};

}  // namespace vorn::platform
