// Booting a PC and running one command line on it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "interpreter/interpreter.h"
#include "launcher/help_file.h"
#include "launcher/launcher.h"
#include "platform/console.h"
#include "platform/dos_environment.h"
#include "platform/machine.h"
#include "platform/pc_state.h"
#include "platform/real_machine.h"

namespace vorn::launcher {
namespace {

constexpr const char* kComspec = "C:\\COMMAND.COM";

// Loads pc.ini; prints its problems (the terminal is not touched yet).
std::optional<platform::PcConfig> LoadPc(const fs::path& directory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    std::cerr << "vorn: " << directory.string() << " is no PC directory (make one with vorn --init DIR)\n";
    return std::nullopt;
  }
  platform::PcConfigResult result = platform::LoadPcConfig(directory);
  if (!result.errors.empty()) {
    for (const std::string& error : result.errors) std::cerr << "vorn: " << error << "\n";
    return std::nullopt;
  }
  return result.config;
}

// A fresh shared state for the PC's programs, found by the children through the
// environment; the PC starts on drive C: in its root directory.
void StartPcState(const fs::path& directory) {
  const std::string stateFile = platform::CreateStateFile();
  ::setenv(platform::kStateVariable, stateFile.c_str(), 1);
  ::setenv(platform::kPcVariable, fs::absolute(directory).c_str(), 1);
  platform::PcState& state = platform::pcState();
  state.currentDrive = 'C';
  for (auto& dir : state.currentDirectory) dir[0] = '\0';
}

platform::DosEnvironment PcEnvironment() {
  platform::DosEnvironment environment;
  environment.set("COMSPEC", kComspec);
  environment.exportToProcess();
  return environment;
}

}  // namespace

int BootPc(const fs::path& directory) {
  // The PC's screen and keyboard are the terminal's: without one nothing could be seen.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::cerr << "vorn: booting a PC needs a terminal (standard input and output); to run one "
                 "command line without one, use: vorn --pc DIR --command LINE\n";
    return 1;
  }
  const auto config = LoadPc(directory);
  if (!config) return 1;
  for (const std::string& problem : RefreshProgramStubs(*config)) std::cerr << "vorn: " << problem << "\n";
  // A PC made before the help file shipped gets it at its next boot.
  if (const fs::path data = FindDataDirectory(); !data.empty())
    if (const std::string problem = InstallHelpFile(*config, data); !problem.empty()) std::cerr << "vorn: " << problem << "\n";
  StartPcState(directory);
  platform::InstallRealMachine(*config);
  platform::ScreenConsole console;
  interpreter::Interpreter interpreter(console, PcEnvironment());
  interpreter.runBatch("C:\\AUTOEXEC.BAT", {});
  if (!interpreter.exitRequested()) interpreter.runInteractive();
  return 0;
}

int RunCommandOnPc(const fs::path& directory, const std::string& line) {
  const auto config = LoadPc(directory);
  if (!config) return 1;
  for (const std::string& problem : RefreshProgramStubs(*config)) std::cerr << "vorn: " << problem << "\n";
  StartPcState(directory);
  // No boot and no terminal: the PC's devices, the output going to standard output.
  platform::InstallRealMachine(*config, /*useTerminal=*/false);
  platform::StreamConsole console(stdout);
  interpreter::Interpreter interpreter(console, PcEnvironment());
  const int errorLevel = interpreter.runLine(line);
  std::fflush(stdout);
  return errorLevel;
}

}  // namespace vorn::launcher
