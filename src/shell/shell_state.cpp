/*
 * Holds the single ShellState object that g() hands out by reference.
 */
#include "shell/shell_state.h"

namespace vorn::shell {

namespace {
ShellState gState;
}

ShellState& g() { return gState; }
void ResetShellState() { gState = ShellState{}; }

}  // namespace vorn::shell
