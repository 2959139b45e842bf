/*
 * Starts a program as the child of a pseudo-terminal and feeds what it writes to libvterm, whose
 * cell grid the text and colour readers query. There is no reader thread: output moves only inside
 * readOnce, driven by the waits, by pump and by a sendKeys that finds the input queue full. So
 * send keys, then wait or pump, and only then read the screen. master_ falls to -1 once the
 * terminal has closed and exitCode_ is set once the child is reaped; the loops watch these two
 * separately, as either can come first.
 */
#include "pty_screen.h"

#include <sys/ioctl.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/cp437.h"

namespace vorn::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as "wait for ever". Less than a whole
// millisecond counts as 0, which the callers treat as expired.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 0;
}

// ANSI colour order back to PC order (black blue green cyan red magenta brown grey).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// libvterm counts from 0, so row 1, column 1 is position 0,0. The cell starts zeroed, and the text
// readers show a zero character as a space.
VTermScreenCell CellAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

}  // namespace

PtyScreen::PtyScreen(const PtyCommand& command) : rows_(command.rows), columns_(command.columns) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table, not a copy, so it must outlive the constructor. All
  // screens share it; the object concerned arrives as user.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtyScreen*>(user)->cursorVisible_ = value->boolean;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  // Answers to the program's queries (cursor position, device attributes) go back to it.
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t length, void* user) {
        // Looked up at each call: master_ is -1 before the fork and after the terminal has closed,
        // and then the answer is dropped.
        int fd = static_cast<PtyScreen*>(user)->master_;
        if (fd >= 0) {
          ssize_t ignored = ::write(fd, bytes, length);
          (void)ignored;
        }
      },
      this);

  // Without a program only the blank emulator exists: pid_ and master_ stay -1 and started() is
  // false.
  if (command.argv.empty()) return;
  std::vector<std::string> argv = command.argv;
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // The size is set before the program starts, so its first query sees it. forkpty makes the child
  // a session leader, so its pid is also its process group, which the destructor signals as -pid_.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // The same terminal for every test, whatever the developer's own settings.
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    // Cleared before the command's own environment is applied, so that a test can still set them.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "NO_COLOR", "VORN_CP437"}) ::unsetenv(variable);
    for (const auto& [name, value] : command.environment) {
      if (value.empty()) ::unsetenv(name.c_str());
      else ::setenv(name.c_str(), value.c_str(), 1);
    }
    // 126 here and 127 for a failed exec reach the test through waitForExit. _exit keeps the child
    // from running the test program's exit handlers.
    if (!command.directory.empty() && ::chdir(command.directory.c_str()) != 0) ::_exit(126);
    ::execvp(pointers[0], pointers.data());
    ::_exit(127);
  }
  if (pid_ < 0) {
    master_ = -1;
    return;
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// The emulator changes first, so that what the program redraws on the signal lands in a grid of
// the new size.
void PtyScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  if (master_ < 0) return;
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel signals the foreground programs
}

// Asks the group to end, polls for up to 500 ms, then kills it and blocks until the child is
// reaped, leaving no zombie. Once exitCode_ is set no signal is sent, as the pid may belong to
// another process by then.
PtyScreen::~PtyScreen() {
  if (pid_ > 0 && !exitCode_) {
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    while (!exitCode_ && Clock::now() < deadline) {
      reap(false);
      if (!exitCode_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!exitCode_) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      reap(true);
    }
  }
  if (master_ >= 0) ::close(master_);
  vterm_free(vt_);
}

void PtyScreen::feed(const char* data, size_t size) {
  output_.append(data, size);
  vterm_input_write(vt_, data, size);
  bytesReceived_ += size;
  lastOutputAt_ = Clock::now();
}

// Does at most one read. False covers a timeout, a passing error and the end alike; callers tell
// the end by master_ being -1.
bool PtyScreen::readOnce(int timeoutMs) {
  if (master_ < 0) return false;
  struct pollfd p {master_, POLLIN, 0};
  int n = ::poll(&p, 1, timeoutMs);
  if (n <= 0) return false;
  char buffer[65536];
  ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) {
    feed(buffer, static_cast<size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  // EIO or end: the program has closed the terminal. Nothing more will come.
  ::close(master_);
  master_ = -1;
  // The terminal can close a moment before the process ends, so this may find nothing yet; pump
  // and the waits call reap again.
  reap(false);
  return false;
}

void PtyScreen::reap(bool wait) {
  if (pid_ <= 0 || exitCode_) return;
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  // A child ended by SIGTERM (15) gives 143. With WNOHANG, r is 0 while it still runs and
  // exitCode_ stays empty.
  if (r == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (r < 0) exitCode_ = -1;  // not ours to wait for any more
}

// The terminal is non-blocking, so a long paste may go in parts, each write resuming at done.
// After 5 seconds, or once the terminal closes, the rest is dropped without a report.
void PtyScreen::sendKeys(const std::string& bytes) {
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (done < bytes.size() && master_ >= 0 && Clock::now() < deadline) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      readOnce(5);  // let the program drain its output so that it reads its input
    } else {
      break;
    }
  }
}

void PtyScreen::pump(int ms, int quietMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  bool any = false;
  while (master_ >= 0) {
    int left = MsLeft(deadline);
    if (left == 0) break;
    // Until the first output the whole remaining time is allowed; after it, only quietMs of
    // silence. With pump(300, 150) and a single output at 100 ms, it returns at about 250 ms.
    int slice = quietMs > 0 && any ? std::min(left, quietMs) : left;
    bool got = readOnce(slice);
    any = any || got;
    if (!got && quietMs > 0 && any) break;
  }
  if (master_ < 0) reap(false);
}

bool PtyScreen::waitUntil(const std::function<bool()>& predicate, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (predicate()) return true;
    int left = MsLeft(deadline);
    if (left == 0) return false;
    if (master_ < 0) {  // no more output can come
      reap(false);
      return predicate();
    }
    // Slices of at most 50 ms, so that a predicate on files or processes is tried again even when
    // no output comes.
    readOnce(std::min(left, 50));
  }
}

// Text already on the screen matches at once, so after a key wait for something that was not there
// before.
bool PtyScreen::waitForText(const std::string& utf8, int timeoutMs) {
  return waitUntil([&] { return screenText().find(utf8) != std::string::npos; }, timeoutMs);
}

// Keeps reading while it waits, because a program blocked on a full terminal could not end.
std::optional<int> PtyScreen::waitForExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!exitCode_) {
    reap(false);
    if (exitCode_) break;
    int left = MsLeft(deadline);
    if (left == 0) return std::nullopt;
    if (master_ >= 0) readOnce(std::min(left, 20));
    else std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
  }
  while (readOnce(0)) {}  // what it wrote last
  return exitCode_;
}

std::string PtyScreen::textUtf8(int row, int column, int length) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  for (int c = column; c < column + length && c <= columns_; ++c) {
    if (c < 1) continue;
    VTermScreenCell cell = CellAt(screen_, row, c);
    platform::AppendUtf8(out, cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ');
  }
  return out;
}

// One byte per cell, so offsets in the result match columns; the UTF-8 form does not keep this.
// Columns off the screen are left out, and a row off it gives an empty string.
std::string PtyScreen::text(int row, int column, int length) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  for (int c = column; c < column + length && c <= columns_; ++c) {
    if (c < 1) continue;
    VTermScreenCell cell = CellAt(screen_, row, c);
    char32_t cp = cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
    out += static_cast<char>(platform::UnicodeToCp437(cp).value_or('?'));
  }
  return out;
}

std::string PtyScreen::screenText() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) out += '\n';
    out += rowText(r);
  }
  return out;
}

namespace {

// A cell colour as a PC colour number: palette indexes directly, direct colours by the
// nearest of the 16 palette colours, the terminal's defaults as light grey on black.
int PcColour(VTerm* vt, const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return foreground ? 7 : 0;
  int index = -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    index = colour.indexed.idx;
  } else {
    VTermState* state = vterm_obtain_state(vt);
    long best = LONG_MAX;
    for (int i = 0; i < 16; ++i) {
      VTermColor p;
      vterm_state_get_palette_color(state, i, &p);
      long dr = p.rgb.red - colour.rgb.red, dg = p.rgb.green - colour.rgb.green, db = p.rgb.blue - colour.rgb.blue;
      long d = dr * dr + dg * dg + db * db;
      // Strictly less, so of two equally near colours the lower index wins.
      if (d < best) best = d, index = i;
    }
  }
  // Indexes 16 to 255 have no PC colour and read as the default.
  if (index < 0 || index > 15) return foreground ? 7 : 0;
  // Bright red, index 9: 9 & 7 is 1, which maps to 4, and the bright bit makes it 12.
  return kAnsiToPc[index & 7] | (index >= 8 ? 8 : 0);
}

}  // namespace

int PtyScreen::foreground(int row, int column) const {
  VTermScreenCell cell = CellAt(screen_, row, column);
  int colour = PcColour(vt_, cell.fg, true);
  // Bold light grey (7) reads as 15; a colour that is bright already stays as it is.
  return cell.attrs.bold ? (colour | 8) : colour;
}

int PtyScreen::background(int row, int column) const {
  VTermScreenCell cell = CellAt(screen_, row, column);
  return PcColour(vt_, cell.bg, false) & 7;
}

bool PtyScreen::blinking(int row, int column) const { return CellAt(screen_, row, column).attrs.blink; }

int PtyScreen::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyScreen::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace vorn::e2e
