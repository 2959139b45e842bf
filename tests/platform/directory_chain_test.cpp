#include "platform/directory_chain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "platform/walked_directory.h"

namespace vorn::platform {
namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Drive C with host names DOS shows by other names, a file where a directory could be,
// a link within the drive and one leaving it.
class DirectoryChains : public ::testing::Test {
 protected:
  void SetUp() override {
    // In memory where the host has it: some disks take seconds over a tree this deep.
    std::error_code ec;
    const bool shm = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
    std::string t = ((shm ? fs::path("/dev/shm") : fs::temp_directory_path()) / "vorn-chain-XXXXXX").string();
    base_ = ::mkdtemp(t.data());
    fs::create_directories(c() / "docs" / "Long Directory Name");
    fs::create_directories(base_ / "outside");
    std::ofstream(c() / "docs" / "readme.txt") << "old";
    std::ofstream(c() / "FILE") << "a file";
    fs::create_directory_symlink("docs", c() / "inside");
    fs::create_directory_symlink(base_ / "outside", c() / "LEAVING");
    fs::create_directory_symlink(base_ / "outside", c() / "away");
    drives_.configure({{'C', c()}});
  }
  void TearDown() override {
    // Deeper than a host path can name: emptied through descriptors first.
    UniqueFd top(::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top) RemoveContentsAt(top.get());
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path c() const { return base_ / "c"; }
  // Writes a file through the chain's open directory and puts it in place.
  static DosError Write(DirectoryChain& chain, std::string_view name, std::string_view bytes) {
    DosError error = DosError::None;
    NewFile file = chain.createFile(name, 0644, &error);
    if (!file) return error;
    if (!WriteAllBytes(file.fd(), bytes)) return DosError::DiskFull;
    return file.commit(false);
  }

  fs::path base_;
  Drives drives_;
};

TEST_F(DirectoryChains, PathsOneAfterAnotherMatchDosNamesAndMakeWhatIsMissing) {
  DirectoryChain chain(drives_);
  // The host's own names are found by their DOS names (case, alias); new ones are made
  // upper case beside them, and the path stepped back up and down again.
  std::string longAlias;
  for (const DosDirEntry& e : drives_.list(c() / "docs"))
    if (e.hostName == "Long Directory Name") longAlias = e.name;
  ASSERT_FALSE(longAlias.empty());
  ASSERT_EQ(chain.open("C:\\DOCS\\" + longAlias + "\\NEW\\INNER", true), DosError::None);
  EXPECT_EQ(chain.dosPath(), "C:\\DOCS\\" + longAlias + "\\NEW\\INNER");
  EXPECT_EQ(chain.host(), c() / "docs" / "Long Directory Name" / "NEW" / "INNER");
  EXPECT_EQ(Write(chain, "a.txt", "deep"), DosError::None);
  ASSERT_EQ(chain.open("c:\\docs", false), DosError::None);
  EXPECT_EQ(chain.depth(), 1u);
  EXPECT_EQ(Write(chain, "README.TXT", "new"), DosError::None);  // over the host's readme.txt
  ASSERT_EQ(chain.open("C:\\DOCS\\OTHER", true), DosError::None);
  EXPECT_EQ(Write(chain, "B.TXT", "b"), DosError::None);
  // Relative to the drive's current directory (the root), with "." and "..".
  ASSERT_EQ(chain.open("DOCS\\.\\OTHER\\..\\" + longAlias + "\\NEW\\INNER", false), DosError::None);
  ASSERT_TRUE(chain.entry("A.TXT"));
  EXPECT_EQ(chain.entry("A.TXT")->size, 4u);

  EXPECT_EQ(Slurp(c() / "docs" / "Long Directory Name" / "NEW" / "INNER" / "A.TXT"), "deep");
  EXPECT_EQ(Slurp(c() / "docs" / "readme.txt"), "new");
  EXPECT_FALSE(fs::exists(c() / "docs" / "README.TXT"));
  EXPECT_EQ(Slurp(c() / "docs" / "OTHER" / "B.TXT"), "b");
}

// Paths one after another that begin alike as text but not as names, a path that fails
// part way, and a caller's own step in between: each open stands where its path says.
TEST_F(DirectoryChains, PathsThatBeginAlikeAsTextStandWhereTheySay) {
  DirectoryChain chain(drives_);
  struct Step {
    const char* path;  // nullptr: cut to DOCS and enter OTHER by hand
    bool create;
    DosError error;
    const char* standsOn;
  } steps[] = {
      {"C:\\DOCS\\NEW\\INNER", true, DosError::None, "C:\\DOCS\\NEW\\INNER"},
      {"C:\\DOCS\\NEWER", true, DosError::None, "C:\\DOCS\\NEWER"},
      {"C:\\DOCS\\NEW", false, DosError::None, "C:\\DOCS\\NEW"},
      {"C:\\DOCS\\NEW\\GONE\\X", false, DosError::PathNotFound, "C:\\DOCS\\NEW"},
      {"C:\\DOCS\\NEW\\INNER", false, DosError::None, "C:\\DOCS\\NEW\\INNER"},
      {nullptr, true, DosError::None, "C:\\DOCS\\OTHER"},
      {"C:\\DOCS\\NEW\\INNER", false, DosError::None, "C:\\DOCS\\NEW\\INNER"},
      {"c:\\docs\\newer", false, DosError::None, "C:\\DOCS\\NEWER"},
      {"C:\\DOCS\\NEWER\\..\\NEW", false, DosError::None, "C:\\DOCS\\NEW"},
      {"C:\\DOCS\\NEW\\INNER", false, DosError::None, "C:\\DOCS\\NEW\\INNER"},
      {"C:\\DOCS\\NEW\\", false, DosError::None, "C:\\DOCS\\NEW"},
      {"C:\\DOCS\\NEW\\\\INNER", false, DosError::None, "C:\\DOCS\\NEW\\INNER"},
      {"C:\\", false, DosError::None, "C:\\"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path ? step.path : "enter OTHER");
    if (step.path) {
      EXPECT_EQ(chain.open(step.path, step.create), step.error);
    } else {
      chain.cut(1);
      EXPECT_EQ(chain.enter("OTHER", true), DosError::None);
    }
    EXPECT_EQ(chain.dosPath(), step.standsOn);
  }
  EXPECT_TRUE(fs::is_directory(c() / "docs" / "NEW" / "INNER"));
  EXPECT_TRUE(fs::is_directory(c() / "docs" / "NEWER"));
  EXPECT_TRUE(fs::is_directory(c() / "docs" / "OTHER"));
  EXPECT_FALSE(fs::exists(c() / "docs" / "OTHER" / "INNER"));
}

TEST_F(DirectoryChains, RefusesWhatCannotBeADirectoryAndNeverLeavesTheDrive) {
  struct Case {
    const char* path;
    bool create;
    DosError error;
  } cases[] = {
      {"C:\\MISSING\\X", false, DosError::PathNotFound},
      {"C:\\FILE\\X", true, DosError::PathNotFound},   // a file in the way
      {"C:\\AWAY\\X", false, DosError::PathNotFound},  // a link off the drive: not there
      {"C:\\LEAVING\\X", true, DosError::AccessDenied},  // nor can its name be made
      {"C:\\DOCS\\NUL", true, DosError::AccessDenied},  // a device name
      {"C:\\DOCS\\A*B", true, DosError::AccessDenied},  // no valid name
      {"Q:\\X", true, DosError::InvalidDrive},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    DirectoryChain chain(drives_);
    EXPECT_EQ(chain.open(k.path, k.create), k.error);
    EXPECT_FALSE(chain.isOpen());
    DosError error = DosError::None;
    EXPECT_FALSE(chain.createFile("X.TXT", 0644, &error));
    EXPECT_NE(error, DosError::None);
  }
  EXPECT_TRUE(fs::is_empty(base_ / "outside"));
  EXPECT_FALSE(fs::exists(c() / "MISSING"));
  EXPECT_FALSE(fs::exists(c() / "docs" / "NUL"));
  // A link within the drive leads where it points.
  DirectoryChain chain(drives_);
  ASSERT_EQ(chain.open("C:\\INSIDE\\MADE", true), DosError::None);
  EXPECT_EQ(Write(chain, "X.TXT", "x"), DosError::None);
  EXPECT_EQ(Slurp(c() / "docs" / "MADE" / "X.TXT"), "x");
}

TEST_F(DirectoryChains, SetsAttributesAndTimesAndKeepsTheCacheRight) {
  // The cache has read the directory before the chain writes in it.
  EXPECT_EQ(drives_.list(c() / "docs").size(), 2u);
  DirectoryChain chain(drives_);
  ASSERT_EQ(chain.open("C:\\DOCS", false), DosError::None);
  ASSERT_EQ(Write(chain, "NEW.TXT", "n"), DosError::None);
  ASSERT_EQ(chain.setAttributes("NEW.TXT", kAttrReadOnly | kAttrHidden), DosError::None);
  ASSERT_EQ(chain.setModifiedMs("NEW.TXT", 631152000000), DosError::None);  // 1990-01-01
  auto listed = drives_.entry(c() / "docs", "NEW.TXT");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->attributes & (kAttrReadOnly | kAttrHidden), kAttrReadOnly | kAttrHidden);
  EXPECT_EQ(listed->modifiedMs, 631152000000);
  auto seen = chain.entry("new.txt");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->attributes, listed->attributes);
  // A read-only file is not written over.
  DosError error = DosError::None;
  EXPECT_FALSE(chain.createFile("NEW.TXT", 0644, &error));
  EXPECT_EQ(error, DosError::AccessDenied);
}

TEST_F(DirectoryChains, ReachesDepthsNoHostPathCanNameAndStepsBackUp) {
  // 600 levels of eight characters, past the host's 4,096-byte paths, made in a child
  // that may hold 64 descriptors (16 for the chain): stepping back up opens again what
  // gave its descriptor back.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    try {
      struct rlimit few {64, 64};
      DirectoryChain chain(drives_);
      if (::setrlimit(RLIMIT_NOFILE, &few) != 0 || chain.openRoot('C') != DosError::None) ::_exit(100);
      for (int i = 0; i < 600; ++i) failed |= chain.enter("LEVEL" + std::to_string(i), true) != DosError::None;
      failed |= (chain.depth() != 600u) << 1;
      failed |= (Write(chain, "DEEP.TXT", "bottom") != DosError::None) << 2;
      chain.cut(300);
      failed |= (Write(chain, "HALF.TXT", "half") != DosError::None) << 3;
      failed |= (chain.enter("LEVEL300") != DosError::None || chain.depth() != 301u) << 4;
      chain.cut(2);
      failed |= (Write(chain, "TOP.TXT", "top") != DosError::None) << 5;
    } catch (...) {
      failed |= 64;
    }
    ::_exit(failed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(c() / "LEVEL0" / "LEVEL1" / "TOP.TXT"), "top");

  // Walked back down from the root, each beneath its parent.
  WalkedDirectory here = drives_.walkRoot('C');
  std::deque<WalkedDirectory> path;  // each stays put while the walk is below it
  for (int i = 0; i < 600; ++i) {
    const std::string name = "LEVEL" + std::to_string(i);
    const DosDirEntry* sub = nullptr;
    for (const DosDirEntry& e : here.entries())
      if (e.name == name) sub = &e;
    ASSERT_NE(sub, nullptr) << name;
    if (i == 300) {
      bool half = false;
      for (const DosDirEntry& e : here.entries()) half = half || e.name == "HALF.TXT";
      EXPECT_TRUE(half);
    }
    path.push_back(std::move(here));
    here = drives_.walkInto(path.back(), *sub);
    ASSERT_TRUE(here);
  }
  ASSERT_EQ(here.entries().size(), 1u);
  UniqueFd deep = drives_.openWalked(here, here.entries()[0]);
  ASSERT_TRUE(deep);
  char buffer[16] = {};
  EXPECT_EQ(::read(deep.get(), buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "bottom");
}

}  // namespace
}  // namespace vorn::platform
