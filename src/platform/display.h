#pragma once
// Where the text page is shown. The terminal display flushes only the cells that differ
// from the frame last flushed (kept in the PC state, shared by the PC's programs).
#include <sys/types.h>

#include <functional>
#include <memory>

#include "platform/pc_state.h"

namespace vorn::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Brings the shown frame up to date with the PC state's screen.
  virtual void present(PcState& state) = 0;
  // A foreign program is about to take the terminal: restore it to the user's settings.
  virtual void releaseTerminal() = 0;
  // The foreign program has ended: set the terminal up again; the next present repaints.
  virtual void reclaimTerminal() = 0;
  // Runs a foreign program: `start` starts it with ttyFd as its controlling terminal and
  // standard streams (-1: the terminal as this process has it) and gives its pid, or -1
  // with errno set. Returns the program's wait status, or -1 (errno set) when it could
  // not be started or waited for. By default the program gets the terminal released to
  // the user's settings and the screen is repainted afterwards.
  virtual int runForeignProgram(const std::function<pid_t(int ttyFd)>& start);
  // The display shows no colours (the PC's monochrome attributes only): the shell then
  // draws as for a monochrome display, whatever the site file says.
  virtual bool monochrome() const { return false; }
};

// Waits for a started program; its wait status, or -1 (errno set).
int WaitForProgram(pid_t pid);

// For tests and for runs without a terminal: nothing is shown, the buffer is the truth.
class HeadlessDisplay : public Display {
 public:
  void present(PcState& state) override {
    ++presents;
    state.shown = state.screen;
    state.shownValid = 1;
  }
  void releaseTerminal() override {}
  void reclaimTerminal() override {}
  int presents = 0;
};

}  // namespace vorn::platform
