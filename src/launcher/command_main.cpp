// vorn-command: the PC's COMMAND.COM. "vorn-command /C line" runs one line and exits
// with its ERRORLEVEL; without arguments it is the DOS prompt until EXIT.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter/interpreter.h"
#include "platform/console.h"
#include "platform/dos_environment.h"
#include "platform/machine.h"
#include "platform/pc_config.h"
#include "platform/pc_state.h"
#include "platform/real_machine.h"

namespace {

bool IsRunSwitch(const char* arg) { return (arg[0] == '/' || arg[0] == '-') && (arg[1] == 'C' || arg[1] == 'c') && arg[2] == '\0'; }

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn;
  const char* pc = std::getenv(platform::kPcVariable);
  if (pc == nullptr || *pc == '\0') {
    std::fprintf(stderr, "vorn-command: not running on a DOS VORN PC (%s is not set); start it with vorn\n",
                 platform::kPcVariable);
    return 1;
  }
  platform::PcConfigResult loaded = platform::LoadPcConfig(pc);
  if (!loaded.errors.empty()) {
    for (const std::string& error : loaded.errors) std::fprintf(stderr, "vorn-command: %s\n", error.c_str());
    return 1;
  }
  platform::InstallRealMachine(loaded.config);

  const bool onTerminal = ::isatty(0) && ::isatty(1);
  platform::ScreenConsole screen;
  platform::StreamConsole stream(stdout);
  platform::ConsoleOutput& console = onTerminal ? static_cast<platform::ConsoleOutput&>(screen) : stream;
  interpreter::Interpreter interpreter(console, platform::DosEnvironment::fromProcess());

  int exitCode = 0;
  if (argc >= 2 && IsRunSwitch(argv[1])) {
    std::string line;
    for (int i = 2; i < argc; ++i) line += (i > 2 ? " " : "") + std::string(argv[i]);
    exitCode = interpreter.runLine(line);
  } else {
    interpreter.runInteractive();
    exitCode = interpreter.errorLevel();
  }
  if (onTerminal && platform::machine().display) platform::machine().display->present(platform::pcState());
  std::fflush(stdout);
  return exitCode & 0xFF;
}
