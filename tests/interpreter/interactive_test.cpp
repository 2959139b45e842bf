// The DOS prompt: PROMPT codes, template keys, history, Esc, Ctrl+C and EXIT.
#include "interpreter_fixture.h"
#include "platform/keyboard.h"

namespace vorn::interpreter::testing {
namespace {

using Interactive = InterpreterTest;

constexpr int kF1 = 59, kF3 = 61, kUp = 72;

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
