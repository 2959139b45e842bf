#pragma once
// Where the text page is shown. The terminal display flushes only the cells that differ
// from the frame last flushed (kept in the PC state, shared by the PC's programs).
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
};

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
