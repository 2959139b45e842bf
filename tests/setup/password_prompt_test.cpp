// The hidden password prompt of VN5-B010 on a real terminal (a pseudo-terminal): Ctrl+C
// while it waits ends the program with the terminal's echo back on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "setup_test_support.h"

namespace vorn::setup {
namespace {

using testing::MinimalSite;
using testing::ScratchDirectory;
using testing::WriteFile;

// Reads from the terminal until `wanted` has appeared or two seconds have passed.
std::string ReadUntil(int master, const std::string& wanted) {
  std::string seen;
  // At most 40 passes, each waiting up to 50 ms. Text is gathered across reads, so the wanted
  // words may arrive in pieces.
  for (int waited = 0; waited < 2000 && seen.find(wanted) == std::string::npos; waited += 50) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    // End of file or a read error ends the wait early; the caller gets what came so far.
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

TEST(PasswordPrompt, CtrlCWhileHiddenLeavesEchoOn) {
  const std::string program = std::string(VORN_BIN_DIR) + "/vn5-b010";
  ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program << " is not built";
  ScratchDirectory home;
  WriteFile(home.path() / "SITE.TOM", MinimalSite("ask_password = true\n"));
  // O_NOCTTY keeps the test program from taking this terminal as its own controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slaveName = ::ptsname(master);
  // The test keeps this end open itself, so the terminal's settings can still be read after the
  // child has ended.
  const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child needs a new session before it can take the terminal as its controlling one. Without
  // that, Ctrl+C would reach the program as no signal. The streams are then all moved onto the
  // terminal.
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    // _exit skips the destructors and exit handlers copied from the test program, which would
    // otherwise run a second time here.
    if (::chdir(home.path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), "vn5-b010", "--compile", "SITE.TOM", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waiting for the prompt makes sure the program has reached the question before the echo is
  // looked at.
  const std::string prompt = ReadUntil(master, "not shown");
  EXPECT_NE(prompt.find("Password for the system password"), std::string::npos) << prompt;
  struct termios during {};
  ASSERT_EQ(::tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u);  // the prompt is hidden

  // Byte 3 is Ctrl+C; the terminal itself turns it into SIGINT for the program in the foreground.
  ASSERT_EQ(::write(master, "\x03", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program must die of the signal, not exit with a code of its own, so its caller can tell
  // that it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  struct termios after {};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_FALSE(testing::fs::exists(home.path() / "VN5-S001"));
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace vorn::setup
