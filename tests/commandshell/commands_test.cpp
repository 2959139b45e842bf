// The work the command shell does itself: free space, date and time, the directory
// commands, attributes, deleting and moving, the temporary exit, and the error traps.
#include <gtest/gtest.h>

#include "command_shell_fixture.h"
#include "commandshell/command_run.h"
#include "commandshell/shell_work.h"
#include "platform/clock.h"
#include "services/command_interpreter.h"
#include "services/dos_services.h"
#include "services/video.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell::testing {

using namespace shellcore;
using namespace shell::testing;
namespace {

// Drive C: gets a small DATA directory and an empty TMP. A command does not start where the last
// one ended: runCommand goes back to startPath each time, so a test that needs another directory
// sets startPath first.
class CommandsTest : public CommandShellTest {
 protected:
  CommandsTest() {
    fs::create_directories(root / "DATA" / "OLD");
    fs::create_directories(root / "TMP");
    writeHostFile(root / "DATA" / "LETTER.TXT", "Dear sir\r\n");
    writeHostFile(root / "DATA" / "NOTE.TXT", "note\r\n");
  }
  int attributesOf(const std::string& name) {
    int attributes = 0;
    services::ReadAttributes(name, attributes);
    return attributes;
  }
};

// Eleven columns just hold nine digits and two commas, as in 999,999,999. Larger values are
// divided by 1,024 until they fit with their letter, and rounded: 270,553,174,016 bytes are
// 264,212,084K, twelve characters, so they are shown as 258,019.6 M rounded to 258,020M.
TEST_F(CommandsTest, SpaceTextKeepsItsElevenColumns) {
  EXPECT_EQ(SpaceText(0), "          0");
  EXPECT_EQ(SpaceText(32768), "     32,768");
  EXPECT_EQ(SpaceText(999999999), "999,999,999");
  // In bytes this value would take thirteen characters; divided by 1,024 it is exactly 2,097,088,
  // which with its K fills ten of the eleven columns.
  EXPECT_EQ(SpaceText(2147418112.0), " 2,097,088K");
  // A disk of today, in its true size: in M, then G, once K no longer fits.
  EXPECT_EQ(SpaceText(270553174016.0), "   258,020M");
  // In M this would be 1,073,741,824, too wide again, so it goes one step further to G.
  EXPECT_EQ(SpaceText(1125899906842624.0), " 1,048,576G");
}

TEST_F(CommandsTest, DiskSpaceStaysOnRowTwelve) {
  runCommand(5, "", "C:");
  // The first label takes offsets 0 to 12 and the second starts at 24, which leaves the eleven
  // columns of SpaceText between them. The amounts are not compared, only that a digit is there.
  const std::string row = textAt(12, 28, 52);
  EXPECT_EQ(row.substr(0, 13), " Free Space  ");
  EXPECT_EQ(row.substr(24, 16), "   Total Space  ");
  EXPECT_NE(row.find_first_of("0123456789"), std::string::npos);
  runCommand(5, "", "Q:");
  EXPECT_EQ(messageRow(), "DRIVE: Error");
}

TEST_F(CommandsTest, DateAndTimeAreReadBack) {
  struct Case {
    int command;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {8, "01:30:00P", "New Time is 13:30:00"},
      {8, "12:00:00P", "Time Error"},
      {8, "  :  :  ", "Time Error"},
      {7, "05-01-91", "New Date is 05-01-91"},
      {7, " 1-05-91", "Date Error"},
      {7, "02-30-27", "Date Error"},
  };
  // The entries share one clock, and for both time and date the accepted entry comes before the
  // refused ones. The read-back after the loop therefore also shows that a refused entry changed
  // nothing. A blank in place of a leading zero is refused, and so is February 30.
  for (const Case& c : cases) {
    runCommand(c.command, "", c.typed);
    EXPECT_EQ(messageRow(), c.shown) << c.typed;
  }
  // The clock goes on running, so the seconds are left out.
  EXPECT_EQ(services::TimeText().substr(0, 5), "13:30");
  EXPECT_EQ(services::DateText(), "05-01-1991");
}

TEST_F(CommandsTest, DirectoryCommandsMoveTheDefaultPath) {
  runCommand(9, "", "C:\\DATA");
  EXPECT_EQ(shellState().defaultPath, "C:\\DATA");
  EXPECT_EQ(textAt(3, 28, 10), "C:\\DATA   ");

  // The new directory is given without a path and so lands below the default path: NEW becomes
  // C:\DATA\NEW, and the default path moves into it.
  startPath = "C:\\DATA";
  runCommand(11, "", "NEW");
  EXPECT_TRUE(fs::is_directory(root / "DATA" / "NEW"));
  EXPECT_EQ(shellState().defaultPath, "C:\\DATA\\NEW");
  runCommand(11, "", "C:\\DATA\\OLD");
  EXPECT_EQ(messageRow(), "Duplicate Directory/Name Error");

  // Remove: not empty, then empty; the root never.
  writeHostFile(root / "DATA" / "OLD" / "KEEP.TXT", "k");
  // KEEP.TXT must still be there after the refusal; a removal that emptied the directory first
  // would lose it.
  runCommand(12, "\\DATA\\OLD", "");
  EXPECT_EQ(messageRow(), "PATH Error or Directory Not Empty Error");
  EXPECT_TRUE(fs::exists(root / "DATA" / "OLD" / "KEEP.TXT"));
  runCommand(12, "\\", "");
  EXPECT_EQ(messageRow(), "PATH Error");
  runCommand(12, "\\DATA\\NEW", "");
  EXPECT_FALSE(fs::exists(root / "DATA" / "NEW"));
  // C:\DATA is both the path this command started from and the parent of the directory removed.
  EXPECT_EQ(shellState().defaultPath, "C:\\DATA");

  // Rename: the default path follows; a nine-character name is refused.
  runCommand(13, "C:\\DATA\\OLD", "NEWNAME");
  EXPECT_TRUE(fs::exists(root / "DATA" / "NEWNAME" / "KEEP.TXT"));
  EXPECT_EQ(shellState().defaultPath, "C:\\DATA\\NEWNAME");
  // An empty first line means the default path. Here only the new name is wrong, nine characters
  // where DOS allows eight; below, the name is good but the default path is the root, which cannot
  // be renamed.
  runCommand(13, "", "NINECHARS");
  EXPECT_EQ(messageRow(), "Directory Name Error");
  startPath = "C:\\";
  runCommand(13, "", "ROOT");
  EXPECT_EQ(messageRow(), "PATH Error");
  EXPECT_EQ(shellState().defaultPath, "C:\\");
}

TEST_F(CommandsTest, AttributesShownAndSet) {
  startPath = "C:\\DATA";
  pc.drives.setAttributes(root / "DATA" / "NOTE.TXT", 0);
  runCommand(17, "", "NOTE.TXT");
  EXPECT_EQ(textAt(21, 28, 2), "N ");
  // 0x21 is archive (0x20) together with read-only (0x01); the two columns compared hold the
  // archive letter and a blank.
  pc.drives.setAttributes(root / "DATA" / "NOTE.TXT", 0x21);
  runCommand(17, "", "C:\\DATA\\NOTE.TXT");
  EXPECT_EQ(textAt(21, 28, 2), "A ");
  runCommand(17, "R", "NOTE.TXT", /*setAttributes=*/true);
  EXPECT_EQ(attributesOf("C:\\DATA\\NOTE.TXT") & 0x01, 0x01);
  runCommand(17, "", "NOFILE.TXT");
  EXPECT_EQ(messageRow(), "Missing FILENAME.EXT Error");
  // The same empty first line that merely shows the attributes above is an error once setting them
  // is requested.
  runCommand(17, "", "NOTE.TXT", /*setAttributes=*/true);
  EXPECT_EQ(messageRow(), "ATTRIBUTE Error");
}

TEST_F(CommandsTest, DeleteMatchesWildcardsAndEveryMissOfItsOwnIsShown) {
  writeHostFile(root / "TMP" / "A1.BAK", "1");
  writeHostFile(root / "TMP" / "A2.BAK", "2");
  writeHostFile(root / "TMP" / "B1.BAK", "3");
  // B1.BAK has the same extension and must survive, which shows that the part before the star
  // counts.
  runCommand(21, "", "C:\\TMP\\A*.BAK");
  EXPECT_FALSE(fs::exists(root / "TMP" / "A1.BAK"));
  EXPECT_FALSE(fs::exists(root / "TMP" / "A2.BAK"));
  EXPECT_TRUE(fs::exists(root / "TMP" / "B1.BAK"));
  EXPECT_EQ(messageRow(), "Depress ALT D to View, Tag, and Delete FILES");
  for (int run = 0; run < 2; ++run) {
    // The count is taken anew in each pass, so the second miss must beep and show its message
    // again although the same text was shown just before.
    const int beeps = pc.speaker.errorSignals;
    runCommand(21, "", "C:\\TMP\\X*.BAK");
    EXPECT_EQ(messageRow(), "Missing FILENAME.EXT Error") << run;
    EXPECT_EQ(pc.speaker.errorSignals, beeps + 1) << run;
  }
}

TEST_F(CommandsTest, MoveDeletesOnlyWhatArrived) {
  startPath = "C:\\DATA";
  runCommand(22, "*.TXT", "A:");
  // The copies are compared by content, since a move that deleted its sources after writing empty
  // files would pass a mere check for existence.
  EXPECT_EQ(readHostFile(a / "LETTER.TXT"), "Dear sir\r\n");
  EXPECT_EQ(readHostFile(a / "NOTE.TXT"), "note\r\n");
  EXPECT_FALSE(fs::exists(root / "DATA" / "LETTER.TXT"));
  EXPECT_FALSE(fs::exists(root / "DATA" / "NOTE.TXT"));

  // A copy that cannot arrive (the target directory is missing) keeps the source.
  writeHostFile(root / "DATA" / "KEEP.TXT", "keep");
  runCommand(22, "KEEP.TXT", "A:\\NODIR\\");
  EXPECT_TRUE(fs::exists(root / "DATA" / "KEEP.TXT"));
  // A file moved onto itself under another spelling is never lost.
  runCommand(22, "KEEP.TXT", "C:\\DATA\\.\\KEEP.TXT");
  EXPECT_TRUE(fs::exists(root / "DATA" / "KEEP.TXT"));
}

TEST_F(CommandsTest, TemporaryExitComesBackToTheDefaultPath) {
  // Builds 25 help records of four lines, each a mark (S, 1, 2 or 3) and 46 equal letters, 188
  // bytes a record. The letter tells the record: record 9 starts at byte 1504 and is filled with
  // I.
  std::string help;
  for (int n = 1; n <= 25; ++n)
    for (char line : {'S', '1', '2', '3'}) help += std::string(1, line) + std::string(46, static_cast<char>('A' + n - 1));
  writeHostFile(root / "SYS" / "VN5-H001", help);
  // All keys are queued before the shell starts. On screen 2 function key n is command 8 + n, so
  // F1 is Directory - Change (9) and F7 types a file (15).
  fkey(1);
  type("C:\\DATA");
  enter();
  ext(18);  // Alt E; at the DOS prompt the user goes elsewhere (below)
  fkey(7);
  type("LETTER.TXT");
  enter();
  wanderAtThePrompt = true;
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(interactiveRuns, 1);
  // Record 9 (Directory - Change) at the top of the DOS screen, then the way back.
  EXPECT_EQ(screenAtPrompt, "     S" + std::string(46, 'I') + "    " + std::string(24, ' ') + "\n" + std::string(80, ' ') + "\n" +
                                "     1" + std::string(46, 'I') + std::string(28, ' ') + "\n" + "     2" + std::string(46, 'I') +
                                std::string(28, ' ') + "\n" + "     3" + std::string(46, 'I') + std::string(28, ' ') + "\n" +
                                std::string(80, ' ') + "\n" + "Enter EXIT to return to DOS VORN" + std::string(48, ' ') + "\n");
  // The literal is split because C and A are hexadecimal digits and would otherwise be read as
  // part of the \x04 escape.
  EXPECT_EQ(textAt(1, 1, 5), "\x04" "CAPS");  // Alt E switched Caps Lock on
  std::vector<std::string> typed;
  for (const auto& line : lines)
    if (line.rfind("TYPE", 0) == 0) typed.push_back(line);
  EXPECT_EQ(typed, std::vector<std::string>{"TYPE LETTER.TXT|MORE"});
  // LETTER.TXT was entered without a path, so its text can only appear if the shell went back to
  // C:\DATA after the prompt had wandered to the root.
  EXPECT_NE(dosOutput.find("Dear sir"), std::string::npos);
}

TEST_F(CommandsTest, DevicesThatFailGiveTheNotReadyMessageAndTheScreenBack) {
  fs::remove_all(b);  // drive B: has lost its disk
  const struct {
    int command;
    const char* line1;
    const char* line2;
  } cases[] = {{11, "", "B:\\NEW"}, {9, "", "B:"}, {10, "B:", ""}, {20, "B:X.TXT", "A:"}, {5, "", "B:"}};
  // The message alone is not enough: a command broken off halfway must also leave the shell's
  // title on row 1, the default path unchanged and C: as the current drive.
  for (const auto& c : cases) {
    runCommand(c.command, c.line1, c.line2);
    EXPECT_EQ(messageRow(), "DRIVE: Not Ready Error") << c.command;
    EXPECT_NE(textAt(1, 1, 80).find("DOS COMMAND SHELL"), std::string::npos) << c.command;
    EXPECT_EQ(shellState().defaultPath, "C:\\SHELL");
    EXPECT_EQ(pc.drives.currentDrive(), 'C');
  }
}

TEST_F(CommandsTest, ACommandLineThatCannotStartIsReportedOnScreenOneOnly) {
  std::vector<std::string> tried;
  services::SetCommandLineRunner([&](const std::string& line, bool) {
    tried.push_back(line);
    return false;
  });
  // Disk - Check, on the screen and printed: the line runs under the silent trap (one
  // beep, the run's own), the printed form does not fall back to the screen form.
  for (const int printing : {0, 1}) {
    shellState().printerEcho = printing;
    tried.clear();
    // Cleared in each pass, so that a second beep from the error trap would show.
    pc.speaker.errorSignals = 0;
    runCommand(1, "", "C:");
    // Comparing the whole list also proves that there was exactly one attempt.
    EXPECT_EQ(tried, std::vector<std::string>{printing ? "CHKDSK C:>PRN" : "CHKDSK C:"}) << printing;
    EXPECT_EQ(messageRow(), "DRIVE: Not Ready Error") << printing;
    EXPECT_EQ(pc.speaker.errorSignals, 1) << printing;
    EXPECT_NE(textAt(1, 1, 80).find("DOS COMMAND SHELL"), std::string::npos) << printing;
  }
  shellState().printerEcho = 0;
  startPath = "C:\\DATA";
  // The runner still refuses every line, yet the copy ends with its usual hint.
  runCommand(20, "LETTER.TXT", "A:");
  EXPECT_EQ(messageRow(), "Depress ALT C to View, Tag, and Copy FILES");  // silent on screen 3
}

}  // namespace
}  // namespace vorn::commandshell::testing
