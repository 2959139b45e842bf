#pragma once
// Small pieces the benchmarks share.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vorn::bench {

// Runs a program (looked up in PATH) with its output as ours and waits; its exit code,
// or -1 when it did not exit normally.
inline int RunAndWait(std::vector<std::string> argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> p;
    for (auto& a : argv) p.push_back(a.data());
    p.push_back(nullptr);
    execvp(p[0], p.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vorn::bench
