#include "commandshell/run_support.h"

#include "commandshell/command_screen.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/error_traps.h"
#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_services.h"
#include "services/screen_block.h"
#include "services/video.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

// The text DOS wrote into a blank-filled buffer, without the blanks, the zero byte and
// anything else below the blank.
std::string Cleaned(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) {
    if (ch == 0) break;
    if (ch > ' ') out += static_cast<char>(ch);
  }
  return out;
}

}  // namespace

void Fail(int message) {
  auto& t = commandShellState();
  RestoreShellScreen();
  t.errorNumber = message;
  ShowShellError();
  shellState().sharedStatus = 1;
  t.afterAction = 6;
  throw RunEnded{};
}

EntryLine& Line(int f) { return commandShellState().lines[f]; }
std::string Source() { return Line(1).drive + Line(1).path; }
std::string Target() { return Line(2).drive + Line(2).path; }

bool ChangeToPath(const std::string& path) {
  if (path.empty()) return false;
  ChangeDrive(path.substr(0, 1));
  int drive = 0;
  CurrentDrive(drive);
  return drive == path[0] && ChangeDirectory(path.size() > 2 ? path.substr(2) : "\\") == 0;
}

namespace {

// The current drive and directory, as DOS gives them.
std::string CurrentPath() {
  int drive = 0;
  CurrentDrive(drive);
  std::string directory(64, ' ');
  CurrentDirectory("", directory);
  return std::string(1, static_cast<char>(drive)) + ":\\" + Cleaned(directory);
}

}  // namespace

void ReturnToDefaultPath() {
  auto& s = shellState();
  // A default directory that has gone meanwhile (removed at the DOS prompt, renamed
  // by a command) gives way to where DOS stands, so that row 3 always tells the truth.
  if (!ChangeToPath(s.defaultPath)) s.defaultPath = CurrentPath();
  ShowDefaultPath(s.defaultPath);
}

void UpdateDefaultPath() {
  auto& s = shellState();
  const Trap trap = commandShellState().trap;
  SelectTrap(Trap::Ignore);
  const int c = s.commandNumber;
  if (s.sharedStatus <= 0 && c >= 9 && c <= 13) {
    s.defaultPath = CurrentPath();
    ShowDefaultPath(s.defaultPath);
  } else {
    ReturnToDefaultPath();
  }
  SelectTrap(trap);
}

void ClearForDos() {
  auto& t = commandShellState();
  SaveScreenBlock(1, 1, 25, 80);
  t.screenSaved = true;
  SetColours(7, 0);
  ClearScreen();
}

void RestoreShellScreen() {
  auto& t = commandShellState();
  if (!t.screenSaved) return;
  RestoreScreenBlock(1, 1, 25, 80);
  t.screenSaved = false;
}

void HiddenCursorAt(int row, int column) { Locate(row, column, false); }

bool RunLine(const std::string& line) {
  commandShellState().commandLine = line;
  if (RunCommandLine(line)) return true;
  TrapFailure(static_cast<int>(platform::DosError::NotReady));
  return false;
}

void RunPause() { RunCommandLine("PAUSE"); }

}  // namespace vorn::commandshell
