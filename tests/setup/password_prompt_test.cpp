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
using testing::OpenTestTerminal;
using testing::ReadTerminalUntil;
using testing::TestTerminal;
using testing::UseAsControllingTerminal;
using testing::WriteFile;

// Runs the real program in a child process whose controlling terminal is a pseudo-terminal, and
// plays the user from the master side. The parent keeps the slave open too, so that it can read
// the terminal's settings both during the prompt and after the child has died.
TEST(PasswordPrompt, CtrlCWhileHiddenLeavesEchoOn) {
  const std::string program = std::string(VORN_BIN_DIR) + "/vn5-b010";
  ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program << " is not built";
  ScratchDirectory home;
  WriteFile(home.path() / "SITE.TOM", MinimalSite("ask_password = true\n"));
  const TestTerminal terminal = OpenTestTerminal();
  const int master = terminal.master, slave = terminal.slave;
  ASSERT_GE(slave, 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UseAsControllingTerminal(terminal);
    if (::chdir(home.path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), "vn5-b010", "--compile", "SITE.TOM", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The settings are read only once the prompt has appeared; before that, echo could still be on.
  const std::string prompt = ReadTerminalUntil(master, "not shown", 2000);
  EXPECT_NE(prompt.find("Password for the system password"), std::string::npos) << prompt;
  struct termios during {};
  ASSERT_EQ(::tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u);  // the prompt is hidden

  // The terminal turns byte 3 into SIGINT for its foreground processes, which works only because
  // the child made it its controlling terminal.
  ASSERT_EQ(::write(master, "\x03", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program must die of the signal itself; an ordinary exit code would not do.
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
