// The walk over a drive's directories, each searched once as the DOS directory search
// (find first / find next) would find its entries.
#include "platform/walked_directory.h"
#include "treebuilder/tree_builder.h"

namespace vorn::treebuilder {
namespace {

// Directories, hidden ones among them; system directories stay out of the search.
constexpr uint8_t kSearchAttributes = platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrReadOnly;

class Walk {
 public:
  explicit Walk(const platform::Drives& drives) : drives_(drives) {}

  std::vector<std::string> from(const platform::WalkedDirectory& root, std::string rootPath) {
    paths_.reserve(kMaxEntries);
    paths_.push_back(std::move(rootPath));
    walk(root, paths_.front());
    return std::move(paths_);
  }

 private:
  // Takes the subdirectories of `directory` (at `path`) into the list, then walks each of
  // them in turn; one that cannot be opened has no subdirectories.
  void walk(const platform::WalkedDirectory& directory, std::string path) {  // a copy: the list grows meanwhile
    const bool isRoot = path.back() == '\\';
    std::vector<const platform::DosDirEntry*> found;
    for (const platform::DosDirEntry& entry : directory.entries()) {
      if (paths_.size() == kMaxEntries) break;
      if (!(entry.attributes & platform::kAttrDirectory) ||
          !platform::Drives::SearchFinds(entry.attributes, kSearchAttributes) || entry.name.empty() ||
          entry.name[0] == '.')
        continue;
      std::string child = path + (isRoot ? "" : "\\") + entry.name;
      if (child.size() > kMaxPathLength) continue;  // nor would anything below it fit
      paths_.push_back(std::move(child));
      found.push_back(&entry);
    }
    const size_t first = paths_.size() - found.size();
    for (size_t i = 0; i < found.size() && paths_.size() < kMaxEntries; ++i)
      if (const platform::WalkedDirectory sub = drives_.walkInto(directory, *found[i])) walk(sub, paths_[first + i]);
  }

  const platform::Drives& drives_;
  std::vector<std::string> paths_;
};

}  // namespace

std::vector<std::string> WalkDrive(const platform::Drives& drives, const platform::WalkedDirectory& root, char drive) {
  return Walk(drives).from(root, std::string(1, drive) + ":\\");
}

}  // namespace vorn::treebuilder
