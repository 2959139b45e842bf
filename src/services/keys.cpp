#include "services/keys.h"

#include <algorithm>
#include <deque>

#include "platform/machine.h"
#include "platform/pc_processes.h"
#include "services/video.h"

namespace vorn::services {
namespace {

using platform::machine;

// The longest a read without a pending key waits: the key loops look at nothing else
// than keys and the one-second timer, so an idle menu wakes once a second.
constexpr int kIdleWaitMs = 1000;

int64_t gNextTickMs = 0;
std::deque<std::string> gPending;  // keys read while only events were being taken
int64_t gLoginEndMs = 0;            // how long without a key ends the login (0: never)
int64_t gLastKeyMs = 0;
std::function<void()> gEndLogin;

// The login ends from the key loop, between two steps of the program, never in a
// signal handler.
void EndLoginWhenDue(bool keyRead) {
  if (!gEndLogin) return;
  const int64_t now = machine().clock->monotonicMs();
  if (keyRead || gLastKeyMs == 0) gLastKeyMs = now;
  if (platform::HangUpPending() || (gLoginEndMs > 0 && now - gLastKeyMs >= gLoginEndMs)) gEndLogin();
}

bool IsTrappedKey(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return false;
  int scan = static_cast<unsigned char>(key[1]);
  auto& t = Traps();
  if (scan == platform::scan::kF10) return t.f10On && t.onF10;
  if (scan >= platform::scan::kF1 && scan <= platform::scan::kF9) return t.functionKeysOn && t.onFunctionKey;
  return false;
}

void TakeKeyTrap(const std::string& key) {
  int scan = static_cast<unsigned char>(key[1]);
  if (scan == platform::scan::kF10)
    Traps().onF10();
  else
    Traps().onFunctionKey(scan - platform::scan::kF1 + 1);
}

void TakeTimer() {
  auto& t = Traps();
  if (!t.timerOn || !t.onTimer) return;
  int64_t now = machine().clock->monotonicMs();
  if (gNextTickMs == 0) gNextTickMs = now + 1000;
  if (now < gNextTickMs) return;
  // Seconds that passed while no event could be taken (a child program ran, a tone held
  // the program) come as one tick, as a pending event does: they were not idle time.
  gNextTickMs += 1000 * ((now - gNextTickMs) / 1000 + 1);
  t.onTimer();
}

// Reads what the keyboard has within waitMs, taking trapped keys; returns a key or "".
std::string Poll(int waitMs) {
  Flush();
  auto key = machine().keyboard->readKey(waitMs);
  if (!key) return {};
  if (IsTrappedKey(*key)) {
    TakeKeyTrap(*key);
    return {};
  }
  return *key;
}

}  // namespace

EventTraps& Traps() {
  static EventTraps traps;
  return traps;
}

void SetTimer(bool on) {
  Traps().timerOn = on;
  gNextTickMs = on ? machine().clock->monotonicMs() + 1000 : 0;
}

void TakeTrappedEvents() {
  TakeTimer();
  if (auto k = Poll(0); !k.empty()) gPending.push_back(k);
}

std::string ReadKeyNoWait() {
  TakeTimer();
  if (!gPending.empty()) {
    std::string k = gPending.front();
    gPending.pop_front();
    return k;
  }
  // Until the timer's next tick, else until the clock's next second.
  const int64_t untilTick = Traps().timerOn && gNextTickMs ? gNextTickMs - machine().clock->monotonicMs()
                                                          : 1000 - machine().clock->hostEpochMs() % 1000;
  const int wait = static_cast<int>(std::clamp<int64_t>(untilTick, 1, kIdleWaitMs));
  std::string k = Poll(machine().clock->hostWaitMs(wait));
  TakeTimer();
  EndLoginWhenDue(!k.empty());
  return k;
}

void SetLoginEnd(int minutes, std::function<void()> endLogin) {
  gLoginEndMs = static_cast<int64_t>(minutes) * 60000;
  gLastKeyMs = 0;
  gEndLogin = std::move(endLogin);
}

void WaitTakingEvents(int ms) {
  auto& clock = *machine().clock;
  auto& keyboard = *machine().keyboard;
  const int64_t end = clock.monotonicMs() + ms;
  for (;;) {
    TakeTimer();
    const int64_t now = clock.monotonicMs();
    if (now >= end) break;
    // One wait until the deadline or the timer's next tick, whichever comes first; a key
    // ends it early (queued, or its trap taken) and the wait goes on for what is left.
    int64_t until = end;
    if (Traps().timerOn && gNextTickMs) until = std::clamp<int64_t>(gNextTickMs, now + 1, end);
    const int wait = static_cast<int>(until - now);
    Flush();
    if (keyboard.endOfInput()) {
      clock.sleepMs(wait);
      continue;
    }
    auto key = keyboard.readKey(clock.hostWaitMs(wait));
    if (!key) {
      if (clock.monotonicMs() == now) clock.sleepMs(1);  // a keyboard that gave up at once
      continue;
    }
    if (IsTrappedKey(*key))
      TakeKeyTrap(*key);
    else
      gPending.push_back(*key);
  }
}

void ResetKeys() {
  gPending.clear();
  gNextTickMs = 0;
  Traps() = EventTraps{};
}

std::string UpperKey(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

}  // namespace vorn::services
