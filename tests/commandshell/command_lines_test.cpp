// The DOS command lines the shell builds from typed entries, and the checks' messages:
// one table over the commands, with and without drive, path, wildcards and switches.
#include <gtest/gtest.h>

#include "command_shell_fixture.h"
#include "shell/shell_state.h"

namespace vorn::shell::testing {
namespace {

class CommandLinesTest : public CommandShellTest {
 protected:
  CommandLinesTest() {
    for (const char* dir : {"DATA", "DOS", "TMP"}) fs::create_directories(root / dir);
    writeHostFile(root / "DATA" / "LETTER.TXT", "Dear sir\r\n");
    writeHostFile(root / "DATA" / "README.TXT", "read me\r\n");
    writeHostFile(root / "DATA" / "OLD.TXT", "old\r\n");
    writeHostFile(root / "DOS" / "X.COM", "x");
    writeHostFile(root / "TMP" / "A1.BAK", "a");
    writeHostFile(root / "TMP" / "B1.BAK", "b");
  }
};

// The hint of File - Copy is back on row 12 after a copy.
const char* kCopyHint = "Depress ALT C to View, Tag, and Copy FILES";

struct Case {
  int command;
  const char* line1;
  const char* line2;
  const char* startPath;                   // "" for the home directory C:\SHELL
  std::vector<std::string> expectedLines;  // the lines run, PAUSE left out
  const char* message;                     // the message on row 12 ("" for none)
};

TEST_F(CommandLinesTest, LinesBuiltAndChecksRefused) {
  const Case cases[] = {
      {1, "", "C:", "", {"CHKDSK C:"}, ""},
      {1, "", "C:/F", "", {"CHKDSK C:/F"}, ""},
      {1, "", "C:\\DOS\\*.COM/V", "", {"CHKDSK C:\\DOS\\*.COM/V"}, ""},
      {1, "", "", "", {}, "DRIVE:PATH\\FILENAME.EXT Error"},
      {1, "", "A", "", {}, "DRIVE: Error"},
      {2, "A:", "B:/1", "", {"DISKCOMP A: B:/1"}, ""},
      {2, "A:/1", "B:", "", {"DISKCOMP A: B:"}, ""},  // switches count on the line parsed last
      {3, "C:", "B:", "", {}, "DRIVE: Error"},
      {4, "", "C:", "", {}, "DRIVE: Error"},
      {4, "", "A:/S", "", {"FORMAT A:/S"}, "WARNING:  All Disk FILES will be Deleted"},
      {6, "", "A:", "", {"LABEL"}, ""},
      {6, "", "Q:", "", {}, "DRIVE: Error"},
      {10, "C:", "", "", {"DIR \\/P"}, ""},
      {10, "", "", "C:\\DATA", {"DIR \\DATA/P"}, ""},
      {10, "\\DOS/W/P", "", "", {"DIR \\DOS/W/P"}, ""},
      {10, "\\DOS\\*.COM", "", "", {"DIR \\DOS\\*.COM/P"}, ""},
      {10, "Q:", "", "", {}, "DRIVE: Error"},
      {14, "", "C:/F", "", {"TREE C:/F|MORE"}, ""},
      {15, "README.TXT", "", "C:\\DATA", {"TYPE README.TXT|MORE"}, ""},
      {15, "*.TXT", "", "C:\\DATA", {}, "FILENAME.EXT Error"},
      {15, "NOFILE.TXT", "", "C:\\DATA", {}, "DRIVE:PATH\\FILENAME.EXT Error"},
      {15, "\\NODIR\\X.TXT", "", "", {}, "PATH Error"},
      {18, "\\DATA", "A:/S", "", {"BACKUP C:\\DATA A:/S"}, ""},
      {18, "C:\\DATA\\*.*", "C:", "", {}, "DRIVE: Error"},
      {19, "LETTER.TXT", "A:", "C:\\DATA", {"COMP C:\\DATA\\LETTER.TXT A:\\"}, ""},
      {20, "LETTER.TXT", "A:", "C:\\DATA", {"COPY C:\\DATA\\LETTER.TXT A:\\"}, kCopyHint},
      {20, "LETTER.TXT", "A:/V", "C:\\DATA", {"COPY C:\\DATA\\LETTER.TXT A:\\/V"}, kCopyHint},
      {20, "", "", "C:\\DATA", {}, "DRIVE:PATH Error"},
      {20, "\\DATA\\LETTER.TXT", "\\DATA\\LETTER.TXT", "", {}, "DRIVE:PATH Error"},
      {21, "", "C:\\TMP\\*.BAK", "", {}, "FILENAME.EXT Error"},
      {21, "", "", "", {}, "DRIVE:PATH\\FILENAME.EXT Error"},
      {23, "\\DATA\\OLD.TXT", "", "", {"RECOVER C:\\DATA\\OLD.TXT"}, ""},
      {24, "OLD.TXT", "\\NEW.TXT", "C:\\DATA", {}, "FILENAME.EXT Error"},
      {24, "OLD.TXT", "NEW.TXT", "C:\\DATA", {"RENAME C:\\DATA\\OLD.TXT NEW.TXT"}, ""},
      {24, "", "NEW.TXT", "", {}, "DRIVE:PATH\\FILENAME.EXT Error"},
      {25, "A:", "", "C:\\DATA", {"RESTORE A: C:\\DATA\\*.*"}, ""},
      {25, "C:", "", "", {}, "DRIVE: Error"},
      // Nothing typed can add a redirection, a pipe or a second command.
      {20, "LETTER.TXT<X", "A:", "C:\\DATA", {}, "FILENAME.EXT Error"},
      {10, "\\DOS\x01", "", "", {}, "FILENAME.EXT Error"},
      {19, "A|B", "A:", "", {}, "FILENAME.EXT Error"},
      {20, "%COMSPEC%", "A:", "", {}, "FILENAME.EXT Error"},
  };
  for (const Case& c : cases) {
    startPath = c.startPath;
    runCommand(c.command, c.line1, c.line2);
    std::vector<std::string> run;
    for (const std::string& line : lines)
      if (line != "PAUSE") run.push_back(line);
    EXPECT_EQ(run, c.expectedLines) << c.command << " '" << c.line1 << "' '" << c.line2 << "'";
    EXPECT_EQ(messageRow(), c.message) << c.command << " '" << c.line1 << "' '" << c.line2 << "'";
    // Every run ends where row 3 says.
    const std::string expectedPath = *c.startPath ? c.startPath : "C:\\SHELL";
    EXPECT_EQ(g().defaultPath, expectedPath) << c.command;
    EXPECT_EQ(pc.drives.currentDrive(), expectedPath[0]) << c.command;
    EXPECT_EQ("C:\\" + pc.drives.currentDirectory('C'), expectedPath) << c.command;
  }
  EXPECT_EQ(readHostFile(a / "LETTER.TXT"), "Dear sir\r\n");
}

TEST_F(CommandLinesTest, FailedRunsBlinkTheirMessageAndKeepTheEntry) {
  runCommand(15, "*.TXT", "");
  EXPECT_EQ(attrAt(12, 45), attr(g().entryForeground + 16, g().entryBackground));
  EXPECT_EQ(g().textTable[893].substr(0, 5), "*.TXT");
  EXPECT_EQ(pc.speaker.errorSignals, 1);
}

}  // namespace
}  // namespace vorn::shell::testing
