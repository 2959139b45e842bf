#pragma once
// The DOS command interpreter as the shell uses it: the program that COMSPEC names
// (C:\COMMAND.COM when the environment has none), started as a child program.
#include <functional>
#include <string>

namespace vorn::services {

// Runs one command line ("COMMAND /C line") and waits; false when the interpreter could
// not be started. The current drive and directory may differ afterwards.
bool RunCommandLine(const std::string& line);
// Runs the interpreter interactively until the user types EXIT.
bool RunInteractive();
// Tests run command lines in process: a runner set here takes the child interpreter's
// place for RunCommandLine (line) and RunInteractive (empty line, interactive true).
using CommandLineRunner = std::function<bool(const std::string& line, bool interactive)>;
void SetCommandLineRunner(CommandLineRunner runner);
// Starts a program in this program's place (the shell ends; there is no return).
// Returns only when it could not be started.
void StartInPlace(const std::string& dosProgram);
// Ends this program, handing the terminal back in order.
[[noreturn]] void EndProgram(int exitCode = 0);

}  // namespace vorn::services
