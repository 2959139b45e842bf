#include "platform/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/fd_io.h"
#include "platform/machine.h"
#include "platform/pc_processes.h"
#include "platform/pc_state.h"

namespace vorn::platform {
namespace {

constexpr size_t kLongestStubLine = 4096;

}  // namespace

std::optional<std::filesystem::path> StubTarget(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  char head[2] = {};
  if (!in.read(head, 2) || head[0] != '#' || head[1] != '!') return std::nullopt;
  std::string line;
  char c;
  while (in.get(c) && c != '\n' && c != '\r') {
    line += c;
    if (line.size() > kLongestStubLine) return std::nullopt;
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  std::filesystem::path target(line);
  if (!target.is_absolute()) return std::nullopt;
  return target;
}

namespace {

struct Launch {
  std::filesystem::path executable;  // what is executed
  std::vector<std::string> argv;
  bool own = false;
};

Launch Prepare(const HostCommand& command) {
  Launch launch;
  std::error_code ec;
  std::filesystem::path program = std::filesystem::absolute(command.program, ec);
  if (ec) program = command.program;
  launch.executable = ResolveProgram(program);
  launch.own = IsOwnProgram(launch.executable);
  launch.argv.push_back(launch.executable.string());
  for (const std::string& a : command.args) launch.argv.push_back(a);
  return launch;
}

std::vector<char*> ArgvPointers(std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return pointers;
}

void ResetChildSignals() {
  for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP}) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void WriteErrnoAndExit(int fd, int error) {
  WriteAllBytes(fd, std::string_view(reinterpret_cast<const char*>(&error), sizeof error));
  ::_exit(127);
}

}  // namespace

std::filesystem::path OwnProgramDirectory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path();
}

bool IsOwnProgram(const std::filesystem::path& executable) {
  std::error_code ec;
  const std::filesystem::path own = std::filesystem::weakly_canonical(OwnProgramDirectory(), ec);
  if (ec || own.empty()) return false;
  const std::filesystem::path target = std::filesystem::canonical(executable, ec);
  if (ec) return false;
  return target.parent_path() == own && std::filesystem::is_regular_file(target, ec);
}

std::filesystem::path ResolveProgram(const std::filesystem::path& file) {
  // Only a "#!" line naming one of our own programs makes a stub: a host script
  // ("#!/bin/sh") must run as the script it is.
  if (auto target = StubTarget(file); target && IsOwnProgram(*target)) return *target;
  return file;
}

bool WriteProgramStub(const std::filesystem::path& stubFile, const std::filesystem::path& executable) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(executable, ec);
  if (ec) return false;
  const std::string content = "#!" + target.string() + "\n";
  // A stub that already points at the executable is left alone: every start of a PC
  // refreshes its stubs, and most find nothing to do.
  if (std::ifstream existing(stubFile, std::ios::binary); existing) {
    std::string old(content.size() + 1, '\0');
    existing.read(old.data(), static_cast<std::streamsize>(old.size()));
    if (existing.gcount() == static_cast<std::streamsize>(content.size()) && old.compare(0, content.size(), content) == 0 &&
        ::access(stubFile.c_str(), X_OK) == 0)
      return true;
  }
  const UniqueFd directory(::open(stubFile.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return false;
  const int error = ReplaceFileAt(directory.get(), stubFile.filename().string(), content, 0755);
  errno = error;
  return error == 0;
}

int RunHostProgram(const HostCommand& command, int* endedBySignal) {
  if (endedBySignal) *endedBySignal = 0;
  Launch launch = Prepare(command);
  std::vector<char*> argv = ArgvPointers(launch.argv);
  const std::string directory = command.directory.string();

  // Starts the program with tty (when given) as its controlling terminal and standard
  // streams under the command's own redirections; the pid, or -1 with errno set.
  const pid_t parent = ::getpid();
  auto start = [&](int tty) -> pid_t {
    // The child reports a failed start through this pipe; a successful exec closes it.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    UniqueFd reportRead(ends[0]), reportWrite(ends[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
      reportRead.reset();
      ResetChildSignals();
      // A program of the PC ends with the program that started it: ours pass the end on
      // to their own children, a foreign one is hung up as its terminal would be.
      if (!EndWithParent(parent, launch.own ? SIGTERM : SIGHUP)) ::_exit(127);
      if (tty >= 0) {
        if (::setsid() < 0 || ::ioctl(tty, TIOCSCTTY, 0) < 0) WriteErrnoAndExit(reportWrite.get(), errno);
        for (int fd : {0, 1, 2})
          if (::dup2(tty, fd) < 0) WriteErrnoAndExit(reportWrite.get(), errno);
      }
      if (command.stdinFd >= 0 && ::dup2(command.stdinFd, 0) < 0) WriteErrnoAndExit(reportWrite.get(), errno);
      if (command.stdoutFd >= 0 && ::dup2(command.stdoutFd, 1) < 0) WriteErrnoAndExit(reportWrite.get(), errno);
      if (!directory.empty() && ::chdir(directory.c_str()) != 0) WriteErrnoAndExit(reportWrite.get(), errno);
      ::execv(argv[0], argv.data());
      WriteErrnoAndExit(reportWrite.get(), errno);
    }
    const int forkError = errno;
    reportWrite.reset();  // the child's copy alone is left: its exec ends the report
    if (pid < 0) {
      errno = forkError;
      return -1;
    }
    int childError = 0;
    ssize_t n;
    do n = ::read(reportRead.get(), &childError, sizeof childError);
    while (n < 0 && errno == EINTR);
    reportRead.reset();
    if (n == static_cast<ssize_t>(sizeof childError)) {
      WaitForProgram(pid);
      errno = childError;
      return -1;
    }
    SetRunningChild(pid, tty >= 0);
    return pid;
  };

  // While the program runs, Ctrl+C and Ctrl+\ typed on a shared terminal are the
  // program's (unless this program handles them itself: a program of the PC passes a
  // SIGINT sent to it on to the child).
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, nullptr, &oldInt);
  sigaction(SIGQUIT, nullptr, &oldQuit);
  if (oldInt.sa_handler == SIG_DFL) sigaction(SIGINT, &ignore, nullptr);
  sigaction(SIGQUIT, &ignore, nullptr);

  // A Ctrl+C the program reads is the program's: it ends what that program does and is
  // not left pending for this one.
  const uint8_t breakBefore = pcState().breakRequested;
  int status = -1;
  if (launch.own) {
    // The system's own programs share the terminal as it is set up.
    const pid_t pid = start(-1);
    status = pid > 0 ? WaitForProgram(pid) : -1;
  } else {
    status = machine().display->runForeignProgram(start);
  }
  const int error = errno;
  SetRunningChild(0, false);
  pcState().breakRequested = breakBefore;

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (status == -1) {
    errno = error;
    return -1;
  }
  if (WIFSIGNALED(status) && endedBySignal) *endedBySignal = WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void ExecHostProgram(const HostCommand& command) {
  Launch launch = Prepare(command);
  std::vector<char*> argv = ArgvPointers(launch.argv);
  // Keep what is needed to carry on here if the program cannot be started.
  const UniqueFd savedIn(command.stdinFd >= 0 ? ::fcntl(0, F_DUPFD_CLOEXEC, 0) : -1);
  const UniqueFd savedOut(command.stdoutFd >= 0 ? ::fcntl(1, F_DUPFD_CLOEXEC, 0) : -1);
  const UniqueFd savedDirectory(command.directory.empty() ? -1 : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));

  if (!launch.own) machine().display->releaseTerminal();
  bool ready = true;
  if (command.stdinFd >= 0 && ::dup2(command.stdinFd, 0) < 0) ready = false;
  if (ready && command.stdoutFd >= 0 && ::dup2(command.stdoutFd, 1) < 0) ready = false;
  if (ready && !command.directory.empty() && ::chdir(command.directory.c_str()) != 0) ready = false;
  if (ready) ::execv(argv[0], argv.data());

  const int error = errno;
  if (savedIn) ::dup2(savedIn.get(), 0);
  if (savedOut) ::dup2(savedOut.get(), 1);
  if (savedDirectory && ::fchdir(savedDirectory.get()) != 0) { /* the directory we came from is gone */ }
  if (!launch.own) machine().display->reclaimTerminal();
  errno = error;
}

}  // namespace vorn::platform
