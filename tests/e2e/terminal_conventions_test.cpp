// What reaches the terminal under the settings users make: TERM, NO_COLOR, the locale's
// character set and --cp437, read from the bytes the PC sends to the main menu.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {

// SGR parameters that set a colour (30-49, 90-107), and those of bright colours (90-107,
// or 256-colour indexes 8-15).
struct Colours {
  int any = 0, bright = 0;
};
Colours ColourSettings(const std::string& bytes) {
  static const std::regex sgr("\x1b\\[([0-9;:]*)m");
  Colours found;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
    std::vector<int> numbers;
    std::stringstream parameters((*it)[1].str());
    for (std::string p; std::getline(parameters, p, ';');) numbers.push_back(p.empty() ? 0 : std::atoi(p.c_str()));
    for (size_t i = 0; i < numbers.size(); ++i) {
      const int n = numbers[i];
      if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) ++found.any;
      if (n >= 90 && n <= 107) ++found.bright;
      if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5 && numbers[i + 2] >= 8) ++found.bright;
    }
  }
  return found;
}

// UTF-8 of the box-drawing and block characters (U+2500 to U+259F).
bool HasUtf8LineDrawing(const std::string& bytes) {
  return bytes.find("\xE2\x94") != std::string::npos || bytes.find("\xE2\x95") != std::string::npos ||
         bytes.find("\xE2\x96") != std::string::npos;
}
bool HasHighBytes(const std::string& bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return true;
  return false;
}

enum class Drawing { Utf8, Ascii, Cp437 };

struct Environment {
  const char* name;
  std::map<std::string, std::string> variables;
  std::vector<std::string> options;
  bool colours;        // colour sequences reach the terminal
  bool brightColours;  // as colours of their own (else as bold)
  Drawing drawing;
};

class TerminalConventions : public ::testing::TestWithParam<Environment> {};

TEST_P(TerminalConventions, MainMenuReachesTheTerminalAsItsSettingsAsk) {
  const Environment& e = GetParam();
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  auto screen = pc.boot(25, 80, e.variables, e.options);
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  screen->pump(300, 200);
  const std::string& bytes = screen->output();

  const Colours colours = ColourSettings(bytes);
  if (e.colours) EXPECT_GT(colours.any, 0);
  else EXPECT_EQ(colours.any, 0) << "colour settings reached a terminal that is to get none";
  if (e.colours && !e.brightColours) {
    EXPECT_EQ(colours.bright, 0);
  }
  if (!e.colours) {
    EXPECT_NE(bytes.find("\x1b[1m"), std::string::npos) << "bright text shown as bold";
  }

  EXPECT_NE(bytes.find("\x1b[?1049h"), std::string::npos) << "the alternate screen";
  switch (e.drawing) {
    case Drawing::Utf8:
      EXPECT_TRUE(HasUtf8LineDrawing(bytes));
      break;
    case Drawing::Ascii:
      EXPECT_FALSE(HasHighBytes(bytes)) << "bytes beyond ASCII for an ASCII terminal";
      EXPECT_EQ(screen->text(10, 1, 1), "|") << screen->screenText();  // the frame's side bar keeps its place
      break;
    case Drawing::Cp437:
      EXPECT_FALSE(HasUtf8LineDrawing(bytes));
      EXPECT_NE(bytes.find('\xDD'), std::string::npos) << "the side bar's CP437 byte";
      break;
  }
  // The hidden cursor rests on the prompt of the main menu.
  EXPECT_FALSE(screen->cursorVisible());
  EXPECT_EQ(screen->cursorRow(), 25);
  EXPECT_EQ(screen->cursorColumn(), 32);
}

const std::string kIso88591 = "en_US.ISO-8859-1";

INSTANTIATE_TEST_SUITE_P(
    Environments, TerminalConventions,
    ::testing::Values(
        Environment{"Xterm256", {}, {}, true, true, Drawing::Utf8},
        Environment{"NoColor", {{"NO_COLOR", "1"}}, {}, false, false, Drawing::Utf8},
        Environment{"Vt100", {{"TERM", "vt100"}}, {}, false, false, Drawing::Utf8},
        Environment{"Linux", {{"TERM", "linux"}}, {}, true, false, Drawing::Utf8},
        Environment{"Screen", {{"TERM", "screen"}}, {}, true, false, Drawing::Utf8},
        Environment{"Tmux256", {{"TERM", "tmux-256color"}}, {}, true, true, Drawing::Utf8},
        Environment{"LangC", {{"LANG", "C"}}, {}, true, true, Drawing::Ascii},
        Environment{"LangCUtf8", {{"LANG", "C.UTF-8"}}, {}, true, true, Drawing::Utf8},
        // Whether or not this system has the locale, its character set is not UTF-8.
        Environment{"LangIso88591", {{"LANG", kIso88591}}, {}, true, true, Drawing::Ascii},
        Environment{"LcAllOverLang", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, {}, true, true, Drawing::Ascii},
        Environment{"Cp437", {}, {"--cp437"}, true, true, Drawing::Cp437}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that cannot place the cursor gets no byte of the PC; the one line on
// standard error says which terminal is needed.
TEST(TerminalConventions, TerminalsWithoutCursorAddressingAreRefusedWithOneLine) {
  for (const char* term : {"dumb", ""}) {
    DemoPc pc;
    ASSERT_TRUE(pc.ok()) << pc.failure();
    auto screen = pc.boot(25, 80, {{"TERM", term}});
    const std::optional<int> code = screen->waitForExit(kBootMs);
    ASSERT_TRUE(code.has_value()) << term;
    EXPECT_EQ(*code, 1) << term;
    const std::string& bytes = screen->output();
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << term << ": " << bytes;
    EXPECT_NE(bytes.find("needs a terminal with cursor addressing"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(*term ? "TERM is dumb" : "TERM is not set"), std::string::npos) << bytes;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1) << bytes;
  }
}

// The sub menu's hidden cursor rests on its title, above its items.
TEST(TerminalConventions, HiddenCursorFollowsTheMenuShown) {
  DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.failure();
  auto screen = pc.boot();
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(3, 36, 10) == "Sub Menu X"; }, kBootMs)) << screen->screenText();
  screen->pump(300, 200);
  EXPECT_FALSE(screen->cursorVisible());
  EXPECT_EQ(screen->cursorRow(), 3);
  EXPECT_EQ(screen->cursorColumn(), 36);
}

}  // namespace
}  // namespace vorn::e2e
