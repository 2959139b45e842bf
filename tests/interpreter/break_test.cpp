// Ctrl+C while a command runs: seen between batch lines and on console output without
// waiting for the command to read a key; other keys pressed meanwhile stay queued.
#include "interpreter_fixture.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"

namespace vorn::interpreter::testing {
namespace {

using Break = InterpreterTest;

TEST_F(Break, BatchLinesThatPrintNothingStillStopAndTypedKeysStayQueued) {
  std::string batch = "@ECHO OFF\r\nECHO one\r\nPAUSE\r\n";
  for (int i = 0; i < 300; ++i) batch += "REM busy\r\n";
  batch += "ECHO end\r\n";
  write("BUSY.BAT", batch);
  // "x" is pressed while ECHO prints and must reach PAUSE; Ctrl+C comes during the REMs.
  pc.keyboard.keys("x").wait(20).key("\x03").keys("y");
  EXPECT_EQ(run("BUSY"), "one\r\nStrike a key when ready . . . \r\n^C\r\nTerminate batch job (Y/N)? Y\r\n");
  EXPECT_EQ(platform::pcState().breakRequested, 0);
}

TEST_F(Break, GotoLoopEndsOnCtrlC) {
  write("LOOP.BAT", "@ECHO OFF\r\n:top\r\nSET X=1\r\nGOTO top\r\n");
  pc.keyboard.wait(50).key("\x03").keys("n").wait(50).key("\x03").keys("y");
  EXPECT_EQ(run("LOOP"), "^C\r\nTerminate batch job (Y/N)? N\r\n^C\r\nTerminate batch job (Y/N)? Y\r\n");
}

TEST_F(Break, LongCommandsStopPartWay) {
  for (int i = 0; i < 120; ++i) write("MANY/F" + std::to_string(i) + ".TXT", "x");
  write("BIG.TXT", std::string(400 * 1024, 'a'));
  fs::create_directories(host("OUT"));
  struct Case {
    const char* line;
    const char* fullRunMarker;  // printed only when the command ran to its end
  };
  for (const Case& c : {Case{"DIR MANY", "bytes free"}, Case{"COPY MANY\\*.TXT OUT", "120 File(s) copied"},
                        Case{"TYPE BIG.TXT", nullptr}, Case{"FOR %F IN (MANY\\*.TXT) DO ECHO %F", "F119.TXT"},
                        Case{"ATTRIB MANY\\*.TXT", "F119.TXT"}}) {
    SCOPED_TRACE(c.line);
    pc.keyboard.wait(5).key("\x03");
    std::string out = run(c.line);
    // "^C" once: a utility does not show it again after the interpreter has.
    EXPECT_NE(out.find("^C\r\n"), std::string::npos);
    EXPECT_EQ(out.find("^C"), out.rfind("^C")) << out.substr(out.size() > 300 ? out.size() - 300 : 0);
    if (c.fullRunMarker) {
      EXPECT_EQ(out.find(c.fullRunMarker), std::string::npos);
    }
    EXPECT_LT(out.size(), 400u * 1024);
    EXPECT_TRUE(pc.keyboard.empty());
    platform::pcState().breakRequested = 0;
  }
  EXPECT_LT(std::distance(fs::directory_iterator(host("OUT")), fs::directory_iterator()), 120);
}

}  // namespace
}  // namespace vorn::interpreter::testing
