#pragma once
// Running the selected command of the DOS command shell (Enter, or Alt A with the
// set-attributes request) and the temporary exit to DOS (Alt E).
#include <string>

namespace vorn::shell {

// Checks the entry lines, runs the command or does its work, shows the result or the
// error on row 12 and puts the drive and directory back in order. True when the next
// pass of the key loop starts with the key click.
bool RunSelectedCommand();
void TemporaryDosExit();

// The free and total bytes of Disk - Space, 11 characters: "###,###,###", or for more
// than 999,999,999 bytes the kilobytes with a "K" (so that the row keeps its width).
std::string SpaceText(double bytes);

}  // namespace vorn::shell
