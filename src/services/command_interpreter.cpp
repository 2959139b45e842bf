/*
 * Starts other programs for the shell, either as a child process or in place of this one. Both
 * ways resolve the program first, then present the screen and export the DOS environment to the
 * process, so a failed lookup changes neither. A runner that has been set handles command lines
 * and interactive sessions before COMSPEC is looked at; starting in place does not consult it.
 */
#include "services/command_interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos_environment.h"
#include "platform/host_process.h"
#include "platform/machine.h"
#include "platform/pc_state.h"

namespace vorn::services {
namespace {

void ShowScreen() {
  if (platform::Display* display = platform::machine().display) display->present(platform::pcState());
}

// A DOS program name as DOS finds it: the name itself when it has an extension, else
// with .COM, .EXE and .BAT; in the directory given, or the current one and then PATH.
std::optional<platform::ResolvedPath> FindProgram(const std::string& name, const platform::DosEnvironment& env) {
  const platform::Drives& drives = platform::pcDrives();
  size_t split = name.find_last_of("\\:");
  const bool hasDirectory = split != std::string::npos;
  // The dot is looked for from the last separator on, so one in a directory name does not count:
  // C:\V1.0\EDIT has its separator at 7, no dot after it, and still gets the extensions tried.
  const bool hasExtension = name.find('.', hasDirectory ? split : 0) != std::string::npos;
  std::vector<std::string> directories{""};
  if (!hasDirectory) {
    std::string path = env.get("PATH").value_or("");
    size_t start = 0;
    while (start < path.size()) {
      size_t end = path.find(';', start);
      std::string entry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Empty entries are skipped and a missing backslash is added: "C:\DOS;;D:\" adds "C:\DOS\"
      // and "D:\".
      if (!entry.empty()) directories.push_back(entry.back() == '\\' ? entry : entry + "\\");
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // Directories form the outer loop, so a .BAT in an earlier directory wins over a .COM in a later
  // one.
  for (const std::string& dir : directories) {
    for (const char* extension : {"", ".COM", ".EXE", ".BAT"}) {
      if (hasExtension != (*extension == '\0')) continue;
      platform::ResolvedPath found = drives.resolve(dir + name + extension);
      if (found.error == platform::DosError::None && found.exists) return found;
    }
  }
  return std::nullopt;
}

// When `found` comes back false the command has no program set, so callers must stop there.
platform::HostCommand ComspecCommand(const platform::DosEnvironment& env, std::vector<std::string> args, bool& found) {
  std::string comspec = env.get("COMSPEC").value_or("\\COMMAND.COM");
  platform::ResolvedPath path = platform::pcDrives().resolve(comspec);
  found = path.error == platform::DosError::None && path.exists;
  platform::HostCommand command;
  if (found) command.program = platform::ResolveProgram(path.host);
  command.args = std::move(args);
  command.directory = platform::pcDrives().currentHostDirectory();
  return command;
}

bool RunComspec(std::vector<std::string> args) {
  platform::DosEnvironment env = platform::DosEnvironment::fromProcess();
  bool found = false;
  platform::HostCommand command = ComspecCommand(env, std::move(args), found);
  if (!found) return false;
  ShowScreen();
  env.exportToProcess();
  return platform::RunHostProgram(command) >= 0;
}

// Built at the first call, so a runner can be set even during static initialization; while it is
// empty, COMSPEC is used.
CommandLineRunner& InProcessRunner() {
  static CommandLineRunner runner;
  return runner;
}

}  // namespace

void SetCommandLineRunner(CommandLineRunner runner) { InProcessRunner() = std::move(runner); }

bool RunCommandLine(const std::string& line) {
  if (InProcessRunner()) return InProcessRunner()(line, false);
  return RunComspec({"/C", line});
}

bool RunInteractive() {
  if (InProcessRunner()) return InProcessRunner()("", true);
  return RunComspec({});
}

void StartInPlace(const std::string& dosProgram) {
  platform::DosEnvironment env = platform::DosEnvironment::fromProcess();
  std::optional<platform::ResolvedPath> program = FindProgram(dosProgram, env);
  if (!program) return;
  platform::HostCommand command;
  const std::string& dos = program->dosPath;
  if (dos.size() > 4 && dos.compare(dos.size() - 4, 4, ".BAT") == 0) {
    bool found = false;
    command = ComspecCommand(env, {"/C", dos}, found);  // a batch file needs the interpreter
    if (!found) return;
  } else {
    command.program = platform::ResolveProgram(program->host);
    command.directory = platform::pcDrives().currentHostDirectory();
  }
  ShowScreen();
  env.exportToProcess();
  // A successful exec discards this process's stdio buffers, so pending output must be written
  // before it.
  std::fflush(stdout);
  platform::ExecHostProgram(command);
}

void EndProgram(int exitCode) {
  ShowScreen();
  std::fflush(stdout);
  std::exit(exitCode);
}

}  // namespace vorn::services
