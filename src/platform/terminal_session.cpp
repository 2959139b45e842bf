#include "platform/terminal_session.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fd_io.h"
#include "platform/pc_processes.h"

namespace vorn::platform {
namespace {

// Everything the restore needs, prepared beforehand so that a signal handler can use it:
// only tcsetattr and write run there, both async-signal-safe.
struct RestorePlan {
  volatile sig_atomic_t armed = 0;
  int inFd = 0;
  int outFd = 1;
  struct termios user {};
  char bytes[512];
  size_t length = 0;
  PcState* state = nullptr;
};
RestorePlan gPlan;

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void RestoreNow() {
  if (!gPlan.armed) return;
  gPlan.armed = 0;
  ::tcsetattr(gPlan.inFd, TCSADRAIN, &gPlan.user);
  WriteAllBytes(gPlan.outFd, std::string_view(gPlan.bytes, gPlan.length));
  if (gPlan.state) {
    gPlan.state->terminalShared = 0;
    gPlan.state->terminalOwnerPid = 0;
    gPlan.state->shownValid = 0;
  }
}

void OnCrashSignal(int signal) {
  const int savedErrno = errno;
  RestoreNow();
  errno = savedErrno;
  // The handler was reset on entry (SA_RESETHAND): the signal now takes its default
  // action once this handler returns.
  ::raise(signal);
}

void InstallCrashHandler(int signal) {
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

// A small process that gives the terminal back when the owner dies without doing it
// itself (SIGKILL, say): the kernel tells it of the owner's death (PR_SET_PDEATHSIG), and
// the shared state tells whether the owner still held the terminal then. Everything it
// needs is prepared before the fork; after it only system calls run.
void StartTerminalGuard() {
  const pid_t owner = ::getpid();
  sigset_t all, before;
  sigfillset(&all);
  // Blocked from before the fork, so that the owner's death cannot come unnoticed.
  ::sigprocmask(SIG_BLOCK, &all, &before);
  const pid_t pid = ::fork();
  if (pid != 0) {
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  // Holds nothing of the PC but the terminal and the shared state's mapping.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != gPlan.inFd && fd != gPlan.outFd) ::close(fd);
  ::setpgid(0, 0);  // a signal to the owner's process group does not reach it
  if (::prctl(PR_SET_PDEATHSIG, SIGUSR1) != 0) ::_exit(0);
  if (::getppid() == owner) {
    sigset_t death;
    sigemptyset(&death);
    sigaddset(&death, SIGUSR1);
    while (::sigwaitinfo(&death, nullptr) < 0 && errno == EINTR) {
    }
  }
  // Every other signal stays blocked: SIGTTOU among them, so the terminal can be set from
  // outside its foreground group.
  if (gPlan.state && gPlan.state->terminalOwnerPid == owner) RestoreNow();
  ::_exit(0);
}

bool ProcessAlive(int32_t pid) {
  if (pid <= 0) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

struct termios RawTerminalMode(const struct termios& user) {
  struct termios raw = user;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalSession::TerminalSession(PcState& state, const TerminalCapabilities& caps, int inFd, int outFd) {
  const int32_t self = static_cast<int32_t>(::getpid());
  // A program that replaced the owner in place (exec) keeps its pid and its duty.
  const bool inherited = state.terminalOwnerPid == self;
  if (!inherited && ProcessAlive(state.terminalOwnerPid)) return;  // a child of the PC
  owner_ = true;

  // Settings saved by an owner that died are still the user's; the terminal's present
  // ones may be our own raw mode.
  if (!state.userTerminalValid && ::tcgetattr(inFd, &state.userTerminal) == 0) state.userTerminalValid = 1;

  std::string restoreBytes = TerminalRestoreBytes(caps);
  gPlan.armed = 0;
  gPlan.inFd = inFd;
  gPlan.outFd = outFd;
  gPlan.user = state.userTerminal;
  gPlan.length = std::min(restoreBytes.size(), sizeof gPlan.bytes);
  std::memcpy(gPlan.bytes, restoreBytes.data(), gPlan.length);
  gPlan.state = &state;

  if (!inherited) {
    struct termios raw = RawTerminalMode(state.userTerminal);
    ::tcsetattr(inFd, TCSADRAIN, &raw);
    std::string setup = caps.enterScreen + caps.hideCursor + caps.saveTitle;
    state.titleCaps = 0;
    // A failure needs nothing more: the display repaints in full and reports its own.
    WriteAllBytes(outFd, setup);
    state.shownValid = 0;
  }
  state.terminalOwnerPid = self;
  state.terminalShared = 1;
  if (state.userTerminalValid) gPlan.armed = 1;
  static bool guardStarted = false;
  if (gPlan.armed && !inherited && !guardStarted && PcStateShared()) {
    StartTerminalGuard();
    guardStarted = true;
  }

  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(RestoreNow);
    atExitInstalled = true;
  }
  // The PC's programs end first, then the terminal is restored, once.
  CatchEndingSignals(RestoreNow);
  for (int s : kCrashSignals) InstallCrashHandler(s);
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::restore() {
  if (owner_) RestoreNow();
}

}  // namespace vorn::platform
