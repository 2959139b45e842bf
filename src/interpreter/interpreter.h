#pragma once
// Our DOS command interpreter (COMMAND.COM): command lines with redirection and pipes,
// batch files, internal commands, the DOS utilities, and host programs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos_environment.h"

namespace vorn::interpreter {

class Interpreter {
 public:
  // Output goes to `console` (the screen, or stdout for vorn --command).
  explicit Interpreter(platform::ConsoleOutput& console, platform::DosEnvironment environment = {});
  ~Interpreter();

  // Runs one command line, as COMMAND /C does; returns the ERRORLEVEL it leaves.
  int runLine(std::string_view line);
  // Runs a batch file with its arguments (%0 is the file's name as given).
  int runBatch(const std::string& dosName, const std::vector<std::string>& args);
  // The DOS prompt: reads and runs lines until EXIT.
  void runInteractive();

  platform::DosEnvironment& environment();
  int errorLevel() const;
  // EXIT was run (ends the interactive interpreter).
  bool exitRequested() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn::interpreter
