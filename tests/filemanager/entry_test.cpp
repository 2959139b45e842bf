// The way into the file manager from X's sub menu and back: the wait screen, the digit
// against the Alt keys, the borrowed texts and the configuration read again.
#include <gtest/gtest.h>

#include "filemanager/manager_state.h"
#include "manager_fixture.h"
#include "platform/keyboard.h"
#include "services/keys.h"

namespace vorn::filemanager::testing {
namespace {

constexpr int kAltB = 48, kAltC = 46, kAltD = 32, kAltM = 50;

class EntryTest : public ManagerTest {
 protected:
  // X, then the key; the file manager's own keys; Escape back to the sub menu.
  void openFromSubMenu(const std::string& choice, const std::vector<std::string>& keys = {}) {
    loadSite(site);
    shellState().defaultPath = "C:\\SYS";
    pc.keyboard.key("X").key(choice);
    for (const std::string& k : keys) pc.keyboard.key(k);
    pc.keyboard.key("\x1b").wait(3600 * 1000);
    runUntilEnd(Stage::MainMenuDraw);
  }
};

TEST_F(EntryTest, DigitAndAltKeysOpenTheFileManagerWithTheirOperation) {
  struct Case {
    std::string key;
    const char* title;
    bool listed;  // the Alt keys keep defaultPath and list the current directory at once
  };
  const Case cases[] = {
      {"4", "FILE - BACKUP", false},
      {key(kAltB), "FILE - BACKUP", true},
      {key(kAltC), " FILE - COPY ", true},
      {key(kAltD), "FILE - DELETE", true},
      {key(kAltM), " FILE - MOVE ", true},
  };
  for (const Case& c : cases) {
    ResetShellState();
    services::ResetKeys();
    const int toneCount = static_cast<int>(pc.speaker.tones.size());
    // The script ends inside the file manager, whose screen stays to be read.
    loadSite(site);
    shellState().defaultPath = "C:\\SYS";
    pc.keyboard.key("X").key(c.key).wait(2000);  // past the pauses, into the key loop
    runUntilEnd(Stage::MainMenuDraw);
    EXPECT_EQ(textAt(1, 34, 13), c.title) << c.title;
    EXPECT_EQ(shellState().reloadConfiguration, 1);
    EXPECT_EQ(shellState().defaultPath.empty(), !c.listed) << c.title;
    EXPECT_EQ(textAt(3, 24, 8), c.listed ? "C:\\SHELL" : "        ") << c.title;
    EXPECT_GT(static_cast<int>(pc.speaker.tones.size()), toneCount);
  }
}

TEST_F(EntryTest, EscapeReloadsTheConfigurationAndDrawsTheSubMenu) {
  openFromSubMenu(key(kAltC), {"x"});
  EXPECT_EQ(lastStage, Stage::SubMenuKeys);
  EXPECT_EQ(textAt(1, 31, 21), "DISK OPERATING SYSTEM");
  EXPECT_EQ(shellState().textTable[1], site.activities[0].title);  // the configuration is back
  EXPECT_EQ(shellState().textTable[869], "DOS Command Shell - File Manager");
  for (int i : {1001, 1002, 1003}) EXPECT_EQ(shellState().textTable[i], "") << i;
  EXPECT_EQ(shellState().sortKey, 0);
  EXPECT_EQ(shellState().reloadConfiguration, 1);  // still set for the DOS command shell's next end
  EXPECT_EQ(pc.drives.currentDirectory('C'), "SHELL");
}

}  // namespace
}  // namespace vorn::filemanager::testing
