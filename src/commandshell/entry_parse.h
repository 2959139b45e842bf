#pragma once
// Checking and splitting an entry line of the DOS command shell for commandNumber: its
// drive (made current at once), its path and file name, its switches. For some
// commands the check enters, makes or removes the directory named. The result is in
// sharedStatus: 0 accepted, else the number of the message to show.
#include <string>

namespace vorn::commandshell {

void ParseEntryLine(int line);

// The drive ("C:") and the directory ("\DATA") of defaultPath.
std::string DefaultDrive();
std::string DefaultDirectory();
// Without leading and trailing blanks.
std::string TrimBlanks(const std::string& text);

}  // namespace vorn::commandshell
