// A host program typed at the DOS prompt: its output stays on the PC's screen under the
// command line, as on a PC; a full-screen program has the screen and gives it back as
// it was before.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {


// Rows (1-based) whose text starts with `prefix`, top to bottom.
std::vector<int> RowsStartingWith(const PtyScreen& screen, const std::string& prefix) {
  std::vector<int> rows;
  for (int row = 1; row <= 25; ++row)
    if (screen.rowText(row).rfind(prefix, 0) == 0) rows.push_back(row);
  return rows;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

class ForeignOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pc_.ok()) << pc_.failure();
    ASSERT_TRUE(pc_.write("AUTOEXEC.BAT", "PROMPT $P$G\r\n"));
  }

  std::unique_ptr<PtyScreen> bootToPrompt() {
    // No options of the user's own for less (such as quitting at once on a short file).
    auto screen = pc_.boot(25, 80, {{"LESS", ""}});
    EXPECT_TRUE(screen->started());
    EXPECT_TRUE(screen->waitForText("C:\\>", kBootMs)) << screen->screenText();
    return screen;
  }

  DemoPc pc_;
};

TEST_F(ForeignOutputTest, PlainOutputStaysAboveTheNextPromptAndAFullScreenProgramLeavesItIntact) {
  auto screen = bootToPrompt();
  screen->sendKeys("printf hello\\nworld\\n\r");
  ASSERT_TRUE(screen->waitUntil([&] { return RowsStartingWith(*screen, "C:\\>").size() == 2; }, kStepMs))
      << screen->screenText();
  screen->pump(300, 100);  // the repaint after the program

  const int commandRow = RowsStartingWith(*screen, "C:\\>printf")[0];
  const std::vector<int> hello = RowsStartingWith(*screen, "hello");
  const std::vector<int> world = RowsStartingWith(*screen, "world");
  const std::vector<int> prompts = RowsStartingWith(*screen, "C:\\>");
  ASSERT_EQ(hello.size(), 1u) << screen->screenText();
  ASSERT_EQ(world.size(), 1u) << screen->screenText();
  EXPECT_EQ(hello[0], commandRow + 1) << screen->screenText();
  EXPECT_EQ(world[0], hello[0] + 1) << screen->screenText();
  EXPECT_GT(prompts.back(), world[0]) << screen->screenText();
  EXPECT_EQ(screen->rowText(hello[0]), "hello" + std::string(75, ' '));
  EXPECT_EQ(screen->foreground(hello[0], 1), 7);
  EXPECT_EQ(screen->background(hello[0], 1), 0);
  EXPECT_EQ(screen->cursorRow(), prompts.back());
  EXPECT_EQ(screen->cursorColumn(), 5) << "after the new prompt";

  if (::access("/usr/bin/less", X_OK) != 0 && ::access("/bin/less", X_OK) != 0) GTEST_SKIP() << "no less";
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "paged line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(pc_.write("PAGES.TXT", lines));
  const std::string before = screen->screenText();
  screen->sendKeys("less PAGES.TXT\r");
  ASSERT_TRUE(screen->waitForText("paged line 20", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("hello"), std::string::npos) << "less has the whole screen";

  screen->sendKeys("q");
  ASSERT_TRUE(screen->waitUntil([&] { return RowsStartingWith(*screen, "C:\\>").size() == 3; }, kStepMs))
      << screen->screenText();
  screen->pump(300, 100);
  EXPECT_EQ(screen->screenText().find("paged line"), std::string::npos) << screen->screenText();
  // Everything shown before is still there, then the command line and a new prompt.
  const std::string after = screen->screenText();
  const size_t lastBefore = before.find_last_not_of(" \n");
  EXPECT_EQ(after.substr(0, lastBefore + 1), before.substr(0, lastBefore + 1)) << after;
  const int lessRow = RowsStartingWith(*screen, "C:\\>less PAGES.TXT")[0];
  EXPECT_EQ(lessRow, prompts.back());
  EXPECT_EQ(RowsStartingWith(*screen, "C:\\>").back(), lessRow + 1 + (IsBlank(screen->rowText(lessRow + 1)) ? 1 : 0))
      << screen->screenText();

  // The keyboard is the PC's again.
  screen->sendKeys("cd \\work\r");
  EXPECT_TRUE(screen->waitForText("C:\\WORK>", kStepMs)) << screen->screenText();
}

}  // namespace
}  // namespace vorn::e2e
