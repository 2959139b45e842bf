#pragma once
// The work the DOS command shell does itself: free space, the clock, renaming a
// directory, attributes, deleting and moving files. Each works on the parsed entry
// lines; a failure ends the run with its message (Fail).
#include <string>

namespace vorn::commandshell {

void FreeSpace();        // Disk - Space: the result on row 12
void SetDate();          // System - Date from line 2, read back
void SetTime();          // System - Time from line 2 (P for PM), read back
void RenameDirectory();  // Directory - Rename
void Attributes();       // File - Attribute: shown, or set with the Alt A request
void DeleteMatching();   // File - Delete
void MoveFiles();        // File - Move: the copy, then the sources that arrived

// The free and total bytes of Disk - Space, 11 characters: "###,###,###", or for more
// than 999,999,999 bytes the kilobytes with a "K" (so that the row keeps its width).
std::string SpaceText(double bytes);

}  // namespace vorn::commandshell
