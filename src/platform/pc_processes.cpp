#include "platform/pc_processes.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ending_cleanup.h"
#include "platform/pc_state.h"

namespace vorn::platform {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};
// How long a child is given to end after the signal is passed on, before it is killed.
constexpr int kChildGraceMs = 3000;

volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gChildLeadsGroup = 0;
volatile sig_atomic_t gDeferHangUp = 0;
volatile sig_atomic_t gHangUp = 0;
void (*gRestore)() = nullptr;

void SleepMs(int ms) {
  struct timespec t {0, ms * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Passes the signal on to the running child and waits for it (async-signal-safe).
void EndChild(int signal) {
  const pid_t child = gChild;
  if (child <= 0) return;
  ::kill(child, signal);
  if (gChildLeadsGroup) ::kill(-child, signal);
  for (int waited = 0;; waited += 10) {
    const pid_t done = ::waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (waited >= kChildGraceMs) {
      ::kill(child, SIGKILL);
      if (gChildLeadsGroup) ::kill(-child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      break;
    }
    SleepMs(10);
  }
  gChild = 0;
}

void OnEndingSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // Ctrl+C typed on a terminal reaches the whole foreground group by itself: while a
  // child runs it is the child's (as system() has it), not the end of the PC.
  if (signal == SIGINT && info && info->si_code == SI_KERNEL && gChild > 0) {
    errno = savedErrno;
    return;
  }
  if (signal == SIGHUP && gDeferHangUp && gChild <= 0) {
    gHangUp = 1;
    errno = savedErrno;
    return;
  }
  EndChild(signal);
  if (gRestore) gRestore();
  RunEndingCleanups();
  struct sigaction reset {};
  reset.sa_handler = SIG_DFL;
  sigemptyset(&reset.sa_mask);
  sigaction(signal, &reset, nullptr);
  errno = savedErrno;
  ::raise(signal);  // the default action follows once this handler returns
}

}  // namespace

void DeferHangUp() { gDeferHangUp = 1; }
bool HangUpPending() { return gHangUp != 0; }

void CatchEndingSignals(void (*restore)()) {
  if (restore) gRestore = restore;
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup)
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_SIGINFO;
    sigaction(signal, &action, nullptr);
  }
}

void SetRunningChild(pid_t pid, bool leadsGroup) {
  gChild = 0;
  gChildLeadsGroup = leadsGroup ? 1 : 0;
  gChild = pid;
}

void EndThePc() {
  const pid_t owner = static_cast<pid_t>(pcState().terminalOwnerPid);
  if (owner > 0 && owner != ::getpid() && ::kill(owner, SIGTERM) == 0) return;
  ::raise(SIGTERM);
}

bool EndWithParent(pid_t parent, int signal) {
  if (::prctl(PR_SET_PDEATHSIG, signal) != 0) return true;  // no such facility: live on
  return ::getppid() == parent;
}

}  // namespace vorn::platform
