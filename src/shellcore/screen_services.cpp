#include "shellcore/screen_services.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/machine.h"
#include "services/keys.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/shell_state.h"

namespace vorn::shellcore {

using namespace vorn::services;

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Pause waits in slices this short so that the header clock and the traps stay current.
// The error beep's tone and gap last 0.125 seconds each.
constexpr double kBeepTicks = 2.275;
constexpr double kInaudibleHz = 32767;

// The status banner of row 25 (columns 6 to 80): the maker's notice, the prompt at
// columns 32 to 50 of the row, the credit line.
const std::string& StatusBanner() {
  static const std::string banner = [] {
    std::string notice = " (C) DOS VORN Systems";
    std::string credit = "    DOS VORN Menu Shell 5.0";
    notice.resize(26, ' ');
    credit.resize(30, ' ');
    return notice + "Enter Activity Code" + credit;
  }();
  return banner;
}

std::string Trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

int NumberAt(const std::string& text, size_t pos) {
  int value = 0;
  for (size_t i = pos; i < pos + 2 && i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

void KeyClick() { Tone(shellState().clickFrequency, shellState().clickDuration); }

void CentreText() {
  auto& s = shellState();
  const int width = 40 * s.screenContext;
  std::string text = Trimmed(s.centredText);
  // Titles the set-up program accepts always fit; a longer text is cut to the width so
  // that the header rows keep their length.
  if (static_cast<int>(text.size()) > width) text.resize(std::max(width, 0));
  const int n = static_cast<int>(text.size());
  const int right = (width - n) / 2;
  const int left = width - right - n;
  s.centredText = std::string(left, ' ') + text + std::string(right, ' ');
  s.screenContext = 0;
}

void ClockTick() {
  auto& s = shellState();
  if (s.screenBlanked == 1) return;
  const std::string time = TimeText();
  s.clockHour = NumberAt(time, 0);
  s.clockSecond = NumberAt(time, 6);
  if (s.screenBlanked == 1 || s.functionKeysOff == 1) return;
  if (s.clockSecond > 0 && s.clockSecond == s.lastSecondShown) return;
  DrawTime();
}

void DrawTime() {
  auto& s = shellState();
  SetColours(s.headerForeground, s.headerBackground);
  Locate(2, 71, false);
  const std::string time = TimeText();
  if (s.clockHour < 13) {
    Print(time.substr(0, 8));
  } else {
    const std::string hour = std::to_string(100 + s.clockHour - 12);
    Print(hour.substr(hour.size() - 2) + time.substr(2, 6));
  }
  SetColours(0, 0);
  s.lastSecondShown = s.clockSecond;
}

void DrawFrame() {
  auto& s = shellState();
  SetColours(s.headerBackground, s.screenBackground);
  if (s.screenContext != 3) {
    const int firstRow = s.screenContext == 1 ? 4 : 2;
    for (int row = firstRow; row <= 24; ++row) {
      Locate(row, 1, false);
      Print("\xDD");
    }
    for (int row = firstRow; row <= 24; ++row) {
      Locate(row, 80, false);
      Print("\xDE");
    }
    s.extendedKey = 0;
    s.cursorRow = 0;
    s.cursorColumn = 0;
  }
  SetColours(s.headerForeground, s.headerBackground);
  Locate(25, 1, false);
  const std::string flag = std::to_string(s.logFlag);
  Print("  F " + flag.substr(flag.size() - 1) + StatusBanner());
  SetColours(s.headerForeground + 16, s.headerBackground);
  Locate(25, 32, false);
  Print("Enter");
  s.screenContext = 0;
}

void ShowWaitScreen() {
  auto& s = shellState();
  SetColours(s.textForeground, s.screenBackground);
  ClearScreen();
  SetColours(s.headerForeground + 16, s.headerBackground);
  Locate(1, 1, false);
  Print(std::string(14, ' ') + s.waitBanner + std::string(14, ' '));
}

void ErrorBeep() {
  auto& s = shellState();
  for (int i = 0; i < 3; ++i) {
    Tone(s.soundOn * s.clickFrequency, s.soundOn * kBeepTicks);
    Tone(s.soundOn * kInaudibleHz, s.soundOn * kBeepTicks);
  }
  if (s.soundOn) platform::machine().speaker->errorSignal();
  SetColours(s.entryForeground, s.entryBackground);
}

void Pause() {
  const double seconds = shellState().pauseSeconds;
  // One wait until the deadline (a key wakes it only to be queued).
  const auto waitSeconds = [](double left) { WaitTakingEvents(std::max(1, static_cast<int>(std::lround(left * 1000)))); };
  // A pause that would run past midnight first waits until midnight has passed.
  double start = SecondsSinceMidnight();
  while (start + seconds > kSecondsPerDay) {
    waitSeconds(kSecondsPerDay - start);
    start = SecondsSinceMidnight();
  }
  for (;;) {
    const double now = SecondsSinceMidnight();
    // The clock can never reach 86400 itself: a pause ending exactly at midnight ends
    // when the clock turns over, instead of waiting for ever.
    if (now >= start + seconds || now < start) return;
    waitSeconds(start + seconds - now);
  }
}

void WakeScreen() {
  auto& s = shellState();
  if (s.screenBlanked == 1) {
    RestoreBlankedScreen();
    if (s.idleMinutes > 0) SetTimer(true);
    s.keyText.clear();
    if (s.screenContext == 1) s.mainMenuKey.clear();
    if (s.screenContext == 2) s.subMenuKey.clear();
  }
  s.screenBlanked = 0;
  s.screenContext = 0;
  s.functionKeysOff = 0;
  s.idleSeconds = 0;
}

}  // namespace vorn::shellcore
