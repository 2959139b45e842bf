// Tagging and the four operations on the tagged files, against the test's drives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "filemanager/manager_state.h"
#include "manager_fixture.h"

namespace vorn::filemanager::testing {
namespace {

constexpr int kDown = 80, kUp = 72, kF1 = 59, kCtrlEnd = 117, kAltC = 46, kAltD = 32, kAltM = 50, kAltB = 48;

// Turns an operation, rows, target and answer into one key script, then compares the host
// directories, the listing and the message line. Listing line i stands on screen row 8 + i, so F1
// is on row 9 and F5 on row 13.
class OperationsTest : public ManagerTest {
 protected:
  // C:\SRC holds F1 to F5 (each its own bytes), listed in name order; C:\DEST is empty.
  void SetUp() override {
    for (int i = 1; i <= 5; ++i) file(root / "SRC" / ("F" + std::to_string(i)), "data of file " + std::to_string(i));
    fs::create_directories(root / "DEST");
  }
  // Hides both file() overloads of the base class and makes the parent directory first, which
  // SetUp needs because SRC does not exist yet.
  void file(const fs::path& host, const std::string& bytes) {
    fs::create_directories(host.parent_path());
    ManagerTest::file(host, bytes);
  }
  // The keys that tag the listing rows given (1 is the top row, where the cursor starts).
  static std::vector<std::string> tagRows(const std::vector<int>& rows) {
    // Rows must be given in ascending order, since the cursor only moves down. {1, 3} gives F1,
    // Down, Down, F1; with {3, 1} the second F1 would fall on row 3 again and remove its tag.
    std::vector<std::string> keys;
    int at = 1;
    for (int r : rows) {
      for (; at < r; ++at) keys.push_back(key(kDown));
      keys.push_back(key(kF1));
    }
    return keys;
  }
  void run(int operationKey, const std::vector<int>& rows, const std::string& target,
           const std::vector<std::string>& answer = {"Y"}) {
    std::vector<std::string> keys{key(operationKey), key(kDown), key(kDown)};  // back to the first line
    for (const std::string& k : tagRows(rows)) keys.push_back(k);
    // Ctrl+End goes to the target entry and Up leaves it again before Enter. With no target, Enter
    // follows the last tag directly.
    if (!target.empty()) {
      keys.push_back(key(kCtrlEnd));
      for (const std::string& k : typed(target)) keys.push_back(k);
      keys.push_back(key(kUp));
    }
    keys.push_back("\r");
    keys.insert(keys.end(), answer.begin(), answer.end());
    // The row numbers of the tests hold only in name order, so this is set on each run, after any
    // ResetShellState.
    shellState().sortKey = 1;
    runManager(keys, "C:\\SRC");
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(ended);
  }
  std::set<std::string> names(const fs::path& dir) const {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) found.insert(e.path().filename().string());
    return found;
  }
  std::string message() const { return textAt(21, 24, 56); }
  const std::string idle = "               Enter DRIVE:PATH as Target               ";
  const std::string messageLine = "                      Message Line                      ";
  const std::string pathError = "                    DRIVE:PATH Error                    ";
};

TEST_F(OperationsTest, TagAndUntagLinesAndAllOfThem) {
  shellState().sortKey = 1;
  runManager({key(kF1), key(kDown), key(kF1), key(kF1)}, "C:\\SRC");
  EXPECT_EQ(managerState().tagTable[1], 1);
  EXPECT_EQ(managerState().tagTable[2], 0);
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the F and the 1 would become part of the character code.
  EXPECT_EQ(textAt(9, 47, 3), "\xfe" "F1");
  EXPECT_EQ(attrAt(9, 47), attr(7, 1));  // the bright header colour's other intensity: no blinking
  EXPECT_EQ(textAt(10, 47, 3), " F2");
  EXPECT_EQ(attrAt(10, 47), attr(15, 1));

  // Past the last file, and in the name and target entries, F1 only clicks.
  ResetShellState();
  shellState().sortKey = 1;
  const int before = clicks();
  runManager({key(kDown), key(kDown), key(kDown), key(kDown), key(kDown), key(kF1), key(kCtrlEnd), key(kF1)}, "C:\\SRC");
  EXPECT_EQ(clicks() - before, 3);  // start, and the two refused F1
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(managerState().tagTable[i], 0);

  // F1 on the path entry tags every line and shows the entry bright; again removes all.
  ResetShellState();
  shellState().sortKey = 1;
  // Two Ups from the first listing line lead through the name entry to the path entry on row 3.
  runManager({key(kUp), key(kUp), key(kF1)}, "C:\\SRC");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(managerState().tagTable[i], 1);
  EXPECT_EQ(managerState().tagTable[6], 0);
  EXPECT_EQ(attrAt(3, 24), attr(7, 1));
  EXPECT_EQ(textAt(13, 47, 3), "\xfe" "F5");
  EXPECT_EQ(shellState().cursorRow, 3);
  ResetShellState();
  shellState().sortKey = 1;
  runManager({key(kUp), key(kUp), key(kF1), key(kF1)}, "C:\\SRC");
  for (int i = 1; i <= 1001; ++i) ASSERT_EQ(managerState().tagTable[i], 0) << i;
  EXPECT_EQ(attrAt(3, 24), attr(15, 1));
}

TEST_F(OperationsTest, EachOperationOnTheHostAndItsFailures) {
  struct Case {
    const char* name;
    int operation;
    std::vector<int> rows;
    std::string target;
    std::set<std::string> source, dest;
    // Lines left in the listing, not files on the host: the two failed moves keep all five files
    // in SRC but expect 4 lines.
    int fileCount;
    bool failed;
  };
  const std::set<std::string> all{"F1", "F2", "F3", "F4", "F5"};
  const Case cases[] = {
      {"copy", kAltC, {1, 3}, "C:\\DEST", all, {"F1", "F3"}, 5, false},
      {"copy to a path from the root", kAltC, {2}, "\\DEST", all, {"F2"}, 5, false},
      {"copy into a missing directory", kAltC, {1}, "C:\\NOPE\\", all, {}, 5, true},
      {"delete", kAltD, {2, 4}, "", {"F1", "F3", "F5"}, {}, 3, false},
      {"move", kAltM, {1, 3}, "C:\\DEST", {"F2", "F4", "F5"}, {"F1", "F3"}, 3, false},
      {"move into a missing directory keeps the file", kAltM, {1}, "C:\\NOPE\\", all, {}, 4, true},
      {"move onto itself keeps the file", kAltM, {5}, "C:\\SRC", all, {}, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "SRC");
    fs::remove_all(root / "DEST");
    // Called again by hand so that each case finds F1 to F5 and an empty DEST, whatever the case
    // before moved or deleted.
    SetUp();
    ResetShellState();
    run(c.operation, c.rows, c.target);
    EXPECT_EQ(names(root / "SRC"), c.source);
    EXPECT_EQ(names(root / "DEST"), c.dest);
    for (const std::string& moved : c.dest)
      EXPECT_EQ(readHostFile(root / "DEST" / moved), "data of file " + moved.substr(1));
    EXPECT_EQ(managerState().fileCount, c.fileCount);
    EXPECT_EQ(message(), c.failed ? pathError : c.operation == kAltD ? messageLine : idle);
    EXPECT_EQ(textAt(1, 77, 3), "001");
    EXPECT_EQ(textAt(1, 34, 13), c.operation == kAltC ? " FILE - COPY " : c.operation == kAltD ? "FILE - DELETE" : " FILE - MOVE ");
  }
}

TEST_F(OperationsTest, HostNamesThatAreNot83AreReachedThroughTheirAliases) {
  file(root / "SRC" / "Quarterly report.txt", "figures");
  file(root / "SRC" / "quart.txt", "other");
  file(root / "SRC" / "G.X", "one-letter extension");
  // F1 to F5 take rows 1 to 5, G.X row 6, QUART.TXT row 7 and the alias QUARTE~1.TXT row 8, so
  // this copies the one-letter extension and the long name.
  run(kAltC, {6, 8}, "C:\\DEST");
  EXPECT_EQ(listedNames()[5], "G        X  ");  // named "G.X  " in the command line
  EXPECT_EQ(listedNames()[7], "QUARTE~1 TXT");
  EXPECT_EQ(readHostFile(root / "DEST" / "G.X"), "one-letter extension");
  EXPECT_EQ(readHostFile(root / "DEST" / "QUARTE~1.TXT"), "figures");
  EXPECT_EQ(message(), idle);
  ResetShellState();
  run(kAltD, {8}, "");
  EXPECT_FALSE(fs::exists(root / "SRC" / "Quarterly report.txt"));
  EXPECT_TRUE(fs::exists(root / "SRC" / "quart.txt"));
  EXPECT_EQ(message(), messageLine);
}

TEST_F(OperationsTest, DeleteOfSecondAndFourthLeavesTheOthersInOrder) {
  run(kAltD, {2, 4}, "");
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"F1          ", "F3          ", "F5          "}));
  // Three lines stay on rows 9 to 11, so row 12 is the first that must be blank.
  EXPECT_EQ(textAt(12, 47, 33), std::string(33, ' '));
  EXPECT_EQ(textAt(23, 2, 78), std::string(78, ' '));  // delete has no target
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(managerState().tagTable[i], 0);
}

TEST_F(OperationsTest, CopyToADriveAloneAndBackUp) {
  run(kAltC, {1}, "A:");
  EXPECT_EQ(readHostFile(driveA() / "F1"), "data of file 1");
  EXPECT_EQ(managerState().tagTable[1], 1);  // copy keeps the tags for another target
  // Removed so that whatever A: holds after the second run came from BACKUP.
  fs::remove(driveA() / "F1");
  // BACKUP asks for the diskette in A: and PAUSE for a key: the keys they read.
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  // Four bytes fit in the pipe's buffer, so the write does not wait for a reader. Once the write
  // end is closed, a read past them meets end of file instead of hanging.
  ASSERT_EQ(::write(keys[1], "xxxx", 4), 4);
  ::close(keys[1]);
  // Kept so that descriptor 0 can be put back for the tests that follow.
  const int savedInput = ::dup(0);
  ::dup2(keys[0], 0);
  ::close(keys[0]);
  ResetShellState();
  run(kAltB, {2}, "A:");
  ::dup2(savedInput, 0);
  ::close(savedInput);
  EXPECT_EQ(message(), idle);
  EXPECT_FALSE(fs::is_empty(driveA()));
  EXPECT_EQ(names(root / "SRC").size(), 5u);
}

TEST_F(OperationsTest, NoAnswerAndEmptyTargetRunNothing) {
  // Another key clicks and asks again.
  int before = clicks();
  run(kAltD, {1}, "", {"N"});
  // The clicks of a plain refusal are the measure: the same run with Q before N must give exactly
  // one more.
  const int clicksOfNo = clicks() - before;
  ResetShellState();
  before = clicks();
  run(kAltD, {1}, "", {"Q", "N"});
  EXPECT_EQ(clicks() - before, clicksOfNo + 1);
  EXPECT_EQ(names(root / "SRC").size(), 5u);
  EXPECT_EQ(message(), "                      Message Line                      ");
  EXPECT_EQ(managerState().tagTable[1], 1);
  ResetShellState();
  const int beeps = pc.speaker.errorSignals;
  // Y is still queued as the answer, yet the copy must stop with the path error, one error signal
  // and the tag kept.
  run(kAltC, {1}, "");
  EXPECT_EQ(message(), pathError);
  EXPECT_EQ(pc.speaker.errorSignals, beeps + 1);
  EXPECT_TRUE(fs::is_empty(root / "DEST"));
  EXPECT_EQ(managerState().tagTable[1], 1);
}

}  // namespace
}  // namespace vorn::filemanager::testing
