// The DOS command lines the shell builds from typed entries, and the checks' messages:
// one table over the commands, with and without drive, path, wildcards and switches.
#include <gtest/gtest.h>

#include "command_shell_fixture.h"
#include "services/command_interpreter.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell::testing {

using namespace shellcore;
using namespace shell::testing;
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
    EXPECT_EQ(shellState().defaultPath, expectedPath) << c.command;
    EXPECT_EQ(pc.drives.currentDrive(), expectedPath[0]) << c.command;
    EXPECT_EQ("C:\\" + pc.drives.currentDirectory('C'), expectedPath) << c.command;
  }
  EXPECT_EQ(readHostFile(a / "LETTER.TXT"), "Dear sir\r\n");
}

TEST_F(CommandLinesTest, FailedRunsBlinkTheirMessageAndKeepTheEntry) {
  runCommand(15, "*.TXT", "");
  EXPECT_EQ(attrAt(12, 45), attr(shellState().entryForeground + 16, shellState().entryBackground));
  EXPECT_EQ(shellState().textTable[893].substr(0, 5), "*.TXT");
  EXPECT_EQ(pc.speaker.errorSignals, 1);
}

}  // namespace
}  // namespace vorn::commandshell::testing

namespace vorn::commandshell::testing {
namespace {

// Removes the shell's own pipes and redirections from the end of a line it built.
std::string WithoutShellTail(std::string line) {
  for (const char* tail : {"|MORE", ">PRN", ">VNX-S003"}) {
    const size_t at = line.rfind(tail);
    if (at != std::string::npos && at + std::string(tail).size() == line.size()) line.erase(at);
  }
  const size_t sort = line.find("|SORT");
  if (sort != std::string::npos) line.erase(sort);
  return line;
}

// Random entries for every command: no line the shell builds carries a pipe, a
// redirection, a variable or a control character from the entry, and every run ends
// in the directory row 3 names.
TEST_F(CommandLinesTest, RandomEntriesNeverReachTheCommandLine) {
  std::vector<std::string> built;
  services::SetCommandLineRunner([&](const std::string& line, bool) {
    built.push_back(line);
    return true;
  });
  const std::string alphabet = "ABCZ019:\\\\..//**??|<>% \x01\x7f\xe9,\"+=;[]";
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  auto entry = [&] {
    std::string text;
    const int length = static_cast<int>(next() % 14);
    for (int i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    if (next() % 3 == 0 && text.size() > 1) text[1] = ':';
    return text;
  };
  for (int round = 0; round < 120; ++round) {
    for (int c = 1; c <= 25; ++c) {
      if (c == 7 || c == 8) continue;  // the clock is set from fixed columns, never a line
      built.clear();
      const std::string line1 = entry(), line2 = entry();
      runCommand(c, line1, line2);
      SCOPED_TRACE("'" + line1 + "' '" + line2 + "' " + messageRow());
      for (const std::string& line : built) {
        const std::string own = WithoutShellTail(line);
        for (unsigned char ch : own)
          ASSERT_FALSE(ch < ' ' || ch == '|' || ch == '<' || ch == '>' || ch == '%') << c << ": " << line;
      }
      ASSERT_EQ(pc.drives.currentDrive(), shellState().defaultPath[0]) << c;
      ASSERT_EQ("\\" + pc.drives.currentDirectory(shellState().defaultPath[0]), shellState().defaultPath.substr(2)) << c;
    }
  }
}

}  // namespace
}  // namespace vorn::commandshell::testing
