// VN5-R000, the menu shell. It runs on a DOS VORN PC (VORN_PC names its directory) in the
// DOS current directory, the shell's home directory, where the launcher started it.

#include "platform/real_machine.h"
#include "services/command_interpreter.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"

int main() {
  using namespace vorn;
  if (!platform::InstallMachineOfThisPc("VN5-R000")) return 1;

  shell::RunShell();
  // The set-up program takes the shell's place; when it cannot be started the shell ends.
  if (!shellcore::shellState().programToStart.empty()) services::StartInPlace(shellcore::shellState().programToStart);
  services::EndProgram(0);
}
