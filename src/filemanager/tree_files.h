#pragma once
// Reading back the two files that the tree builder writes into a drive's root: the
// tree file (lines drawn with box characters) and the path file (one full path a line).
#include <string>
#include <vector>

namespace vorn::filemanager {

// Bytes read of a tree file at most: 250 lines of a path's 65 characters and more.
inline constexpr size_t kTreeFileReadLimit = 64 * 1024;

// The lines of a tree or path file, at most 250, without their line ends. A tree line
// that begins with the lead-in mark (character 254) is stripped of surrounding blanks
// and shows four blanks in place of the mark's four characters.
std::vector<std::string> TreeFileLines(const std::string& bytes, bool treeFile);

}  // namespace vorn::filemanager
