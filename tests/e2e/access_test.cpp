// A guarded sub-menu item in the pseudo-terminal: the password entry (wrong, then
// right, never shown in the clear), the required identification, the launch through
// 00.BAT and back, and the activity log and flag files it leaves.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>

#include "e2e/demo_pc.h"
#include "e2e/terminal_keys.h"

namespace vorn::e2e {
namespace {

using namespace keys;

// System password set, item E1 guarded by OPEN, identification required, the expanded
// activity log on.
std::string GuardedSite() {
  return SiteText("password = \"MASTER\"\n",
                  "activity_log = true\n"
                  "expanded_log = \"2\"\n"
                  "identification = \"required\"\n"
                  "default_identification = \"FRONT DESK\"\n"
                  "log_non_identified = false\n",
                  "[activity.E]\n"
                  "title = \"Office Tools\"\n"
                  "\n[activity.E.item.1]\n"
                  "title = \"Copy the Readme\"\n"
                  "directory = 'C:\\DOCS'\n"
                  "command = \"COPY README.TXT SEEN.TXT\"\n"
                  "password = \"OPEN\"\n");
}

bool SubMenuEShown(const PtyScreen& screen) { return screen.text(3, 36, 10) == "Sub Menu E"; }
bool PasswordEntryShown(const PtyScreen& screen) { return screen.text(3, 2, 22) == "Menu/Activity Password"; }
bool IdentificationEntryShown(const PtyScreen& screen) {
  return screen.text(4, 2, 23) == "Activity Identification";
}

// Splits a log file into its lines; each must end with CR LF.
std::vector<std::string> CrLfLines(const std::string& text, bool& allCrLf) {
  std::vector<std::string> lines;
  allCrLf = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      allCrLf = false;
      lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    if (line.empty() || line.back() != '\r') allCrLf = false;
    else line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(AccessTest, GuardedItemAsksPasswordAndIdentificationThenLaunchesAndLogs) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  ASSERT_EQ(pc.setSite(GuardedSite()), "");

  auto screen = pc.boot();
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  // The password of the item is wanted, not one of the activity (it has none).
  screen->sendKeys("e");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuEShown(*screen); }, kStepMs)) << screen->screenText();

  // Esc in the password entry goes back to the sub menu and launches nothing.
  screen->sendKeys("1");
  ASSERT_TRUE(screen->waitUntil([&] { return PasswordEntryShown(*screen); }, kStepMs)) << screen->screenText();
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuEShown(*screen); }, kStepMs)) << screen->screenText();
  EXPECT_EQ(pc.read("SHELL/00.BAT").value_or(""), "");

  screen->sendKeys("1");
  ASSERT_TRUE(screen->waitUntil([&] { return PasswordEntryShown(*screen); }, kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(1, 1, 80), std::string(33, ' ') + "COPY THE README" + std::string(32, ' '));
  EXPECT_TRUE(screen->cursorVisible());

  // A wrong password: shown masked, refused with the blinking notice.
  screen->sendKeys("wrong");
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(3, 44, 1) != " "; }, kStepMs)) << screen->screenText();
  const std::string masked = screen->text(3, 40, 8);
  EXPECT_EQ(masked.substr(5), "   ");
  for (char c : masked.substr(0, 5)) EXPECT_TRUE(c != ' ' && !std::isalpha(static_cast<unsigned char>(c))) << masked;
  EXPECT_EQ(masked.find_first_not_of(masked[0], 0), 5u) << "one mask character per typed character";
  screen->sendKeys("\r");
  ASSERT_TRUE(screen->waitForText("Password Error", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(3, 49, 31), "        Password Error         ");
  EXPECT_TRUE(screen->blinking(3, 57));
  EXPECT_TRUE(PasswordEntryShown(*screen)) << "a wrong password keeps the user in the entry";
  EXPECT_EQ(screen->screenText().find("WRONG"), std::string::npos);
  EXPECT_EQ(screen->screenText().find("wrong"), std::string::npos);

  // The right one, typed over the old entry from its first column; the next edit puts
  // the message area back.
  screen->sendKeys(kHome);
  screen->sendKeys("open");
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(3, 44, 1) == " " && screen->text(3, 43, 1) != " "; },
                                kStepMs))
      << screen->screenText();
  EXPECT_EQ(screen->screenText().find("Password Error"), std::string::npos) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("OPEN"), std::string::npos);
  EXPECT_EQ(screen->screenText().find("open"), std::string::npos);
  screen->sendKeys("\r");

  // Identification is required: a blank code is refused, a typed one taken.
  ASSERT_TRUE(screen->waitUntil([&] { return IdentificationEntryShown(*screen); }, kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(4, 55, 25), " Identification Required ");
  screen->sendKeys("\r");
  ASSERT_TRUE(screen->waitForText("Identification Error", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(4, 55, 25), "  Identification Error   ");
  EXPECT_TRUE(screen->blinking(4, 60));
  screen->sendKeys("tester");
  ASSERT_TRUE(screen->waitForText("TESTER", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->text(4, 40, 14), "TESTER        ");
  screen->sendKeys("\r");

  // The launch: 00.BAT runs the copy and VORN brings the shell back.
  ASSERT_TRUE(screen->waitUntil([&] { return pc.read("DOCS/SEEN.TXT").has_value() && MainMenuShown(*screen); },
                                kBootMs))
      << screen->screenText();
  EXPECT_EQ(pc.read("DOCS/SEEN.TXT"), pc.read("DOCS/README.TXT"));
  EXPECT_EQ(pc.read("SHELL/00.BAT"),
            "C:\r\nCD\\DOCS\r\nCOPY README.TXT SEEN.TXT\r\nCLS\r\nC:\r\nCD\\SHELL\r\nVORN\r\n");

  // The log: shell start; period end and the activity line of the launch; period end
  // and shell start when the shell came back. The flag says an activity is open.
  EXPECT_EQ(pc.read("SYS/VNX-L001"), " 1 \r\n");
  const std::string log = pc.read("SYS/VNX-L002").value_or("");
  bool allCrLf = false;
  const std::vector<std::string> lines = CrLfLines(log, allCrLf);
  EXPECT_TRUE(allCrLf) << log;
  ASSERT_EQ(lines.size(), 5u) << log;
  const std::string date = R"(\d\d-\d\d-\d{4})", time = R"(\d\d:\d\d:\d\d)";
  const std::regex shellStart("Z0" + date + time + R"(\*\* DOS VORN \*\*)");
  const std::regex periodEnd(R"(\*\*)" + date + time);
  const std::regex activity("E1" + date + time + "TESTER        ");
  EXPECT_TRUE(std::regex_match(lines[0], shellStart)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], periodEnd)) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], activity)) << lines[2];
  EXPECT_EQ(lines[2].size(), 34u);
  EXPECT_TRUE(std::regex_match(lines[3], periodEnd)) << lines[3];
  EXPECT_TRUE(std::regex_match(lines[4], shellStart)) << lines[4];
  EXPECT_EQ(lines[1].substr(2), lines[2].substr(2, 18)) << "the period ends as the activity starts";

  // The typed passwords are nowhere in the clear.
  for (const char* file : {"SYS/VNX-L002", "SHELL/00.BAT", "SHELL/VN5-S001", "SHELL/VN5-S002"}) {
    const std::string content = pc.read(file).value_or("");
    EXPECT_EQ(content.find("OPEN"), std::string::npos) << file;
    EXPECT_EQ(content.find("MASTER"), std::string::npos) << file;
  }
  EXPECT_EQ(screen->text(25, 1, 5), "  F 1");
}

}  // namespace
}  // namespace vorn::e2e
