#include "platform/display.h"

#include <sys/wait.h>

#include <cerrno>

namespace vorn::platform {

int WaitForProgram(pid_t pid) {
  int status = 0;
  pid_t waited;
  do waited = ::waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  return waited == pid ? status : -1;
}

int Display::runForeignProgram(const std::function<pid_t(int ttyFd)>& start) {
  releaseTerminal();
  const pid_t pid = start(-1);
  const int status = pid > 0 ? WaitForProgram(pid) : -1;
  const int error = errno;
  reclaimTerminal();
  errno = error;
  return status;
}

}  // namespace vorn::platform
