/*
 * Keeps the one set of device pointers that machine() hands out, and lets a headless PC point it
 * at its own devices while it lives.
 */
#include "platform/machine.h"

namespace vorn::platform {
namespace {

struct DefaultDevices {
  SystemClock clock;
  ScriptedKeyboard keyboard;
  HeadlessDisplay display;
  RecordingSpeaker speaker;
  NoPrinter printer;
  Drives drives;
};

Machine& Current() {
  static DefaultDevices defaults;
  static Machine m{&defaults.display, &defaults.keyboard, &defaults.clock,
                   &defaults.speaker, &defaults.printer, &defaults.drives};
  return m;
}

}  // namespace

Machine& machine() { return Current(); }
// Copies the pointers only: the devices stay the caller's and must outlive their use here.
void InstallMachine(const Machine& m) { Current() = m; }

HeadlessPc::HeadlessPc(int64_t epochMs) : clock(epochMs) {
  InstallMachine(Machine{&display, &keyboard, &clock, &speaker, &printer, &drives});
  ResetPcState(pcState());
}

HeadlessPc::~HeadlessPc() {
  // The members are destroyed after this body, so the machine is first pointed at devices that
  // outlive them, not at those installed before.
  static DefaultDevices fallback;
  InstallMachine(Machine{&fallback.display, &fallback.keyboard, &fallback.clock,
                         &fallback.speaker, &fallback.printer, &fallback.drives});
}

PcState& HeadlessPc::state() { return pcState(); }

Drives& pcDrives() { return *machine().drives; }

}  // namespace vorn::platform
