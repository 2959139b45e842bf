// The tree builder against fixture drives: its two files byte for byte, which directories
// the walk finds and keeps, the command tail, and failures that leave no files behind.
#include "treebuilder/tree_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "treebuilder/tree_test_support.h"

namespace {

namespace fs = std::filesystem;
using vorn::treebuilder::RunTreeBuilder;
using namespace vorn::treebuilder::testing;

// Tree characters of the PC's code page.
const std::string kT = "\xC3\xC4\xC4\xC4";  // ├───
const std::string kL = "\xC0\xC4\xC4\xC4";  // └───
const std::string kI = "\xB3   ";            // │
const std::string kLead = "\xFE\xFE\xFE\xFE";
std::string Blanks(int groups) { return std::string(4 * static_cast<size_t>(groups), ' '); }

std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
  return lines;
}

class TreeBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = FreshTestDirectory();
    fs::create_directories(c());
    drives_.configure({{'C', c()}, {'D', root_ / "missing"}});
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(c(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_);
  }
  fs::path c() const { return root_ / "c"; }
  void makeDirs(const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) fs::create_directories(c() / dir);
  }
  std::string pathFile() const { return ReadFile(c() / "VN5-CP21"); }
  std::string treeFile() const { return ReadFile(c() / "VN5-CT21"); }
  // Whether this file system keeps the DOS attributes (user extended attributes).
  bool keepsAttributes() {
    return ::setxattr(c().c_str(), "user.vorn-probe", "1", 1, 0) == 0;
  }
  void setDosAttributes(const std::string& dir, const char* value) {
    ASSERT_EQ(::setxattr((c() / dir).c_str(), "user.DOSATTRIB", value, std::strlen(value), 0), 0) << dir;
  }

  fs::path root_;
  vorn::platform::Drives drives_;
};

TEST_F(TreeBuilder, WritesBothFilesForTheDrivesOfTheExamples) {
  struct Case {
    const char* name;
    std::vector<std::string> hostDirs;
    std::vector<std::string> paths;
    std::vector<std::string> tree;
  };
  const std::vector<Case> cases = {
      {"no directories", {}, {"C:\\"}, {"ROOT"}},
      {"DOS, DOS\\UTIL, WORK",
       {"DOS/UTIL", "WORK"},
       {"C:\\", "C:\\DOS", "C:\\DOS\\UTIL", "C:\\WORK"},
       {"ROOT", kT + "DOS", kI + kL + "UTIL", kL + "WORK"}},
      {"DOS and UTIL\\BIN",
       {"DOS", "UTIL/BIN"},
       {"C:\\", "C:\\DOS", "C:\\UTIL", "C:\\UTIL\\BIN"},
       {"ROOT", kT + "DOS", kL + "UTIL", kLead + kL + "BIN"}},
      // Host names in lower case, one with an extension: paths as DOS names them.
      {"a name with an extension",
       {"proj.old", "Work/src"},
       {"C:\\", "C:\\PROJ.OLD", "C:\\WORK", "C:\\WORK\\SRC"},
       {"ROOT", kT + "PROJ.OLD", kL + "WORK", kLead + kL + "SRC"}},
      // Name by name: A's whole subtree comes before its sibling AB.
      {"name order",
       {"A/B", "A/D/E", "AB"},
       {"C:\\", "C:\\A", "C:\\A\\B", "C:\\A\\D", "C:\\A\\D\\E", "C:\\AB"},
       {"ROOT", kT + "A", kI + kT + "B", kI + kL + "D", kI + Blanks(1) + kL + "E", kL + "AB"}},
      // B is the last child of T\A although deeper directories follow under T\C.
      {"marks from the tree's shape",
       {"T/A/B", "T/C/D", "T/C/E"},
       {"C:\\", "C:\\T", "C:\\T\\A", "C:\\T\\A\\B", "C:\\T\\C", "C:\\T\\C\\D", "C:\\T\\C\\E"},
       {"ROOT", kL + "T", kLead + kT + "A", kLead + kI + kL + "B", kLead + kL + "C", kLead + Blanks(1) + kT + "D",
        kLead + Blanks(1) + kL + "E"}},
      {"continuation marks",
       {"A/B/C", "A/D", "E"},
       {"C:\\", "C:\\A", "C:\\A\\B", "C:\\A\\B\\C", "C:\\A\\D", "C:\\E"},
       {"ROOT", kT + "A", kI + kT + "B", kI + kI + kL + "C", kI + kL + "D", kL + "E"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fs::remove_all(c());
    fs::create_directories(c());
    makeDirs(test.hostDirs);
    std::ofstream(c() / "README.TXT") << "a file is no directory\n";
    ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
    EXPECT_EQ(pathFile(), DosText(test.paths));
    EXPECT_EQ(treeFile(), DosText(test.tree));
  }
}

TEST_F(TreeBuilder, FindsHiddenDirectoriesButNotSystemOnes) {
  if (!keepsAttributes()) GTEST_SKIP() << "file system refuses user extended attributes";
  makeDirs({"HIDDEN/INNER", "SYSTEM/INNER", "BOTH", "LOCKED", "PLAIN"});
  setDosAttributes("HIDDEN", "0x12");
  setDosAttributes("SYSTEM", "0x14");
  setDosAttributes("BOTH", "0x16");
  fs::permissions(c() / "LOCKED", fs::perms::owner_write, fs::perm_options::remove);  // read-only
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  EXPECT_EQ(pathFile(), DosText({"C:\\", "C:\\HIDDEN", "C:\\HIDDEN\\INNER", "C:\\LOCKED", "C:\\PLAIN"}));
  EXPECT_EQ(treeFile(), DosText({"ROOT", kT + "HIDDEN", kI + kL + "INNER", kT + "LOCKED", kL + "PLAIN"}));
}

TEST_F(TreeBuilder, KeepsTheFirst249DirectoriesTheWalkFinds) {
  // The walk takes a directory's subdirectories before it goes into them: B, found with A
  // in the root, stays although A's 300 subdirectories sort before it.
  for (int i = 0; i < 300; ++i) fs::create_directories(c() / "A" / ("S" + std::to_string(1000 + i)));
  makeDirs({"B/DEEP"});
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  const std::vector<std::string> paths = Lines(pathFile());
  const std::vector<std::string> tree = Lines(treeFile());
  ASSERT_EQ(paths.size(), 250u);
  ASSERT_EQ(tree.size(), 250u);
  EXPECT_EQ(paths[0], "C:\\");
  EXPECT_EQ(paths[1], "C:\\A");
  EXPECT_EQ(paths[2], "C:\\A\\S1000");
  EXPECT_EQ(paths[248], "C:\\A\\S1246");  // 247 of A's, in the order the drive gives them
  EXPECT_EQ(paths[249], "C:\\B");
  EXPECT_EQ(tree[248], kI + kL + "S1246");
  EXPECT_EQ(tree[249], kL + "B");
}

TEST_F(TreeBuilder, DrawsLevelsPastTenWithoutTheirMarks) {
  // A chain of ten levels A..J; J has K1 (with M) and K2 at level 11; I has a second
  // subdirectory L at level 10, A a second one Z at level 2.
  const std::string chain = "A/B/C/D/E/F/G/H/I";
  makeDirs({chain + "/J/K1/M", chain + "/J/K2", chain + "/L", "A/Z"});
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  const std::string deep = "C:\\A\\B\\C\\D\\E\\F\\G\\H\\I";
  EXPECT_EQ(pathFile(), DosText({"C:\\", "C:\\A", "C:\\A\\B", "C:\\A\\B\\C", "C:\\A\\B\\C\\D", "C:\\A\\B\\C\\D\\E",
                                 "C:\\A\\B\\C\\D\\E\\F", "C:\\A\\B\\C\\D\\E\\F\\G", "C:\\A\\B\\C\\D\\E\\F\\G\\H", deep,
                                 deep + "\\J", deep + "\\J\\K1", deep + "\\J\\K1\\M", deep + "\\J\\K2", deep + "\\L",
                                 "C:\\A\\Z"}));
  // Level 2 is continued (Z follows), level 10 too (L follows K2); level 11 would be (K2
  // follows M) but is past the marks drawn.
  const std::string lead = kLead + kI;  // every line here follows the one level-1 entry
  EXPECT_EQ(treeFile(), DosText({"ROOT", kL + "A", kLead + kT + "B", lead + kL + "C", lead + Blanks(1) + kL + "D",
                                 lead + Blanks(2) + kL + "E", lead + Blanks(3) + kL + "F", lead + Blanks(4) + kL + "G",
                                 lead + Blanks(5) + kL + "H", lead + Blanks(6) + kL + "I", lead + Blanks(7) + kT + "J",
                                 lead + Blanks(7) + kI + kL + "K1", lead + Blanks(7) + kI + Blanks(1) + kL + "M",
                                 lead + Blanks(7) + kI + kL + "K2", lead + Blanks(7) + kL + "L", kLead + kL + "Z"}));
}

TEST_F(TreeBuilder, LeavesOutADirectoryWhosePathWouldNotFit) {
  // Six levels of eight characters make a path of 56; a subdirectory of eight characters
  // makes 65, which fits, one of nine makes 66, which does not, nor does anything below.
  const std::string six = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH";
  makeDirs({six + "/KEEPKEEP/X", six + "/SKIPSKI.P/Y"});
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  const std::vector<std::string> paths = Lines(pathFile());
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths.back(), "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\KEEPKEEP");
  EXPECT_EQ(paths.back().size(), 65u);
  EXPECT_EQ(Lines(treeFile()).size(), 8u);
}

TEST_F(TreeBuilder, TheTailMustNameAReadyDrive) {
  makeDirs({"DOS"});
  struct Case {
    const char* tail;
    int status;
  };
  for (const Case& test : {Case{"", 1}, Case{"/", 1}, Case{"/Q", 1}, Case{"/D", 1}, Case{"/C ", 1}, Case{"/c", 0},
                           Case{"X C", 0}}) {
    SCOPED_TRACE(std::string("tail \"") + test.tail + "\"");
    fs::remove(c() / "VN5-CP21");
    fs::remove(c() / "VN5-CT21");
    EXPECT_EQ(RunTreeBuilder(drives_, test.tail), test.status);
    EXPECT_EQ(fs::exists(c() / "VN5-CP21"), test.status == 0);
    EXPECT_EQ(fs::exists(c() / "VN5-CT21"), test.status == 0);
    EXPECT_FALSE(fs::exists(root_ / "missing"));
  }
  EXPECT_EQ(pathFile(), DosText({"C:\\", "C:\\DOS"}));
}

TEST_F(TreeBuilder, FilesThatCannotBeWrittenLeaveNoPairBehind) {
  makeDirs({"DOS"});
  // Something that takes no file holds the tree file's name: the new path file is not
  // left behind without its tree.
  fs::create_directory(c() / "VN5-CT21");
  EXPECT_EQ(RunTreeBuilder(drives_, "/C"), 1);
  EXPECT_FALSE(fs::exists(c() / "VN5-CP21"));
  fs::remove(c() / "VN5-CT21");

  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  // An old tree file that is read-only stays as it was.
  std::ofstream(c() / "VN5-CT21") << "ROOT\r\n";
  fs::permissions(c() / "VN5-CT21", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(RunTreeBuilder(drives_, "/C"), 1);
  EXPECT_FALSE(fs::exists(c() / "VN5-CP21"));
  EXPECT_EQ(treeFile(), "ROOT\r\n");
  // A root that takes no new files.
  fs::remove(c() / "VN5-CT21");
  fs::permissions(c(), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(RunTreeBuilder(drives_, "/C"), 1);
  EXPECT_FALSE(fs::exists(c() / "VN5-CP21"));
  EXPECT_FALSE(fs::exists(c() / "VN5-CT21"));
}

// The builder reads each directory once and ends: it watches none (taking down an
// inotify instance with watches alone costs the kernel milliseconds).
TEST_F(TreeBuilder, WatchesNoDirectory) {
  makeDirs({"DOS/UTIL", "WORK"});
  auto inotifyInstances = [] {
    int count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      count += fs::read_symlink(fd.path(), ec).string() == "anon_inode:inotify";
    }
    return count;
  };
  const int before = inotifyInstances();
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  EXPECT_EQ(inotifyInstances(), before);
  EXPECT_EQ(pathFile(), DosText({"C:\\", "C:\\DOS", "C:\\DOS\\UTIL", "C:\\WORK"}));
}

TEST_F(TreeBuilder, ReplacesTheFilesOfAnEarlierRun) {
  makeDirs({"OLD/DEEPER/STILL", "OTHER"});
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  fs::remove_all(c() / "OLD");
  ASSERT_EQ(RunTreeBuilder(drives_, "/C"), 0);
  EXPECT_EQ(pathFile(), DosText({"C:\\", "C:\\OTHER"}));
  EXPECT_EQ(treeFile(), DosText({"ROOT", kL + "OTHER"}));
}

}  // namespace
