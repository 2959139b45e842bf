/*
 * Turns the raw bytes of a tree or path file into lines ready for the text table, capped at the
 * 250 slots each kind has there.
 */
#include "filemanager/tree_files.h"

#include "filemanager/manager_state.h"
#include "services/text_fields.h"

namespace vorn::filemanager {

std::vector<std::string> TreeFileLines(const std::string& bytes, bool treeFile) {
  std::vector<std::string> lines = services::SplitTextLines(bytes, false);
  if (lines.size() > static_cast<size_t>(kMaxTreeLines)) lines.resize(kMaxTreeLines);
  for (std::string& line : lines) {
    if (treeFile && !line.empty() && static_cast<unsigned char>(line[0]) == 254) {
      const size_t first = line.find_first_not_of(' ');
      line = line.substr(first, line.find_last_not_of(' ') - first + 1);
      // The mark's four columns become blanks, keeping the rest in place; a line shorter than four
      // still ends up as four blanks.
      line.replace(0, std::min<size_t>(4, line.size()), "    ");
    }
  }
  return lines;
}

}  // namespace vorn::filemanager
