#pragma once
// Runs a foreign program on a pseudo-terminal of the PC's 80x25 size and relays between
// it and the real terminal, which stays in raw mode on the alternate screen. The
// program's output scrolls inside the PC screen and is kept in the PC state afterwards.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/pc_state.h"

namespace vorn::platform {

struct TerminalCapabilities;

struct RelayTerminal {
  int inFd;
  int outFd;
  const TerminalCapabilities& caps;
  std::function<bool(const std::string&)> write;  // to the real terminal
};

// nullopt when the relay cannot be set up (not a terminal, no pseudo-terminal): nothing
// was started or written. Otherwise the program's wait status, or -1 (errno set) when it
// could not be started. On return the PC screen holds what the program left; the
// caller resets the terminal's scroll region and repaints.
std::optional<int> RelayForeignProgram(PcState& state, const RelayTerminal& terminal,
                                       const std::function<pid_t(int ttyFd)>& start);

}  // namespace vorn::platform
