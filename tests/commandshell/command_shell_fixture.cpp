/*
 * Puts each test on temporary host directories that stand for drives C:, A: and B:, and catches
 * the command lines the shell starts. The runner set by the constructor records a line and, unless
 * its program would ask at the keyboard, runs it through the interpreter, collecting the screen
 * text in dosOutput. runShell plays queued keys to the whole shell, while runCommand fills the
 * shared shell state itself and runs a single command. The runner holds a pointer to the fixture,
 * so the destructor takes it away.
 */
#include "commandshell/command_shell_fixture.h"

#include "commandshell/command_run.h"
#include "commandshell/command_screen.h"
#include "commandshell/command_shell.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/run_support.h"
#include "input/entry_setup.h"
#include "interpreter/interpreter.h"
#include "platform/console.h"
#include "services/command_interpreter.h"
#include "services/keys.h"
#include "shellcore/events.h"
#include "shellcore/shell_state.h"
#include "shell/utilities.h"

namespace vorn::commandshell::testing {

using namespace shellcore;
using namespace input;
using namespace shell::testing;
using namespace shell;

namespace {

// The keyboard a command line sees: the keys of the script belong to the shell.
struct NoKeys : platform::Keyboard {
  std::optional<std::string> readKey(int) override { return std::nullopt; }
};

}  // namespace

// A: and B: lie beside root, not in it, so drive C: never lists them: a root named T7 gives T7-A
// and T7-B.
CommandShellTest::CommandShellTest()
    : a(root.parent_path() / (root.filename().string() + "-A")), b(root.parent_path() / (root.filename().string() + "-B")) {
  fs::create_directories(a);
  fs::create_directories(b);
  pc.drives.configure({{'C', root, false}, {'A', a, true}, {'B', b, true}});
  pc.drives.setCurrentDrive('C');
  pc.drives.changeDirectory("C:\\SHELL");
  services::SetCommandLineRunner([this](const std::string& line, bool interactive) {
    if (interactive) {
      ++interactiveRuns;
      screenAtPrompt.clear();
      for (int row = 1; row <= 7; ++row) screenAtPrompt += textAt(row, 1, 80) + "\n";
      if (wanderAtThePrompt) pc.drives.changeDirectory("C:\\");
      return true;
    }
    lines.push_back(line);
    if (line == "PAUSE") return true;
    // Programs that ask the user at the keyboard are only recorded.
    for (const char* asking : {"FORMAT", "DISKCOPY", "DISKCOMP", "LABEL", "BACKUP", "RESTORE", "RECOVER", "COMP "})
      if (line.rfind(asking, 0) == 0) return true;
    // Only this copy loses the filter: TYPE A.TXT|MORE is recorded whole and runs as TYPE A.TXT.
    std::string run = line;
    if (size_t more = run.find("|MORE"); more != std::string::npos) run.erase(more, 5);
    platform::MemoryConsole console;
    NoKeys noKeys;
    // The shell's keyboard must be back before noKeys goes out of scope, or the machine would keep
    // a dangling pointer.
    platform::Keyboard* keys = platform::machine().keyboard;
    platform::machine().keyboard = &noKeys;
    interpreter::Interpreter dos(console);
    dos.runLine(run);
    platform::machine().keyboard = keys;
    dosOutput += console.text;
    return true;
  });
}

CommandShellTest::~CommandShellTest() {
  services::SetCommandLineRunner(nullptr);
  // A test may have removed a drive directory already; with an error code, remove_all reports
  // failure without throwing.
  std::error_code ignored;
  fs::remove_all(a, ignored);
  fs::remove_all(b, ignored);
}

bool CommandShellTest::runShell(int screen, bool leave) {
  loadSite(site);
  auto& s = shellState();
  if (leave) pc.keyboard.key("\x1b");
  PrepareUtilities();
  SetFunctionKeyTraps(true);
  s.selectedItem = screen;
  s.utilityScreen = screen;
  s.defaultPath = startPath.empty() ? s.homeDirectory : startPath;
  try {
    DosCommandShell();
  } catch (const platform::ScriptEnded&) {
    return false;
  }
  return s.extendedKey == 0;
}

}  // namespace vorn::commandshell::testing

namespace vorn::commandshell::testing {

void CommandShellTest::runCommand(int c, const std::string& line1, const std::string& line2, bool setAttributes) {
  auto& s = shellState();
  // Later commands of one test skip this and keep the shell state, so a change to site after the
  // first has no effect here.
  if (s.utilitiesReady == 0) {
    loadSite(site);
    PrepareUtilities();
  }
  lines.clear();
  dosOutput.clear();
  s.utilityScreen = c <= 8 ? 1 : c <= 16 ? 2 : 3;
  s.defaultPath = startPath.empty() ? s.homeDirectory : startPath;
  SetEntryTemplates();
  commandShellState() = CommandShellState{};
  ChangeToPath(s.defaultPath);
  DrawCommandScreen();
  s.commandNumber = c;
  ShowCommandPanel();
  // The item counts from 1 on its own screen: command 9 is item 1 of screen 2, command 25 is item
  // 9 of screen 3.
  commandShellState().selectedCommandItem = c - 8 * (s.utilityScreen - 1);
  auto padded = [](std::string t, size_t width) {
    t.resize(width, ' ');
    return t;
  };
  // Command 16 has one entry line over the full 80 columns, so line2 is ignored.
  if (c != 16) {
    s.textTable[893] = padded(line1, 52);
    s.textTable[894] = padded(line2, 52);
  } else {
    s.textTable[893] = padded(line1, 80);
  }
  commandShellState().setAttributesRequest = setAttributes ? 1 : 0;
  RunSelectedCommand();
}

std::string CommandShellTest::messageRow() const {
  std::string row = textAt(12, 28, 52);
  const size_t first = row.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

}  // namespace vorn::commandshell::testing
