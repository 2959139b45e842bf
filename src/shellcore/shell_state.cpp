/*
 * Holds one static state; a reset assigns over it, so references stay valid.
 */
#include "shellcore/shell_state.h"

namespace vorn::shellcore {

namespace {
ShellState gState;
}

ShellState& shellState() { return gState; }
void ResetShellState() { gState = ShellState{}; }

}  // namespace vorn::shellcore
