#include "platform/foreign_program_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/fd_io.h"
#include "platform/foreign_program_filter.h"
#include "platform/foreign_program_screen.h"
#include "platform/keyboard.h"
#include "platform/terminal_display.h"

namespace vorn::platform {
namespace {

using Clock = std::chrono::steady_clock;

// After the program has ended, children it left may still hold the pseudo-terminal:
// what they write is taken for this long at most, or until they are quiet.
constexpr auto kDrainLimit = std::chrono::milliseconds(1000);
constexpr int kQuietMs = 50;
constexpr int kPollMs = 50;
// Keys typed ahead of a program that does not read them are kept up to this much.
constexpr size_t kMostPendingInput = 64 * 1024;

// The keys waiting in the PC's buffer as a terminal would have sent them (characters as
// they are, the arrow keys as cursor sequences; other extended keys have no meaning for
// a foreign program and are dropped).
std::string TypedAheadBytes(PcState& state) {
  std::string bytes;
  while (std::optional<std::string> key = PopKey(state)) {
    if (key->size() == 1) {
      bytes += *key;
      continue;
    }
    switch (static_cast<unsigned char>((*key)[1])) {
      case scan::kUp: bytes += "\x1b[A"; break;
      case scan::kDown: bytes += "\x1b[B"; break;
      case scan::kRight: bytes += "\x1b[C"; break;
      case scan::kLeft: bytes += "\x1b[D"; break;
      default: break;
    }
  }
  return bytes;
}

bool OpenPseudoTerminal(const PcState& state, UniqueFd& masterEnd, UniqueFd& slaveEnd) {
  struct winsize size {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  struct termios mode {};
  struct termios* modeWanted = nullptr;
  if (state.userTerminalValid) {
    mode = state.userTerminal;
    modeWanted = &mode;
  }
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, modeWanted, &size) != 0) return false;
  masterEnd.reset(master);
  slaveEnd.reset(slave);
  // No job control: a stopped program would leave the PC waiting for ever.
  if (::tcgetattr(slave, &mode) == 0) {
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
    ::tcsetattr(slave, TCSANOW, &mode);
  }
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

std::optional<int> RelayForeignProgram(PcState& state, const RelayTerminal& terminal,
                                       const std::function<pid_t(int ttyFd)>& start) {
  if (!::isatty(terminal.inFd) || !::isatty(terminal.outFd)) return std::nullopt;
  ForeignScreen screen;
  if (!screen.ok()) return std::nullopt;
  UniqueFd masterEnd, slaveEnd;
  if (!OpenPseudoTerminal(state, masterEnd, slaveEnd)) return std::nullopt;
  const int master = masterEnd.get();

  screen.load(state.screen);
  const int row = state.screen.cursorRow < kRows ? state.screen.cursorRow : kRows - 1;
  const int column = state.screen.cursorColumn < kColumns ? state.screen.cursorColumn : kColumns - 1;
  // Output scrolls inside the PC's rows and starts where the PC's cursor is.
  terminal.write(terminal.caps.resetAttributes + terminal.caps.showCursor + "\x1b[1;" + std::to_string(kRows) + "r" +
                 terminal.caps.cursorTo(row, column));

  const pid_t pid = start(slaveEnd.get());
  slaveEnd.reset();  // the program holds it now: its end (and its children's) ends the relay
  if (pid <= 0) return -1;

  AlternateScreenFilter filter;
  // Keys typed ahead while the program was being started are its first input.
  std::string toProgram = TypedAheadBytes(state);
  bool inputOpen = true, masterOpen = true, exited = false, terminalWritable = true;
  int status = -1, waitError = 0;
  Clock::time_point drainUntil{};
  char buffer[8192];

  for (;;) {
    if (!exited) {
      const pid_t waited = ::waitpid(pid, &status, WNOHANG);
      if (waited == pid || (waited < 0 && errno != EINTR)) {
        if (waited < 0) waitError = errno, status = -1;
        exited = true;
        drainUntil = Clock::now() + kDrainLimit;
      }
    }
    if (exited && (!masterOpen || Clock::now() >= drainUntil)) break;

    struct pollfd fds[2];
    nfds_t count = 0;
    int masterIndex = -1, inputIndex = -1;
    if (masterOpen) {
      masterIndex = static_cast<int>(count);
      fds[count++] = {master, static_cast<short>(POLLIN | (toProgram.empty() || exited ? 0 : POLLOUT)), 0};
    }
    if (inputOpen && !exited && toProgram.size() < kMostPendingInput) {
      inputIndex = static_cast<int>(count);
      fds[count++] = {terminal.inFd, POLLIN, 0};
    }
    const int ready = ::poll(fds, count, exited ? kQuietMs : kPollMs);
    if (ready < 0 && errno != EINTR) {
      // poll itself failing leaves nothing to relay with; wait for the program plainly.
      if (!exited) {
        ::kill(-pid, SIGHUP);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }
      break;
    }
    if (ready == 0 && exited) break;  // quiet after the end
    if (ready <= 0) continue;

    if (masterIndex >= 0 && (fds[masterIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        screen.feed(buffer, static_cast<size_t>(n));
        const std::string shown = filter.feed(std::string_view(buffer, static_cast<size_t>(n)));
        if (terminalWritable && !shown.empty()) terminalWritable = terminal.write(shown);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        masterOpen = false;  // nobody holds the pseudo-terminal any more (EIO)
      }
    }
    if (masterIndex >= 0 && masterOpen && (fds[masterIndex].revents & POLLOUT) && !toProgram.empty()) {
      const ssize_t n = ::write(master, toProgram.data(), toProgram.size());
      if (n > 0) toProgram.erase(0, static_cast<size_t>(n));
    }
    if (inputIndex >= 0 && (fds[inputIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(terminal.inFd, buffer, sizeof buffer);
      if (n > 0) {
        toProgram.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The user's terminal is gone: hang the program up as the terminal would.
        inputOpen = false;
        ::kill(-pid, SIGHUP);
      }
    }
  }
  masterEnd.reset();

  screen.storeInto(state.screen);
  if (status == -1 && waitError != 0) {
    errno = waitError;
    return -1;
  }
  return status;
}

}  // namespace vorn::platform
