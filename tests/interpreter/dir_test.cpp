// DIR output byte for byte in the MS-DOS 3.x layout.
#include <cstdio>
#include <regex>

#include "interpreter_fixture.h"

namespace vorn::interpreter::testing {
namespace {

// Builds a small drive C with fixed names, sizes and dates, runs DIR lines against it and compares
// the text with the expected MS-DOS columns. SetUp makes four entries in the root, and tests that
// add more count on from those four. Listings normally go through dir(), which blanks out the
// free-space figure with Steady, and summary() builds the closing line in that same blanked form,
// so the two must change together.
class DirTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    write("LETTER.TXT", "Dear Sir,\r\n...");  // 14 bytes
    touch("LETTER.TXT", 2026, 12, 5, 13, 5);
    write("A", "");
    touch("A", 2026, 1, 2, 0, 30);
    write("X.C", "");
    fs::resize_file(host("X.C"), 123456789);
    // Stamped after the resize, because changing the size would reset the file's time.
    touch("X.C", 2025, 11, 30, 23, 59);
    fs::create_directory(host("SUB"));
    write("SUB/IN.DAT", "12345");
    touch("SUB/IN.DAT", 2000, 2, 29, 12, 0);
    // SUB is stamped last, since creating IN.DAT inside it updates the directory's own time.
    touch("SUB", 1999, 7, 4, 12, 0);
  }
  // The drive's free space is the host disk's, which others write to meanwhile: the
  // listings are compared with its figure taken out.
  static std::string Steady(std::string text) {
    // The blanks before the figure go too, so the width of the free-space column is not checked.
    return std::regex_replace(text, std::regex("File\\(s\\) +[0-9]+ bytes free"), "File(s) # bytes free");
  }
  std::string dir(const std::string& line) { return Steady(run(line)); }
  std::string summary(int files) {
    char line[80];
    std::snprintf(line, sizeof line, "%9d File(s) # bytes free\r\n", files);
    return line;
  }
};

TEST_F(DirTest, ListsTheRootInTheDosLayout) {
  // Entries are expected by name, not in the order SetUp made them, and SUB counts as one of the 4
  // files. X.C shows rounding up: 123456789 / 1024 is 120563.3, printed as 120564K.
  EXPECT_EQ(dir("DIR"),
            "\r\n"
            " Volume in drive C has no label\r\n"
            " Directory of  C:\\\r\n"
            "\r\n"
            "A                   0  01-02-26  12:30a\r\n"
            "LETTER   TXT       14  12-05-26   1:05p\r\n"
            "SUB          <DIR>     07-04-99  12:00p\r\n"
            "X        C    120564K  11-30-25  11:59p\r\n" +
                summary(4));
}

// Big files keep the columns the sorted listings cut (SORT /+13 on the size, /+24 on the
// date): the size never reaches the extension.
TEST_F(DirTest, BigSizesNeverRunIntoTheExtension) {
  // The field is nine wide and must keep a leading blank, so at most eight characters are used.
  // 100000000 has nine digits and becomes 97657K; 21474836480 would be 20971520K, again nine
  // characters, and becomes 20480M.
  const struct {
    uint64_t size;
    const char* field;  // columns 13-21
  } cases[] = {
      {99999999, " 99999999"},          {100000000, "   97657K"},
      {197328896, "  192704K"},        {3221225472ull, " 3145728K"},
      {21474836480ull, "   20480M"},
  };
  for (const auto& c : cases) {
    write("BIG.BIN", "");
    fs::resize_file(host("BIG.BIN"), c.size);  // sparse
    touch("BIG.BIN", 2026, 3, 4, 9, 15);
    const std::string out = run("DIR BIG.BIN");
    const size_t at = out.find("\r\nBIG ");
    ASSERT_NE(at, std::string::npos) << out;
    // Skips the line break that was matched and cuts at the next one, leaving the entry's line
    // alone.
    const std::string line = out.substr(at + 2, out.find("\r\n", at + 2) - at - 2);
    EXPECT_EQ(line, std::string("BIG      BIN") + c.field + "  03-04-26   9:15a") << c.size;
  }
}

TEST_F(DirTest, ListsASubdirectoryWithDotEntriesAndALabel) {
  ASSERT_EQ(pc.drives.setLabel('C', "WORK DISK"), platform::DosError::None);
  // Both dot entries carry the date given to SUB, and they count towards the 3.
  EXPECT_EQ(dir("dir \\sub"),
            "\r\n"
            " Volume in drive C is WORK DISK\r\n"
            " Directory of  C:\\SUB\r\n"
            "\r\n"
            ".            <DIR>     07-04-99  12:00p\r\n"
            "..           <DIR>     07-04-99  12:00p\r\n"
            "IN       DAT        5  02-29-00  12:00p\r\n" +
                summary(3));
}

TEST_F(DirTest, SelectsByPatternAndReportsNoMatch) {
  std::string header = "\r\n Volume in drive C has no label\r\n Directory of  C:\\\r\n\r\n";
  EXPECT_EQ(dir("DIR *.TXT"), header + "LETTER   TXT       14  12-05-26   1:05p\r\n" + summary(1));
  EXPECT_EQ(dir("DIR LETTER"), dir("DIR LETTER.*"));  // a name alone means any extension
  EXPECT_EQ(dir("DIR C:\\LETTER.TXT"), header + "LETTER   TXT       14  12-05-26   1:05p\r\n" + summary(1));
  // With no match the header still appears but the summary does not; a bad drive or switch prints
  // its message alone.
  EXPECT_EQ(dir("DIR NOTHING.*"), header + "File not found\r\n");
  EXPECT_EQ(dir("DIR Q:"), "Invalid drive specification\r\n");
  EXPECT_EQ(dir("DIR /X"), "Invalid parameter\r\n");
}

TEST_F(DirTest, LeavesOutHiddenAndSystemFiles) {
  write("IO.SYS", "x");
  if (pc.drives.setAttributes(host("IO.SYS"), platform::kAttrHidden | platform::kAttrSystem) != platform::DosError::None)
    GTEST_SKIP() << "the temp file system keeps no DOS attributes";
  // Searches for the name padded as DIR prints it; "IO.SYS" would be absent even if the file were
  // listed.
  EXPECT_EQ(dir("DIR").find("IO       SYS"), std::string::npos);
}

TEST_F(DirTest, WideListingHasFiveNamesARow) {
  for (const char* name : {"B1", "B2", "B3.X"}) write(name, "");
  std::string out = dir("DIR/W");
  // Each name takes 12 columns and 4 blanks apart: 16 columns, 5 to the 80 of a row.
  EXPECT_NE(out.find("\r\n\r\nA               B1              B2              B3       X      LETTER   TXT\r\n"
                     "SUB             X        C\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(summary(7)), std::string::npos);
}

TEST_F(DirTest, PagedListingWaitsEveryScreenful) {
  // With SetUp's four this makes 34 entries. Four header lines and 19 entries fill the first
  // screen; the other 15 and the summary fit on the second, so one queued key is enough.
  for (int i = 0; i < 30; ++i) write("F" + std::to_string(i), "");
  pc.keyboard.keys(" ");
  std::string out = dir("DIR \\/P");
  const std::string pause = "Strike a key when ready . . . ";
  size_t at = out.find(pause);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.begin() + at, '\n'), 23);  // a full screen before the pause
  EXPECT_EQ(out.find(pause, at + 1), std::string::npos);
  EXPECT_NE(out.find(summary(34)), std::string::npos);
}

}  // namespace
}  // namespace vorn::interpreter::testing
