// ECHO, CLS, PAUSE, REM, EXIT, VER, BREAK, VERIFY and CTTY. Like the batch commands they
// leave the ERRORLEVEL as it was, so that "IF ERRORLEVEL n ECHO ..." lines can follow one
// another.
#include "interpreter/internal_commands.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "platform/pc_state.h"
#include "platform/text_screen.h"

namespace vorn::interpreter {

int CommandEcho(CommandRun& run) {
  std::string word = ToUpper(Trim(run.tail));
  if (word.empty()) {
    run.printLine(Message(run.session.echoOn ? Msg::EchoIsOn : Msg::EchoIsOff));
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
  run.print(Message(Msg::StrikeAKey));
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
  run.printLine(Message(Msg::Version));  // the prompt's own line end gives the blank after it
  return run.session.errorLevel;
}

namespace {

// BREAK and VERIFY: ON or OFF sets the switch, no word shows it.
int OnOffSwitch(CommandRun& run, uint8_t& state, Msg onText, Msg offText) {
  std::string word = run.args.size() == 1 ? ToUpper(run.args[0]) : std::string();
  if (run.args.empty()) {
    run.printLine(Message(state ? onText : offText));
  } else if (word == "ON" || word == "OFF") {
    state = word == "ON";
  } else {
    return run.fail(platform::DosError::MustSpecifyOnOrOff);
  }
  return run.session.errorLevel;
}

}  // namespace

int CommandBreak(CommandRun& run) {
  return OnOffSwitch(run, platform::pcState().breakChecking, Msg::BreakIsOn, Msg::BreakIsOff);
}

int CommandVerify(CommandRun& run) {
  return OnOffSwitch(run, platform::pcState().verifyWrites, Msg::VerifyIsOn, Msg::VerifyIsOff);
}

int CommandCtty(CommandRun& run) {
  std::vector<std::string> words = SplitArguments(run.tail);
  std::optional<std::string> device = words.size() == 1 ? DeviceName(words[0]) : std::nullopt;
  if (device == "CON" || device == "NUL") {
    run.session.consoleIsNul = *device == "NUL";
    return run.session.errorLevel;
  }
  return run.fail(platform::DosError::InvalidDevice);
}

}  // namespace vorn::interpreter
