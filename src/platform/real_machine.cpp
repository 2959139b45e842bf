#include "platform/real_machine.h"

#include <unistd.h>

#include <cmath>
#include <memory>

#include "platform/machine.h"
#include "platform/pc_processes.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_session.h"

namespace vorn::platform {

void TerminalSpeaker::tone(double hz, double ticks) {
  const int ms = static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond));
  if (ms > 0) machine().clock->sleepMs(ms);
}

void TerminalSpeaker::errorSignal() {
  if (!soundEnabled_ || bellFd_ < 0) return;
  ssize_t ignored = ::write(bellFd_, "\a", 1);
  (void)ignored;
}

namespace {

// Everything lives until the process ends; the session restores the terminal then.
struct RealDevices {
  SystemClock clock;
  std::unique_ptr<Display> display;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<TerminalSession> session;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<Printer> printer;
  Drives drives;
};

// No screen, but a terminal for the keys in raw mode: a foreign program gets the user's
// own settings for its run.
class KeysOnlyDisplay : public HeadlessDisplay {
 public:
  void releaseTerminal() override {
    const PcState& state = pcState();
    if (state.userTerminalValid) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &state.userTerminal);
  }
  void reclaimTerminal() override {
    const PcState& state = pcState();
    if (!state.userTerminalValid) return;
    const struct termios raw = RawTerminalMode(state.userTerminal);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  }
};

std::unique_ptr<Printer> MakePrinter(const PcConfig& config) {
  if (!config.printerFile.empty()) return std::make_unique<FilePrinter>(config.printerFile);
  if (!config.printerCommand.empty()) return std::make_unique<CommandPrinter>(config.printerCommand);
  return std::make_unique<NoPrinter>();
}

}  // namespace

void InstallRealMachine(const PcConfig& config, TerminalUse use) {
  static RealDevices devices;
  CatchEndingSignals(nullptr);  // the terminal's owner adds its restore below
  const bool terminal = use == TerminalUse::ScreenAndKeys && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  // Only a program in the terminal's foreground may change its mode (a background one
  // would be stopped for it): keys then come as a stream.
  const bool keysOnly = use == TerminalUse::KeysOnly && ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
  if (keysOnly && !devices.session) {
    // Raw input without any screen control: no control strings to send or restore.
    devices.session = std::make_unique<TerminalSession>(pcState(), TerminalCapabilities{}, STDIN_FILENO, STDOUT_FILENO);
    devices.display = std::make_unique<KeysOnlyDisplay>();
    devices.keyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO);
  } else if (terminal && !devices.session) {
    TerminalCapabilities caps = TerminalCapabilities::FromTerminfo(STDOUT_FILENO);
    devices.session = std::make_unique<TerminalSession>(pcState(), caps, STDIN_FILENO, STDOUT_FILENO);
    auto display = std::make_unique<TerminalDisplay>(caps, STDIN_FILENO, STDOUT_FILENO);
    TerminalDisplay* shown = display.get();
    devices.display = std::move(display);
    devices.keyboard = std::make_unique<TerminalKeyboard>(STDIN_FILENO, [shown] { return shown->settle(pcState()); });
  } else if (!devices.display) {
    devices.display = std::make_unique<HeadlessDisplay>();
    devices.keyboard = std::make_unique<StreamKeyboard>(STDIN_FILENO);
  }
  devices.speaker = std::make_unique<TerminalSpeaker>(config.soundEnabled, terminal ? STDOUT_FILENO : -1);
  devices.printer = MakePrinter(config);
  devices.drives.configure(config.drives);
  InstallMachine(Machine{devices.display.get(), devices.keyboard.get(), &devices.clock, devices.speaker.get(),
                         devices.printer.get(), &devices.drives});
}

bool InstallMachineOfThisPc(const char* programName) {
  const std::optional<PcConfig> config = LoadConfigOfThisPc(programName);
  if (!config) return false;
  InstallRealMachine(*config);
  return true;
}

}  // namespace vorn::platform
