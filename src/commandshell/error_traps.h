#pragma once
// The error traps of the DOS command shell: before an operation that can fail at the
// system level the shell selects a trap; a failure under it never ends the program and
// never retries, it only records a status or a message number (and may show the
// message), and the shell goes on with the next step.
#include "commandshell/command_shell_state.h"

namespace vorn::commandshell {

void SelectTrap(Trap trap);
void RemoveTrap();
// A failed operation under the trap in force; dosError is the DOS error number (a
// device failure turns the directory traps' status into 5).
void TrapFailure(int dosError);

}  // namespace vorn::commandshell
