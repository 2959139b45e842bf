#include "setup/terminal_prompts.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <iostream>

#include "platform/ending_cleanup.h"
#include "platform/pc_state.h"

namespace vorn::setup {

struct UserTerminal::Saved {
  struct termios mode;
};

UserTerminal::UserTerminal() {
  platform::PcState& state = platform::pcState();
  // After any early return changed_ stays false, so the destructor restores nothing and just frees
  // saved_, which may be null.
  if (!state.terminalShared || !state.userTerminalValid || !::isatty(STDIN_FILENO)) return;
  saved_ = new Saved;
  if (::tcgetattr(STDIN_FILENO, &saved_->mode) != 0) return;
  changed_ = ::tcsetattr(STDIN_FILENO, TCSADRAIN, &state.userTerminal) == 0;
}

UserTerminal::~UserTerminal() {
  if (changed_) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_->mode);
    platform::pcState().shownValid = 0;  // what we printed is not the PC's screen
  }
  delete saved_;
}

namespace {

// The terminal mode to put back when a signal ends the program while echo is off.
struct termios echoingMode;
// A handler receives nothing but the signal number, which is why the mode it restores is a global.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreEchoAndEnd(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &echoingMode);
  ::write(STDOUT_FILENO, "\n", 1);
  platform::RunEndingCleanups();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// While echo is off, Ctrl+C or a hang-up must not leave the terminal without echo.
class EchoRestoredOnSignal {
 public:
  explicit EchoRestoredOnSignal(const struct termios& mode) {
    echoingMode = mode;
    struct sigaction action {};
    action.sa_handler = RestoreEchoAndEnd;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &action, &old_[i]);
  }
  ~EchoRestoredOnSignal() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &old_[i], nullptr);
  }
  EchoRestoredOnSignal(const EchoRestoredOnSignal&) = delete;
  EchoRestoredOnSignal& operator=(const EchoRestoredOnSignal&) = delete;

 private:
  struct sigaction old_[std::size(kEndingSignals)] {};
};

std::optional<std::string> ReadHidden(const std::string& prompt) {
  struct termios mode {};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return std::nullopt;
  struct termios hidden = mode;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  hidden.c_lflag |= ICANON;
  std::string line;
  bool got = false;
  {
    // The handlers go in before echo goes off and come out after it is back, at the end of the
    // block, so no moment without echo is left uncovered.
    EchoRestoredOnSignal guard(mode);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    std::cout << prompt << std::flush;
    got = static_cast<bool>(std::getline(std::cin, line));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
  }
  // The user's Enter was not echoed, so the line end is printed here.
  std::cout << "\n";
  if (!got) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> AskPassword(const std::string& label) {
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  UserTerminal terminal;
  auto first = ReadHidden("Password for " + label + " (not shown; empty for none): ");
  if (!first) return std::nullopt;
  auto second = ReadHidden("Type it again: ");
  // An empty password typed twice passes as a match and returns an empty string, which callers
  // must tell apart from nullopt.
  if (!second || *first != *second) {
    std::cout << "The two entries differ.\n";
    std::fill(first->begin(), first->end(), '\0');
    return std::nullopt;
  }
  std::fill(second->begin(), second->end(), '\0');
  return first;
}

}  // namespace vorn::setup
