// Booting the demo PC in a pseudo-terminal: the main menu as the user sees it, a host
// program that takes the terminal and gives it back, a "SHELL " command, the utilities
// menu, the final exit to the DOS prompt and EXIT out of vorn.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {


// Demo colours: header 15 on 1, accent 14, text 7, screen background 0.
constexpr int kHeaderFg = 15, kHeaderBg = 1, kAccentFg = 14, kTextFg = 7, kScreenBg = 0;

std::string TodayMmDdYy() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%y", &local);
  return text;
}

bool SubMenuShown(const PtyScreen& screen, char letter) {
  return screen.text(3, 36, 10) == std::string("Sub Menu ") + letter && screen.text(21, 3, 3) == "ESC";
}

class BootTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pc_.ok()) << pc_.failure(); }

  std::unique_ptr<PtyScreen> bootToMainMenu() {
    auto screen = pc_.boot();
    EXPECT_TRUE(screen->started());
    EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
    return screen;
  }

  DemoPc pc_;
};

TEST_F(BootTest, MainMenuShowsHeaderActivitiesAndStatusRowInTheSiteColours) {
  const std::string dateAtBoot = TodayMmDdYy();
  auto screen = bootToMainMenu();
  ASSERT_TRUE(MainMenuShown(*screen));
  screen->pump(300, 100);  // let the first clock redraw settle

  // Header: date at column 3, the site title centred in columns 21 to 60, the clock.
  const std::string date = screen->text(2, 3, 8);
  EXPECT_TRUE(date == dateAtBoot || date == TodayMmDdYy()) << date;  // midnight may pass meanwhile
  EXPECT_EQ(screen->text(2, 21, 40), "        DOS VORN Demonstration PC       ");
  EXPECT_TRUE(std::regex_match(screen->text(2, 71, 8), std::regex(R"(\d\d:\d\d:\d\d)"))) << screen->rowText(2);
  for (int row : {1, 2, 3})
    for (int column : {1, 3, 40, 80}) {
      EXPECT_EQ(screen->foreground(row, column), kHeaderFg) << row << "," << column;
      EXPECT_EQ(screen->background(row, column), kHeaderBg) << row << "," << column;
    }

  EXPECT_EQ(screen->foreground(5, 35), kAccentFg);
  EXPECT_EQ(screen->background(5, 35), kScreenBg);

  // Letters A-H, I-P, Q-X in columns 3, 29, 55 on the odd rows 7 to 21; titles three
  // columns to their right.
  struct Entry {
    char letter;
    const char* title;
  };
  const Entry entries[] = {{'A', "Read Me"}, {'B', "Notes Editor"}, {'C', "System Monitor"},
                           {'D', "Disk Report"}, {'E', "DOS Tools"}, {'F', ""}, {'G', ""}, {'H', ""},
                           {'I', ""}, {'J', ""}, {'K', ""}, {'L', ""}, {'M', ""}, {'N', ""}, {'O', ""}, {'P', ""},
                           {'Q', ""}, {'R', ""}, {'S', ""}, {'T', ""}, {'U', ""}, {'V', ""},
                           {'W', "Utilities"}, {'X', "Disk Operating System"}};
  for (int r = 0; r < 24; ++r) {
    const int row = 7 + 2 * (r % 8), letterColumn = 3 + 26 * (r / 8), titleColumn = letterColumn + 3;
    const std::string title = entries[r].title;
    SCOPED_TRACE(std::string(1, entries[r].letter));
    EXPECT_EQ(screen->text(row, letterColumn, 1), std::string(1, entries[r].letter));
    EXPECT_EQ(screen->foreground(row, letterColumn), kAccentFg);
    EXPECT_EQ(screen->background(row, letterColumn), kScreenBg);
    EXPECT_EQ(screen->text(row, letterColumn + 1, 2), "  ");
    if (!title.empty()) {
      EXPECT_EQ(screen->text(row, titleColumn, static_cast<int>(title.size()) + 1), title + " ");
      EXPECT_EQ(screen->foreground(row, titleColumn), kTextFg);
      EXPECT_EQ(screen->background(row, titleColumn), kScreenBg);
    } else {
      EXPECT_EQ(screen->text(row, titleColumn, 20), std::string(20, ' '));
    }
  }

  // Side bars in the header background on rows 4 to 24.
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(screen->text(row, 1, 1), "\xdd") << row;
    EXPECT_EQ(screen->text(row, 80, 1), "\xde") << row;
    EXPECT_EQ(screen->foreground(row, 1), kHeaderBg) << row;
  }

  // Status row: the log flag, "Enter Activity Code" at column 32 with "Enter" blinking.
  EXPECT_EQ(screen->text(25, 1, 5), "  F 0");
  for (int column : {1, 32, 45, 80}) {
    EXPECT_EQ(screen->foreground(25, column), kHeaderFg) << column;
    EXPECT_EQ(screen->background(25, column), kHeaderBg) << column;
  }
  EXPECT_TRUE(screen->blinking(25, 32));
  EXPECT_TRUE(screen->blinking(25, 36));
  EXPECT_FALSE(screen->blinking(25, 38));
  EXPECT_FALSE(screen->cursorVisible()) << "menu screens hide the cursor";
}

TEST_F(BootTest, HostProgramHasTheTerminalThenTheMainMenuComesBack) {
  if (::access("/usr/bin/less", X_OK) != 0 && ::access("/bin/less", X_OK) != 0) GTEST_SKIP() << "no less";
  auto screen = bootToMainMenu();
  screen->sendKeys("a");  // Read Me: "less README.TXT" in C:\DOCS
  ASSERT_TRUE(screen->waitForText("Welcome to DOS VORN", kStepMs)) << screen->screenText();
  EXPECT_FALSE(MainMenuShown(*screen));
  EXPECT_EQ(pc_.read("SHELL/00.BAT"), "C:\r\nCD\\DOCS\r\nless README.TXT\r\nCLS\r\nC:\r\nCD\\SHELL\r\nVORN\r\n");

  screen->sendKeys("q");
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("Welcome to DOS VORN"), std::string::npos);
  EXPECT_EQ(screen->text(7, 6, 7), "Read Me");
  EXPECT_FALSE(screen->cursorVisible());
  // The keyboard is the shell's again, extended keys included.
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'X'); }, kStepMs)) << screen->screenText();
  screen->sendKeys("\x1b");
  EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs)) << screen->screenText();
}

TEST_F(BootTest, TemporaryExitGivesTheDosPromptAndExitThereRedrawsTheUtilitiesMenu) {
  auto screen = bootToMainMenu();
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'X'); }, kStepMs)) << screen->screenText();
  screen->sendKeys("\x1b" "e");  // Alt+E
  ASSERT_TRUE(screen->waitForText("Enter EXIT to return to DOS VORN", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->foreground(1, 7), 15);
  ASSERT_TRUE(screen->waitForText("C:\\SHELL>", kStepMs)) << screen->screenText();
  screen->sendKeys("cd \\work\r");
  ASSERT_TRUE(screen->waitForText("C:\\WORK>", kStepMs)) << screen->screenText();
  screen->sendKeys("EXIT\r");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'X'); }, kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(11, 40, 21), "(4 or ALT B, C, D, M)");
  EXPECT_FALSE(screen->cursorVisible());
}

TEST_F(BootTest, ShellCommandRunsWhileTheShellWaitsAndTheSubMenuIsRestored) {
  auto screen = bootToMainMenu();
  screen->sendKeys("e");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'E'); }, kStepMs)) << screen->screenText();
  // Centred in 80 columns, the odd blank on the left: 36 blanks, 9 letters, 35 blanks.
  EXPECT_EQ(screen->text(1, 1, 80), std::string(36, ' ') + "DOS TOOLS" + std::string(35, ' '));
  EXPECT_EQ(screen->text(5, 3, 3), " 1 ");
  EXPECT_EQ(screen->text(5, 6, 28), " Wide Directory of C:\\DOCS  ");
  EXPECT_EQ(screen->text(7, 7, 16), "Browse the Notes");
  const std::string subMenu = screen->screenText();

  screen->sendKeys("1");  // SHELL LISTDIR: DIR /W C:\DOCS, then PAUSE
  ASSERT_TRUE(screen->waitForText("Strike a key when ready", kStepMs)) << screen->screenText();
  EXPECT_NE(screen->screenText().find("README"), std::string::npos) << screen->screenText();
  EXPECT_NE(screen->screenText().find("Directory of"), std::string::npos) << screen->screenText();
  EXPECT_EQ(pc_.read("SHELL/00.BAT").value_or(""), "") << "a SHELL command writes no 00.BAT";

  screen->sendKeys(" ");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'E'); }, kStepMs)) << screen->screenText();
  screen->pump(300, 100);
  EXPECT_EQ(screen->screenText(), subMenu) << "the sub menu comes back as it was";

  screen->sendKeys("\x1b");
  EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs)) << screen->screenText();
}

TEST_F(BootTest, UtilitiesMenuHintsThenThePowerOffExitLeavesAtTheDosPromptAndExitEndsVorn) {
  auto screen = bootToMainMenu();
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'X'); }, kStepMs)) << screen->screenText();

  struct Hint {
    int row, column;
    const char* text;
    int foreground, background;
  };
  const Hint hints[] = {
      {11, 40, "(4 or ALT B, C, D, M)", kAccentFg, kScreenBg},
      {13, 31, "(5 or ALT E)", kAccentFg, kScreenBg},
      {15, 65, "(Option 1/2)", kAccentFg, kScreenBg},
      {17, 65, "(Option 2  )", kAccentFg, kScreenBg},
      {5, 47, " Depress ALT E for Temporary    ", kHeaderFg, kHeaderBg},
      {9, 47, " the selected DOS Command.      ", kHeaderFg, kHeaderBg},
      {19, 28, " Flag and Log Records will not be generated unless ", kHeaderFg, kHeaderBg},
      {22, 28, " Expanded Activity Log Option = N", kHeaderFg, kHeaderBg},
      {17, 7, "Exit to DOS - System/Power Off - Set Flag = 0 and Log Off", kTextFg, kScreenBg},
  };
  for (const Hint& hint : hints) {
    SCOPED_TRACE(hint.text);
    EXPECT_EQ(screen->text(hint.row, hint.column, static_cast<int>(std::string(hint.text).size())), hint.text);
    EXPECT_EQ(screen->foreground(hint.row, hint.column + 1), hint.foreground);
    EXPECT_EQ(screen->background(hint.row, hint.column + 1), hint.background);
  }

  // 7, then N: the prompt goes away again; 7 and Y leave the shell.
  screen->sendKeys("7");
  ASSERT_TRUE(screen->waitForText("Are You Sure (Y or N) ?", kStepMs)) << screen->screenText();
  EXPECT_TRUE(screen->blinking(25, 30));
  EXPECT_EQ(screen->text(17, 4, 1), "7");
  EXPECT_TRUE(screen->blinking(17, 4));
  screen->sendKeys("n");
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(25, 32, 19) == "Enter Activity Code"; }, kStepMs))
      << screen->screenText();
  EXPECT_FALSE(screen->blinking(17, 4));
  EXPECT_TRUE(SubMenuShown(*screen, 'X'));

  screen->sendKeys("7");
  ASSERT_TRUE(screen->waitForText("Are You Sure (Y or N) ?", kStepMs)) << screen->screenText();
  screen->sendKeys("y");
  ASSERT_TRUE(screen->waitForText("C:\\SHELL>", kBootMs)) << screen->screenText();
  EXPECT_EQ(screen->rowText(1), "Enter VORN to return to DOS VORN" + std::string(48, ' '));
  EXPECT_EQ(screen->foreground(1, 7), 15);
  EXPECT_EQ(screen->foreground(1, 1), 7);
  EXPECT_EQ(pc_.read("SHELL/00.BAT"), "") << "the final exit empties 00.BAT, which stops the cycle";

  // Caps Lock is on at the DOS prompt: letters typed without Shift come as capitals.
  screen->sendKeys("exit\r");
  EXPECT_EQ(screen->waitForExit(kStepMs), 0);
  // What is left on the terminal: the two lines, no stray escape sequences or colours,
  // and the cursor shown again.
  EXPECT_EQ(screen->rowText(2), "C:\\SHELL>EXIT" + std::string(67, ' '));
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(screen->rowText(row), std::string(80, ' ')) << row;
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(screen->background(2, 1), 0);
  EXPECT_EQ(screen->foreground(2, 1), 7);
  EXPECT_TRUE(pc_.waitUntilNoProcesses(kStepMs)) << "programs of the PC are left";
}

// A closed terminal window hangs up the programs on it: the terminal is given back in
// order and no program of the PC is left.
TEST_F(BootTest, HangUpRestoresTheTerminalAndEndsThePc) {
  auto screen = bootToMainMenu();
  ASSERT_FALSE(screen->cursorVisible());

  ASSERT_EQ(::kill(-screen->pid(), SIGHUP), 0);
  ASSERT_TRUE(screen->waitForExit(kStepMs).has_value());
  EXPECT_TRUE(screen->cursorVisible()) << "the cursor is shown again";
  EXPECT_TRUE(pc_.waitUntilNoProcesses(kStepMs)) << "programs of the PC are left";
}

// At 80x24, a common default, the notice is all there is: Ctrl+C leaves vorn, and the
// terminal is given back in order.
TEST_F(BootTest, CtrlCLeavesTheTooSmallNotice) {
  auto screen = pc_.boot(24, 80);
  ASSERT_TRUE(screen->waitForText("or press Ctrl+C to leave DOS VORN", kBootMs)) << screen->screenText();
  screen->sendKeys("\x03");
  ASSERT_TRUE(screen->waitForExit(kStepMs).has_value()) << screen->screenText();
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_TRUE(pc_.waitUntilNoProcesses(kStepMs)) << "programs of the PC are left";
}

// The harness cannot resize its terminal emulator, so only the notice is checked here,
// not the menu appearing once the window has grown.
TEST_F(BootTest, TooSmallTerminalShowsTheNoticeUntilItIsResized) {
  auto screen = pc_.boot(20, 60);
  ASSERT_TRUE(screen->waitForText("needs a terminal of at least 80 columns", kBootMs)) << screen->screenText();
  EXPECT_NE(screen->screenText().find("(now 60x20)"), std::string::npos) << screen->screenText();
  screen->pump(1500, 0);  // past the title screen: the menu is not drawn into the small window
  EXPECT_EQ(screen->screenText().find("DOS VORN (TM)"), std::string::npos) << screen->screenText();
  EXPECT_FALSE(screen->exited());

  // Made big enough, the window shows the whole main menu, drawn afresh. A full frame is
  // more than a pseudo-terminal passes on at once: the wait is for its last row too.
  screen->resize(25, 80);
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("needs a terminal"), std::string::npos) << screen->screenText();
}

}  // namespace
}  // namespace vorn::e2e
