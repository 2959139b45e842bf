// ECHO, CLS, PAUSE, REM, EXIT, VER. Like the batch commands they leave the ERRORLEVEL
// as it was, so that "IF ERRORLEVEL n ECHO ..." lines can follow one another.
#include "interpreter/internal_commands.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace vorn::interpreter {

int CommandEcho(CommandRun& run) {
  std::string word = ToUpper(Trim(run.tail));
  if (word.empty()) {
    run.printLine(run.session.echoOn ? "ECHO is on" : "ECHO is off");
  } else if (word == "ON" || word == "OFF") {
    run.session.echoOn = word == "ON";
  } else {
    // The first character after ECHO only separates ("ECHO." prints an empty line).
    run.printLine(std::string_view(run.tail).substr(1));
  }
  return run.session.errorLevel;
}

int CommandCls(CommandRun& run) {
  if (IsScreen(run.out())) {
    platform::TextScreen screen(platform::pcState().screen);
    screen.setAttribute(0x07);
    screen.clear();
    run.session.showScreen();
  } else {
    run.print("\x1b[2J");  // what DOS writes when CLS is redirected
  }
  return run.session.errorLevel;
}

int CommandPause(CommandRun& run) {
  run.print(msg::kStrikeAKey);
  std::optional<std::string> key = run.readKey();
  if (!key) return 1;
  run.printLine();
  return run.session.errorLevel;
}

int CommandRem(CommandRun& run) { return run.session.errorLevel; }

int CommandExit(CommandRun& run) {
  run.session.exitRequested = true;
  run.session.batches.clear();
  return run.session.errorLevel;
}

int CommandVer(CommandRun& run) {
  run.printLine();
  run.printLine("VORN-DOS Version 3.30");  // the prompt's own line end gives the blank after it
  return run.session.errorLevel;
}

}  // namespace vorn::interpreter
