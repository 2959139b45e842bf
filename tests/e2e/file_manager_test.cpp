// The file manager on the demo PC, as a user works it: X, 4, a listing of C:\ sorted by
// size, two files tagged and copied, a directory picked from the tree, Escape back.
#include <gtest/gtest.h>

#include "e2e/demo_pc.h"
#include "e2e/terminal_keys.h"

namespace vorn::e2e {
namespace {

using namespace keys;

std::string Trimmed(std::string text) {
  // For text of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The DOS name of a listing row ("NAME     EXT" from column 48).
std::string ListedName(const PtyScreen& screen, int row) {
  // The name fills columns 48 to 55 and the extension 57 to 59, so "README   TXT" becomes
  // README.TXT.
  std::string base = Trimmed(screen.text(row, 48, 8)), extension = Trimmed(screen.text(row, 57, 3));
  return extension.empty() ? base : base + "." + extension;
}

// Each group of keys is followed by a wait for its effect on the screen, since vorn draws in its
// own time. A failed ASSERT stops the test there, as later keys would go to the wrong screen.
TEST(FileManagerE2E, ListSortTagCopyPickFromTheTreeAndLeave) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  auto screen = pc.boot();
  ASSERT_TRUE(screen->waitForText("DOS VORN (TM)", kBootMs)) << screen->screenText();
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitForText("Sub Menu X", kStepMs)) << screen->screenText();
  screen->sendKeys("4");
  ASSERT_TRUE(screen->waitForText("Default DRIVE:PATH", kStepMs)) << screen->screenText();
  EXPECT_TRUE(screen->blinking(25, 2)) << "ALT R blinks until a listing is loaded";
  EXPECT_TRUE(screen->waitUntil([&] { return screen->cursorRow() == 3 && screen->cursorColumn() == 24; }, kStepMs))
      << "the cursor waits in the path entry";

  // C:\ sorted by size.
  screen->sendKeys("C:\\");
  screen->sendKeys(kAltS);
  screen->sendKeys(kAltS);
  screen->sendKeys(kAltS);
  ASSERT_TRUE(screen->waitForText("Size", kStepMs)) << screen->screenText();
  screen->sendKeys(kAltR);
  // Both signs are awaited together, so rows 9 and 10 are not read before the listing is loaded.
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(1, 77, 3) == "001" && !screen->blinking(25, 2); }, kStepMs))
      << screen->screenText();
  const std::string first = ListedName(*screen, 9), second = ListedName(*screen, 10);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // stol skips the blanks before a right-aligned size. Equal sizes are in order too.
  EXPECT_LE(std::stol(screen->text(9, 60, 9)), std::stol(screen->text(10, 60, 9))) << screen->screenText();

  // Tag the two, copy them to C:\WORK.
  screen->sendKeys(kF1);
  screen->sendKeys(kDown);
  screen->sendKeys(kF1);
  // The second mark is the last to be drawn, so once it shows, the first can be checked without
  // waiting.
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(10, 47, 1) == "\xfe"; }, kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(9, 47, 1), "\xfe");
  screen->sendKeys(kAltC);
  ASSERT_TRUE(screen->waitForText("FILE - COPY", kStepMs));
  screen->sendKeys(kCtrlEnd);
  screen->sendKeys("C:\\WORK\r");
  ASSERT_TRUE(screen->waitForText("Are You Sure (Y or N) ?", kStepMs)) << screen->screenText();
  screen->sendKeys("y");
  ASSERT_TRUE(screen->waitForText("Strike a key when ready", kStepMs)) << screen->screenText();
  EXPECT_TRUE(screen->waitForText("Processing Tagged Files", kStepMs));
  screen->sendKeys(" ");
  ASSERT_TRUE(screen->waitForText("Reset Display", kStepMs)) << screen->screenText();
  for (const std::string& name : {first, second}) {
    // Checked apart from the contents, because two files that are both missing would read as equal
    // nullopts.
    EXPECT_TRUE(fs::exists(pc.c("WORK/" + name))) << name;
    EXPECT_EQ(pc.read("WORK/" + name), pc.read(name)) << name;
  }

  // The tree of C:, built by VN5-R021; the second line is a directory to list.
  screen->sendKeys(kCtrlHome);
  screen->sendKeys(kF3);
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(14, 3, 4) == "ROOT"; }, kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(7, 18, 1), "C");
  screen->sendKeys(kCtrlPgDn);
  // The directory picked in the tree appears in the path entry, at row 3, column 24, where the
  // cursor stood at the start. Loading before it shows could list the old path.
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(3, 24, 7) == "C:\\DOCS"; }, kStepMs)) << screen->screenText();
  screen->sendKeys(kAltR);
  ASSERT_TRUE(screen->waitForText("README   TXT", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(1, 9, 3), "002");
  // Building the tree leaves this file in the root of C:.
  EXPECT_TRUE(fs::exists(pc.c("VN5-CT21")));

  screen->sendKeys("\x1b");
  // The submenu's return shows that Escape left the file manager without ending the PC.
  ASSERT_TRUE(screen->waitForText("Sub Menu X", kStepMs)) << screen->screenText();
  EXPECT_TRUE(screen->waitForText("File Manager (4 or ALT B, C, D, M)", kStepMs));
}

}  // namespace
}  // namespace vorn::e2e
