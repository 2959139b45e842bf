#include "commandshell/command_shell_fixture.h"

#include "commandshell/command_shell.h"
#include "interpreter/interpreter.h"
#include "platform/console.h"
#include "services/command_interpreter.h"
#include "services/keys.h"
#include "shell/events.h"
#include "shell/shell_state.h"
#include "shell/utilities.h"

namespace vorn::shell::testing {

CommandShellTest::CommandShellTest() : a(root.parent_path() / (root.filename().string() + "-A")) {
  fs::create_directories(a);
  pc.drives.configure({{'C', root, false}, {'A', a, true}});
  pc.drives.setCurrentDrive('C');
  pc.drives.changeDirectory("C:\\SHELL");
  services::SetCommandLineRunner([this](const std::string& line, bool interactive) {
    if (interactive) {
      ++interactiveRuns;
      return true;
    }
    lines.push_back(line);
    if (line == "PAUSE") return true;
    std::string run = line;
    if (size_t more = run.find("|MORE"); more != std::string::npos) run.erase(more, 5);
    platform::MemoryConsole console;
    interpreter::Interpreter dos(console);
    dos.runLine(run);
    dosOutput += console.text;
    return true;
  });
}

CommandShellTest::~CommandShellTest() {
  services::SetCommandLineRunner(nullptr);
  std::error_code ignored;
  fs::remove_all(a, ignored);
}

bool CommandShellTest::runShell(int screen, bool leave) {
  loadSite(site);
  auto& s = g();
  if (leave) pc.keyboard.key("\x1b");
  PrepareUtilities();
  SetFunctionKeyTraps(true);
  s.selectedItem = screen;
  s.utilityScreen = screen;
  s.defaultPath = s.homeDirectory;
  try {
    DosCommandShell();
  } catch (const platform::ScriptEnded&) {
    return false;
  }
  return s.extendedKey == 0;
}

}  // namespace vorn::shell::testing
