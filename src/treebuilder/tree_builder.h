#pragma once
// VN5-R021, the directory tree builder: walks every directory of one drive and writes two
// text files into the drive's root, VN5-dP21 (full paths) and VN5-dT21 (tree lines in
// the PC's box characters), line k of one describing the directory of line k of the
// other. The file manager runs it and reads both files back.
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace vorn::treebuilder {

// The files hold the root and at most this many directories less one: the file manager
// has room for 250 lines.
inline constexpr size_t kMaxEntries = 250;
// The longest path an entry can hold ("C:\DOS\UTIL").
inline constexpr size_t kMaxPathLength = 65;
// The deepest level whose continuation marks are drawn.
inline constexpr int kMarkedLevels = 10;

// The paths of the drive's directories as the walk from its root finds them: the root
// ("C:\") first, then depth first, each directory's subdirectories in the order the drive
// gives them. Hidden directories are found, system ones are not; a directory that cannot
// be searched has no subdirectories; one whose path would not fit is left out with its
// subtree; once the list is full the walk stops.
std::vector<std::string> WalkDrive(const platform::Drives& drives, const platform::WalkedDirectory& root, char drive);

// Sorts the paths name by name, each directory's subtree before its next sibling
// (C:\A, C:\A\B, C:\AB); names compare byte by byte, a name that begins a longer one first.
void SortPaths(std::vector<std::string>& paths);

// The tree file's lines for sorted paths: "ROOT", then one line per directory.
std::vector<std::string> TreeLines(const std::vector<std::string>& sortedPaths);

// Runs the builder for the command tail (its last character names the drive). Returns the
// exit status: 0 when both files are written; 1, with no file written, when the tail names
// no ready drive; 1 when the files could not be written (none is left behind then).
int RunTreeBuilder(const platform::Drives& drives, std::string_view commandTail);

}  // namespace vorn::treebuilder
