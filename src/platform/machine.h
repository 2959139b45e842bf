#pragma once
// The PC a program runs on: its shared state and its devices. Programs install the real
// devices at start; tests install headless ones.
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"
#include "platform/printer.h"
#include "platform/speaker.h"

namespace vorn::platform {

struct Machine {
  Display* display = nullptr;
  Keyboard* keyboard = nullptr;
  Clock* clock = nullptr;
  Speaker* speaker = nullptr;
  Printer* printer = nullptr;
  Drives* drives = nullptr;
};

// The installed machine; before any install, a headless one with no drives.
Machine& machine();
void InstallMachine(const Machine& m);
// The installed machine's drives: every DOS path goes through them.
Drives& pcDrives();

// A whole headless PC for tests: fake clock, scripted keyboard, recording speaker,
// memory printer, the given drives; installs itself and a fresh private PC state.
struct HeadlessPc {
  explicit HeadlessPc(int64_t epochMs = 0);
  ~HeadlessPc();
  FakeClock clock;
  ScriptedKeyboard keyboard{&clock};
  HeadlessDisplay display;
  RecordingSpeaker speaker;
  MemoryPrinter printer;
  Drives drives;
  PcState& state();
};

}  // namespace vorn::platform
