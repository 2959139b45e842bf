// A foreign program relayed through a pseudo-terminal, with another pseudo-terminal
// standing in for the user's real terminal.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/pc_state.h"
#include "platform/screen_rows.h"
#include "platform/terminal_display.h"

namespace vorn::platform {
namespace {

// The test holds userMaster_ and plays the user: bytes written there arrive at the display as
// keys, and what the display sends out is read there. The display gets userSlave_ for both input
// and output.
class ForeignProgramRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize size {};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    ASSERT_EQ(::openpty(&userMaster_, &userSlave_, nullptr, nullptr, &size), 0);
    struct termios raw {};
    ::tcgetattr(userSlave_, &raw);
    ::cfmakeraw(&raw);  // as the PC keeps its terminal
    ::tcsetattr(userSlave_, TCSANOW, &raw);
    ::fcntl(userMaster_, F_SETFL, O_NONBLOCK);
    // The PC state is shared by the whole process, so each test must start it afresh.
    ResetPcState(pcState());
    PcState& state = pcState();
    const std::string prompt = "C:\\>";
    // The prompt fills row 0 and the cursor waits at row 1, so a program's first output line
    // belongs in row 1.
    for (size_t i = 0; i < prompt.size(); ++i) state.screen.cells[0][i].ch = static_cast<uint8_t>(prompt[i]);
    state.screen.cursorRow = 1;
    state.screen.cursorColumn = 0;
    // Set so that a run which clears it can be noticed.
    state.shownValid = 1;
    display_ = std::make_unique<TerminalDisplay>(TerminalCapabilities::Xterm(), userSlave_, userSlave_);
    display_->setTerminalSize(kRows, kColumns);
  }
  void TearDown() override {
    // The display goes first because it was given the descriptor closed next.
    display_.reset();
    ::close(userSlave_);
    ::close(userMaster_);
  }

  // Runs `sh -c script` as the foreign program; its wait status.
  int run(const std::string& script) {
    // The callback receives the pseudo-terminal made for the program and returns the child's pid.
    return display_->runForeignProgram([&](int tty) -> pid_t {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // Only the leader of a new session can take a controlling terminal, and without one Ctrl+C
        // would not become a signal for the program. A negative tty leaves the inherited
        // descriptors in place.
        if (tty >= 0) {
          ::setsid();
          ::ioctl(tty, TIOCSCTTY, 0);
          for (int fd : {0, 1, 2}) ::dup2(tty, fd);
        }
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      return pid;
    });
  }

  // What reached the user's terminal.
  std::string shown() {
    // Drains what has arrived so far: the master is non-blocking, so read fails once it is empty
    // and the loop ends. Call it after the run.
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(userMaster_, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
  }

  int userMaster_ = -1, userSlave_ = -1;
  std::unique_ptr<TerminalDisplay> display_;
};

TEST_F(ForeignProgramRelay, OutputStaysOnThePcScreenAndTheRealTerminalKeepsItsScreen) {
  const std::filesystem::path pidFile =
      std::filesystem::temp_directory_path() / ("vorn-relay-" + std::to_string(::getpid()));
  // A child left behind that keeps the pseudo-terminal open must not hold the PC up.
  const std::string script = "printf 'one\\ntwo\\n'; printf '\\033[?1049hALT\\033[?1049l';"
                             "(trap '' HUP; exec sleep 20) & echo $! > " + pidFile.string() + "; exit 3";
  const auto started = std::chrono::steady_clock::now();
  const int status = run(script);
  const auto took = std::chrono::steady_clock::now() - started;
  // The left-over child is killed and its pid file removed before the first assertion that can end
  // the test early.
  if (std::ifstream in(pidFile); in) {
    pid_t leftover = 0;
    if (in >> leftover && leftover > 0) ::kill(leftover, SIGKILL);
  }
  std::filesystem::remove(pidFile);

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The child sleeps for 20 seconds, so a relay waiting for the terminal to close would exceed 15.
  EXPECT_LT(took, std::chrono::seconds(15)) << "the relay waited for the left-over child";

  const PcState& state = pcState();
  EXPECT_EQ(RowText(state.screen, 0), "C:\\>");
  EXPECT_EQ(RowText(state.screen, 1), "one");
  EXPECT_EQ(RowText(state.screen, 2), "two");
  EXPECT_EQ(RowText(state.screen, 3), "") << "the alternate screen's text is gone";
  // Started at row 1 and moved down by two lines.
  EXPECT_EQ(state.screen.cursorRow, 3);
  EXPECT_EQ(state.screen.cursorColumn, 0);
  EXPECT_EQ(state.shownValid, 0) << "the next present repaints";

  const std::string bytes = shown();
  // Escape sequences count rows and columns from 1, so the PC's row 1, column 0 appears as 2;1
  // below.
  EXPECT_NE(bytes.find("\x1b[1;25r"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[2;1H"), std::string::npos) << "output starts at the PC's cursor";
  EXPECT_NE(bytes.find("one"), std::string::npos);
  EXPECT_NE(bytes.find("ALT"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[?1049"), std::string::npos) << "the real terminal stays on its screen";
  EXPECT_GT(bytes.rfind("\x1b[r"), bytes.find("ALT")) << "the scroll region is reset at the end";
}

TEST_F(ForeignProgramRelay, KeysReachTheProgramAndCtrlCInterruptsIt) {
  // run() blocks until the program ends, so the keys must come from a second thread. The "\r" has
  // to arrive as a line end, or the shell's read would not finish.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ssize_t ignored = ::write(userMaster_, "abc\r", 4);
    (void)ignored;
  });
  int status = run("read line; echo \"got $line\"; exit 0");
  typist.join();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(RowText(pcState().screen, 1), "abc") << "echoed by the pseudo-terminal";
  EXPECT_EQ(RowText(pcState().screen, 2), "got abc");

  std::thread interrupter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Byte 3 is Ctrl+C. The user's terminal is raw and passes it on as data; the program's own
    // terminal turns it into SIGINT.
    ssize_t ignored = ::write(userMaster_, "\x03", 1);
    (void)ignored;
  });
  // With exec, sleep replaces the shell, so the wait status shows the signal itself.
  status = run("exec sleep 20");
  interrupter.join();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST_F(ForeignProgramRelay, AProgramThatCannotStartLeavesThePcScreenAsItWas) {
  const int status = display_->runForeignProgram([](int) -> pid_t {
    // Acts as a failed start. The errno set here must survive the relay's clean-up and reach the
    // caller.
    errno = ENOENT;
    return -1;
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(RowText(pcState().screen, 0), "C:\\>");
  EXPECT_EQ(pcState().screen.cursorRow, 1);
}

}  // namespace
}  // namespace vorn::platform
