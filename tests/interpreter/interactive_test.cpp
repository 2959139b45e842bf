// The DOS prompt: PROMPT codes, template keys, history, Esc, Ctrl+C and EXIT.
#include "interpreter_fixture.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"
#include "platform/site.h"

namespace vorn::interpreter::testing {
namespace {

using Interactive = InterpreterTest;

constexpr int kF1 = 59, kF3 = 61, kUp = 72, kDown = 80;

TEST_F(Interactive, TemplateKeysHistoryAndExit) {
  pc.keyboard.keys("ECHO hi\r");
  pc.keyboard.extended(kF3).keys("!\r");                       // the whole last line, then more
  pc.keyboard.extended(kF1).extended(kF1).keys("HO x\r");      // two characters of it
  pc.keyboard.keys("ERASE").key("\x1b").keys("ECHO y\x08z\r");  // Esc starts over; Backspace
  pc.keyboard.extended(kUp).extended(kUp).keys("\r");          // two lines back
  pc.keyboard.keys("DIR").key("\x03");                         // Ctrl+C gives up the line
  pc.keyboard.keys("EXIT\r").keys("ECHO never\r");
  interpreter->runInteractive();
  EXPECT_TRUE(interpreter->exitRequested());
  EXPECT_EQ(console.text,
            "C>ECHO hi\r\nhi\r\n"
            "\r\nC>ECHO hi!\r\nhi!\r\n"
            "\r\nC>ECHO x\r\nx\r\n"
            "\r\nC>ERASE\\\r\nECHO y\b \bz\r\nz\r\n"
            "\r\nC>ECHO z\b \b\b \b\b \b\b \b\b \b\b \bECHO x\r\nx\r\n"  // Up shows each line in turn
            "\r\nC>DIR^C\r\n"
            "C>EXIT\r\n");
}

// Up and Down walk the lines entered before and never past either end: Down with nothing
// recalled, or from the newest line, leaves the line as typed.
TEST_F(Interactive, UpAndDownStayWithinTheHistory) {
  struct Case {
    std::vector<std::string> before;  // lines entered first
    std::string arrows;               // U and D, after "ECHO X" is typed
    std::string echoed;
  };
  for (const Case& c : {Case{{}, "D", "X"}, Case{{}, "UDU", "X"},
                        Case{{"ONE"}, "D", "X"}, Case{{"ONE"}, "UD", "ONE"},
                        Case{{"ONE"}, "UUD", "ONE"}, Case{{"ONE"}, "DDU", "ONE"},
                        Case{{"ONE", "TWO"}, "UUD", "TWO"}, Case{{"ONE", "TWO"}, "UUUU", "ONE"},
                        Case{{"ONE", "TWO"}, "UUUDDD", "TWO"}, Case{{"ONE", "TWO"}, "DDDU", "TWO"}}) {
    SCOPED_TRACE(c.arrows + " after " + std::to_string(c.before.size()) + " lines");
    console.text.clear();
    Interpreter fresh(console);
    for (const std::string& line : c.before) pc.keyboard.keys("ECHO " + line + "\r");
    pc.keyboard.keys("ECHO X");
    for (char arrow : c.arrows) pc.keyboard.extended(arrow == 'U' ? kUp : kDown);
    pc.keyboard.keys("\r").keys("EXIT\r");
    fresh.runInteractive();
    const std::string tail = "\r\n" + c.echoed + "\r\n\r\nC>EXIT\r\n";
    ASSERT_GE(console.text.size(), tail.size()) << console.text;
    EXPECT_EQ(console.text.substr(console.text.size() - tail.size()), tail) << console.text;
  }
}

// A site's logout time ends the login at the DOS prompt as in the menus: a key within
// it keeps the prompt, a wait past it ends the prompt, and a batch file after it reads no
// more keys.
TEST_F(Interactive, TheSitesLogoutTimeEndsTheLoginAtThePrompt) {
  platform::Site site;
  site.settings.lockdown.logoutMinutes = 2;
  platform::InstallSite(site);
  pc.keyboard.keys("ECHO ONE").wait(119 * 1000).keys("\r");
  pc.keyboard.wait(121 * 1000).keys("ECHO NEVER\r");
  interpreter->runInteractive();
  EXPECT_TRUE(platform::pcState().loginEnded);
  EXPECT_NE(console.text.find("ONE\r\n"), std::string::npos) << console.text;
  EXPECT_EQ(console.text.find("NEVER"), std::string::npos) << console.text;
  run("PAUSE");  // takes no key: the keys left are never read
  EXPECT_FALSE(pc.keyboard.empty());
  platform::InstallSite(std::nullopt);
}

TEST_F(Interactive, PromptCodes) {
  run("CD \\");
  fs::create_directory(host("WORK"));
  run("CD WORK");
  run("PROMPT $p$g$_[$n$q$b$l$$]");
  pc.keyboard.keys("EXIT\r");
  interpreter->runInteractive();
  EXPECT_EQ(console.text, "C:\\WORK>\r\n[C=|<$]EXIT\r\n");
}

// The first prompt on the screen starts on a line of its own, but adds no blank line.
TEST_F(Interactive, FirstPromptOnTheScreenStartsOnAFreshLine) {
  auto rowText = [this](int row) {
    std::string text;
    for (int column = 0; column < platform::kColumns; ++column)
      text += static_cast<char>(pc.state().screen.at(row, column).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  struct Case {
    const char* before;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{"Enter EXIT to return", {"Enter EXIT to return", "C>EXIT"}},
                        Case{"done\r\n", {"done", "C>EXIT"}}, Case{"", {"C>EXIT", ""}}}) {
    SCOPED_TRACE(c.before);
    platform::ResetPcState(pc.state());
    platform::ScreenConsole screen;
    Interpreter onScreen(screen);
    screen.write(c.before);
    pc.keyboard.keys("EXIT\r");
    onScreen.runInteractive();
    EXPECT_EQ(rowText(0), c.rows[0]);
    EXPECT_EQ(rowText(1), c.rows[1]);
  }
}

TEST_F(Interactive, EndOfInputEndsThePrompt) {
  struct ClosedKeyboard : platform::Keyboard {
    std::optional<std::string> readKey(int) override { return std::nullopt; }
    bool endOfInput() const override { return true; }
  } closed;
  platform::Machine machine = platform::machine();
  machine.keyboard = &closed;
  platform::InstallMachine(machine);
  interpreter->runInteractive();
  EXPECT_EQ(console.text, "C>");
  machine.keyboard = &pc.keyboard;
  platform::InstallMachine(machine);
}

}  // namespace
}  // namespace vorn::interpreter::testing
