// The exits of the utilities menu, the set-up program's start, the start-up without
// configuration, the title screen, the wait screen and the configuration reload.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "services/keys.h"
#include "services/password_scrambler.h"
#include "services/video.h"
#include "shell/configuration.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"
#include "shell/utilities.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace shellcore;
namespace {

// Tests change site before it is loaded. GoogleTest builds a new fixture object for each test, so
// such changes do not reach other tests, but they do carry over between the rounds of a loop
// inside one test.
class ExitsTest : public ShellTest {
 protected:
  // This only loads the configuration and queues the "X". The menu opens once runUntilEnd() works
  // through the stages, so keys queued afterwards are answers given inside the menu.
  void openUtilitiesMenu() {
    loadSite(site);
    pc.keyboard.key("X");
  }
  SiteConfig site;
};

TEST_F(ExitsTest, ExitPromptBlinksTheItemAndAsksOnRowTwentyFive) {
  openUtilitiesMenu();
  pc.keyboard.key("6");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(lastStage, Stage::ConfirmExit);
  // Item n stands on row 2 * n + 3, which puts item 6 on row 15. The 16 added to a foreground
  // colour makes it blink.
  EXPECT_EQ(textAt(15, 4, 1), "6");
  EXPECT_EQ(attrAt(15, 4), attr(14 + 16, 0));
  // The 23 characters of the prompt are centred in 80 columns with 28 blanks before and 29 after,
  // so the text starts in column 29. Comparing the full row also shows that nothing of the old
  // line remains.
  EXPECT_EQ(textAt(25, 1, 80),
            "                            Are You Sure (Y or N) ?                             ");
  EXPECT_EQ(attrAt(25, 1), attr(15 + 16, 1));
}

TEST_F(ExitsTest, ExitPromptAnswers) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool ended;
    Stage endsIn;
  };
  const std::string f10 = platform::ExtendedKey(68);
  const Case cases[] = {
      {"Y empties 00.BAT and ends", {"7", "y"}, true, Stage::EndProgram},
      {"N goes back to the menu keys", {"7", "n"}, false, Stage::SubMenuKeysNoClick},
      {"Esc goes back to the menu keys", {"6", "\x1b"}, false, Stage::SubMenuKeysNoClick},
      {"another key asks again", {"7", "Q"}, false, Stage::ConfirmExit},
      {"Y while blank only wakes the screen", {"7", f10, "Y"}, false, Stage::ConfirmExit},
  };
  for (const Case& c : cases) {
    ResetShellState();
    services::ResetKeys();
    // The old contents show whether the exit was really taken: only a confirmed exit may empty the
    // file, and each other answer must leave these bytes as they are.
    writeHostFile(shellDir() / "00.BAT", "OLD\r\n");
    openUtilitiesMenu();
    for (const auto& k : c.keys) pc.keyboard.key(k);
    EXPECT_EQ(runUntilEnd(Stage::MainMenuDraw), c.ended) << c.name;
    EXPECT_EQ(lastStage, c.endsIn) << c.name;
    EXPECT_EQ(readHostFile(shellDir() / "00.BAT"), c.ended ? "" : "OLD\r\n") << c.name;
    // Each outcome leaves its own screen: the farewell line after an exit, the steady menu item
    // after a refusal, or the question still standing. Column 7 of the farewell is where the name
    // after "Enter " begins, shown in bright white.
    if (c.ended) {
      EXPECT_EQ(textAt(1, 1, 32), "Enter VORN to return to DOS VORN") << c.name;
      EXPECT_EQ(attrAt(1, 7), attr(15, 0)) << c.name;
    } else if (c.endsIn == Stage::SubMenuKeysNoClick) {
      EXPECT_EQ(attrAt(2 * shellState().selectedItem + 3, 4), attr(14, 0)) << c.name;  // steady again
      EXPECT_EQ(textAt(25, 32, 19), "Enter Activity Code") << c.name;
    } else {
      EXPECT_EQ(shellState().screenBlanked, 0) << c.name;
      EXPECT_EQ(textAt(25, 29, 23), "Are You Sure (Y or N) ?") << c.name;
    }
  }
}

TEST_F(ExitsTest, TemporaryExitAsksForExitAndRedrawsTheMenuAtHome) {
  openUtilitiesMenu();
  pc.keyboard.key("5");
  // The drive is moved away from home before the run, as a user could do at the DOS prompt.
  // Finding SHELL afterwards proves that the shell changes back by itself.
  pc.drives.changeDirectory("C:\\SYS");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(lastStage, Stage::SubMenuKeys);
  EXPECT_EQ(pc.drives.currentDirectory('C'), "SHELL");
  EXPECT_EQ(textAt(3, 36, 10), "Sub Menu X");
  EXPECT_NE(pc.state().keyboardFlags & 0x40, 0);  // Caps Lock on
}

TEST_F(ExitsTest, UtilitiesModuleStartsTheSetUpProgramOrBeeps) {
  loadSite(site);
  pc.keyboard.key("w");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(lastStage, Stage::MainMenuKeysNoClick);
  EXPECT_EQ(pc.speaker.errorSignals, 1);
  EXPECT_EQ(shellState().programToStart, "");

  writeHostFile(root / "SYS" / "VN5-B010.EXE", "");
  pc.keyboard.key("w");
  // The run goes on from the stage where the refusal stopped, without drawing the menu again. The
  // shell does not start the program itself here: it ends and leaves the path in programToStart.
  EXPECT_TRUE(runUntilEnd(Stage::MainMenuKeysNoClick));
  EXPECT_EQ(shellState().programToStart, "C:\\SYS\\VN5-B010.EXE");
  EXPECT_EQ(textAt(1, 1, 80), std::string(28, ' ') + "Loading Utilities Module" + std::string(28, ' '));
  EXPECT_EQ(attrAt(1, 1), attr(15 + 16, 1));
}

// An empty option 1 is what counts as no configuration, whether the file is missing or holds other
// data. The set-up program is then found in the home directory and named without a path, even when
// the file supplies a system path.
TEST_F(ExitsTest, WithoutConfigurationTheSetUpProgramTakesOver) {
  struct Case {
    const char* name;
    std::string configuration;
    bool setUpPresent;
    std::string programToStart;
  };
  SiteConfig noTitle;
  noTitle.options[1] = "";
  const Case cases[] = {
      {"missing file", "", true, "VN5-B010.EXE"},
      {"empty option 1 with data", noTitle.text(), true, "VN5-B010.EXE"},
      {"no set-up program", "", false, ""},
  };
  for (const Case& c : cases) {
    ResetShellState();
    services::ResetKeys();
    fs::remove(shellDir() / "VN5-S001");
    fs::remove(shellDir() / "VN5-B010.EXE");
    // An empty string in the table stands for no file at all, since the previous one was removed
    // above.
    if (!c.configuration.empty()) writeHostFile(shellDir() / "VN5-S001", c.configuration);
    if (c.setUpPresent) writeHostFile(shellDir() / "VN5-B010.EXE", "");
    pc.keyboard.wait(1500);  // the title's pause
    const int64_t before = pc.clock.monotonicMs();
    EXPECT_EQ(StartUp(), Stage::EndProgram) << c.name;
    EXPECT_GE(pc.clock.monotonicMs() - before, 1490) << c.name;  // the DOS clock counts hundredths
    EXPECT_EQ(shellState().programToStart, c.programToStart) << c.name;
    EXPECT_TRUE(fs::exists(shellDir() / "VN5-S001")) << c.name;
    EXPECT_EQ(attrAt(1, 1), attr(7, 0)) << c.name;
  }
}

TEST_F(ExitsTest, StartUpShowsTheTitleAndSetsPasswordsAndTimer) {
  struct Case {
    std::string masterPassword, idleMinutes;
    int passwordsActive;
    bool timerOn;
  };
  // Each case tests two independent things. A blank password and one framed by asterisks leave
  // passwords off, while plain text turns them on; the idle timer runs for 1 minute but not for 0
  // or a negative number.
  const Case cases[] = {{"        ", "1", 0, true}, {"*SECRET*", "0", 0, false}, {"SECRET  ", "-2", 1, false}};
  for (const Case& c : cases) {
    ResetShellState();
    services::ResetKeys();
    // The file holds the system password scrambled.
    site.masterPassword =
        c.masterPassword == std::string(8, ' ') ? c.masterPassword : services::ScramblePassword(c.masterPassword);
    site.options[6] = c.idleMinutes;
    writeConfig(site);
    pc.keyboard.wait(1500);  // the title's pause
    EXPECT_EQ(StartUp(), Stage::MainMenuDraw);
    EXPECT_EQ(textAt(2, 33, 22), "D O S   V O R N   (TM)");
    EXPECT_EQ(attrAt(2, 1), attr(15, 1));
    EXPECT_EQ(textAt(12, 1, 1), "\xDD");
    EXPECT_EQ(shellState().passwordsActive, c.passwordsActive) << c.masterPassword;
    EXPECT_EQ(services::Traps().timerOn, c.timerOn) << c.idleMinutes;
    EXPECT_TRUE(services::Traps().f10On);
    // Both banners are padded to the same width of 52: 22 + 8 + 22 here and 20 + 12 + 20 for the
    // message line.
    EXPECT_EQ(shellState().waitBanner, std::string(22, ' ') + "Stand By" + std::string(22, ' '));
    EXPECT_EQ(shellState().messageLineText, std::string(20, ' ') + "Message Line" + std::string(20, ' '));
    EXPECT_EQ(shellState().fieldSlots[10].width, 14);
  }
}

TEST_F(ExitsTest, ConfigurationReloadReadsTheFileAgainWithoutDerivingSettings) {
  site.activities[0].title = "Before";
  loadSite(site);
  // 37 * 23 + 1 = 852 is the first field of activity X, whose title is checked below. Together
  // with the key "X" it tells the reload which sub menu to return to.
  shellState().savedActivityBase = 37 * 23 + 1;
  shellState().mainMenuKey = "X";
  // Index 500 belongs to activity 13, which starts at 482, and is the command of its item 4. The
  // site leaves that field blank, so the reload must wipe the borrowed text.
  shellState().textTable[500] = "file manager work";
  shellState().sortKey = 3;
  shellState().printerEcho = 1;
  site.activities[0].title = "After";
  site.options[1] = "12";
  writeConfig(site);
  // The wait gives the reload time to pass; at least 200 ms of it must be used up by the pause.
  pc.keyboard.wait(500);
  const int64_t before = pc.clock.monotonicMs();
  EXPECT_FALSE(runUntilEnd(Stage::ConfigurationReload));
  EXPECT_GE(pc.clock.monotonicMs() - before, 200);
  EXPECT_EQ(shellState().textTable[1], "After");
  EXPECT_EQ(shellState().textTable[500], "");
  EXPECT_EQ(shellState().textTable[852], "Disk Operating System");
  EXPECT_EQ(shellState().optionTable[1], "12");
  EXPECT_EQ(shellState().headerForeground, 15);  // colours stay as derived at start-up
  EXPECT_EQ(shellState().sortKey, 0);
  EXPECT_EQ(shellState().printerEcho, 0);
  EXPECT_EQ(textAt(3, 36, 10), "Sub Menu X");
}

TEST_F(ExitsTest, UtilitiesArePreparedOnceWithTheirWaitScreen) {
  loadSite(site);
  PrepareUtilitiesWithWaitScreen();
  EXPECT_EQ(textAt(1, 37, 8), "Stand By");
  EXPECT_EQ(shellState().utilitiesReady, 1);
  EXPECT_EQ(shellState().fieldSlots[17].row, 3);
  EXPECT_EQ(shellState().fieldSlots[17].column, 24);
  EXPECT_EQ(shellState().fieldSlots[17].width, 56);
  EXPECT_EQ(shellState().fieldSlots[16].width, 80);
  EXPECT_EQ(shellState().sortKeyNames[2], " Extension ");
  EXPECT_EQ(shellState().searchingDiskDriveText.size(), 52u);
  EXPECT_EQ(shellState().attributeCaption, "File Attribute X  ");
  // The handler is installed but the keys stay switched off, so preparing the utilities does not
  // yet make function keys trap.
  EXPECT_TRUE(services::Traps().onFunctionKey);
  EXPECT_FALSE(services::Traps().functionKeysOn);

  // On a cleared screen, a second preparation would give itself away by drawing its wait text
  // again.
  services::ClearScreen();
  PrepareUtilitiesWithWaitScreen();  // later calls return at once
  EXPECT_EQ(textAt(1, 37, 8), "        ");
}

}  // namespace
}  // namespace vorn::shell::testing
