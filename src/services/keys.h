#pragma once
// Reading keys the way the shell's key loops do, and the events trapped between any two
// steps of the shell: F10, F1 to F9 and a one-second timer. Handlers are installed by
// the shell; this service only delivers them.
#include <functional>
#include <string>

#include "platform/keyboard.h"

namespace vorn::services {

// The PC scan codes, by name.
namespace scan = platform::scan;

struct EventTraps {
  std::function<void()> onF10;             // ToggleBlank
  std::function<void(int)> onFunctionKey;  // F1..F9, the key's number
  std::function<void()> onTimer;           // TimerTick, once a second
  bool f10On = false;
  bool functionKeysOn = false;  // F1..F9
  bool timerOn = false;
};

EventTraps& Traps();

// Switches the one-second timer on (counting starts now) or off.
void SetTimer(bool on);

// "Read a key without waiting": the next key as a DOS key text (one character, or
// character 0 and the scan code), or "" when none is there. With nothing pending it
// waits a few milliseconds so that a key loop never spins a CPU; trapped keys and due
// timer ticks are taken here and never returned.
std::string ReadKeyNoWait();

// A login that ends by itself: after `minutes` without a key (0: never), or on a
// hang-up of the terminal, the key loop calls `endLogin` (which does not return).
void SetLoginEnd(int minutes, std::function<void()> endLogin);

// Takes due trapped events without reading a key (Pause and other waits call it).
void TakeTrappedEvents();

// Waits ms milliseconds while taking trapped events (keys stay queued).
void WaitTakingEvents(int ms);

// Forgets queued keys and trap settings (a new program run, tests).
void ResetKeys();

// Upper-cases a key text as the shell does: letters a-z of a one-character key.
std::string UpperKey(std::string key);

}  // namespace vorn::services
