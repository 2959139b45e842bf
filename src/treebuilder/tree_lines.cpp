// The order of the tree and its lines, drawn with the PC's box characters (code page 437).
#include <algorithm>
#include <array>

#include "treebuilder/tree_builder.h"

namespace vorn::treebuilder {
namespace {

const std::string kBranch = "\xC3\xC4\xC4\xC4";    // ├───
const std::string kLastBranch = "\xC0\xC4\xC4\xC4";  // └───
const std::string kBar = "\xB3   ";                  // │ and three blanks
const std::string kBlank = "    ";
// A line never begins with blanks: the reader turns this mark back into four of them.
const std::string kLeadIn = "\xFE\xFE\xFE\xFE";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct Entry {
  int level = 0;     // the number of "\" in the path
  std::string name;  // the path after its last "\"
};

Entry EntryOf(std::string_view path) {
  path = Trimmed(path);
  Entry entry;
  entry.level = static_cast<int>(std::count(path.begin(), path.end(), '\\'));
  entry.name = std::string(path.substr(path.rfind('\\') + 1));
  return entry;
}

// Which levels (up to the deepest one drawn) are continued below entry i: a level is,
// when before the next level-1 directory some entry of that level follows an entry of
// the same or a deeper level.
std::array<bool, kMarkedLevels + 1> ContinuedLevels(const std::vector<Entry>& entries, size_t i) {
  std::array<bool, kMarkedLevels + 1> continued{};
  for (size_t j = i; j + 1 < entries.size(); ++j) {
    if (j > i && entries[j].level == 1) break;
    const int next = entries[j + 1].level;
    if (next > 1 && next <= kMarkedLevels && entries[j].level >= next) continued[next] = true;
  }
  return continued;
}

}  // namespace

void SortPaths(std::vector<std::string>& paths) {
  // std::string compares its characters as unsigned bytes, and a prefix first.
  std::sort(paths.begin(), paths.end());
}

std::vector<std::string> TreeLines(const std::vector<std::string>& sortedPaths) {
  // Index 0 is the root; the directories follow.
  std::vector<Entry> entries;
  entries.reserve(sortedPaths.size());
  for (const std::string& path : sortedPaths) entries.push_back(EntryOf(path));
  size_t lastTopLevel = 0;
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].level == 1) lastTopLevel = i;

  std::vector<std::string> lines{"ROOT"};
  for (size_t i = 1; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (entry.level <= 1) {
      lines.push_back((i == lastTopLevel ? kLastBranch : kBranch) + entry.name);
      continue;
    }
    const auto continued = ContinuedLevels(entries, i);
    auto isContinued = [&](int level) { return level <= kMarkedLevels && continued[level]; };
    std::string line = i > lastTopLevel ? kLeadIn : kBar;
    for (int g = 2; g < entry.level; ++g) line += isContinued(g) ? kBar : kBlank;
    line += isContinued(entry.level) ? kBranch : kLastBranch;
    lines.push_back(line + entry.name);
  }
  return lines;
}

}  // namespace vorn::treebuilder
