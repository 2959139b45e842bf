// F10 blanking and restoring, the idle timer and the function-key trap.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/keys.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace shellcore;
namespace {

using EventsTest = ShellTest;

TEST_F(EventsTest, F10TwiceRestoresExactlyTheScreenShown) {
  services::SetColours(14, 1);
  services::Locate(2, 71);
  services::Print("10:30:00");
  shellState().entryForeground = 0;
  shellState().entryBackground = 7;
  shellState().idleMinutes = 1;
  ToggleBlank();
  EXPECT_EQ(shellState().screenBlanked, 1);
  EXPECT_EQ(shellState().functionKeysOff, 1);
  EXPECT_FALSE(services::Traps().timerOn);
  EXPECT_EQ(textAt(2, 71, 8), "        ");
  EXPECT_EQ(attrAt(2, 71), attr(0, 0));
  EXPECT_TRUE(pc.speaker.tones.empty());  // F10 blanking sounds nothing
  ToggleBlank();
  EXPECT_EQ(shellState().screenBlanked, 0);
  EXPECT_EQ(shellState().functionKeysOff, 0);
  EXPECT_TRUE(services::Traps().timerOn);
  EXPECT_EQ(textAt(2, 71, 8), "10:30:00");
  EXPECT_EQ(attrAt(2, 71), attr(14, 1));
  services::Locate(3, 1);
  services::Print("x");  // the entry colours stay in force
  EXPECT_EQ(attrAt(3, 1), attr(0, 7));
}

// An entry field's cursor must not stay on the blank screen, and must come back where it
// was, whichever way the screen went blank and came back.
TEST_F(EventsTest, BlankScreenShowsNothingAndComesBackWithItsCursor) {
  struct Case {
    const char* name;
    bool byTimer;  // else F10; the timer's blank screen comes back through a key
  };
  for (const Case& c : {Case{"F10, F10", false}, Case{"timer, key", true}}) {
    ResetShellState();
    services::SetColours(14, 1);
    services::ClearScreen();
    services::Print("Password");
    services::Locate(4, 47, true);
    const platform::ScreenBuffer before = pc.state().screen;
    shellState().idleMinutes = 1;
    if (c.byTimer)
      for (int i = 0; i < 61; ++i) TimerTick();
    else
      ToggleBlank();
    ASSERT_EQ(shellState().screenBlanked, 1) << c.name;
    EXPECT_EQ(pc.state().screen.cursorVisible, 0) << c.name;
    bool empty = true;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        empty = empty && textAt(row, column, 1) == " " && attrAt(row, column) == 0;
    EXPECT_TRUE(empty) << c.name;
    if (c.byTimer) {
      shellState().keyText = "A";
      WakeScreen();
    } else {
      ToggleBlank();
    }
    EXPECT_EQ(services::CursorRow(), 4) << c.name;
    EXPECT_EQ(services::CursorColumn(), 47) << c.name;
    EXPECT_EQ(pc.state().screen.cursorVisible, 1) << c.name;
    const platform::Cell* shown = &pc.state().screen.cells[0][0];
    EXPECT_TRUE(std::equal(shown, shown + platform::kRows * platform::kColumns, &before.cells[0][0])) << c.name;
  }
}

TEST_F(EventsTest, F10WhileAUtilityOwnsItOnlyReportsItself) {
  services::Print("KEEP");
  shellState().blankingSuspended = 1;
  shellState().idleSeconds = 30;
  ToggleBlank();
  EXPECT_EQ(shellState().sharedStatus, 1);
  EXPECT_EQ(shellState().idleSeconds, 0);
  EXPECT_EQ(shellState().screenBlanked, 0);
  EXPECT_EQ(textAt(1, 1, 4), "KEEP");
}

TEST_F(EventsTest, IdleTimerBlanksAfterSixtyTimesMinutesPlusOneSeconds) {
  struct Case {
    int idleMinutes, ticks;
    bool blanked;
  };
  const Case cases[] = {{1, 60, false}, {1, 61, true}, {2, 121, true}, {99, 20000, false}, {0, 100, false}};
  for (const Case& c : cases) {
    ResetShellState();
    services::SetColours(7, 0);
    services::ClearScreen();
    services::Print("MENU");
    shellState().idleMinutes = c.idleMinutes;
    shellState().clickFrequency = 800;
    shellState().clickDuration = 1;
    pc.speaker.tones.clear();
    for (int i = 0; i < c.ticks && shellState().screenBlanked == 0; ++i) TimerTick();
    EXPECT_EQ(shellState().screenBlanked == 1, c.blanked) << c.idleMinutes << " minutes, " << c.ticks << " ticks";
    EXPECT_EQ(textAt(1, 1, 4) == "    ", c.blanked);
    EXPECT_EQ(clicks(), c.blanked ? 1 : 0);
    EXPECT_EQ(shellState().functionKeysOff, 0);  // the timer's blanking leaves F1 to F9 alone
  }
}

TEST_F(EventsTest, IdleSecondsAreNotCountedWhileAUtilityOwnsF10) {
  shellState().idleMinutes = 1;
  shellState().blankingSuspended = 1;
  for (int i = 0; i < 100; ++i) TimerTick();
  EXPECT_EQ(shellState().screenBlanked, 0);
  EXPECT_EQ(shellState().idleSeconds, 0);
}

TEST_F(EventsTest, MainMenuIdleBlankingThroughTheRealTimer) {
  SiteConfig site;
  site.options[6] = "1";
  loadSite(site);
  shellState().idleMinutes = 1;
  StartIdleTimer();
  pc.keyboard.wait(60500);
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(shellState().screenBlanked, 0);
  pc.keyboard.wait(1000);
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuKeysNoClick));
  EXPECT_EQ(shellState().screenBlanked, 1);
  EXPECT_EQ(textAt(5, 35, 13), std::string(13, ' '));
}

// Ten minutes in a child program (a temporary exit, a SHELL command) are not idle time:
// on return the screen stays shown.
TEST_F(EventsTest, TimeSpentInAChildProgramCountsAsOneTick) {
  shellState().idleMinutes = 1;
  StartIdleTimer();
  pc.keyboard.keys("ab");  // taking events also looks at the keyboard
  pc.clock.advance(10 * 60 * 1000);
  services::TakeTrappedEvents();
  EXPECT_EQ(shellState().idleSeconds, 1);
  EXPECT_EQ(shellState().screenBlanked, 0);
  pc.clock.advance(1000);
  services::TakeTrappedEvents();
  EXPECT_EQ(shellState().idleSeconds, 2);
}

TEST_F(EventsTest, FunctionKeysReportTheirNumberOnlyWhenSwitchedOnAndAllowed) {
  FunctionKeyTrap(3);
  EXPECT_EQ(shellState().functionKeyPressed, 3);
  FunctionKeyTrap(9);  // F9 belongs to the third DOS command shell screen only
  EXPECT_EQ(shellState().functionKeyPressed, 3);
  shellState().utilityScreen = 3;
  FunctionKeyTrap(9);
  EXPECT_EQ(shellState().functionKeyPressed, 9);
  shellState().functionKeysOff = 1;
  FunctionKeyTrap(2);
  EXPECT_EQ(shellState().functionKeyPressed, 9);
  // Blanked by the idle timer, which leaves the keys on: the key only wakes the screen.
  shellState().functionKeysOff = 0;
  shellState().idleMinutes = 1;
  for (int i = 0; i < 61; ++i) TimerTick();
  ASSERT_EQ(shellState().screenBlanked, 1);
  FunctionKeyTrap(4);
  EXPECT_EQ(shellState().functionKeyPressed, 9);
}

}  // namespace
}  // namespace vorn::shell::testing
