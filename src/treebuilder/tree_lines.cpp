// The order of the tree and its lines, drawn with the PC's box characters (code page 437).
#include <algorithm>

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

// Whether the directory of entry i, or its ancestor at `level`, has a sibling further
// down: the entries from i on are its own subtree until one of a higher level comes.
bool HasLaterSibling(const std::vector<Entry>& entries, size_t i, int level) {
  for (size_t j = i + 1; j < entries.size(); ++j) {
    if (entries[j].level < level) return false;
    if (entries[j].level == level) return true;
  }
  return false;
}

}  // namespace

void SortPaths(std::vector<std::string>& paths) {
  // Name by name: the backslash ends a name, so it sorts before every character a name
  // may hold, and a directory's whole subtree comes before its next sibling. Otherwise
  // unsigned bytes, a prefix first.
  const auto key = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c) + 1; };
  std::sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return key(x) < key(y); });
  });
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
    // The marks follow the tree's shape: a bar where an ancestor's siblings go on below,
    // a branch where this directory's own do.
    auto isContinued = [&](int level) { return level <= kMarkedLevels && HasLaterSibling(entries, i, level); };
    std::string line = i > lastTopLevel ? kLeadIn : kBar;
    for (int g = 2; g < entry.level; ++g) line += isContinued(g) ? kBar : kBlank;
    line += isContinued(entry.level) ? kBranch : kLastBranch;
    lines.push_back(line + entry.name);
  }
  return lines;
}

}  // namespace vorn::treebuilder
