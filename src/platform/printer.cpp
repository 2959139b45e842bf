#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/fd_io.h"

namespace vorn::platform {
namespace {

// The program a command line starts: its first word, looked up in PATH when bare.
bool CommandAvailable(const std::string& command) {
  std::istringstream words(command);
  std::string program;
  if (!(words >> program)) return false;
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

bool FilePrinter::ready() {
  if (path_.empty()) return false;
  if (::access(path_.c_str(), W_OK) == 0) return true;
  // Not there yet: ready when it can be created.
  std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  if (parent.empty()) parent = ".";
  return ::access(path_.c_str(), F_OK) != 0 && ::access(parent.c_str(), W_OK | X_OK) == 0;
}

bool FilePrinter::print(std::string_view bytes) {
  UniqueFd fd(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return false;
  const bool ok = WriteAllBytes(fd.get(), bytes);
  return ::close(fd.release()) == 0 && ok;  // a file system may report a failed write only here
}

bool CommandPrinter::ready() { return CommandAvailable(command_); }

bool CommandPrinter::print(std::string_view bytes) {
  // The command line is the user's own printer setting in pc.ini: running it through
  // the shell is the job. Its own output would spoil the screen, so it goes nowhere.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::dup2(readEnd.get(), 0);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1), ::dup2(null, 2);
    for (int s : {SIGINT, SIGQUIT, SIGPIPE}) ::signal(s, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  readEnd.reset();
  // A command that stops reading must not kill us with SIGPIPE.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  const bool ok = WriteAllBytes(writeEnd.get(), bytes);
  writeEnd.reset();  // the end of its input
  sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  pid_t waited;
  do waited = ::waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  return ok && waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vorn::platform
