// Turning a choice into "00.BAT": composed, own batch file named or copied with the
// alternate drive, "SHELL " commands, and the choices that cannot be launched.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "shellcore/shell_state.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace shellcore;
namespace {

// Drive E holds a copy of the shell program, so option 15 set to "E" makes the alternate shell
// present. Drive D is named in some choices but not configured, which is enough because their
// batch files are only written and compared, never run.
class LaunchTest : public ShellTest {
 protected:
  // A fixture's constructor runs before SetUp(), so this one can use only what the constructor of
  // ShellTest has already made ready.
  LaunchTest() {
    fs::create_directories(root / "e" / "SYS");
    writeHostFile(root / "e" / "SYS" / "VN5-R000.EXE", "");
    pc.drives.configure({{'C', root, false}, {'E', root / "e", false}});
  }
  // An absent file gives nullopt and an empty one gives "", so a choice that launched nothing
  // differs from one that wrote an empty batch file.
  std::optional<std::string> batch() const {
    if (!fs::exists(shellDir() / "00.BAT")) return std::nullopt;
    return readHostFile(shellDir() / "00.BAT");
  }
};

// The last line gets its CR LF too, which the byte-for-byte comparisons count on.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return bytes;
}

TEST_F(LaunchTest, LaunchCases) {
  struct Case {
    const char* name;
    std::string directory, command;
    bool alternateShell;
    std::string ownBatch;  // C3.BAT's bytes; empty: there is none
    std::optional<std::string> expected;  // nullopt: nothing launched
    Stage endsIn = Stage::EndProgram;
  };
  std::string longBatch;
  for (int i = 1; i <= 70; ++i) longBatch += (i == 3 ? std::string("C:") : i == 5 ? "VORN" : "L" + std::to_string(i)) + "\r\n";
  std::string longExpected;
  for (int i = 1; i <= 60; ++i) longExpected += (i == 3 ? std::string("E:") : i == 5 ? "VORN" : "L" + std::to_string(i)) + "\r\n";

  // In a copied batch file the return drive belongs two lines above VORN. A drive found there is
  // replaced, while an earlier "C:" stays; otherwise "E:" is inserted above the CD line, or
  // directly above VORN when that stands alone. Without VORN there is no place for it and the
  // choice is refused. With no alternate shell, the file is merely named and its contents do not
  // matter.
  const Case cases[] = {
      {"composed", "D:\\APPS\\CALC", "CALC /X", false, "",
       Lines({"D:", "CD\\APPS\\CALC", "CALC /X", "CLS", "C:", "CD\\SHELL", "VORN"})},
      {"composed, trimmed", "  D:\\APPS ", "  CALC  ", false, "",
       Lines({"D:", "CD\\APPS", "CALC", "CLS", "C:", "CD\\SHELL", "VORN"})},
      {"composed, alternate shell", "D:\\APPS\\CALC", "CALC /X", true, "",
       Lines({"D:", "CD\\APPS\\CALC", "CALC /X", "CLS", "E:", "CD\\SHELL", "VORN"})},
      {"own batch named", "", "", false, "anything,at all\r\n", Lines({"C3.BAT"})},
      {"own batch copied, drive line replaced", "", "", true, Lines({"C:", "CD\\X", "X", "C:", "CD\\SHELL", "VORN"}),
       Lines({"C:", "CD\\X", "X", "E:", "CD\\SHELL", "VORN"})},
      {"own batch copied, drive line inserted", "", "", true, Lines({"X", "CD\\SHELL", "VORN"}),
       Lines({"X", "E:", "CD\\SHELL", "VORN"})},
      {"own batch copied, LF and CR line ends", "", "", true, "X\nCD\\SHELL\rVORN", Lines({"X", "E:", "CD\\SHELL", "VORN"})},
      {"own batch of VORN alone", "", "", true, "VORN\r\n", Lines({"E:", "VORN"})},
      {"own batch cut to 60 texts", "", "", true, longBatch, longExpected},
      {"own batch without VORN refused", "", "", true, Lines({"X", "CD\\SHELL"}), std::nullopt,
       Stage::SubMenuKeysNoClick},
      {"bare drive refused", "C:", "CALC", false, "", std::nullopt, Stage::SubMenuKeysNoClick},
      {"empty command refused", "C:\\APPS", "   ", false, "", std::nullopt, Stage::SubMenuKeysNoClick},
      {"lower-case shell is a program", "C:\\APPS", "shell dir /w", false, "",
       Lines({"C:", "CD\\APPS", "shell dir /w", "CLS", "C:", "CD\\SHELL", "VORN"})},
      {"SHELL command runs while the shell waits", "C:\\APPS", "SHELL DIR /W", false, "", std::nullopt,
       Stage::SubMenuKeys},
  };
  for (const Case& c : cases) {
    ResetShellState();
    fs::remove(shellDir() / "00.BAT");
    fs::remove(shellDir() / "C3.BAT");
    if (!c.ownBatch.empty()) writeHostFile(shellDir() / "C3.BAT", c.ownBatch);
    SiteConfig site;
    site.activities[2] = {"Tools", "Y", "", ""};
    // The key "C" stands for activity 2 and "3" for its item 3, which is also how the item's own
    // batch file comes to be called C3.BAT.
    site.activities[2].items[3] = {"Calculator", c.directory, c.command};
    site.options[15] = c.alternateShell ? "E" : "";
    loadSite(site);
    // The copied cases mean nothing unless the alternate shell was recognised, so the test stops
    // here if it was not.
    ASSERT_EQ(shellState().alternateShellPresent, c.alternateShell ? 1 : 0) << c.name;
    pc.speaker.errorSignals = 0;
    pc.keyboard.keys("C3");
    const bool ended = runUntilEnd(Stage::MainMenuDraw);
    EXPECT_EQ(ended, c.endsIn == Stage::EndProgram) << c.name;
    EXPECT_EQ(lastStage, c.endsIn) << c.name;
    EXPECT_EQ(batch(), c.expected) << c.name;
    if (c.endsIn != Stage::EndProgram) {
      // Back on the sub menu as it was; a refusal beeps.
      EXPECT_EQ(textAt(3, 36, 10), "Sub Menu C") << c.name;
      EXPECT_EQ(pc.speaker.errorSignals, c.endsIn == Stage::SubMenuKeysNoClick ? 1 : 0) << c.name;
    }
  }
}

// The entry is complete, yet A0.BAT wins while it exists; the 0 takes the place of an item number.
// Once the file is removed, the same entry is composed from its directory and command.
TEST_F(LaunchTest, ActivityWithoutSubMenuUsesItsOwnEntryAndBatchName) {
  SiteConfig site;
  site.activities[0] = {"Editor", "N", "C:\\EDIT", "EDIT"};
  loadSite(site);
  writeHostFile(shellDir() / "A0.BAT", "EDIT\r\n");
  pc.keyboard.keys("a");
  ASSERT_TRUE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(batch(), Lines({"A0.BAT"}));

  fs::remove(shellDir() / "A0.BAT");
  ResetShellState();
  loadSite(site);
  pc.keyboard.keys("a");
  ASSERT_TRUE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(batch(), Lines({"C:", "CD\\EDIT", "EDIT", "CLS", "C:", "CD\\SHELL", "VORN"}));
}

// A bare "C:" names no directory, so nothing is written and the menu waits for another key.
TEST_F(LaunchTest, RefusedActivityOnTheMainMenuBeepsAndRestoresTheMenu) {
  SiteConfig site;
  site.activities[0] = {"Editor", "N", "C:", "EDIT"};
  loadSite(site);
  pc.keyboard.keys("a");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(lastStage, Stage::MainMenuKeysNoClick);
  EXPECT_EQ(pc.speaker.errorSignals, 1);
  EXPECT_EQ(textAt(7, 6, 6), "Editor");
  EXPECT_FALSE(batch());
}

TEST_F(LaunchTest, ShellCommandComesBackToTheHomeDirectory) {
  SiteConfig site;
  site.activities[0] = {"Listing", "N", "C:\\", "SHELL DIR /W"};
  loadSite(site);
  // Starting from C:\SYS makes the return visible: only a deliberate change of directory can bring
  // the drive back to SHELL.
  pc.drives.changeDirectory("C:\\SYS");
  pc.keyboard.keys("a");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  // A command that ran comes back through MainMenuKeys, whereas a refused choice ends in
  // MainMenuKeysNoClick.
  EXPECT_EQ(lastStage, Stage::MainMenuKeys);
  EXPECT_EQ(pc.drives.currentDirectory('C'), "SHELL");
  EXPECT_EQ(shellState().shellCommandRan, 0);
  EXPECT_EQ(textAt(7, 6, 7), "Listing");  // the restored menu
}

}  // namespace
}  // namespace vorn::shell::testing
