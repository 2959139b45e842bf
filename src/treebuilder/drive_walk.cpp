// The walk over a drive's directories, with the DOS directory search (find first / find
// next) of the drive layer.
#include "treebuilder/tree_builder.h"

namespace vorn::treebuilder {
namespace {

// Directories, hidden ones among them; system directories stay out of the search.
constexpr uint8_t kSearchAttributes = platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrReadOnly;

class Walk {
 public:
  explicit Walk(const platform::Drives& drives) : drives_(drives) {}

  std::vector<std::string> from(std::string root) {
    paths_.reserve(kMaxEntries);
    paths_.push_back(std::move(root));
    walk(paths_.front());
    return std::move(paths_);
  }

 private:
  // Takes the subdirectories of `path` into the list, then walks each of them in turn.
  // One search per directory gives the names and their number alike.
  void walk(std::string path) {  // a copy: the list grows meanwhile
    const bool isRoot = path.back() == '\\';
    platform::DosError error = platform::DosError::None;
    const std::vector<platform::DosDirEntry> found =
        drives_.findDirectories(path + (isRoot ? "*.*" : "\\*.*"), kSearchAttributes, &error);
    if (error != platform::DosError::None) return;  // cannot be searched: no subdirectories

    const size_t first = paths_.size();
    for (const platform::DosDirEntry& entry : found) {
      if (paths_.size() == kMaxEntries) break;
      if (!(entry.attributes & platform::kAttrDirectory) || entry.name.empty() || entry.name[0] == '.') continue;
      std::string child = path + (isRoot ? "" : "\\") + entry.name;
      if (child.size() > kMaxPathLength) continue;  // nor would anything below it fit
      paths_.push_back(std::move(child));
    }
    const size_t end = paths_.size();
    for (size_t i = first; i < end && paths_.size() < kMaxEntries; ++i) walk(paths_[i]);
  }

  const platform::Drives& drives_;
  std::vector<std::string> paths_;
};

}  // namespace

std::vector<std::string> WalkDrive(const platform::Drives& drives, char drive) {
  return Walk(drives).from(std::string(1, drive) + ":\\");
}

}  // namespace vorn::treebuilder
