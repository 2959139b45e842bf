// The pseudo-terminal harness itself, against small host commands.
#include "e2e/pty_screen.h"

#include <gtest/gtest.h>

namespace vorn::e2e {
namespace {

TEST(PtyScreen, ReadsTextColoursCursorAndExitCode) {
  // Red on blue "HI" at row 3 column 5, a blinking bright yellow box corner, the cursor
  // hidden and left at row 10 column 20.
  PtyScreen screen({{"printf",
                     "\\033[2J\\033[3;5H\\033[31;44mHI\\033[0m\\033[4;1H\\033[5;93m\\342\\225\\224"
                     "\\033[0m\\033[?25l\\033[10;20H"}});
  ASSERT_TRUE(screen.started());
  EXPECT_EQ(screen.waitForExit(5000), 0);
  EXPECT_EQ(screen.text(3, 5, 2), "HI");
  EXPECT_EQ(screen.foreground(3, 5), 4);  // PC red
  EXPECT_EQ(screen.background(3, 5), 1);  // PC blue
  EXPECT_FALSE(screen.blinking(3, 5));
  EXPECT_EQ(screen.text(4, 1, 1), "\xc9");  // CP437 double top-left corner
  EXPECT_EQ(screen.textUtf8(4, 1, 1), "\xe2\x95\x94");
  EXPECT_EQ(screen.foreground(4, 1), 14);
  EXPECT_TRUE(screen.blinking(4, 1));
  EXPECT_EQ(screen.foreground(1, 1), 7);  // the defaults read as light grey on black
  EXPECT_EQ(screen.background(1, 1), 0);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 20);
  EXPECT_GT(screen.bytesReceived(), 20u);
}

TEST(PtyScreen, KeysReachTheProgramAndEnvironmentAndDirectoryApply) {
  PtyScreen screen({{"sh", "-c", "stty -echo; printf 'ready %s %s' \"$GREETING\" \"$(pwd)\"; read line; "
                                 "printf '\\r\\ngot [%s]' \"$line\"; exit 4"},
                    {{"GREETING", "hello"}},
                    "/tmp"});
  ASSERT_TRUE(screen.waitForText("ready hello /tmp", 5000)) << screen.screenText();
  screen.sendKeys("abc\r");
  EXPECT_TRUE(screen.waitForText("got [abc]", 5000)) << screen.screenText();
  EXPECT_EQ(screen.waitForExit(5000), 4);
}

TEST(PtyScreen, TimesOutInsteadOfHangingAndKillsWhatIsLeft) {
  pid_t pid;
  {
    PtyScreen screen({{"sleep", "30"}});
    pid = screen.pid();
    EXPECT_FALSE(screen.waitForText("never", 100));
    EXPECT_EQ(screen.waitForExit(50), std::nullopt);
  }
  EXPECT_NE(::kill(pid, 0), 0) << "the destructor ends the program";

  PtyScreen missing({{"/no/such/program"}});
  EXPECT_EQ(missing.waitForExit(5000), 127);
}

}  // namespace
}  // namespace vorn::e2e
