// VN5-R000, the menu shell. It runs on a DOS VORN PC (VORN_PC names its directory) in the
// DOS current directory, the shell's home directory, where the launcher started it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc_config.h"
#include "platform/pc_state.h"
#include "platform/real_machine.h"
#include "services/command_interpreter.h"
#include "shell/shell_state.h"
#include "shell/stages.h"

int main() {
  using namespace vorn;
  const char* pc = std::getenv(platform::kPcVariable);
  if (pc == nullptr || *pc == '\0') {
    std::fprintf(stderr, "VN5-R000: not running on a DOS VORN PC (%s is not set); start it with vorn\n",
                 platform::kPcVariable);
    return 1;
  }
  platform::PcConfigResult loaded = platform::LoadPcConfig(pc);
  if (!loaded.errors.empty()) {
    for (const std::string& error : loaded.errors) std::fprintf(stderr, "VN5-R000: %s\n", error.c_str());
    return 1;
  }
  platform::InstallRealMachine(loaded.config);

  shell::RunShell();
  // The set-up program takes the shell's place; when it cannot be started the shell ends.
  if (!shell::g().programToStart.empty()) services::StartInPlace(shell::g().programToStart);
  services::EndProgram(0);
}
