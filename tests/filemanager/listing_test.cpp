// The file manager's screen, its listing in each order, the work files, the 500-file
// limit, paging and the cursor.
#include <gtest/gtest.h>

#include <algorithm>

#include "filemanager/manager_state.h"
#include "manager_fixture.h"

namespace vorn::filemanager::testing {
namespace {

// Each code goes through key() to make one entry of the key script, while typed characters such as
// "\r" go in as plain strings.
constexpr int kPgUp = 73, kPgDn = 81, kUp = 72, kDown = 80, kAltR = 19, kAltS = 31, kAltD = 32, kF1 = 59;
constexpr int kEnd = 79, kCtrlEnd = 117, kCtrlHome = 119;

// The tests here put files on the PC's drive, hand runManager() a script of keys and optionally a
// path, and then read the screen cells and the state left behind. With a path the directory is
// listed at once. Without one the manager waits in the path entry.
class ListingTest : public ManagerTest {
 protected:
  // C:\DATA: four files of different names, extensions, sizes, dates (across 1999 and
  // 2000) and times (across midnight and noon), and a directory.
  void makeData() {
    // The arguments are size, year, month, day, hour and minute. The values are picked so that
    // name, extension, size, date and time each give a different order of the four files, so a
    // sort by the wrong field cannot pass.
    file("DATA/B.TXT", 300, 2024, 3, 5, 14, 10);
    file("DATA/A.DOC", 20, 1999, 12, 31, 9, 5);
    file("DATA/C", 1000, 2000, 1, 15, 12, 30);
    file("DATA/D.BAT", 5, 2024, 3, 6, 0, 15);
    fs::create_directories(root / "DATA" / "SUB");
    // DATA becomes the current directory, so a test that wants to start elsewhere has to call
    // enterDirectory() again afterwards.
    enterDirectory("C:\\DATA");
  }
};

TEST_F(ListingTest, EmptyEntryScreenAtItsCellsWaitsForAPath) {
  runManager({key(kF1), "\r", key(kPgDn)});
  ASSERT_TRUE(ended);
  const int header = attr(15, 1), entry = attr(15, 1), label = attr(6, 0), text = attr(7, 0);
  // The parts fill the row exactly: 11 + 22 + 13 + 23 + 11 = 80 cells, which puts the title at
  // column 34 and the page number at columns 77 to 79.
  EXPECT_EQ(row(1), " DIR NO 000" + std::string(22, ' ') + "FILE - BACKUP" + std::string(23, ' ') + "DIR PG 000 ");
  EXPECT_EQ(attrAt(1, 1), header);
  EXPECT_EQ(textAt(3, 2, 22), "Default DRIVE:PATH  = ");
  EXPECT_EQ(attrAt(3, 2), label);
  EXPECT_EQ(textAt(3, 24, 56), std::string(56, ' '));
  EXPECT_EQ(attrAt(3, 24), entry);
  EXPECT_EQ(textAt(5, 2, 78), "Global FILENAME.EXT = *.*           F02 Old Tree  F03 New Tree  ^PG \x18\x19 Tree \x18\x19");
  // Key names and their descriptions differ in colour. The text starts at column 2, so F02 begins
  // at 38 and the blank after it is 41. In the same way ^PG begins at 66, and 72 is the blank
  // before "Tree".
  EXPECT_EQ(attrAt(5, 38), header);
  EXPECT_EQ(attrAt(5, 41), text);
  EXPECT_EQ(attrAt(5, 66), header);
  EXPECT_EQ(attrAt(5, 72), text);
  EXPECT_EQ(textAt(7, 2, 78), "          DRIVE X: DIRECTORY TREE            " + std::string(" FILENAME EXT     SIZE    DATE   "));
  EXPECT_EQ(attrAt(7, 46), text);
  for (int r = 8; r <= 19; ++r) {
    EXPECT_EQ(attrAt(r, 2), entry) << r;
    EXPECT_EQ(attrAt(r, 79), entry) << r;
  }
  EXPECT_EQ(attrAt(14, 3), attr(7, 0));  // the highlight bar on a colour display
  EXPECT_EQ(textAt(21, 2, 20), "ALT S  No Sort      ");
  EXPECT_EQ(attrAt(21, 2), header);
  EXPECT_EQ(textAt(21, 24, 56), "               Enter DRIVE:PATH as Target               ");
  EXPECT_EQ(textAt(23, 2, 22), "Target or New Name  = ");
  EXPECT_EQ(attrAt(23, 24), entry);
  EXPECT_EQ(textAt(25, 2, 74), "ALT R Reset Display   F01 Tag/Untag  PG \x18\x19 Dir \x18\x19  ENTER Execute  ESC Exit");
  EXPECT_EQ(attrAt(25, 2), attr(15 + 16, 1));  // ALT R blinks: the listing waits for it
  EXPECT_EQ(attrAt(25, 53), header);
  EXPECT_EQ(attrAt(25, 58), text);
  EXPECT_EQ(shellState().cursorRow, 3);
  EXPECT_EQ(shellState().cursorColumn, 24);
  // The listing is kept in the text table that also holds the configuration's texts, so these must
  // be read again once the file manager is left.
  EXPECT_EQ(shellState().reloadConfiguration, 1);
  EXPECT_EQ(clicks(), 4);  // the start and three refused keys
}

TEST_F(ListingTest, TypedPathAndAltRListTheDirectoryFromTheRoot) {
  makeData();
  // Starting from SHELL shows that a name typed without drive or backslash is taken from the root:
  // "DATA" becomes C:\DATA, not C:\SHELL\DATA.
  enterDirectory("C:\\SHELL");
  std::vector<std::string> keys = typed("DATA");
  keys.push_back(key(kAltR));
  runManager(keys);
  ASSERT_TRUE(ended);
  EXPECT_EQ(shellState().defaultPath, "C:\\DATA");
  EXPECT_EQ(managerState().fileCount, 4);  // the directory SUB and DIR's own lines are not listed
  EXPECT_EQ(attrAt(25, 2), attr(15, 1));
  EXPECT_EQ(textAt(1, 77, 3), "001");
  EXPECT_EQ(shellState().cursorRow, 9);
  // On the first page the index is the row less 8: row 9 is text 1 and row 19 is text 11.
  EXPECT_EQ(shellState().textIndex, 1);
  for (const char* work : {"VNX-D003", "VNX-S003", "VNX-S004"}) EXPECT_FALSE(fs::exists(root / "DATA" / work));
}

TEST_F(ListingTest, EachSortOrder) {
  struct Case {
    int sortKey;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {1, {"A        DOC", "B        TXT", "C           ", "D        BAT"}},
      {2, {"C           ", "D        BAT", "A        DOC", "B        TXT"}},
      {3, {"D        BAT", "A        DOC", "B        TXT", "C           "}},
      // 1999 before 2000, and both before 2024.
      {4, {"A        DOC", "C           ", "B        TXT", "D        BAT"}},
      // Times of day: 12:15a is the first hour of the morning, 12:30p of the afternoon.
      {5, {"D        BAT", "A        DOC", "C           ", "B        TXT"}},
  };
  makeData();
  file("0PIPE123", 1);  // a file of the root that looks like a pipe's, and is not
  for (const Case& c : cases) {
    ResetShellState();
    enterDirectory("C:\\DATA");
    runManager({}, "C:\\DATA");
    EXPECT_EQ(managerState().fileCount, 4) << "unsorted";
    // The second run needs the sort key set after the reset, which puts it back to unsorted. The
    // current directory stays C:\DATA.
    ResetShellState();
    shellState().sortKey = c.sortKey;
    runManager({}, "C:\\DATA");
    ASSERT_TRUE(ended);
    EXPECT_EQ(listedNames(), c.names) << c.sortKey;
    EXPECT_EQ(attrAt(21, 2), attr(15 + 16, 1)) << c.sortKey;  // ALT S blinks while sorted
    for (const char* work : {"VNX-D003", "VNX-S003", "VNX-S004"}) EXPECT_FALSE(fs::exists(root / "DATA" / work));
    // Cleaning up after a sort must not take a user's file just because of its name.
    EXPECT_TRUE(fs::exists(root / "0PIPE123"));
  }
  // The time order shows the time in place of the date.
  EXPECT_EQ(textAt(7, 47, 33), " FILENAME EXT     SIZE    TIME   ");
  // The screen still shows the loop's last case, sort 5. Hour 0 is written as 12 with "a", hour 12
  // stays 12 with "p", and 14:10 becomes 2:10p.
  EXPECT_EQ(textAt(9, 47, 32), " D        BAT        5   12:15a ");
  EXPECT_EQ(textAt(11, 47, 32), " C                1000   12:30p ");
  EXPECT_EQ(textAt(12, 47, 32), " B        TXT      300    2:10p ");
}

TEST_F(ListingTest, AltSCyclesTheSortsAndInvalidatesTheListing) {
  makeData();
  // Six presses go through the keys 1 to 5 and back to 0. Being back at the first order does not
  // make the listing valid again: it stays empty until Alt+R.
  std::vector<std::string> keys(6, key(kAltS));
  keys.insert(keys.begin() + 3, key(kF1));  // refused while the listing waits for Alt+R
  runManager(keys, "C:\\DATA");
  EXPECT_EQ(shellState().sortKey, 0);
  EXPECT_EQ(textAt(21, 2, 20), "ALT S  No Sort      ");
  EXPECT_EQ(shellState().entryChanged, 1);
  EXPECT_EQ(textAt(9, 47, 33), std::string(33, ' '));
  EXPECT_EQ(textAt(1, 77, 3), "000");
  ResetShellState();
  // Three presses reach sort 3, by size, so the 5-byte D.BAT comes first once Alt+R has loaded the
  // listing.
  runManager({key(kAltS), key(kAltS), key(kAltS), key(kAltR)}, "C:\\DATA");
  EXPECT_EQ(listedNames().front(), "D        BAT");
  EXPECT_EQ(textAt(21, 8, 15), " Size          ");
}

TEST_F(ListingTest, FiveHundredFilesLoadAndOneMoreShowsMessageEleven) {
  fs::create_directories(root / "MANY");
  std::vector<std::string> names;
  for (int i = 1; i <= 501; ++i) {
    names.push_back("F" + std::to_string(i));
    writeHostFile(root / "MANY" / names.back(), "");
    // Padding comes after the file is written, because the host file needs the bare name while the
    // table holds eight-character names: "F1" becomes "F1" and six blanks.
    names.back().resize(8, ' ');
  }
  std::sort(names.begin(), names.end());
  enterDirectory("C:\\MANY");
  shellState().sortKey = 1;
  runManager({}, "C:\\MANY");
  EXPECT_EQ(managerState().fileCount, 500);
  EXPECT_EQ(managerState().listOverflow, 1);
  EXPECT_EQ(textAt(21, 24, 56), "  Directory Files Exceed 500 Error  (First 500 Loaded)  ");
  // The table counts from 1 and the vector from 0, so both sides mean the 500th name. In text
  // order that is F98, and F99 is the one left out.
  EXPECT_EQ(shellState().textTable[500].substr(0, 8), names[499]);  // the first 500 in name order
  // Exactly 500 files are left, the largest number that loads without the message.
  fs::remove(root / "MANY" / "F1");
  ResetShellState();
  enterDirectory("C:\\MANY");
  runManager({}, "C:\\MANY");
  EXPECT_EQ(managerState().fileCount, 500);
  EXPECT_EQ(managerState().listOverflow, 0);
  EXPECT_EQ(textAt(21, 24, 56), "               Enter DRIVE:PATH as Target               ");
}

TEST_F(ListingTest, PagesOfElevenLinesAndTheirEnds) {
  // Adding 100 gives all names the same width, so name order is number order, F101 to F112. Twelve
  // files make one full page of eleven and a second page with one line.
  for (int i = 1; i <= 12; ++i) file("TWELVE/F" + std::to_string(100 + i), static_cast<size_t>(i));
  enterDirectory("C:\\TWELVE");
  shellState().sortKey = 1;
  runManager({key(kPgUp)}, "C:\\TWELVE");
  EXPECT_EQ(managerState().listPage, 1);
  EXPECT_EQ(textAt(21, 24, 56), "                *** End of Directory ***                ");
  ResetShellState();
  shellState().sortKey = 1;
  runManager({key(kPgDn), key(kPgDn)}, "C:\\TWELVE");
  EXPECT_EQ(managerState().listPage, 2);
  EXPECT_EQ(textAt(1, 77, 3), "002");
  EXPECT_EQ(textAt(9, 48, 8), "F112    ");
  // Row 10 held F102 on page 1 and must be blanked when the shorter page is drawn.
  EXPECT_EQ(textAt(10, 47, 33), std::string(33, ' '));
  EXPECT_EQ(textAt(21, 24, 56), "                *** End of Directory ***                ");
  ResetShellState();
  shellState().sortKey = 1;
  runManager({key(kPgDn), key(kPgDn), key(kUp)}, "C:\\TWELVE");  // the next key brings the idle line back
  EXPECT_EQ(textAt(21, 24, 56), "               Enter DRIVE:PATH as Target               ");
}

TEST_F(ListingTest, CursorMovesThroughEntriesAndRows) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    // Texts 1001, 1002 and 1003 are the path, name and target entries at rows 3, 5 and 23. Smaller
    // indexes are lines of the listing.
    int row, textIndex;
  };
  const std::string up = key(kUp), down = key(kDown);
  // Ten downs lead from row 9 to row 19 although only four files are listed, so the cursor also
  // moves over empty lines.
  std::vector<std::string> toRow19(10, down);
  std::vector<std::string> toTarget = toRow19;
  toTarget.push_back(down);
  std::vector<std::string> pastTarget = toTarget;
  pastTarget.push_back(down);
  std::vector<std::string> backFromTarget = toTarget;
  backFromTarget.push_back(up);
  std::vector<std::string> deleteRow19 = toRow19;
  // The script becomes Alt+D and 2 + 10 + 1 = 13 downs. That is enough even from the path entry: 3
  // to 5 to 9, ten more to 19, and a last one that must not go on to the target entry.
  deleteRow19.insert(deleteRow19.begin(), key(kAltD));
  deleteRow19.insert(deleteRow19.begin() + 1, {down, down});
  deleteRow19.push_back(down);
  const Case cases[] = {
      {"listing row 9 up: name entry", {up}, 5, 1002},
      {"name entry up: path entry", {up, up}, 3, 1001},
      {"path entry up: refused", {up, up, up}, 3, 1001},
      {"name entry down: first line", {up, down}, 9, 1},
      {"rows down to 19", toRow19, 19, 11},
      {"row 19 down: target entry", toTarget, 23, 1003},
      {"target down: refused", pastTarget, 23, 1003},
      {"target up: last line of the page", backFromTarget, 19, 11},
      {"delete: row 19 down refused", deleteRow19, 19, 11},
      {"Ctrl+End: target, Ctrl+Home: path", {key(kCtrlEnd), key(kCtrlHome)}, 3, 1001},
      {"End in the listing: refused", {key(kEnd)}, 9, 1},
  };
  makeData();
  for (const Case& c : cases) {
    ResetShellState();
    enterDirectory("C:\\DATA");
    runManager(c.keys, "C:\\DATA");
    ASSERT_TRUE(ended) << c.name;
    EXPECT_EQ(shellState().cursorRow, c.row) << c.name;
    EXPECT_EQ(shellState().textIndex, c.textIndex) << c.name;
  }
}

TEST_F(ListingTest, ReloadFailuresLeaveAnEmptyListing) {
  struct Case {
    std::string path;
    std::string message;
  };
  // The empty path is an error too, although C:\DATA is the current directory at that point: Alt+R
  // does not fall back on it.
  const Case cases[] = {
      {"", "                    DRIVE:PATH Error                    "},
      {"Q:", "                      DRIVE: Error                      "},
      {"NOWHERE", "                       PATH Error                       "},
      {"A:", "                 DRIVE: Not Ready Error                 "},
  };
  makeData();
  fs::remove_all(driveA());  // a drive whose directory is gone is not ready
  for (const Case& c : cases) {
    ResetShellState();
    std::vector<std::string> keys = typed(c.path);
    keys.push_back(key(kAltR));
    // F1 after the failed load must tag nothing, and the error message has to stay on the screen
    // through this key.
    keys.push_back(key(kF1));
    runManager(keys);
    EXPECT_EQ(textAt(21, 24, 56), c.message) << c.path;
    EXPECT_EQ(managerState().fileCount, 0) << c.path;
    EXPECT_EQ(managerState().tagTable[1], 0) << c.path;
    EXPECT_EQ(pc.speaker.errorSignals, 1) << c.path;
    // The speaker outlives the single case, so its count is cleared for the next one to expect
    // exactly one signal again.
    pc.speaker.errorSignals = 0;
  }
}

}  // namespace
}  // namespace vorn::filemanager::testing
