#pragma once
// Time sources. The DOS clock is the host clock plus the PC's offset (set by DATE and
// TIME); the host clock itself is never changed. Tests use a clock they control.
#include <cstdint>

namespace vorn::platform {

struct DosDateTime {
  int year, month, day, hour, minute, second, hundredths;
  int weekday;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t hostEpochMs() = 0;  // wall clock, ms since 1970 (UTC)
  virtual int64_t monotonicMs() = 0;
  virtual void sleepMs(int ms) = 0;   // a fake clock advances instead of sleeping
  // How long a wait of ms on this clock's monotonic time takes on the host's.
  virtual int hostWaitMs(int ms) { return ms; }
};

// The host's clocks. Its monotonic time may be set to run faster than the host's with
// VORN_CLOCK_RATE (1 to 1000), for end-to-end tests of what takes minutes (the idle
// blanking); the date and time of day always stay the host's.
class SystemClock : public Clock {
 public:
  SystemClock();
  int64_t hostEpochMs() override;
  int64_t monotonicMs() override;
  void sleepMs(int ms) override;
  int hostWaitMs(int ms) override;

 private:
  int rate_ = 1;
};

// Starts at a given moment; sleeping advances it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t epochMs = 0) : now_(epochMs) {}
  int64_t hostEpochMs() override { return now_; }
  int64_t monotonicMs() override { return now_; }
  void sleepMs(int ms) override { now_ += ms; }
  void set(int64_t epochMs) { now_ = epochMs; }
  void advance(int64_t ms) { now_ += ms; }

 private:
  int64_t now_;
};

// The DOS date and time now, in local time, through the machine's clock and PC offset.
DosDateTime DosNow();
// DOS clock ms since 1970 in local time terms (for date arithmetic).
int64_t DosEpochMs();
// Sets the DOS clock so that it reads the given local date and time now.
void SetDosDateTime(const DosDateTime& when);
// Local-time epoch ms of a calendar moment (mktime, no DST surprises for tests in UTC).
int64_t LocalEpochMs(const DosDateTime& when);
DosDateTime LocalFromEpochMs(int64_t ms);

}  // namespace vorn::platform
