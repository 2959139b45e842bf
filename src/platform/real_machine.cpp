#include "platform/real_machine.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/directory_cache.h"
#include "platform/machine.h"
#include "platform/pc_processes.h"
#include "platform/sound_server.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_session.h"

namespace vorn::platform {

void TerminalSpeaker::tone(double hz, double ticks) {
  const int ms = static_cast<int>(std::lround(ticks * 1000.0 / kTicksPerSecond));
  if (ms > 0) machine().clock->sleepMs(ms);
}

void TerminalSpeaker::errorSignal() {
  if (bellFd_ < 0) return;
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

// No screen, but a terminal for the keys: a foreign program gets the user's own settings
// for its run (once the keys have put the terminal in raw mode).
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

// Keys from a terminal for a program that draws no screen: the terminal is put in raw
// mode only when a prompt first waits for a key (and then until the program ends), so
// that a run that asks nothing leaves the terminal alone, also for a pager its output
// is piped into. Only a program in the terminal's foreground may change its mode (a
// background one would be stopped for it).
class KeysOnlyKeyboard : public Keyboard {
 public:
  explicit KeysOnlyKeyboard(std::unique_ptr<TerminalSession>& session) : session_(session) {}
  std::optional<std::string> readKey(int timeoutMs) override {
    if (timeoutMs != 0 && !session_ && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp())
      session_ = std::make_unique<TerminalSession>(pcState(), TerminalCapabilities{}, STDIN_FILENO, STDOUT_FILENO);
    return keys_.readKey(timeoutMs);
  }
  void unread(std::string key) override { keys_.unread(std::move(key)); }
  bool endOfInput() const override { return keys_.endOfInput(); }

 private:
  std::unique_ptr<TerminalSession>& session_;
  TerminalKeyboard keys_{STDIN_FILENO};
};

std::unique_ptr<Printer> MakePrinter(const PcConfig& config) {
  if (!config.printerFile.empty()) return std::make_unique<FilePrinter>(config.printerFile);
  if (!config.printerCommand.empty()) return std::make_unique<CommandPrinter>(config.printerCommand);
  return std::make_unique<NoPrinter>();
}

}  // namespace

void InstallRealMachine(const PcConfig& config, TerminalUse use) {
  static RealDevices devices;
  // Run at exit before the devices go: their drives' cache is then not taken apart.
  static const bool endingMarked = std::atexit(DirectoryCache::ProcessEnding) == 0;
  (void)endingMarked;
  CatchEndingSignals(nullptr);  // the terminal's owner adds its restore below
  const bool terminal = use == TerminalUse::ScreenAndKeys && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  const bool keysOnly = use == TerminalUse::KeysOnly && ::isatty(STDIN_FILENO);
  if (keysOnly && !devices.display) {
    devices.display = std::make_unique<KeysOnlyDisplay>();
    devices.keyboard = std::make_unique<KeysOnlyKeyboard>(devices.session);
  } else if (terminal && !devices.session) {
    TerminalCapabilities caps = TerminalCapabilities::FromTerminfo(STDOUT_FILENO);
    devices.session = std::make_unique<TerminalSession>(pcState(), caps, STDIN_FILENO, STDOUT_FILENO);
    auto display = std::make_unique<TerminalDisplay>(caps, STDIN_FILENO, STDOUT_FILENO);
    TerminalDisplay* shown = display.get();
    devices.display = std::move(display);
    devices.keyboard = std::make_unique<TerminalKeyboard>(
        STDIN_FILENO, [shown] { return shown->settle(pcState()); }, [] { EndThePc(); });
  } else if (!devices.display) {
    devices.display = std::make_unique<HeadlessDisplay>();
    devices.keyboard = std::make_unique<StreamKeyboard>(STDIN_FILENO);
  }
  // Tones through the user's sound server when the session is local and one is there;
  // otherwise silent tones and the bell. Which, is told in the README.
  const int bellFd = terminal ? STDOUT_FILENO : -1;
  const SoundChoice sound = ChooseSoundPath(config.soundEnabled);
  if (sound.path == SoundPath::Server) devices.speaker = std::make_unique<ServerSpeaker>(sound.server, bellFd);
  else devices.speaker = std::make_unique<TerminalSpeaker>(bellFd);
  devices.printer = MakePrinter(config);
  devices.drives.configure(config.drives);
  InstallSite(config.site);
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
