// MORE paging, Ctrl+C in the filters, TREE /F, LABEL shared with the drive, CHKDSK's report and RECOVER.
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "utilities_test_context.h"

namespace vorn::interpreter::testing {
namespace {

using namespace utilities;

// Overlapping matches count too, since the search resumes one character after each hit: "aa" is
// found twice in "aaa". An empty `what` would match at every position, so pass real text.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Both ends are included, so 1 to 24 gives 24 rows, and `from` above `to` gives an empty string.
// Each line is far shorter than the screen is wide, so one line takes one row.
std::string NumberedLines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// Fifty lines split as 24, 24 and 2, which makes two pauses and needs two keys. The text is cut at
// each prompt to check which lines came before it.
TEST(More, PausesAfterEachScreenfulOfTwentyFourRows) {
  platform::HeadlessPc pc;
  TestContext ctx("MORE");
  ctx.stdinText = NumberedLines(1, 50);
  ctx.keys = {" ", " "};
  EXPECT_EQ(RunMore(ctx), 0);
  const std::string& out = ctx.text();
  EXPECT_EQ(Count(out, "-- More --"), 2u);
  size_t first = out.find("-- More --");
  EXPECT_NE(out.substr(0, first).find("line 24\r\n"), std::string::npos);
  EXPECT_EQ(out.substr(0, first).find("line 25"), std::string::npos);
  // Starting one past the first hit keeps the search from finding the same prompt again.
  size_t second = out.find("-- More --", first + 1);
  EXPECT_NE(out.substr(first, second - first).find("line 48\r\n"), std::string::npos);
  EXPECT_EQ(out.substr(first, second - first).find("line 49"), std::string::npos);
  EXPECT_NE(out.find("line 50\r\n", second), std::string::npos);
  // Both keys are used up, so each of the two pauses really read one.
  EXPECT_TRUE(ctx.keys.empty());
}

// The prompt comes only when more text is waiting, not as soon as the 24th row is filled. No key
// is supplied, so a needless pause would be taken as Ctrl+C and return 1 instead of 0.
TEST(More, ExactlyOneScreenfulNeedsNoKey) {
  platform::HeadlessPc pc;
  TestContext ctx("MORE");
  ctx.stdinText = NumberedLines(1, 24);
  EXPECT_EQ(RunMore(ctx), 0);
  EXPECT_EQ(ctx.text(), NumberedLines(1, 24));
}

TEST(More, CountsTheRowsALongLineWrapsInto) {
  platform::HeadlessPc pc;
  TestContext ctx("MORE");
  // 21 short lines and a 200-character line (3 rows) fill 24 rows; the next line waits.
  ctx.stdinText = NumberedLines(1, 21) + std::string(200, 'x') + "\r\n" + "after\r\n";
  ctx.keys = {" "};
  EXPECT_EQ(RunMore(ctx), 0);
  size_t prompt = ctx.text().find("-- More --");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_NE(ctx.text().substr(0, prompt).find(std::string(200, 'x') + "\r\n"), std::string::npos);
  EXPECT_GT(ctx.text().find("after"), prompt);

  // An 80-character line fills its row exactly and takes one row only.
  TestContext exact("MORE");
  // 23 short lines and this one make 24 rows. Counting a full row as wrapped, as 80 / 80 + 1 = 2
  // would, gives 25 rows and an unwanted prompt.
  exact.stdinText = NumberedLines(1, 23) + std::string(80, 'y') + "\r\n";
  EXPECT_EQ(RunMore(exact), 0);
  EXPECT_EQ(Count(exact.text(), "-- More --"), 0u);
}

TEST(More, CtrlCAtThePromptEndsTheListing) {
  platform::HeadlessPc pc;
  TestContext ctx("MORE");
  ctx.stdinText = NumberedLines(1, 40);
  EXPECT_EQ(RunMore(ctx), 1);  // no key comes: as Ctrl+C
  EXPECT_EQ(ctx.text().find("line 25"), std::string::npos);
  EXPECT_NE(ctx.text().find("^C"), std::string::npos);
}

TEST(Filters, CtrlCStopsTheReadingOfALongInputBetweenBlocks) {
  // The filters share one signature, so the same check runs for both. FIND /C prints a count and
  // SORT prints sorted lines, both of which must be absent after a break.
  const std::pair<int (*)(CommandContext&), const char*> filters[] = {{RunFind, "FIND /C \"x\""}, {RunSort, "SORT"}};
  for (const auto& [filter, line] : filters) {
    platform::HeadlessPc pc;
    TestContext ctx(line);
    ctx.stdinText = NumberedLines(1, 40'000);  // several blocks
    ctx.breakAfter = 1;                         // Ctrl+C once the first block is read
    EXPECT_EQ(filter(ctx), 1) << line;
    // The whole output is compared: a count or sorted lines from the part already read would fail
    // here.
    EXPECT_EQ(ctx.text(), "^C\r\n") << line;
  }
}

class DriveTools : public UtilityTest {};

TEST_F(DriveTools, TreeListsEveryDirectoryAndWithFTheirFiles) {
  WriteFile(c() / "COMMAND.COM", "x");
  WriteFile(c() / "DOS" / "FORMAT.COM", "xy");
  WriteFile(c() / "DOS" / "SORT.EXE", "xy");
  WriteFile(c() / "DATA" / "WORK" / "NOTES.TXT", "n");
  fs::create_directories(c() / "EMPTY");
  WriteFile(c() / "DATA" / "SECRET" / "X.TXT", "n");
  // A hidden directory is left out of the listing: SECRET appears neither under \DATA nor with a
  // path block of its own.
  ASSERT_EQ(pc.drives.setAttributes(c() / "DATA" / "SECRET", platform::kAttrDirectory | platform::kAttrHidden),
            platform::DosError::None);

  // The switch follows the drive with no blank between, so "C:/F" must be split into the drive and
  // /F.
  UtilityRun withFiles(RunTree, "TREE C:/F");
  EXPECT_EQ(withFiles.level, 0);
  const std::string expected =
      "\r\n                        DIRECTORY PATH LISTING\r\n"
      "\r\nPath: \\\r\n\r\n"
      "Sub-directories:  DATA\r\n                  DOS\r\n                  EMPTY\r\n"
      "\r\nFiles:            COMMAND.COM\r\n"
      "\r\nPath: \\DATA\r\n\r\nSub-directories:  WORK\r\n\r\nFiles:            None\r\n"
      "\r\nPath: \\DATA\\WORK\r\n\r\nSub-directories:  None\r\n\r\nFiles:            NOTES.TXT\r\n"
      "\r\nPath: \\DOS\r\n\r\nSub-directories:  None\r\n\r\nFiles:            FORMAT.COM\r\n                  SORT.EXE\r\n"
      "\r\nPath: \\EMPTY\r\n\r\nSub-directories:  None\r\n\r\nFiles:            None\r\n";
  // Comparing the full text also fixes the order: each directory is followed by its own
  // subdirectories before the next one, so \DATA\WORK comes before \DOS.
  EXPECT_EQ(withFiles.text(), expected);

  UtilityRun dirsOnly(RunTree, "TREE");
  EXPECT_EQ(dirsOnly.text().find("Files:"), std::string::npos);
  EXPECT_NE(dirsOnly.text().find("Path: \\DATA\\WORK"), std::string::npos);

  UtilityRun badDrive(RunTree, "TREE Q:");
  EXPECT_EQ(badDrive.level, 1);
  EXPECT_EQ(badDrive.text(), "Invalid drive specification\r\n");
}

TEST_F(DriveTools, LabelIsStoredWithTheDrive) {
  UtilityRun set(RunLabel, "LABEL A:work disk");
  EXPECT_EQ(set.level, 0);
  // The label is read back from the drive itself rather than from the printed text, and it is
  // stored in capitals.
  EXPECT_EQ(pc.drives.label('A'), "WORK DISK");

  for (std::string bad : {"LABEL A:BAD.NAME", "LABEL A:A*B", "LABEL A:X[1]"}) {
    UtilityRun refused(RunLabel, bad);
    EXPECT_EQ(refused.level, 1) << bad;
    EXPECT_EQ(refused.text(), "Invalid characters in volume label\r\n") << bad;
  }
  // A refused label must leave the earlier one in place.
  EXPECT_EQ(pc.drives.label('A'), "WORK DISK");

  // Without a label: shows the current one, refuses a bad answer and asks again.
  UtilityRun asked(RunLabel, "LABEL A:", {}, {"no:good", "Archive"});
  EXPECT_EQ(asked.level, 0);
  EXPECT_NE(asked.text().find("Volume in drive A is WORK DISK"), std::string::npos);
  EXPECT_EQ(Count(asked.text(), "Volume label (11 characters, ENTER for none)? "), 2u);
  EXPECT_NE(asked.text().find("Invalid characters in volume label"), std::string::npos);
  EXPECT_EQ(pc.drives.label('A'), "ARCHIVE");

  // Enter for none, then Y, removes it.
  UtilityRun removed(RunLabel, "LABEL A:", {"y"}, {""});
  EXPECT_NE(removed.text().find("Delete current volume label (Y/N)? "), std::string::npos);
  EXPECT_EQ(pc.drives.label('A'), "");
  // This relies on the removal just above: with no label left, the current-label line takes its
  // other form.
  UtilityRun none(RunLabel, "LABEL A:", {}, {""});
  EXPECT_NE(none.text().find("Volume in drive A has no label"), std::string::npos);
}

TEST_F(DriveTools, ChkdskReportsFilesDirectoriesAndSpace) {
  WriteFile(c() / "A.TXT", std::string(100, 'a'));
  WriteFile(c() / "SUB" / "B.TXT", std::string(23, 'b'));
  WriteFile(c() / "IO.SYS", std::string(7, 's'));
  // IO.SYS must be counted apart from the user files: those total 100 + 23 = 123 bytes in 2 files,
  // and its 7 bytes go to the hidden line.
  ASSERT_EQ(pc.drives.setAttributes(c() / "IO.SYS", platform::kAttrHidden | platform::kAttrSystem),
            platform::DosError::None);
  ASSERT_EQ(pc.drives.setLabel('C', "SYSTEM"), platform::DosError::None);

  UtilityRun run(RunChkdsk, "CHKDSK C:/V");
  EXPECT_EQ(run.level, 0);
  const std::string& out = run.text();
  auto space = pc.drives.freeSpace('C');
  // The label is padded to 11 characters and followed by a blank, so SYSTEM has six blanks after
  // it.
  EXPECT_NE(out.find("Volume SYSTEM      created "), std::string::npos);
  // The drive's own size and what is free on it, however large the drive, with every
  // figure in one column as wide as the largest needs.
  const int width = std::max<int>(9, static_cast<int>(std::to_string(space.totalBytes).size()));
  // The leading "\n" ties the match to the start of the line, so the padding must be exact and not
  // merely long enough.
  EXPECT_NE(out.find("\n" + RightAligned(space.totalBytes, width) + " bytes total disk space\r\n"), std::string::npos);
  EXPECT_NE(out.find("\n" + RightAligned(123, width) + " bytes in 2 user files\r\n"), std::string::npos);
  EXPECT_NE(out.find("\n" + RightAligned(655360, width) + " bytes total memory\r\n"), std::string::npos);
  // Other programs write to the same host disk meanwhile, so the free space is compared
  // with a reading taken now, within what they may have written since.
  const size_t availableAt = out.find(" bytes available on disk\r\n");
  ASSERT_NE(availableAt, std::string::npos);
  const size_t lineStart = out.rfind('\n', availableAt) + 1;
  // The figure is cut from the start of its line up to " bytes"; `std::stod` skips the padding
  // blanks in front.
  const double available = std::stod(out.substr(lineStart, availableAt - lineStart));
  EXPECT_NEAR(available, static_cast<double>(space.freeBytes), 256.0 * 1024 * 1024);
  EXPECT_LT(space.freeBytes, space.totalBytes);
  // The blank before the 7 keeps a figure such as 17 from matching.
  EXPECT_NE(out.find(" 7 bytes in 1 hidden files\r\n"), std::string::npos);
  EXPECT_NE(out.find(" bytes in 1 directories\r\n"), std::string::npos);
  EXPECT_NE(out.find(" bytes available on disk\r\n"), std::string::npos);
  EXPECT_NE(out.find("   655360 bytes total memory\r\n"), std::string::npos);
  EXPECT_NE(out.find("C:\\SUB\\B.TXT\r\n"), std::string::npos);
  EXPECT_NE(out.find("Directory C:\\SUB\r\n"), std::string::npos);
  EXPECT_EQ(out.find("errors found"), std::string::npos);

  UtilityRun fix(RunChkdsk, "CHKDSK /F");
  EXPECT_NE(fix.text().find("No errors found"), std::string::npos);
  UtilityRun file(RunChkdsk, "CHKDSK C:\\SUB\\*.TXT");
  EXPECT_NE(file.text().find("All specified file(s) are contiguous"), std::string::npos);
}

TEST_F(DriveTools, DriveNotReadyAsksAbortRetryFail) {
  // The folder behind A: is not created here, which makes the drive configured but not ready.
  pc.drives.configure({{'C', c(), false}, {'A', base / "door-open", true}});
  UtilityRun failed(RunChkdsk, "CHKDSK A:");
  EXPECT_EQ(failed.level, 1);
  ASSERT_EQ(failed.ctx.criticalErrors.size(), 1u);
  EXPECT_EQ(failed.ctx.criticalErrors[0], "Not ready error reading drive A");

  // Retry after the "diskette" is in.
  TestContext retry("CHKDSK A:");
  // The handler must be set before the command runs, so this case builds its context by hand. It
  // creates the folder and then answers R, so the second attempt succeeds and only one error is
  // recorded.
  retry.onCriticalError = [&] {
    fs::create_directories(base / "door-open");
    return 'R';
  };
  EXPECT_EQ(RunChkdsk(retry), 0);
  EXPECT_EQ(retry.criticalErrors.size(), 1u);
  EXPECT_NE(retry.text().find("bytes total disk space"), std::string::npos);
}

TEST_F(DriveTools, RecoverReportsWholeFilesAndRenamesNothing) {
  WriteFile(c() / "DATA" / "LETTER.TXT", std::string(1234, 'l'));
  WriteFile(c() / "DATA" / "MEMO.TXT", "m");
  UtilityRun file(RunRecover, "RECOVER C:\\DATA\\LETTER.TXT", {" "});
  EXPECT_EQ(file.level, 0);
  EXPECT_NE(file.text().find("1234 of 1234 bytes recovered"), std::string::npos);

  // Given only a drive, the command goes through its subdirectories as well: both files counted
  // lie in \DATA.
  UtilityRun drive(RunRecover, "RECOVER C:", {" "});
  EXPECT_EQ(drive.level, 0);
  EXPECT_NE(drive.text().find("2 file(s) recovered"), std::string::npos);
  EXPECT_TRUE(fs::exists(c() / "DATA" / "LETTER.TXT"));
  EXPECT_TRUE(fs::exists(c() / "DATA" / "MEMO.TXT"));
  // The files keep their names and no numbered .REC file appears in the root.
  EXPECT_FALSE(fs::exists(c() / "FILE0001.REC"));

  UtilityRun missing(RunRecover, "RECOVER C:\\NONE.TXT", {" "});
  EXPECT_EQ(missing.level, 1);
  EXPECT_NE(missing.text().find("File not found"), std::string::npos);
}

}  // namespace
}  // namespace vorn::interpreter::testing
