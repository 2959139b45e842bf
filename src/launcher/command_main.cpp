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
#include "platform/pc_state.h"
#include "platform/real_machine.h"

namespace {

// Command interpreters started one inside the other: DOS ran out of memory after a few
// dozen (as CALL does at 32 batch files), and so do we, so that a batch file that starts
// COMMAND /C of itself ends.
constexpr int kMaxCommandNesting = 32;
constexpr const char* kNestingVariable = "VORN_COMMAND_DEPTH";

// This interpreter's depth (1 for the first one started by vorn), exported for the next.
int EnterNesting() {
  const char* text = std::getenv(kNestingVariable);
  const int above = text ? std::atoi(text) : 0;
  const int depth = (above > 0 && above < 1000 ? above : 0) + 1;
  ::setenv(kNestingVariable, std::to_string(depth).c_str(), 1);
  return depth;
}

bool IsRunSwitch(const char* arg) { return (arg[0] == '/' || arg[0] == '-') && (arg[1] == 'C' || arg[1] == 'c') && arg[2] == '\0'; }

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn;
  if (!platform::InstallMachineOfThisPc("vorn-command")) return 1;

  const bool onTerminal = ::isatty(0) && ::isatty(1);
  platform::ScreenConsole screen;
  platform::StreamConsole stream(stdout);
  platform::ConsoleOutput& console = onTerminal ? static_cast<platform::ConsoleOutput&>(screen) : stream;
  if (EnterNesting() > kMaxCommandNesting) {
    console.write(platform::DosErrorMessage(platform::DosError::InsufficientMemory) + "\r\n");
    if (onTerminal && platform::machine().display) platform::machine().display->present(platform::pcState());
    return 1;
  }
  interpreter::Interpreter interpreter(console, platform::DosEnvironment::fromProcess());
  // A Ctrl+C from before this interpreter started belonged to another program.
  platform::pcState().breakRequested = 0;

  int exitCode = 0;
  if (argc >= 2 && IsRunSwitch(argv[1])) {
    // The line comes as one argument from our interpreter; from a host shell its words
    // are joined again.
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
