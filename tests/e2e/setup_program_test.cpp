// The set-up program as a user meets it: activity W on the booted demo PC keeps what it
// says on the PC's screen until a key, and from a host terminal its questions take one
// key without Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {


// An editor script that puts a word where idle_minutes wants a number.
fs::path BreakingEditor(const fs::path& where) {
  const fs::path editor = where / "breaking-editor";
  std::ofstream(editor) << "#!/bin/sh\nsed -i 's/^idle_minutes = .*/idle_minutes = banana/' \"$1\"\n";
  fs::permissions(editor, fs::perms::owner_all);
  return editor;
}

TEST(SetupProgram, ActivityWShowsItsErrorsOnThePcUntilAKey) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  const auto before = pc.read("SHELL/SITE.TOM");
  const auto s001 = pc.read("SHELL/VN5-S001");
  auto screen = pc.boot(25, 80, {{"EDITOR", BreakingEditor(pc.root().parent_path()).string()}, {"VISUAL", ""}});
  ASSERT_TRUE(screen->waitForText("DOS VORN", kBootMs));
  screen->sendKeys("\r");
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();

  screen->sendKeys("w");
  ASSERT_TRUE(screen->waitForText("E = edit again, A = abandon:", kStepMs)) << screen->screenText();
  // The line the editor broke: where the demo's site file has idle_minutes.
  ASSERT_TRUE(before.has_value());
  const size_t at = before->find("\nidle_minutes = ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = std::to_string(std::count(before->begin(), before->begin() + at + 1, '\n') + 1);
  EXPECT_EQ(screen->rowText(1).substr(0, 47 + line.size()), "SITE.TOM line " + line + ", column 16: idle_minutes must be");
  EXPECT_EQ(screen->foreground(1, 1), 7);
  EXPECT_EQ(screen->background(1, 1), 0);
  screen->sendKeys("a");  // no Enter
  ASSERT_TRUE(screen->waitForText("Hit any key to return to the menu", kStepMs)) << screen->screenText();
  EXPECT_NE(screen->screenText().find("Abandoned. SITE.TOM and the configuration are as they were."), std::string::npos);
  screen->pump(300);
  EXPECT_FALSE(MainMenuShown(*screen)) << "the message went away without a key";
  screen->sendKeys(" ");
  EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs)) << screen->screenText();
  EXPECT_EQ(pc.read("SHELL/SITE.TOM"), before);
  EXPECT_EQ(pc.read("SHELL/VN5-S001"), s001);
}

TEST(SetupProgram, HostTerminalQuestionsTakeOneKey) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  const auto before = pc.read("SHELL/SITE.TOM");
  PtyCommand command({ProgramPath("vn5-b010")},
                     {{"EDITOR", BreakingEditor(pc.root().parent_path()).string()}, {"VISUAL", ""}, {"VORN_PC", ""}},
                     pc.c("SHELL").string());
  PtyScreen screen(command);
  ASSERT_TRUE(screen.waitForText("E = edit again, A = abandon:", kStepMs)) << screen.screenText();
  screen.sendKeys("q");  // no answer: refused
  screen.pump(200);
  EXPECT_FALSE(screen.exited());
  screen.sendKeys("A");
  EXPECT_EQ(screen.waitForExit(kStepMs), 1) << screen.screenText();
  EXPECT_NE(screen.screenText().find("as they were"), std::string::npos) << screen.screenText();
  EXPECT_EQ(pc.read("SHELL/SITE.TOM"), before);
}

}  // namespace
}  // namespace vorn::e2e
