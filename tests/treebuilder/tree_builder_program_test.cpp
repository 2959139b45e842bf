// The built VN5-R021 on a demo PC, started the way the file manager starts it: the system
// directory's program with "/" and the drive letter, through the command interpreter.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "treebuilder/tree_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn::treebuilder::testing;

// Within single quotes the shell takes everything literally except the quote itself, which is
// closed, escaped and reopened: it's becomes 'it'\''s'. Backslashes in DOS paths thus arrive
// unchanged.
std::string Quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the built vorn with the arguments; gives its exit code.
int Vorn(const std::vector<std::string>& args) {
  std::string command = Quoted(std::string(VORN_BIN_DIR) + "/vorn");
  for (const std::string& arg : args) command += " " + Quoted(arg);
  // Empty input keeps the program from waiting on the terminal; error output stays visible in the
  // test log.
  command += " </dev/null >/dev/null";
  const int status = std::system(command.c_str());
  // A program ended by a signal has no exit code; -1 matches none of the codes expected here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TreeBuilderProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = FreshTestDirectory();
    // A failure here skips the test body, but TearDown still removes the directory.
    ASSERT_EQ(Vorn({"--init", pc().string()}), 0);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path pc() const { return root_ / "pc"; }
  fs::path root_;
};

TEST_F(TreeBuilderProgram, RunsThroughTheInterpreterFromTheSystemDirectory) {
  const std::string stub = ReadFile(pc() / "c" / "SYS" / "VN5-R021.EXE");
  ASSERT_EQ(stub.rfind("#!", 0), 0u) << "no stub of VN5-R021 in the system directory";
  // The path runs from behind "#!" to the line end. Comparing with equivalent asks for the same
  // file, so a different spelling of the path still passes.
  EXPECT_TRUE(fs::equivalent(fs::path(stub.substr(2, stub.find('\n') - 2)), fs::path(VORN_BIN_DIR) / "vn5-r021"));

  fs::create_directories(pc() / "a" / "Games" / "old");
  fs::create_directories(pc() / "a" / "letters");
  // The tail /A selects drive A:, and its letter becomes the fifth character of both file names.
  // The lower-case host names come out in capitals.
  ASSERT_EQ(Vorn({"--pc", pc().string(), "--command", "COMMAND /C C:\\SYS\\VN5-R021/A"}), 0);
  EXPECT_EQ(ReadFile(pc() / "a" / "VN5-AP21"), "A:\\\r\nA:\\GAMES\r\nA:\\GAMES\\OLD\r\nA:\\LETTERS\r\n");
  EXPECT_EQ(ReadFile(pc() / "a" / "VN5-AT21"),
            "ROOT\r\n\xC3\xC4\xC4\xC4GAMES\r\n\xB3   \xC0\xC4\xC4\xC4OLD\r\n\xC0\xC4\xC4\xC4LETTERS\r\n");

  // Drive C of the demo: its own directories, the system directory among them.
  ASSERT_EQ(Vorn({"--pc", pc().string(), "--command", "COMMAND /C C:\\SYS\\VN5-R021/C"}), 0);
  // The line ends on both sides make this match the whole line, not the start of a longer path.
  EXPECT_NE(ReadFile(pc() / "c" / "VN5-CP21").find("\r\nC:\\SYS\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(pc() / "c" / "VN5-CT21").rfind("ROOT\r\n", 0), 0u);
}

// Covers a drive that is not ready and a missing tail; the status has to come back through the
// interpreter as vorn's exit code.
TEST_F(TreeBuilderProgram, ATailWithoutAReadyDriveEndsWithErrorlevelOne) {
  EXPECT_EQ(Vorn({"--pc", pc().string(), "--command", "C:\\SYS\\VN5-R021/Q"}), 1);
  EXPECT_EQ(Vorn({"--pc", pc().string(), "--command", "C:\\SYS\\VN5-R021"}), 1);
  for (const auto& entry : fs::recursive_directory_iterator(pc())) {
    const std::string name = entry.path().filename().string();
    // Skips the drive letter at index 4, so files for any drive count: "VN5-CP21" leaves "P21".
    // The length is tested first because substr(5) throws on names shorter than five characters.
    const bool treeFile = name.size() == 8 && name.rfind("VN5-", 0) == 0 && (name.substr(5) == "P21" || name.substr(5) == "T21");
    EXPECT_FALSE(treeFile) << entry.path();
  }
}

}  // namespace
