#pragma once
// The DOS command shell on a headless PC: drive C: with the home directory C:\SHELL and
// a removable, empty drive A:, the site of the shell tests, and command lines run by our
// interpreter inside the test (the lines are recorded; PAUSE and the MORE filter, which
// wait for keys, are left out).
#include <string>
#include <vector>

#include "platform/machine.h"
#include "shell/shell_fixture.h"

namespace vorn::commandshell::testing {

using namespace shell;
using namespace shell::testing;

class CommandShellTest : public ShellTest {
 protected:
  CommandShellTest();
  ~CommandShellTest() override;

  // Opens screen `screen` as item 1 to 3 of X's sub menu does and runs the shell with
  // the keys queued so far, followed by Esc (unless `leave` is false); false when the
  // shell did not end with Esc (the key script ran out, or Alt B, C, D, M).
  bool runShell(int screen, bool leave = true);
  // Queues a function key (1 to 9), an extended key, typed text, Enter.
  void fkey(int n) { pc.keyboard.extended(58 + n); }
  void ext(int scan) { pc.keyboard.extended(scan); }
  void type(const std::string& text) { pc.keyboard.keys(text); }
  void enter() { pc.keyboard.key("\r"); }

  // Runs command c once with the entry lines as given (the way Enter does), on the
  // screen of c, starting in startPath (or the home directory). The message shown, if
  // any, is on row 12; `lines` holds the command lines run.
  void runCommand(int c, const std::string& line1, const std::string& line2, bool setAttributes = false);
  // The message row, without the blanks around the text.
  std::string messageRow() const;

  fs::path a, b;  // drives A: and B:
  std::string startPath;
  SiteConfig site;
  std::vector<std::string> lines;  // command lines run, in order
  std::string dosOutput;           // what they wrote to the screen
  int interactiveRuns = 0;
  std::string screenAtPrompt;  // rows 1 to 7 when the interactive interpreter started
  bool wanderAtThePrompt = false;  // the interactive interpreter goes to the root of C:
};

}  // namespace vorn::commandshell::testing
