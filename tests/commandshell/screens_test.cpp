// The three screens of the DOS command shell and the panel of each entry-line code, at
// their rows, columns, colours and texts; selecting, changing screens, the Caps
// indicator, the syntax help pages and leaving.
#include <gtest/gtest.h>

#include "command_shell_fixture.h"
#include "services/video.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"

namespace vorn::commandshell::testing {

using namespace shellcore;
using namespace shell::testing;
using namespace shell;
namespace {

constexpr int kAltH = 35, kAltS = 31, kAltC = 46, kPgUp = 73, kPgDn = 81, kPgUpKey = 73;

class ScreensTest : public CommandShellTest {
 protected:
  int header() const { return attr(shellState().headerForeground, shellState().headerBackground); }
  int text() const { return attr(shellState().textForeground, shellState().screenBackground); }
  int label() const { return attr(shellState().accentBackground, shellState().screenBackground); }
  int entry() const { return attr(shellState().entryForeground, shellState().entryBackground); }
  int entryBlink() const { return attr(shellState().entryForeground + 16, shellState().entryBackground); }
};

TEST_F(ScreensTest, ScreenTwoAsItOpens) {
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(textAt(1, 1, 80), std::string(20, ' ') + "DOS COMMAND SHELL - DIRECTORY/PATH/TYPE" + std::string(11, ' ') +
                                  "SCREEN 02 ");
  EXPECT_EQ(attrAt(1, 30), header());
  EXPECT_EQ(textAt(3, 7, 21), "Default DRIVE:PATH = ");
  EXPECT_EQ(attrAt(3, 7), label());
  EXPECT_EQ(textAt(3, 28, 52), "C:\\SHELL" + std::string(44, ' '));
  EXPECT_EQ(attrAt(3, 28), entry());
  // The first command is selected: its name in header colours, the others in text colours.
  EXPECT_EQ(textAt(5, 2, 25), "F01  Directory - Change  ");
  EXPECT_EQ(attrAt(5, 6), header());
  EXPECT_EQ(textAt(19, 2, 25), "F08 \x04" "Type - Keyboard     ");
  EXPECT_EQ(attrAt(19, 6), text());
  for (int row : {7, 15, 17, 19}) EXPECT_EQ(textAt(row, 1, 1), "\xFE") << row;
  EXPECT_EQ(textAt(5, 1, 1), " ");
  EXPECT_EQ(textAt(7, 53, 26), "\xFE" "ALT P Print/Cursor Return");
  EXPECT_EQ(textAt(9, 42, 11), " No Sort   ");
  EXPECT_EQ(textAt(9, 54, 20), "ALT S Sort Directory");
  EXPECT_EQ(textAt(25, 6, 16), "\xFE" "ALT F Form Feed");
  EXPECT_EQ(textAt(25, 28, 52), "ENTER Execute  PG \x18\x19 Screen \x18\x19  ALT H Help  ESC Exit");
  EXPECT_EQ(attrAt(25, 43), header());
  EXPECT_EQ(attrAt(25, 48), text());
  // The panel of Directory - Change (entry-line code 2: line 2 only).
  EXPECT_EQ(textAt(5, 29, 9), "PARAMETER");
  EXPECT_EQ(textAt(14, 28, 52), " OTHER      DRIVE:          if Default Drive        ");
  EXPECT_EQ(textAt(15, 40, 40), "\\ (Dir. Start)  if Default Extension    ");
  EXPECT_EQ(textAt(19, 28, 52), std::string(12, ' ') + "Enter DRIVE:PATH as New Name" + std::string(12, ' '));
  EXPECT_EQ(textAt(21, 7, 21), "Source or Old Name = ");
  EXPECT_EQ(textAt(23, 7, 21), "Target or New Name = ");
  EXPECT_EQ(textAt(23, 28, 52), std::string(52, ' '));
  EXPECT_EQ(attrAt(23, 28), entry());
  EXPECT_EQ(shellState().cursorRow, 23);
  EXPECT_EQ(shellState().cursorColumn, 28);
  // Esc: back in the home directory.
  EXPECT_EQ(pc.drives.currentDirectory('C'), "SHELL");
}

TEST_F(ScreensTest, ScreensOneAndThreeWithTheirOptionRows) {
  ASSERT_TRUE(runShell(1));
  EXPECT_EQ(textAt(5, 1, 26), "\xFE" "F01  Disk - Check        ");
  EXPECT_EQ(textAt(5, 28, 52), " PARAMETER  /F  Fix Errors                          ");
  EXPECT_EQ(textAt(6, 28, 52), " OPTIONS:   /V  Display PATHS and FILES             ");
  EXPECT_EQ(textAt(25, 6, 12), "\xFE" "ALT P Print");
  EXPECT_EQ(textAt(23, 28, 30), "C:PATH\\FILENAME.EXT/PARAMETERS");
  EXPECT_EQ(attrAt(23, 30), attr(7, 1));  // the hint: the bright header colour's dark form, never blinking
  EXPECT_EQ(shellState().cursorColumn, 30);

  ResetShellState();
  ASSERT_TRUE(runShell(3));
  EXPECT_EQ(textAt(3, 2, 25), "F01  File - Attribute    ");
  EXPECT_EQ(textAt(19, 2, 25), "F09  File - Restore      ");
  EXPECT_EQ(textAt(5, 29, 9), "ATTRIBUTE");
  // Every attribute row is 40 wide and the second letters N, R and S stand in one column.
  EXPECT_EQ(textAt(5, 40, 40), "\xFE" "A  Archive       \xFE" "N  Non Archive       ");
  EXPECT_EQ(textAt(6, 40, 40), " D  Subdirectory  \xFE" "R  Read Only         ");
  EXPECT_EQ(textAt(7, 40, 40), "\xFE" "H  Hidden         S  System            ");
  EXPECT_EQ(textAt(5, 59, 1), "N");
  EXPECT_EQ(textAt(6, 59, 1), "R");
  EXPECT_EQ(textAt(7, 59, 1), "S");
  EXPECT_EQ(textAt(10, 28, 49), "ENTER Display Attribute  \xFE" "ALT A Change Attribute ");
  EXPECT_EQ(textAt(21, 7, 21), "File Attribute X   = ");
  EXPECT_EQ(textAt(3, 28, 8), "C:\\SHELL");
}

TEST_F(ScreensTest, PanelsOfTheEntryLineCodesAndTheirMessageRows) {
  struct Case {
    int screen, key;
    int cursorRow, cursorColumn;
    std::string line1, line2, messageRow;
    int messageColumn;  // where the blinking part starts, 0 when none
  };
  const std::string date = "03-14-26";
  const Case cases[] = {
      // code 1, Directory - Display: line 1 only, with its hint over the line
      {2, 2, 21, 28, "DRIVE:PATH\\FILENAME.EXT/PARAMETERS", "", "", 0},
      // code 4, Disk - Compare: both lines, the drives filled in, cursor on line 2 behind B:
      {1, 2, 23, 30, "A:", "B:/PARAMETERS", "", 0},
      // code 2 with the date filled in
      {1, 7, 23, 28, "", date, "", 0},
      // code 2 with the format warning, "WARNING:" blinking
      {1, 4, 23, 30, "", "A:/PARAMETERS", "      WARNING:  All Disk FILES will be Deleted", 34},
      // code 3, File - Copy: both lines, cursor on line 1, the Alt C hint
      {3, 4, 21, 28, "", "DRIVE:PATH\\FILENAME.EXT/PARAMETERS", "     Depress ALT C to View, Tag, and Copy FILES", 41},
      // Type - Keyboard: the 80-column typing line and the ruler
      {2, 8, 21, 1, "", "", "              Set Printer Top of Form", 28},
  };
  for (const Case& c : cases) {
    ResetShellState();
    fkey(c.key);
    ASSERT_TRUE(runShell(c.screen)) << c.key;
    EXPECT_EQ(shellState().cursorRow, c.cursorRow) << c.screen << c.key;
    EXPECT_EQ(shellState().cursorColumn, c.cursorColumn) << c.screen << c.key;
    if (c.cursorColumn == 1) {
      EXPECT_EQ(textAt(23, 1, 80), shellState().columnRuler);
      EXPECT_EQ(attrAt(23, 1), attr(shellState().entryBackground, shellState().entryForeground));
      EXPECT_EQ(textAt(7, 28, 25), "     Line Number 001     ");
    } else {
      EXPECT_EQ(textAt(21, 28, static_cast<int>(c.line1.size())), c.line1) << c.key;
      EXPECT_EQ(textAt(23, 28, static_cast<int>(c.line2.size())), c.line2) << c.key;
    }
    EXPECT_EQ(textAt(12, 28, 52), c.messageRow + std::string(52 - c.messageRow.size(), ' ')) << c.key;
    if (c.messageColumn) {
      EXPECT_EQ(attrAt(12, c.messageColumn), entryBlink()) << c.key;
    }
  }
}

TEST_F(ScreensTest, FunctionKeysSelectAndPageKeysCycle) {
  fkey(8);
  fkey(9);  // no ninth command on screen 2
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(attrAt(19, 6), header());
  EXPECT_EQ(attrAt(5, 6), text());

  ResetShellState();
  ext(kPgUp);
  ASSERT_TRUE(runShell(1));
  EXPECT_EQ(shellState().utilityScreen, 3);
  EXPECT_EQ(shellState().selectedItem, 3);
  EXPECT_EQ(textAt(1, 71, 9), "SCREEN 03");

  ResetShellState();
  fkey(9);
  ext(kPgDn);
  ASSERT_TRUE(runShell(3));
  EXPECT_EQ(shellState().utilityScreen, 1);
  EXPECT_EQ(attrAt(5, 6), header());
}

TEST_F(ScreensTest, CapsIndicatorOnScreenTwoOnly) {
  pc.state().keyboardFlags |= 0x40;
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(textAt(1, 1, 5), "\x04" "CAPS");
  ResetShellState();
  ASSERT_TRUE(runShell(1));
  EXPECT_EQ(textAt(1, 1, 5), "     ");
  // PgUp onto screen 2 shows it before any further key.
  ResetShellState();
  ext(kPgUp);
  EXPECT_FALSE(runShell(3, false));
  EXPECT_EQ(shellState().utilityScreen, 2);
  EXPECT_EQ(textAt(1, 1, 5), "\x04" "CAPS");
}

TEST_F(ScreensTest, SortKeyCyclesOnScreenTwoAndIsRefusedElsewhere) {
  for (int i = 0; i < 3; ++i) ext(kAltS);
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(textAt(9, 42, 11), " Size      ");
  EXPECT_EQ(attrAt(9, 54), attr(shellState().headerForeground + 16, shellState().headerBackground));
  for (int i = 0; i < 3; ++i) ext(kAltS);
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(textAt(9, 42, 11), " No Sort   ");
  EXPECT_EQ(attrAt(9, 54), header());

  const int before = clicks();
  ext(kAltS);
  ASSERT_TRUE(runShell(1));
  EXPECT_EQ(shellState().sortKey, 0);
  EXPECT_GT(clicks(), before + 1);  // the entry click and the refusal's click
}

TEST_F(ScreensTest, AltCLeavesForTheFileManagerWhereItIs) {
  ext(kAltC);
  EXPECT_FALSE(runShell(3));
  EXPECT_EQ(shellState().extendedKey, kAltC);
}

TEST_F(ScreensTest, SyntaxHelpPagesAndBack) {
  std::string file;
  for (int n = 1; n <= 25; ++n)
    for (int line = 1; line <= 4; ++line) {
      std::string text = "RECORD " + std::to_string(n) + " LINE " + std::to_string(line);
      text.resize(47, ' ');
      file += text;
    }
  writeHostFile(root / "SYS" / "VN5-H001", file);
  fkey(4);
  ext(kAltH);
  EXPECT_FALSE(runShell(1, false));  // the script ends while the help page is open
  EXPECT_EQ(textAt(7, 28, 52), "     RECORD 4 LINE 1" + std::string(32, ' '));
  EXPECT_EQ(textAt(17, 28, 25), " (3) RECORD 4 LINE 2     ");
  EXPECT_EQ(textAt(19, 28, 25), "     RECORD 4 LINE 4     ");
  EXPECT_EQ(textAt(21, 28, 52), " (4) Depress Page Down Key to view information      ");

  ResetShellState();
  fkey(4);
  ext(kAltH);
  ext(kPgDn);
  type("x");
  EXPECT_FALSE(runShell(1, false));
  EXPECT_EQ(textAt(4, 28, 52), " Syntax:  D: = DRIVE: - Source or Target            ");
  EXPECT_EQ(textAt(7, 28, 52), "          P  = PATH                                 ");
  EXPECT_EQ(textAt(17, 28, 52), std::string(52, ' '));

  // PgUp goes back to the command's page; Esc (after Alt H) restores the panel.
  ResetShellState();
  fkey(4);
  ext(kAltH);
  ext(kPgDn);
  ext(kPgUpKey);
  type("\x1b");
  ASSERT_TRUE(runShell(1));
  EXPECT_EQ(textAt(19, 28, 52), std::string(16, ' ') + "Enter Target DRIVE:" + std::string(17, ' '));
  EXPECT_EQ(textAt(3, 28, 8), "C:\\SHELL");
}

TEST_F(ScreensTest, WithoutAHelpFileAltHAndAltEDoNothing) {
  ext(kAltH);
  ext(18);
  ASSERT_TRUE(runShell(2));
  EXPECT_EQ(interactiveRuns, 0);
  EXPECT_EQ(textAt(19, 28, 52), std::string(12, ' ') + "Enter DRIVE:PATH as New Name" + std::string(12, ' '));
}

TEST_F(ScreensTest, UtilitiesDispatchOpensTheShellAndComesBackToXsMenu) {
  loadSite(site);
  auto& s = shellState();
  s.selectedItem = 2;
  s.sortKey = 3;
  s.printerEcho = 1;
  type("\x1b");
  EXPECT_EQ(RunStage(Stage::UtilitiesDispatch), Stage::DosCommandShellEntry);
  EXPECT_EQ(s.defaultPath, "C:\\SHELL");
  EXPECT_EQ(RunStage(Stage::DosCommandShellEntry), Stage::SubMenuDraw);
  EXPECT_EQ(s.utilityScreen, 2);
  EXPECT_EQ(s.sortKey, 0);
  EXPECT_EQ(s.printerEcho, 0);
  EXPECT_EQ(s.utilitiesReady, 1);

  // Alt C hands the user on to the file manager, on the screen's item.
  s.selectedItem = 3;
  ext(kAltC);
  EXPECT_EQ(RunStage(Stage::DosCommandShellEntry), Stage::FileManagerEntry);
  EXPECT_EQ(s.extendedKey, kAltC);
  EXPECT_EQ(s.selectedItem, 3);
  // Esc after the file manager has run: the configuration is read again, once.
  s.reloadConfiguration = 1;
  type("\x1b");
  EXPECT_EQ(RunStage(Stage::DosCommandShellEntry), Stage::ConfigurationReload);
  EXPECT_EQ(s.reloadConfiguration, 0);
}

}  // namespace
}  // namespace vorn::commandshell::testing
