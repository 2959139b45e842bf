// The private copy of the site file that activity W edits may hold typed-in passwords: a
// signal that ends VN5-B010 (the terminal closed, the PC shut down, Ctrl+C from another
// process) while the editor runs or while a password is asked leaves none of it behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "setup_test_support.h"

namespace vorn::setup {
namespace {

using testing::fs::path;
using testing::MinimalSite;
using testing::ScratchDirectory;
using testing::WriteFile;

bool Appeared(const path& file) {
  for (int waited = 0; waited < 5000; waited += 20) {
    if (testing::fs::exists(file)) return true;
    ::usleep(20000);
  }
  return false;
}

TEST(PrivateCopy, NoneIsLeftWhenAnEndingSignalEndsTheProgram) {
  const std::string program = std::string(VORN_BIN_DIR) + "/vn5-b010";
  ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program << " is not built";
  struct Point {
    const char* name;
    const char* editor;  // the editor's script; $1 is the private copy
    bool asksPassword;
  };
  const Point points[] = {
      // An editor that keeps a swap file beside the copy, as vi does, and waits.
      {"while the editor runs", "cp \"$1\" \"$1.swp\"; touch \"$MARK\"; exec sleep 30", false},
      {"while a typed-in password is asked", "cp \"$ASKING\" \"$1\"", true},
  };
  for (const Point& point : points) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(point.name) + ", signal " + std::to_string(signal));
      ScratchDirectory home, tmp;
      WriteFile(home.path() / "SITE.TOM", MinimalSite("password = \"TYPED\"\n"));
      const path editor = tmp.path() / "editor", mark = home.path() / "editing";
      WriteFile(editor, std::string("#!/bin/sh\n") + point.editor + "\n");
      testing::fs::permissions(editor, testing::fs::perms::owner_all);
      const path privateCopies = tmp.path() / "private", asking = tmp.path() / "asking.tom";
      WriteFile(asking, MinimalSite("ask_password = true\n"));
      testing::fs::create_directory(privateCopies);

      const testing::TestTerminal terminal = testing::OpenTestTerminal();
      const int master = terminal.master, slave = terminal.slave;
      ASSERT_GE(slave, 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        testing::UseAsControllingTerminal(terminal);
        ::setenv("TMPDIR", privateCopies.c_str(), 1);
        ::setenv("VISUAL", editor.c_str(), 1);
        ::setenv("MARK", mark.c_str(), 1);
        ::setenv("ASKING", asking.c_str(), 1);
        ::unsetenv("VORN_PC");
        if (::chdir(home.path().c_str()) != 0) ::_exit(126);
        ::execl(program.c_str(), "vn5-b010", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      const bool reached = point.asksPassword ? testing::ReadTerminalUntil(master, "not shown", 5000).find("not shown") != std::string::npos : Appeared(mark);
      EXPECT_TRUE(reached);
      if (reached) {
        EXPECT_FALSE(testing::fs::is_empty(privateCopies));  // the copy is there meanwhile
      }
      ::kill(child, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
      EXPECT_TRUE(testing::fs::is_empty(privateCopies));
      EXPECT_EQ(testing::ReadFile(home.path() / "SITE.TOM"), MinimalSite("password = \"TYPED\"\n"));
      ::close(slave);
      ::close(master);
    }
  }
}

}  // namespace
}  // namespace vorn::setup
