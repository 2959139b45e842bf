// The DOS command shell as a user runs it on the demo PC: a listing sorted by size, a
// file copied with File - Copy and found on the host, the help pages, back to X's menu.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {


bool SubMenuShown(const PtyScreen& screen) { return screen.text(3, 36, 10) == "Sub Menu X"; }

TEST(CommandShellEndToEnd, SortedListingCopyHelpAndBack) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  ASSERT_TRUE(pc.write("WORK/BIG.TXT", std::string(5000, 'b')));
  ASSERT_TRUE(pc.write("WORK/SMALL.TXT", "s"));
  auto screen = pc.boot();
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen); }, kStepMs)) << screen->screenText();

  // X, 2: Directory - Display of C:\WORK sorted by size.
  screen->sendKeys("2");
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - DIRECTORY/PATH/TYPE", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(3, 28, 8), "C:\\SHELL");
  screen->sendKeys("\x1bOQ");  // F2
  ASSERT_TRUE(screen->waitForText("Enter Source DRIVE:PATH\\FILENAME.EXT", kStepMs)) << screen->screenText();
  for (int i = 0; i < 3; ++i) screen->sendKeys("\x1bs");  // Alt S three times: size
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(9, 42, 11) == " Size      "; }, kStepMs))
      << screen->screenText();
  screen->sendKeys("c:\\work\r");
  ASSERT_TRUE(screen->waitForText("Strike a key when ready", kStepMs)) << screen->screenText();
  const std::string listing = screen->screenText();
  const size_t small = listing.find("SMALL    TXT"), notes = listing.find("NOTES    TXT"), big = listing.find("BIG      TXT");
  ASSERT_NE(small, std::string::npos) << listing;
  ASSERT_NE(big, std::string::npos) << listing;
  EXPECT_LT(small, big) << listing;
  EXPECT_LT(notes, big) << listing;
  screen->sendKeys(" ");
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - DIRECTORY/PATH/TYPE", kStepMs)) << screen->screenText();
  EXPECT_FALSE(pc.read("WORK/VNX-S003").has_value());

  // Alt P: the same listing goes to the printer of pc.ini, a file of the PC.
  screen->sendKeys("\x1bp");
  ASSERT_TRUE(screen->waitForText("Set Printer Top of Form", kStepMs)) << screen->screenText();
  screen->sendKeys("\r");
  ASSERT_TRUE(screen->waitUntil([&] {
    std::ifstream in(pc.root() / "printer.txt", std::ios::binary);
    std::string printed((std::istreambuf_iterator<char>(in)), {});
    return printed.find("BIG      TXT") != std::string::npos && !printed.empty() && printed.back() == '\x0C';
  }, kStepMs));
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - DIRECTORY/PATH/TYPE", kStepMs)) << screen->screenText();
  screen->sendKeys("\x1bp");

  // PgDn: screen 3; File - Copy of C:\WORK\NOTES.TXT to A:.
  screen->sendKeys("\x1b[6~");
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - FILE", kStepMs)) << screen->screenText();
  screen->sendKeys("\x1b[14~");  // F4
  ASSERT_TRUE(screen->waitForText("Depress ALT C to View", kStepMs)) << screen->screenText();
  screen->sendKeys("\\WORK\\NOTES.TXT");
  screen->sendKeys("\x1b[B");  // Down: line 2
  screen->sendKeys("A:\r");
  ASSERT_TRUE(screen->waitForText("1 File(s) copied", kStepMs)) << screen->screenText();
  screen->sendKeys(" ");
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - FILE", kStepMs)) << screen->screenText();
  EXPECT_EQ(pc.read("../a/NOTES.TXT"), pc.read("WORK/NOTES.TXT"));

  // Alt H: the help page of File - Copy; Esc brings the panel back.
  screen->sendKeys("\x1bh");
  ASSERT_TRUE(screen->waitForText("(1) Above syntax is for Non-Shell environment.", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(7, 33, 5), "COPY ");
  screen->sendKeys("\x1b[6~");
  ASSERT_TRUE(screen->waitForText("Global Filename Character", kStepMs)) << screen->screenText();
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitForText("Depress ALT C to View", kStepMs)) << screen->screenText();

  // Alt C hands over to the file manager with its copy operation; its Esc comes back to
  // this screen.
  screen->sendKeys("\x1b" "c");
  ASSERT_TRUE(screen->waitForText("FILE - COPY", kStepMs)) << screen->screenText();
  ASSERT_TRUE(screen->waitForText("SITE     TOM", kStepMs)) << screen->screenText();  // its listing is in
  screen->pump(500, 200);
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitForText("DOS COMMAND SHELL - FILE", kStepMs)) << screen->screenText();

  // Esc: X's sub menu (the configuration read again after the file manager).
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen); }, kStepMs)) << screen->screenText();
}

}  // namespace
}  // namespace vorn::e2e
