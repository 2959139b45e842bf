/*
 * Drives the activity identification entry of the access screen with scripted keys and checks what
 * it leaves on the screen and in the shared shell state. Each test calls open, which loads a site,
 * prepares the entry state and draws the screen; keys are queued and run then calls
 * EnterIdentification. A script that ends early leaves the entry unfinished with its state intact,
 * so a test can look at the screen, queue more keys and call run again.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/entry_setup.h"
#include "platform/keyboard.h"
#include "shell/access.h"
#include "shellcore/events.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace input;
namespace {

constexpr int kF1 = 59, kF10 = 68;
const std::string k14Blanks(14, ' ');

class IdentificationTest : public ShellTest {
 protected:
  void open(const std::string& option9, const std::string& option11) {
    SiteConfig site;
    site.options[9] = option9;
    site.options[10] = "JONES";
    site.options[11] = option11;
    site.options[16] = "M";  // entry colours black on grey
    loadSite(site);
    LoadAccessFieldSlots();
    auto& s = shellState();
    // 33 + 11 + 36 characters fill a whole 80-column row, which the layout test compares in full.
    s.centredText = std::string(33, ' ') + "SPREADSHEET" + std::string(36, ' ');
    s.entryMode = 5;
    s.fieldSlot = 10;
    s.textIndex = 891;
    s.geometrySlot = 10;
    // Old text in the code's slot shows that AccessScreen blanks it: the layout test finds 14
    // spaces there before any key is read.
    s.textTable[891] = "LEFT OVER     ";
    AccessScreen();
  }
  // Runs EnterIdentification; false when the key script ran out before it returned.
  bool run() {
    try {
      EnterIdentification();
    } catch (const platform::ScriptEnded&) {
      // Running out of keys means that the entry was still waiting for one, so false stands for
      // "not finished", not for a failure.
      return false;
    }
    return true;
  }
  std::string code() const { return shellState().textTable[891]; }
};

TEST_F(IdentificationTest, RequiredScreenLayout) {
  open("2", "N");
  EXPECT_EQ(code(), k14Blanks);
  EXPECT_EQ(shellState().textTable[892], "        ");
  EXPECT_EQ(textAt(1, 1, 80), shellState().centredText);
  EXPECT_EQ(attrAt(1, 1), attr(15, 1));
  EXPECT_EQ(textAt(3, 40, 14), "12345678901234");
  EXPECT_EQ(attrAt(3, 40), attr(7, 0));
  EXPECT_EQ(textAt(4, 2, 38), "Activity Identification ........... = ");
  EXPECT_EQ(attrAt(4, 2), attr(7, 0));
  EXPECT_EQ(textAt(4, 40, 14), k14Blanks);
  EXPECT_EQ(attrAt(4, 40), attr(0, 7));
  // The field is 14 wide from column 40, so its last column is 40 + 14 - 1 = 53; both ends must
  // have the entry colours.
  EXPECT_EQ(attrAt(4, 53), attr(0, 7));
  EXPECT_EQ(textAt(4, 55, 25), " Identification Required ");
  EXPECT_EQ(textAt(6, 55, 25), " Depress F01 Key for     ");
  EXPECT_EQ(textAt(7, 55, 25), " Default Identification. ");
  EXPECT_EQ(attrAt(7, 55), attr(15, 1));
  EXPECT_EQ(textAt(9, 55, 25), " Non Identified Activity ");
  EXPECT_EQ(textAt(10, 55, 25), " will not be Logged.     ");
  EXPECT_EQ(attrAt(9, 55), attr(15 + 16, 1));
  EXPECT_EQ(textAt(25, 1, 80), "              Depress Enter Key to Continue or Escape Key to Exit               ");
}

TEST_F(IdentificationTest, OptionalScreenWithUnidentifiedLogging) {
  open("1", "Y");
  EXPECT_EQ(textAt(4, 55, 25), " Identification Optional ");
  EXPECT_EQ(textAt(9, 55, 25), std::string(25, ' '));
  // Enter on a blank code is accepted because option 9 is "1"; with "2" the same key is refused.
  pc.keyboard.keys("\r");
  ASSERT_TRUE(run());
  EXPECT_EQ(code(), k14Blanks);
  EXPECT_EQ(shellState().entryCancelled, 0);
}

TEST_F(IdentificationTest, RequiredBlankCodeShowsErrorUntilNextEdit) {
  open("2", "N");
  pc.keyboard.keys("\r");
  EXPECT_FALSE(run());
  EXPECT_EQ(textAt(4, 55, 25), "  Identification Error   ");
  EXPECT_EQ(attrAt(4, 55), attr(15 + 16, 1));
  EXPECT_EQ(pc.speaker.errorSignals, 1);

  // The refused entry is resumed, not reopened: q clears the error notice and is stored as a
  // capital padded to 14, and Enter then passes.
  pc.keyboard.keys("q\r");
  ASSERT_TRUE(run());
  EXPECT_EQ(code(), "Q             ");
  EXPECT_EQ(textAt(4, 55, 25), " Identification Required ");
  EXPECT_EQ(attrAt(4, 55), attr(15, 1));
  EXPECT_EQ(shellState().entryMode, 0);
}

TEST_F(IdentificationTest, F1TogglesDefaultAndFetchesItAfterAnEdit) {
  open("2", "N");
  pc.keyboard.extended(kF1);
  EXPECT_FALSE(run());
  EXPECT_EQ(code(), "JONES         ");
  EXPECT_EQ(textAt(4, 40, 14), "JONES         ");

  pc.keyboard.extended(kF1);
  EXPECT_FALSE(run());
  EXPECT_EQ(code(), k14Blanks);
  EXPECT_EQ(textAt(4, 40, 14), k14Blanks);

  // A typed key resets the toggle: the next F1 fetches the default again.
  pc.keyboard.extended(kF1).keys("x").extended(kF1).keys("\r");
  // If x had not reset the toggle, the second F1 would have blanked the code, and Enter on a
  // required blank code would not return.
  ASSERT_TRUE(run());
  EXPECT_EQ(code(), "JONES         ");
  EXPECT_EQ(shellState().defaultToggle, 0);
  EXPECT_EQ(shellState().cursorColumn, 40);
}

TEST_F(IdentificationTest, EscapeAfterTypingCancels) {
  open("1", "N");
  pc.keyboard.keys("smith\x1b");
  ASSERT_TRUE(run());
  EXPECT_EQ(shellState().entryCancelled, 1);
  EXPECT_EQ(code(), k14Blanks);
  EXPECT_EQ(shellState().entryMode, 0);
  EXPECT_EQ(shellState().insertMode, 0);
}

// Blanked by F10 or by the idle timer (which leaves the function keys on), F1 only
// brings the screen back: the default code is not fetched behind the blank screen.
TEST_F(IdentificationTest, F1OnBlankedScreenOnlyRestoresIt) {
  for (const bool byTimer : {false, true}) {
    // Both rounds share one fixture, so the state left by the first must be cleared before the
    // second open.
    ResetShellState();
    open("1", "N");
    if (byTimer) {
      shellState().idleMinutes = 1;
      // With a limit of 1, these 61 ticks blank the screen before the entry starts; F10 in the
      // other round is only queued and is handled inside run.
      for (int i = 0; i < 61; ++i) TimerTick();
      ASSERT_EQ(shellState().screenBlanked, 1);
      ASSERT_EQ(shellState().functionKeysOff, 0);
    } else {
      pc.keyboard.extended(kF10);
    }
    pc.keyboard.extended(kF1);
    EXPECT_FALSE(run());
    EXPECT_EQ(code(), k14Blanks) << byTimer;
    EXPECT_EQ(shellState().defaultToggle, 0) << byTimer;
    EXPECT_EQ(shellState().screenBlanked, 0) << byTimer;
    EXPECT_EQ(textAt(4, 2, 23), "Activity Identification") << byTimer;
    EXPECT_EQ(textAt(4, 40, 14), k14Blanks) << byTimer;
  }
}

}  // namespace
}  // namespace vorn::shell::testing
