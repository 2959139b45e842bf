/*
 * Supplies host time and derives the DOS clock from it. DosEpochMs adds the offset held in the PC
 * state to the machine's clock, DosNow turns the sum into local calendar fields, and
 * SetDosDateTime only replaces that offset, so the DOS clock keeps running.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/machine.h"
#include "platform/pc_state.h"

namespace vorn::platform {

int64_t SystemClock::hostEpochMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SystemClock::SystemClock() {
  if (const char* text = std::getenv("VORN_CLOCK_RATE"); text && *text) {
    const int rate = std::atoi(text);
    // Text that is not a number reads as 0 and, like rates out of range, leaves the rate at 1.
    if (rate >= 1 && rate <= 1000) rate_ = rate;
  }
}

int64_t SystemClock::monotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * rate_;
}

void SystemClock::sleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hostWaitMs(ms)));
}

// At rate 1000 a wait of 20 would divide to 0; it is raised to 1 so that waiting loops do not
// spin.
int SystemClock::hostWaitMs(int ms) { return ms <= 0 ? ms : std::max(1, ms / rate_); }

DosDateTime LocalFromEpochMs(int64_t ms) {
  // Rounds down before 1970 too: -1 ms gives second -1 and 99 hundredths.
  int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  time_t t = static_cast<time_t>(secs);
  struct tm tmv {};
  localtime_r(&t, &tmv);
  DosDateTime d{};
  d.year = tmv.tm_year + 1900;
  d.month = tmv.tm_mon + 1;
  d.day = tmv.tm_mday;
  d.hour = tmv.tm_hour;
  d.minute = tmv.tm_min;
  d.second = tmv.tm_sec;
  d.hundredths = static_cast<int>((ms - secs * 1000) / 10);
  d.weekday = tmv.tm_wday;
  return d;
}

int64_t LocalEpochMs(const DosDateTime& w) {
  struct tm tmv {};
  tmv.tm_year = w.year - 1900;
  tmv.tm_mon = w.month - 1;
  tmv.tm_mday = w.day;
  tmv.tm_hour = w.hour;
  tmv.tm_min = w.minute;
  tmv.tm_sec = w.second;
  // Lets mktime work out whether daylight saving time applies.
  tmv.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tmv)) * 1000 + w.hundredths * 10;
}

int64_t DosEpochMs() { return machine().clock->hostEpochMs() + pcState().clockOffsetMs; }

DosDateTime DosNow() { return LocalFromEpochMs(DosEpochMs()); }

void SetDosDateTime(const DosDateTime& when) {
  pcState().clockOffsetMs = LocalEpochMs(when) - machine().clock->hostEpochMs();
}

}  // namespace vorn::platform
