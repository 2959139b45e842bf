#pragma once
// Starting host programs. A program file of a drive is either one of this system's own
// programs (a small stub whose first line is "#!" and the host path of the executable)
// or a host executable. The system's own programs share the terminal as it is set up;
// a foreign program runs through the display (on a terminal: on a pseudo-terminal of the
// PC's size whose output stays on the PC's screen, as a DOS program's does).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform {

struct HostCommand {
  std::filesystem::path program;   // host path of the executable or stub
  std::vector<std::string> args;   // arguments after the program name
  std::filesystem::path directory; // working directory
  int stdinFd = -1;                // -1: inherit
  int stdoutFd = -1;
};

// The target named by a stub's first line, if the file is a stub at all (the target may
// be gone: a stub written by a build that has moved since).
std::optional<std::filesystem::path> StubTarget(const std::filesystem::path& file);
// The host executable a program file stands for: the stub's target, or the file itself.
std::filesystem::path ResolveProgram(const std::filesystem::path& file);
// True when the executable is one of this system's programs (built beside this one).
bool IsOwnProgram(const std::filesystem::path& executable);
// Writes a stub for one of the system's programs (replacing an old one atomically).
bool WriteProgramStub(const std::filesystem::path& stubFile, const std::filesystem::path& executable);
// Directory of this process's executable (where the system's programs are built).
std::filesystem::path OwnProgramDirectory();

// Runs the program and waits; returns its exit code (the ERRORLEVEL; 128 + the signal
// when a signal ended it, as shells count), or -1 when it could not be started (errno
// tells why). `endedBySignal`, when given, gets that signal's number, else 0.
int RunHostProgram(const HostCommand& command, int* endedBySignal = nullptr);
// Replaces this process with the program (the environment as set); returns only on error.
void ExecHostProgram(const HostCommand& command);

}  // namespace vorn::platform
