#pragma once
// Sets the terminal up for a PC. The first program of the PC that finds no living owner
// becomes the owner: it saves the user's settings in the PC state, switches to raw input
// and the alternate screen, and restores the terminal on every way out (exit, signals,
// crashes). The PC's other programs (its children) use the terminal as it is.
#include <termios.h>

#include "platform/pc_state.h"
#include "platform/terminal_display.h"

namespace vorn::platform {

// Raw input for the PC keyboard: no echo, no line editing, no signals from keys (Ctrl+C
// arrives as byte 3), no flow control; output processing is kept for stray text.
struct termios RawTerminalMode(const struct termios& user);

class TerminalSession {
 public:
  TerminalSession(PcState& state, const TerminalCapabilities& caps, int inFd = 0, int outFd = 1);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool owner() const { return owner_; }
  // The owner gives the terminal back to the user now; later calls do nothing.
  void restore();

 private:
  bool owner_ = false;
};

}  // namespace vorn::platform
