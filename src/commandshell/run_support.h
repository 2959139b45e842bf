#pragma once
// What the runs of the DOS command shell share: the current drive and directory put
// back in order, the screen handed to DOS and taken back, command lines run.
#include <string>

namespace vorn::commandshell {

struct EntryLine;

// Ends a run early: the end-of-run steps follow (RunSelectedCommand catches it).
struct RunEnded {};
// A failed run: the shell screen back, message `message` blinking on row 12 with the
// error beep, and the end of the run.
[[noreturn]] void Fail(int message);

// The parsed entry line 1 or 2, and the source and target of the file commands (drive
// and path of lines 1 and 2).
EntryLine& Line(int f);
std::string Source();
std::string Target();

// After a command: a directory command (9 to 13) that succeeded makes the current
// directory defaultPath; any other run makes defaultPath current again. Row 3 shows it.
void UpdateDefaultPath();
// Makes the drive and directory of `path` ("C:\DATA") current; false when that failed.
bool ChangeToPath(const std::string& path);
// Makes defaultPath current again and shows it on row 3; when it has gone, the current
// directory becomes defaultPath.
void ReturnToDefaultPath();
// Saves the shell screen and clears the screen white on black for a DOS program.
void ClearForDos();
// Puts the saved shell screen back, once.
void RestoreShellScreen();
// The hidden cursor at row, column.
void HiddenCursorAt(int row, int column);
// Runs a DOS command line through the command interpreter; false when it could not be
// started (the failure goes to the trap in force).
bool RunLine(const std::string& line);
// Runs "PAUSE": the screen stays until a key.
void RunPause();

}  // namespace vorn::commandshell
