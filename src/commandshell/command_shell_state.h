#pragma once
// The state of the DOS command shell while it runs, beside the shared shell state: the
// selection, the parse of the two entry lines, the run in progress and its error trap.
#include <array>
#include <string>
#include <vector>

namespace vorn::commandshell {

// What a failed operation means for the command shell (the trap in force).
enum class Trap {
  None,
  Device,           // a screen-1 command: message 5
  Silent,           // the Disk - Check line, a screen-3 command: nothing shown
  Drive,            // Disk - Space: message 11
  MissingFile,      // File - Delete: message 2
  Printer,          // a typed line: message 4
  Date,             // setting the date: found by reading it back
  Time,             // setting the time: found by reading it back
  Path,             // entering a directory: status 8
  MakeDirectory,    // status 10
  RemoveDirectory,  // status 15
  PrinterFeed,      // Alt F, Alt L: status 1
  Ignore,
};

struct EntryLine {
  std::string text, drive, path, name;
};

struct CommandShellState {
  int previousCommand = 0;
  int selectedCommandItem = 0;
  int typedLineCount = 0;
  int capsShown = 0;  // the Caps Lock state the indicator shows
  std::array<EntryLine, 3> lines;  // 1 and 2
  std::string commandSwitches, commandLine;

  int afterAction = 0;
  int errorNumber = 0;
  int setAttributesRequest = 0;
  int lastAttributes = 0;
  bool screenSaved = false;
  std::vector<std::string> pipeFilesBefore;  // the root's pipe files before a sorted listing  // the shell screen is saved while a command has the screen

  Trap trap = Trap::None;
  int trapMessageNumber = 0;
  int trapMessageShown = 0;
};

// The one DOS command shell state of this run.
CommandShellState& commandShellState();

}  // namespace vorn::commandshell
