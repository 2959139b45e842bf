// Printed output and sorted directory listings: each sort key's listing of a fixture
// directory, the printed forms into the printer, the printer keys and the typewriter.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "command_shell_fixture.h"
#include "platform/clock.h"
#include "services/command_interpreter.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell::testing {

using namespace shellcore;
using namespace shell::testing;
namespace {

// The extended codes DOS returns for Alt with P, F and L.
constexpr int kAltP = 25, kAltF = 33, kAltL = 38;

// The four files differ in extension, size, date and time so that a wrong sort column shows in the
// order of their one-letter names. B.TXT and D.TXT share extension and date, which brings the next
// column into play.
class PrintingTest : public CommandShellTest {
 protected:
  PrintingTest() {
    fs::create_directories(root / "LIST");
    // Dates across 1999 and 2000, times across midnight and noon.
    file("B.TXT", 300, {2025, 1, 5, 10, 0, 0, 0, 0});
    file("A.DOC", 10, {2000, 6, 1, 12, 30, 0, 0, 0});
    file("C.BAT", 2000, {1999, 12, 31, 9, 15, 0, 0, 0});
    file("D.TXT", 5, {2025, 1, 5, 0, 5, 0, 0, 0});
  }
  void file(const std::string& name, size_t size, const platform::DosDateTime& when) {
    const fs::path p = root / "LIST" / name;
    writeHostFile(p, std::string(size, 'x'));
    // The time is set after the file is written, since writing would stamp it with the present.
    // LocalEpochMs counts milliseconds and timespec seconds, hence the division.
    const timespec t{platform::LocalEpochMs(when) / 1000, 0};
    const timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
  }
  // The fixture's files in the order the listing shows them.
  static std::string Order(const std::string& listing) {
    // A file line has a one-letter name, a blank, and an extension at offset 9: "C        BAT
    // 2000" adds C. Headings, totals and directories without an extension fail one of these tests.
    // The length is checked first, so the fixed offsets exist.
    std::string order;
    size_t start = 0;
    while (start < listing.size()) {
      size_t end = listing.find('\n', start);
      const std::string line = listing.substr(start, end - start);
      if (line.size() > 10 && line[1] == ' ' && line[0] >= 'A' && line[0] <= 'D' && line.substr(9, 3) != "   ")
        order += line[0];
      // A last line without a line end has been handled by now; going on from npos would start
      // again at the top.
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return order;
  }
  std::vector<std::string> listFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / "LIST")) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PrintingTest, EachSortKeyOrdersTheListing) {
  struct Case {
    int sortKey;
    std::vector<std::string> lines;
    const char* order;
  };
  // SORT/+n compares from column n to the end of the line. From column 10, B.TXT and D.TXT tie on
  // TXT and the size decides, 5 before 300. Dates stand as month-day-year, so plain sorting would
  // put 12-31-99 last; for keys 4 and 5 the shell therefore writes VNX-S004 itself between the
  // SORT and RENAME lines.
  const Case cases[] = {
      {1, {"DIR \\LIST|SORT/+1|MORE", "PAUSE"}, "ABCD"},
      {2, {"DIR \\LIST|SORT/+10|MORE", "PAUSE"}, "CADB"},  // equal extensions: the smaller size first
      {3, {"DIR \\LIST|SORT/+13|MORE", "PAUSE"}, "DABC"},
      // By four-digit year: 1999 before 2000 before 2025.
      {4, {"DIR \\LIST|SORT/+24>VNX-S003", "RENAME VNX-S004 VNX-S003", "TYPE VNX-S003|MORE", "PAUSE"}, "CADB"},
      // By time of day: 12:05a first, 12:30p the first of the afternoon.
      {5, {"DIR \\LIST|SORT/+34>VNX-S003", "RENAME VNX-S004 VNX-S003", "TYPE VNX-S003|MORE", "PAUSE"}, "DCBA"},
  };
  for (const Case& c : cases) {
    shellState().sortKey = c.sortKey;
    startPath = "C:\\LIST";
    runCommand(10, "", "");
    EXPECT_EQ(lines, c.lines) << c.sortKey;
    EXPECT_EQ(Order(dosOutput), c.order) << c.sortKey << "\n" << dosOutput;
    // Neither VNX-S003 nor VNX-S004 may stay behind in the listed directory.
    EXPECT_EQ(listFiles(), (std::vector<std::string>{"A.DOC", "B.TXT", "C.BAT", "D.TXT"})) << c.sortKey;
    EXPECT_EQ(shellState().pipeFilesUsed, 0);
  }
}

TEST_F(PrintingTest, CleanUpRemovesOnlyThePipeFilesTheListingLeft) {
  writeHostFile(root / "0USERS01", "the user's own");
  writeHostFile(root / "LIST" / "VNX-S004", "left by a broken listing");
  services::SetCommandLineRunner([&](const std::string& line, bool) {
    lines.push_back(line);
    // Stands in for the temporary file DOS makes in the root directory for a pipe. It appears
    // while the line runs, whereas 0USERS01 was there before and must stay.
    if (line.find("|SORT") != std::string::npos) writeHostFile(root / "1PIPE001", "pipe");
    return true;
  });
  shellState().sortKey = 1;
  startPath = "C:\\LIST";
  runCommand(10, "", "");
  EXPECT_FALSE(fs::exists(root / "1PIPE001"));
  EXPECT_FALSE(fs::exists(root / "LIST" / "VNX-S004"));
  EXPECT_EQ(readHostFile(root / "0USERS01"), "the user's own");
  EXPECT_EQ(listFiles(), (std::vector<std::string>{"A.DOC", "B.TXT", "C.BAT", "D.TXT"}));
}

TEST_F(PrintingTest, DatePassCutsTheLinesAtTheYear) {
  shellState().sortKey = 4;
  // The date fills columns 24 to 31, so the line end directly after 99 shows that the time was cut
  // off.
  runCommand(10, "\\LIST", "");
  // Each file line of the date listing ends with its year.
  EXPECT_NE(dosOutput.find("C        BAT     2000  12-31-99\r\n"), std::string::npos) << dosOutput;
}

TEST_F(PrintingTest, PrintedFormsGoToThePrinter) {
  shellState().printerEcho = 1;
  shellState().sortKey = 5;
  runCommand(10, "C:\\LIST", "");
  // The printed form has no MORE and no PAUSE, and writes SORT with a blank before its switch,
  // unlike the screen form.
  EXPECT_EQ(lines, (std::vector<std::string>{"DIR \\LIST|SORT /+34>VNX-S003", "RENAME VNX-S004 VNX-S003",
                                             "TYPE VNX-S003>PRN"}));
  EXPECT_EQ(Order(pc.printer.output), "DCBA");
  EXPECT_EQ(pc.printer.output.back(), '\x0C');
  EXPECT_FALSE(fs::exists(root / "LIST" / "VNX-S003"));

  shellState().sortKey = 0;
  // The printer's output adds up over the commands, so it is cleared where the next check needs
  // one listing alone.
  pc.printer.output.clear();
  runCommand(10, "\\LIST", "");
  EXPECT_EQ(lines, std::vector<std::string>{"DIR \\LIST>PRN"});
  EXPECT_EQ(Order(pc.printer.output), "ABCD");

  runCommand(1, "", "C:");
  EXPECT_EQ(lines, std::vector<std::string>{"CHKDSK C:>PRN"});
  runCommand(14, "", "C:");
  EXPECT_EQ(lines, std::vector<std::string>{"TREE C:>PRN"});
  EXPECT_NE(pc.printer.output.find("LIST"), std::string::npos);
  startPath = "C:\\LIST";
  pc.printer.output.clear();
  runCommand(15, "B.TXT", "");
  EXPECT_EQ(lines, std::vector<std::string>{"TYPE B.TXT>PRN"});
  // The form feed follows the file's 300 characters directly, with no line end put between.
  EXPECT_EQ(pc.printer.output, std::string(300, 'x') + "\x0C");

  // Without a printer the printed forms do not run.
  pc.printer.isReady = false;
  runCommand(15, "B.TXT", "");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(messageRow(), "Select or Turn Printer Online");
}

TEST_F(PrintingTest, PrinterKeys) {
  // Must be set before runShell, which loads the site; the three line ends before the form feed
  // below come from it.
  site.options[14] = "3";  // blank lines for Alt L
  ext(kAltP);  // on
  ext(kAltL);
  ext(kAltF);
  ASSERT_TRUE(runShell(1));
  EXPECT_EQ(shellState().printerEcho, 1);
  EXPECT_EQ(pc.printer.output, "\r\n\r\n\r\n\x0C");
  EXPECT_EQ(messageRow(), "Set Printer Top of Form");
  // Adding 16 to a foreground color makes it blink, here on row 25 while the echo is on.
  EXPECT_EQ(attrAt(25, 7), attr(shellState().headerForeground + 16, shellState().headerBackground));

  // Alt P with the printer off: message 4, the echo stays off.
  ResetShellState();
  pc.printer.isReady = false;
  const int beeps = pc.speaker.errorSignals;
  ext(kAltP);
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(shellState().printerEcho, 0);
  EXPECT_EQ(messageRow(), "Select or Turn Printer Online");
  EXPECT_EQ(pc.speaker.errorSignals, beeps + 1);
}

TEST_F(PrintingTest, TypeKeyboardPrintsEachLine) {
  fkey(8);
  type("abc");
  enter();
  type("d");
  ASSERT_TRUE(runShell(2));
  // Only the line ended with Enter is printed, filled with blanks to 80 columns (3 + 77); the d is
  // still being typed when Esc comes.
  EXPECT_EQ(pc.printer.output, "abc" + std::string(77, ' ') + "\r\n");
  EXPECT_EQ(textAt(21, 1, 5), "   d ");  // the next line goes on where Enter was pressed
  EXPECT_EQ(textAt(7, 28, 25), "     Line Number 002     ");

  ResetShellState();
  pc.printer.output.clear();
  shellState().printerEcho = 1;
  fkey(8);
  type("xy");
  enter();
  ASSERT_TRUE(runShell(2));
  // With the echo on, Enter takes the cursor back to column 1, whereas the d above went on at
  // column 4.
  EXPECT_EQ(shellState().cursorColumn, 1);
  EXPECT_EQ(textAt(23, 1, 80), shellState().columnRuler);
}

}  // namespace
}  // namespace vorn::commandshell::testing
