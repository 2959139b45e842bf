// The tree window: a new tree built by VN5-R021, the old tree read back, moving in it,
// the listing of a picked directory, and tree files that are missing or broken.
#include <gtest/gtest.h>

#include "filemanager/manager_state.h"
#include "manager_fixture.h"
#include "services/command_interpreter.h"

namespace vorn::filemanager::testing {
namespace {

constexpr int kF2 = 60, kF3 = 61, kCtrlPgUp = 132, kCtrlPgDn = 118, kAltR = 19;

class TreeViewTest : public ManagerTest {
 protected:
  // Drive C: holds DOS, DOS\UTIL and WORK besides the fixture's SHELL and SYS.
  void SetUp() override {
    fs::create_directories(root / "DOS" / "UTIL");
    fs::create_directories(root / "WORK");
    writeHostFile(root / "DOS" / "UTIL" / "TOOL.EXE", "tool");
  }
  std::vector<std::string> keysTyping(const std::string& text, std::vector<std::string> then) {
    std::vector<std::string> keys = typed(text);
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
  }
  std::string treeRow(int r) const { return textAt(r, 3, 42); }
  static std::string line(const std::string& text) { return text + std::string(42 - text.size(), ' '); }
  std::string message() const { return textAt(21, 24, 56); }
  std::string pathEntry() const { return textAt(3, 24, 56); }
  static std::string padded(const std::string& text) { return text + std::string(56 - text.size(), ' '); }
};

TEST_F(TreeViewTest, NewTreeBuildsTheDriveAndShowsItFromTheRoot) {
  runManager(keysTyping("C:", {key(kF3)}));
  ASSERT_TRUE(ended);
  EXPECT_TRUE(fs::exists(root / "VN5-CT21"));
  EXPECT_EQ(managerState().treeLineCount, 6);
  EXPECT_EQ(textAt(7, 18, 1), "C");
  EXPECT_EQ(textAt(1, 9, 3), "001");
  EXPECT_EQ(pathEntry(), padded("C:\\"));
  for (int r = 9; r <= 13; ++r) EXPECT_EQ(treeRow(r), std::string(42, ' ')) << r;
  EXPECT_EQ(treeRow(14), line("ROOT"));
  EXPECT_EQ(attrAt(14, 3), attr(7, 0));
  EXPECT_EQ(treeRow(15), line("\xc3\xc4\xc4\xc4" "DOS"));
  EXPECT_EQ(treeRow(16), line("\xb3   \xc0\xc4\xc4\xc4" "UTIL"));
  EXPECT_EQ(treeRow(19), line("\xc0\xc4\xc4\xc4" "WORK"));
  EXPECT_EQ(attrAt(15, 3), attr(15, 1));
  EXPECT_EQ(attrAt(25, 2), attr(15 + 16, 1));  // the listing waits for Alt+R
  EXPECT_EQ(message(), "               Enter DRIVE:PATH as Target               ");
}

TEST_F(TreeViewTest, MovingPicksADirectoryThatAltRLists) {
  runManager(keysTyping("C:", {key(kF3), key(kCtrlPgDn), key(kCtrlPgDn), key(kAltR)}));
  ASSERT_TRUE(ended);
  EXPECT_EQ(shellState().defaultPath, "C:\\DOS\\UTIL");
  EXPECT_EQ(listedNames(), std::vector<std::string>{"TOOL     EXE"});
  EXPECT_EQ(managerState().treeLine, 3);
  EXPECT_EQ(textAt(1, 9, 3), "003");
  EXPECT_EQ(treeRow(14), line("\xb3   \xc0\xc4\xc4\xc4" "UTIL"));  // the tree follows the listing
  EXPECT_EQ(treeRow(12), line("ROOT"));
  EXPECT_EQ(shellState().entryChanged, 0);

  // A directory typed that the tree does not hold blanks the window.
  ResetShellState();
  writeHostFile(root / "VN5-CP21", "C:\\\r\nC:\\DOS\r\n");
  writeHostFile(root / "VN5-CT21", "ROOT\r\n\xc0\xc4\xc4\xc4" "DOS\r\n");
  std::vector<std::string> keys = keysTyping("C:", {key(kF2)});
  for (const std::string& k : typed("\\SYS")) keys.push_back(k);  // typed over the picked path
  keys.push_back(key(kAltR));
  runManager(keys);
  EXPECT_EQ(shellState().defaultPath, "C:\\SYS");
  EXPECT_EQ(treeRow(14), std::string(42, ' '));
  EXPECT_EQ(treeRow(15), std::string(42, ' '));
}

TEST_F(TreeViewTest, EndsOfTheTreeAndNoTree) {
  runManager({key(kCtrlPgDn)});
  EXPECT_EQ(message(), "                  *** End of Tree ***                   ");
  ResetShellState();
  runManager(keysTyping("C:", {key(kF3), key(kCtrlPgUp)}));
  EXPECT_EQ(message(), "                  *** End of Tree ***                   ");
  EXPECT_EQ(managerState().treeLine, 1);
  ResetShellState();
  std::vector<std::string> keys = keysTyping("C:", {key(kF3)});
  for (int i = 0; i < 5; ++i) keys.push_back(key(kCtrlPgDn));
  keys.push_back(key(kCtrlPgDn));  // past the last line
  runManager(keys);
  EXPECT_EQ(managerState().treeLine, 6);
  EXPECT_EQ(message(), "                  *** End of Tree ***                   ");
  for (int r = 15; r <= 19; ++r) EXPECT_EQ(treeRow(r), std::string(42, ' ')) << r;
  EXPECT_EQ(pathEntry(), padded("C:\\WORK"));
  // F3 needs a drive letter; a blank path entry has none.
  ResetShellState();
  fs::remove(root / "VN5-CT21");
  runManager({key(kF3)});
  EXPECT_EQ(message(), "                      DRIVE: Error                      ");
  EXPECT_FALSE(fs::exists(root / "VN5-CT21"));
}

TEST_F(TreeViewTest, OldTreeReadsTheFilesBackAndBuildsThemOnlyWhenMissing) {
  // Written in the builder's format, with a lead-in mark; F2 with a blank path entry
  // reads the system's drive.
  writeHostFile(root / "VN5-CP21", "C:\\\r\nC:\\A\r\nC:\\B\r\nC:\\B\\C\r\n");
  writeHostFile(root / "VN5-CT21", "ROOT\r\n\xc3\xc4\xc4\xc4" "A\r\n\xc0\xc4\xc4\xc4" "B\r\n"
                                   "\xfe\xfe\xfe\xfe\xc0\xc4\xc4\xc4" "C\r\n");
  runManager({key(kF2)});
  EXPECT_EQ(managerState().treeLineCount, 4);
  EXPECT_EQ(treeRow(17), line("    \xc0\xc4\xc4\xc4" "C"));
  EXPECT_EQ(textAt(7, 18, 1), "C");
  // Drive A: has no tree yet: F2 runs the builder for it.
  ResetShellState();
  fs::create_directories(driveA() / "GAMES");
  runManager(keysTyping("A:", {key(kF2)}));
  EXPECT_TRUE(fs::exists(driveA() / "VN5-AP21"));
  EXPECT_EQ(managerState().treeLineCount, 2);
  EXPECT_EQ(treeRow(15), line("\xc0\xc4\xc4\xc4" "GAMES"));
  EXPECT_EQ(textAt(7, 18, 1), "A");
}

TEST_F(TreeViewTest, ABuilderThatLeavesNoFilesIsStartedOnce) {
  fs::remove(root / "SYS" / "VN5-R021.EXE");  // as if the drive could not take the files
  for (int k : {kF3, kF2}) {
    ResetShellState();
    runManager(keysTyping("C:", {key(k)}));
    ASSERT_TRUE(ended) << k;
    EXPECT_EQ(message(), "                    DRIVE:PATH Error                    ") << k;
    EXPECT_EQ(managerState().treeLineCount, 0) << k;
  }
}

// A new tree that cannot be had takes the old one off the screen: what the window showed
// is no longer the drive's tree.
TEST_F(TreeViewTest, AFailedNewTreeBlanksTheOldOne) {
  writeHostFile(root / "VN5-CP21", "C:\\\r\nC:\\DOS\r\n");
  writeHostFile(root / "VN5-CT21", "ROOT\r\n\xc0\xc4\xc4\xc4" "DOS\r\n");
  // The builder runs and leaves no files (a full disk, say).
  services::SetCommandLineRunner([&](const std::string& line, bool) {
    if (line.find("VN5-R021") != std::string::npos) {
      fs::remove(root / "VN5-CP21");
      fs::remove(root / "VN5-CT21");
    }
    return true;
  });
  runManager({key(kF2), key(kCtrlPgDn), key(kF3)});
  services::SetCommandLineRunner(nullptr);
  ASSERT_TRUE(ended);
  EXPECT_EQ(message(), "                    DRIVE:PATH Error                    ");
  for (int r = 8; r <= 19; ++r) EXPECT_EQ(textAt(r, 2, 44), std::string(44, ' ')) << r;
}

TEST_F(TreeViewTest, BrokenTreeFilesLoadWhatFits) {
  struct Case {
    const char* name;
    std::string tree, paths;
    int lines;
  };
  std::string many, manyPaths;
  for (int i = 0; i < 300; ++i) many += "\xc3\xc4\xc4\xc4" "D" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 10; ++i) manyPaths += "C:\\D" + std::to_string(i) + "\n";
  const Case cases[] = {
      {"more than 250 lines, fewer paths", many, manyPaths, 250},
      {"binary garbage", std::string("\0\xff\xfe\r\x1b[2J\xfe", 9) + "\r\n\xfe", std::string("\0\0\0", 3), 2},
      {"truncated", "ROOT\r\n\xc3\xc4", "C:\\\r\nC:", 2},
      {"empty", "", "", 0},
  };
  for (const Case& c : cases) {
    ResetShellState();
    writeHostFile(root / "VN5-CT21", c.tree);
    writeHostFile(root / "VN5-CP21", c.paths);
    std::vector<std::string> keys = keysTyping("C:", {key(kF2)});
    for (int i = 0; i < 20; ++i) keys.push_back(key(kCtrlPgDn));
    runManager(keys);
    ASSERT_TRUE(ended) << c.name;
    EXPECT_EQ(managerState().treeLineCount, c.lines) << c.name;
    EXPECT_LE(managerState().treeLine, c.lines) << c.name;
    // Past the paths the file holds, the path entry is blank.
    if (c.lines == 250) {
      EXPECT_EQ(pathEntry(), std::string(56, ' '));
    }
  }
}

// A picked path becomes the path entry and then the DIR line: a path line that is no
// full path of the drive fit for a command line (a corrupt or hand-made file) shows a
// blank path entry, and nothing of it is listed or run.
TEST_F(TreeViewTest, ACorruptPathLineNeverReachesThePathEntry) {
  writeHostFile(root / "VN5-CT21", "ROOT\r\n\xc3\xc4\xc4\xc4" "A\r\n\xc3\xc4\xc4\xc4" "B\r\n\xc0\xc4\xc4\xc4" "C\r\n");
  writeHostFile(root / "VN5-CP21", "C:\\\r\nC:\\DOS\x1b[2J\x07\r\nC:\\DOS|MD C:\\PWNED\r\nD:\\OTHER\r\n");
  for (int line = 2; line <= 4; ++line) {
    SCOPED_TRACE(line);
    ResetShellState();
    std::vector<std::string> keys = keysTyping("C:", {key(kF2)});
    for (int k = 1; k < line; ++k) keys.push_back(key(kCtrlPgDn));
    runManager(keys);
    ASSERT_TRUE(ended);
    EXPECT_EQ(managerState().treeLine, line);
    EXPECT_EQ(pathEntry(), std::string(56, ' '));
    ResetShellState();
    keys.push_back(key(kAltR));
    runManager(keys);
    EXPECT_EQ(message(), "                    DRIVE:PATH Error                    ");
    EXPECT_FALSE(fs::exists(root / "PWNED"));
  }
}

}  // namespace
}  // namespace vorn::filemanager::testing
