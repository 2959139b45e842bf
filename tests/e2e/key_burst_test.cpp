// Keys as a fast terminal sends them: many in one write (a held key on a fast repeat, a
// paste, a slow link), where each escape sequence must stay one key and none may be lost;
// and Ctrl+C pressed where a user can press it, after which the next command runs.
#include <gtest/gtest.h>

#include "e2e/demo_pc.h"
#include "e2e/terminal_keys.h"

namespace vorn::e2e {
namespace {

using namespace keys;

bool SubMenuShown(const PtyScreen& screen) { return screen.text(3, 36, 10) == "Sub Menu X"; }

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

class KeyBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pc.ok()) << pc.failure();
    screen = pc.boot();
    ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  }
  void subMenuItem(const std::string& item, const std::string& shows) {
    screen->sendKeys("x");
    ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen); }, kStepMs)) << screen->screenText();
    screen->sendKeys(item);
    ASSERT_TRUE(screen->waitForText(shows, kStepMs)) << screen->screenText();
    screen->pump(300, 150);
  }
  DemoPc pc;
  std::unique_ptr<PtyScreen> screen;
};

// 20 PgDn in one write step through the command shell's three screens 20 times (each a
// key, none an Esc that leaves for the sub menu); one more PgDn then comes round to
// screen 1, so that none was lost either.
TEST_F(KeyBurst, PgDnBurstInTheCommandShell) {
  subMenuItem("1", "DOS COMMAND SHELL - DISK/SYSTEM");
  screen->sendKeys(Repeated(kPgDn, 20));  // screen 1 + 20 = screen 3
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - FILE", kStepMs)) << screen->screenText();
  screen->pump(4000, 1500);
  EXPECT_FALSE(SubMenuShown(*screen)) << screen->screenText();
  EXPECT_TRUE(screen->waitForText("DOS COMMAND SHELL - FILE", 100)) << screen->screenText();
  screen->sendKeys(kPgDn);
  EXPECT_TRUE(screen->waitForText("DOS COMMAND SHELL - DISK/SYSTEM", kStepMs)) << screen->screenText();
}

// Text, then Down to the next entry line, in one write: File - Copy gets both lines.
TEST_F(KeyBurst, TextThenAnArrowInOneWriteInAnEntryField) {
  ASSERT_TRUE(pc.write("MANY/X.TXT", "x"));
  subMenuItem("3", "DOS COMMAND SHELL - FILE");
  screen->sendKeys(kF4);
  ASSERT_TRUE(screen->waitForText("Depress ALT C to View", kStepMs)) << screen->screenText();
  screen->sendKeys(std::string("C:\\MANY\\X.TXT") + kDown + "A:\r");
  ASSERT_TRUE(screen->waitForText("1 File(s) copied", kStepMs)) << screen->screenText();
  EXPECT_EQ(pc.read("../a/X.TXT"), "x");
}

// A paste of 200 keys in the command shell: ten File - Copy runs typed ahead in one
// write, each F4, a source, Down, a target, Enter and a key for "Strike a key": each file
// arrives on A:.
TEST_F(KeyBurst, LongPasteOfCopiesInTheCommandShell) {
  std::string paste;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(pc.write("MANY/X" + std::to_string(i) + ".TXT", std::to_string(i)));
    paste += std::string(kF4) + "C:\\MANY\\X" + std::to_string(i) + ".TXT" + kDown + "A:\r ";
  }
  subMenuItem("3", "DOS COMMAND SHELL - FILE");
  screen->sendKeys(paste);
  EXPECT_TRUE(screen->waitUntil([&] { return fs::exists(pc.root() / "a" / "X9.TXT"); }, kStepMs)) << screen->screenText();
  screen->pump(2000, 1000);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pc.read("../a/X" + std::to_string(i) + ".TXT"), std::to_string(i)) << i;
  EXPECT_TRUE(screen->waitForText("DOS COMMAND SHELL - FILE", kStepMs)) << screen->screenText();
}

// A paste of 272 keys at the DOS prompt: four ECHO lines, each with a stray X taken back
// by Left in the middle, each shown whole, in order. (The PC's Caps Lock is on at the
// prompt: what is sent small shows in capitals.)
TEST_F(KeyBurst, LongPasteAtTheDosPrompt) {
  subMenuItem("5", ">");
  std::vector<std::string> lines;
  std::string paste;
  for (int first = 0; first < 4; ++first) {
    std::string line;
    for (int i = 0; i < 60; ++i) line += static_cast<char>('0' + (first + i) % 10);
    lines.push_back(line);
    paste += "echo " + line.substr(0, 30) + "x\x1b[D" + line.substr(30) + "\r";
  }
  ASSERT_GE(paste.size(), 200u);
  screen->sendKeys(paste);
  ASSERT_TRUE(screen->waitForText("ECHO " + lines[3], kStepMs)) << screen->screenText();
  screen->pump(1000, 300);
  const std::string text = screen->screenText();
  size_t at = 0;
  for (const std::string& line : lines) {
    // Each line twice: as typed after the prompt, then ECHO's output on a row of its own.
    at = text.find("ECHO " + line + " ", at);  // the row is padded to its width
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    at = text.find("\n" + line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
  }
}

// Three quick Ctrl+PgDn in the file manager's tree move three entries, as three slow
// ones do.
TEST_F(KeyBurst, QuickCtrlPgDnInTheTreeAllCount) {
  subMenuItem("4", "Default DRIVE:PATH");
  screen->sendKeys("C:\\");
  screen->sendKeys(kF3);
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(14, 3, 4) == "ROOT"; }, kStepMs)) << screen->screenText();
  screen->pump(500, 200);
  auto path = [&] { return screen->text(3, 24, 40); };
  const std::string start = path();
  std::string slow = start;
  for (int i = 0; i < 3; ++i) {
    const std::string before = path();
    screen->sendKeys(kCtrlPgDn);
    ASSERT_TRUE(screen->waitUntil([&] { return path() != before; }, kStepMs)) << screen->screenText();
    screen->pump(300, 150);
  }
  slow = path();
  for (int i = 0; i < 3; ++i) {
    const std::string before = path();
    screen->sendKeys(kCtrlPgUp);
    ASSERT_TRUE(screen->waitUntil([&] { return path() != before; }, kStepMs)) << screen->screenText();
    screen->pump(300, 150);
  }
  ASSERT_EQ(path(), start);
  screen->sendKeys(Repeated(kCtrlPgDn, 3));
  EXPECT_TRUE(screen->waitUntil([&] { return path() == slow; }, kStepMs)) << screen->screenText();
  screen->pump(500, 300);
  EXPECT_EQ(path(), slow);
}

// Ctrl+C where a user presses it is handled there and is gone: the command shell's next
// command, and the DOS prompt's, run as usual.
TEST_F(KeyBurst, CtrlCAtTheMorePromptIsNotLeftPending) {
  screen->sendKeys("e");
  ASSERT_TRUE(screen->waitForText("Directory Tree of Drive C:", kStepMs)) << screen->screenText();
  screen->sendKeys("4");
  ASSERT_TRUE(screen->waitForText("-- More --", kStepMs)) << screen->screenText();
  screen->sendKeys("\x03");
  ASSERT_TRUE(screen->waitForText("Directory Tree of Drive C:", kStepMs)) << screen->screenText();
  screen->pump(500, 200);
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs)) << screen->screenText();
  subMenuItem("2", "DOS COMMAND SHELL - DIRECTORY/PATH/TYPE");
  screen->sendKeys(kF2);
  ASSERT_TRUE(screen->waitForText("Enter Source DRIVE:PATH\\FILENAME.EXT", kStepMs)) << screen->screenText();
  screen->sendKeys("c:\\work\r");
  ASSERT_TRUE(screen->waitForText("Strike a key when ready", kStepMs)) << screen->screenText();
  EXPECT_NE(screen->screenText().find("NOTES    TXT"), std::string::npos) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("^C"), std::string::npos) << screen->screenText();
}

TEST_F(KeyBurst, CtrlCInAnEntryFieldIsNotLeftPending) {
  subMenuItem("2", "DOS COMMAND SHELL - DIRECTORY/PATH/TYPE");
  screen->sendKeys(kF2);
  ASSERT_TRUE(screen->waitForText("Enter Source DRIVE:PATH\\FILENAME.EXT", kStepMs)) << screen->screenText();
  screen->sendKeys("\x03");
  screen->pump(500, 200);
  screen->sendKeys("c:\\work\r");
  ASSERT_TRUE(screen->waitForText("Strike a key when ready", kStepMs)) << screen->screenText();
  EXPECT_NE(screen->screenText().find("NOTES    TXT"), std::string::npos) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("^C"), std::string::npos) << screen->screenText();
}

TEST_F(KeyBurst, CtrlCAtTheDosPromptGivesUpTheLineOnly) {
  subMenuItem("5", ">");
  screen->sendKeys("dir\x03");
  ASSERT_TRUE(screen->waitForText("DIR^C", kStepMs)) << screen->screenText();
  screen->sendKeys("echo after\r");
  ASSERT_TRUE(screen->waitUntil([&] { return screen->screenText().find("\nAFTER") != std::string::npos; }, kStepMs))
      << screen->screenText();
}

}  // namespace
}  // namespace vorn::e2e
