#pragma once
// Running the selected command of the DOS command shell (Enter, or Alt A with the
// set-attributes request) and the temporary exit to DOS (Alt E).
namespace vorn::commandshell {

// Checks the entry lines, runs the command or does its work, shows the result or the
// error on row 12 and puts the drive and directory back in order. True when the next
// pass of the key loop starts with the key click.
bool RunSelectedCommand();
void TemporaryDosExit();

}  // namespace vorn::commandshell
