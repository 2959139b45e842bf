// Centring, the header clock, the frame's status row, the error beep, the pause and
// waking a blanked screen.
#include <gtest/gtest.h>

#include "services/keys.h"
#include "services/screen_block.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/screen_services.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace shellcore;
namespace {

using ScreenServicesTest = ShellTest;

// Context 1 means 40 columns and context 2 means 80. Blanks around the text are trimmed before it
// is centred: "ABC" in 40 columns leaves 37 blanks, 19 on the left and 18 on the right.
TEST_F(ScreenServicesTest, CentreTextPadsToTheContextWidthWithTheOddBlankLeft) {
  struct Case {
    std::string text;
    int context;
    std::string expected;
  };
  const Case cases[] = {
      {"ABC", 1, std::string(19, ' ') + "ABC" + std::string(18, ' ')},
      {"ABC", 2, std::string(39, ' ') + "ABC" + std::string(38, ' ')},
      {"   AB  ", 1, std::string(19, ' ') + "AB" + std::string(19, ' ')},
      {"", 2, std::string(80, ' ')},
      {std::string(45, 'T'), 1, std::string(40, 'T')},  // never longer than its width
  };
  for (const Case& c : cases) {
    shellState().centredText = c.text;
    // CentreText sets the context back to 0 as it finishes, so it has to be set again before each
    // call.
    shellState().screenContext = c.context;
    CentreText();
    EXPECT_EQ(shellState().centredText, c.expected) << "'" << c.text << "' in context " << c.context;
    EXPECT_EQ(shellState().screenContext, 0);
  }
}

TEST_F(ScreenServicesTest, ClockShowsTwelveHourTimeWithoutMark) {
  struct Case {
    int hour, minute, second;
    const char* shown;
  };
  // Only hours above 12 are reduced, so 13 shows as 01 and 23 as 11, while midnight stays 00 and
  // noon stays 12.
  const Case cases[] = {
      {0, 15, 30, "00:15:30"}, {12, 5, 0, "12:05:00"}, {13, 5, 0, "01:05:00"}, {23, 59, 59, "11:59:59"}};
  shellState().headerForeground = 15;
  shellState().headerBackground = 1;
  for (const Case& c : cases) {
    pc.clock.set(At(c.hour, c.minute, c.second));
    // No real second equals -1, so the tick is bound to draw even if the clock's second matches
    // the previous case.
    shellState().lastSecondShown = -1;
    ClockTick();
    EXPECT_EQ(textAt(2, 71, 8), c.shown);
    EXPECT_EQ(attrAt(2, 71), attr(15, 1));
  }
}

TEST_F(ScreenServicesTest, ClockRedrawsOnlyOnANewSecondOrDuringSecondZero) {
  pc.clock.set(At(9, 0, 7));
  ClockTick();
  // The x's are a marker laid over the clock: if they are still there after a tick, nothing was
  // drawn.
  services::Locate(2, 71);
  services::Print("xxxxxxxx");
  ClockTick();  // same second: nothing drawn
  EXPECT_EQ(textAt(2, 71, 8), "xxxxxxxx");
  pc.clock.set(At(9, 1, 0));
  ClockTick();
  services::Locate(2, 71);
  services::Print("xxxxxxxx");
  ClockTick();  // second 0 redraws on every call
  EXPECT_EQ(textAt(2, 71, 8), "09:01:00");

  shellState().functionKeysOff = 1;  // the screen is blanked by F10: the clock stays off
  pc.clock.set(At(9, 1, 5));
  services::Locate(2, 71);
  services::Print("xxxxxxxx");
  ClockTick();
  EXPECT_EQ(textAt(2, 71, 8), "xxxxxxxx");
  // The tick still reads the time while drawing is off; only the display is held back.
  EXPECT_EQ(shellState().clockSecond, 5);
}

TEST_F(ScreenServicesTest, StatusRowShowsLogFlagAndPromptAtItsColumns) {
  shellState().headerForeground = 15;
  shellState().headerBackground = 1;
  shellState().screenBackground = 0;
  shellState().logFlag = 1;
  shellState().screenContext = 1;
  // Starts from a nonzero value so that the check below can show DrawFrame clearing it.
  shellState().extendedKey = 33;
  DrawFrame();
  EXPECT_EQ(textAt(25, 1, 5), "  F 1");
  EXPECT_EQ(textAt(25, 32, 19), "Enter Activity Code");
  // Adding 16 to the foreground selects blinking. It covers columns 32 to 36, and the rest of the
  // prompt from column 37 has the plain header colours.
  EXPECT_EQ(attrAt(25, 32), attr(15 + 16, 1));  // "Enter" blinks
  EXPECT_EQ(attrAt(25, 37), attr(15, 1));
  EXPECT_EQ(textAt(3, 1, 1), " ");  // main menu: bars from row 4
  EXPECT_EQ(textAt(4, 1, 1), "\xDD");
  EXPECT_EQ(textAt(24, 80, 1), "\xDE");
  // The bars take the header's background, 1, as their foreground on the screen background, 0.
  EXPECT_EQ(attrAt(4, 1), attr(1, 0));
  EXPECT_EQ(shellState().extendedKey, 0);
  EXPECT_EQ(shellState().screenContext, 0);

  // The first frame must be wiped, or its header and bars would still be on the screen and hide
  // whether context 3 draws them.
  services::SetColours(7, 0);
  services::ClearScreen();
  shellState().screenContext = 3;  // exit confirmation: row 25 only
  DrawFrame();
  EXPECT_EQ(textAt(2, 1, 1), " ");
  EXPECT_EQ(textAt(25, 32, 5), "Enter");
}

TEST_F(ScreenServicesTest, ErrorBeepSoundsThreeTonesAndGapsAndLeavesEntryColours) {
  shellState().clickFrequency = 800;
  shellState().soundOn = 1;
  shellState().entryForeground = 0;
  shellState().entryBackground = 7;
  ErrorBeep();
  // Three tones at the click frequency, each followed by a gap played at 32767, make six entries,
  // so index 5 is the last gap. The assertion ends the test here if the list is shorter, before
  // the indexing below.
  ASSERT_EQ(pc.speaker.tones.size(), 6u);
  EXPECT_EQ(pc.speaker.tones[0].hz, 800);
  EXPECT_EQ(pc.speaker.tones[1].hz, 32767);
  EXPECT_DOUBLE_EQ(pc.speaker.tones[5].ticks, 2.275);
  EXPECT_EQ(pc.speaker.errorSignals, 1);
  services::Print("x");
  EXPECT_EQ(attrAt(1, 1), attr(0, 7));

  shellState().soundOn = 0;
  const int64_t before = pc.clock.monotonicMs();
  ErrorBeep();
  // The tone list and signal count are running totals, so unchanged values mean the second beep
  // added nothing.
  EXPECT_EQ(pc.speaker.tones.size(), 6u);
  EXPECT_EQ(pc.speaker.errorSignals, 1);
  EXPECT_EQ(pc.clock.monotonicMs(), before);  // silent and takes no time
}

TEST_F(ScreenServicesTest, PauseWaitsItsTimeAndRunsPastMidnightFirst) {
  // The pause is one wait for the keyboard: the script's 200 ms go at once.
  pc.keyboard.wait(200);
  pc.clock.set(At(8, 0, 0));
  shellState().pauseSeconds = 0.2;
  Pause();
  // The clock was set to 08:00:00, so taking off 8 * 3600 = 28800 seconds leaves the time the
  // pause used.
  const double waited = services::SecondsSinceMidnight() - 8 * 3600;
  EXPECT_GE(waited, 0.2);
  EXPECT_LT(waited, 0.25);
  EXPECT_TRUE(pc.keyboard.empty());

  // The script must cover both waits: 1000 ms up to midnight and then the full 1500 ms of the
  // pause.
  pc.keyboard.wait(2500);

  pc.clock.set(At(23, 59, 59));
  shellState().pauseSeconds = 1.5;
  Pause();
  const double after = services::SecondsSinceMidnight();
  EXPECT_GE(after, 1.5);  // midnight first, then the whole pause
  EXPECT_LT(after, 1.6);
}

// The end falls on second 86400, a value the time of day never shows because it wraps to 0 at
// midnight. The pause must end there: waiting its second over again would leave the clock near 1,
// not below 0.1.
TEST_F(ScreenServicesTest, PauseEndingExactlyAtMidnightEnds) {
  pc.keyboard.wait(1000);
  pc.clock.set(At(23, 59, 59));
  shellState().pauseSeconds = 1;
  Pause();
  EXPECT_LT(services::SecondsSinceMidnight(), 0.1);
}

TEST_F(ScreenServicesTest, PauseTakesTrappedEvents) {
  // The trap has to be set before the key arrives; F10 then blanks the screen from inside the
  // pause.
  TrapF10();
  pc.keyboard.extended(68).wait(1000);
  shellState().pauseSeconds = 0.1;
  Pause();
  EXPECT_EQ(shellState().screenBlanked, 1);
}

TEST_F(ScreenServicesTest, WakeScreenRestoresBlankScreenAndSwallowsTheKey) {
  services::Locate(10, 10);
  services::Print("MENU");
  // Blanking through ToggleBlank keeps the picture, which is what lets WakeScreen bring "MENU"
  // back.
  ToggleBlank();
  ASSERT_EQ(textAt(10, 10, 4), "    ");
  shellState().idleMinutes = 2;
  shellState().keyText = "A";
  shellState().mainMenuKey = "A";
  shellState().subMenuKey = "3";
  shellState().screenContext = 1;
  shellState().idleSeconds = 17;
  WakeScreen();
  EXPECT_EQ(textAt(10, 10, 4), "MENU");
  EXPECT_EQ(shellState().keyText, "");
  EXPECT_EQ(shellState().mainMenuKey, "");
  // Under context 1 the waking key is removed from keyText and mainMenuKey only; the sub menu's
  // key is left alone.
  EXPECT_EQ(shellState().subMenuKey, "3");
  EXPECT_TRUE(services::Traps().timerOn);
  EXPECT_EQ(shellState().screenBlanked, 0);
  EXPECT_EQ(shellState().functionKeysOff, 0);
  EXPECT_EQ(shellState().idleSeconds, 0);
}

TEST_F(ScreenServicesTest, WakeScreenOnAShownScreenKeepsTheKeys) {
  shellState().keyText = "Y";
  shellState().subMenuKey = "6";
  shellState().screenContext = 2;
  // functionKeysOff is set without blanking the screen, so WakeScreen has no picture to restore
  // and no key to swallow. It still resets the flag, the idle count and the context.
  shellState().functionKeysOff = 1;
  shellState().idleSeconds = 40;
  WakeScreen();
  EXPECT_EQ(shellState().keyText, "Y");
  EXPECT_EQ(shellState().subMenuKey, "6");
  EXPECT_EQ(shellState().functionKeysOff, 0);
  EXPECT_EQ(shellState().idleSeconds, 0);
  EXPECT_EQ(shellState().screenContext, 0);
}

TEST_F(ScreenServicesTest, WaitScreenBlinksStandByOnRowOne) {
  shellState().headerForeground = 15;
  shellState().headerBackground = 1;
  // The banner is 52 characters wide with its own blanks. It is trimmed and centred again over 80
  // columns, which puts 36 blanks on each side of the 8 letters.
  shellState().waitBanner = std::string(22, ' ') + "Stand By" + std::string(22, ' ');
  ShowWaitScreen();
  EXPECT_EQ(textAt(1, 1, 80), std::string(36, ' ') + "Stand By" + std::string(36, ' '));
  EXPECT_EQ(attrAt(1, 1), attr(31, 1));
}

}  // namespace
}  // namespace vorn::shell::testing
