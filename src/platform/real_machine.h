#pragma once
// The devices of a program running for real: the system clock, the terminal (when
// standard input and output are terminals; else a headless screen and standard input
// taken as keys), a speaker, the configured printer and drives. They live for the whole
// process.
#include "platform/pc_config.h"
#include "platform/speaker.h"

namespace vorn::platform {

// The speaker of a terminal without a sound server: no tones can be heard, but they take
// their time on the clock as on the PC; the error signal rings the terminal's bell.
class TerminalSpeaker : public Speaker {
 public:
  explicit TerminalSpeaker(int bellFd) : bellFd_(bellFd) {}
  void tone(double hz, double ticks) override;
  void errorSignal() override;

 private:
  int bellFd_;  // -1: no terminal to ring
};

// What a program makes of a terminal on its standard streams: the PC's screen and
// keyboard, or only the keyboard (a program whose output goes to standard output, such
// as vorn --command: keys are read one by one, nothing is drawn).
enum class TerminalUse { ScreenAndKeys, KeysOnly };
void InstallRealMachine(const PcConfig& config, TerminalUse use = TerminalUse::ScreenAndKeys);

// For a program started on a PC (VORN_PC names its directory): loads the PC's pc.ini and
// installs the real machine. Outside a PC, or with a broken pc.ini, it says so on
// standard error under the program's name and returns false.
bool InstallMachineOfThisPc(const char* programName);

}  // namespace vorn::platform
