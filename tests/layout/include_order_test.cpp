// The folders of src/ form one downward order: a file includes headers of its own folder
// and of folders below it, never of a folder beside or above it. A new folder must be
// given its place here (and in ARCHITECTURE.md) before anything may include it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace vorn::layout {
namespace {

namespace fs = std::filesystem;

// Each folder's level: a folder may include only folders of a lower level. Folders of
// the same level know nothing of each other.
const std::map<std::string, int>& Levels() {
  static const std::map<std::string, int> levels = {
      {"platform", 0},                  // the PC: terminal, keyboard, drives, programs
      {"services", 1},                  // DOS and video services
      {"treebuilder", 1},               // VN5-R021, on the drives alone
      {"interpreter", 2},               // the DOS command interpreter
      {"shellcore", 2},                 // the menu shell's state, screen, events, keys
      {"setup", 2},                     // VN5-B010
      {"interpreter/utilities", 3},     // DOS's utilities, commands of the interpreter
      {"input", 3},                     // the field editor
      {"commandshell", 4},              // the DOS command shell
      {"filemanager", 4},               // the file manager
      {"shell", 5},                     // the menu shell's stages and dispatch
      {"launcher", 6},                  // vorn and vorn-command
  };
  return levels;
}

struct Include {
  std::string file;    // from src/
  int line = 0;
  std::string folder;  // of the file
  std::string target;  // the folder of the header it includes
};

std::vector<Include> IncludesOf(const fs::path& src) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string file = entry.path().lexically_relative(src).generic_string();
    const std::string folder = fs::path(file).parent_path().generic_string();
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (!std::regex_search(text, m, include)) continue;
      const std::string header = m[1];
      // A header named without a folder is one beside the file.
      const std::string target = header.find('/') == std::string::npos
                                     ? folder
                                     : fs::path(header).parent_path().generic_string();
      found.push_back({file, line, folder, target});
    }
  }
  return found;
}

TEST(IncludeOrder, NoFolderIncludesOneBesideOrAboveIt) {
  const fs::path src = fs::path(VORN_SOURCE_DIR) / "src";
  const std::vector<Include> includes = IncludesOf(src);
  ASSERT_FALSE(includes.empty());
  for (const Include& i : includes) {
    auto from = Levels().find(i.folder);
    ASSERT_NE(from, Levels().end()) << "src/" << i.folder << " has no level in the layer order";
    if (i.target == i.folder) continue;
    auto to = Levels().find(i.target);
    // A folder that is not one of ours (a system header named with quotes) is let be.
    if (to == Levels().end()) {
      EXPECT_FALSE(fs::exists(src / i.target)) << i.file << ":" << i.line << " includes src/" << i.target
                                               << ", which has no level in the layer order";
      continue;
    }
    EXPECT_LT(to->second, from->second) << i.file << ":" << i.line << " includes " << i.target << "/ (level "
                                        << to->second << ") from " << i.folder << "/ (level " << from->second
                                        << "): only folders below it may be included";
  }
}

}  // namespace
}  // namespace vorn::layout
