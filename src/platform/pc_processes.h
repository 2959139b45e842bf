#pragma once
// The programs of one PC live and die together. Each program of the PC ends its running
// child first when a signal ends it (SIGTERM, SIGHUP, and SIGINT sent by another
// process), waits for it, then restores what it owns and ends; every child is started to
// end when its parent does (PR_SET_PDEATHSIG), so that a PC killed outright leaves no
// program behind either.
#include <sys/types.h>

namespace vorn::platform {

// Installs the ending-signal handlers of a program of the PC. `restore` (may be null)
// runs in the handler once the child has ended; it must be async-signal-safe.
void CatchEndingSignals(void (*restore)());

// The child this program waits for now (0: none); its process group too when it leads
// one (a foreign program in a session of its own).
void SetRunningChild(pid_t pid, bool leadsGroup);

// A program that ends its login itself on a hang-up (the menu shell, which logs it as
// the end of a period): a SIGHUP that arrives while no child runs only sets what
// HangUpPending() reads, and the program's key loop ends it.
void DeferHangUp();
bool HangUpPending();

// Ends the whole PC, as a SIGTERM to vorn does: the program that owns the terminal
// (vorn) ends its children and gives the terminal back; without one, this program ends.
void EndThePc();

// In a just-forked child: end with `signal` when the parent ends; false when the parent
// has already gone (the child should exit then).
bool EndWithParent(pid_t parent, int signal);

}  // namespace vorn::platform
