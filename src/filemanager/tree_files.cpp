#include "filemanager/tree_files.h"

#include "filemanager/manager_state.h"

namespace vorn::shell {

std::vector<std::string> TreeFileLines(const std::string& bytes, bool treeFile) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size() && lines.size() < static_cast<size_t>(kMaxTreeLines)) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (treeFile && !line.empty() && static_cast<unsigned char>(line[0]) == 254) {
      const size_t first = line.find_first_not_of(' ');
      line = line.substr(first, line.find_last_not_of(' ') - first + 1);
      line.replace(0, std::min<size_t>(4, line.size()), "    ");
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace vorn::shell
