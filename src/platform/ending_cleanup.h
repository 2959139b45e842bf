#pragma once
// What a program has under way that must not outlive it when a signal ends it: the
// set-up program's private copy of the site file (it may hold typed-in passwords) and the
// directory that holds it. The owner removes it on every ordinary ending; while it is
// registered here, the ending-signal handlers remove it too, before the program ends.
#include <string>

namespace vorn::platform {

class RemovedAtEnding {
 public:
  RemovedAtEnding() = default;
  // A directory, named `name` in the directory `parentFd` (kept open meanwhile): at an
  // ending signal its entries go (files only, as an editor leaves them), then itself.
  RemovedAtEnding(int parentFd, const std::string& name);
  ~RemovedAtEnding();  // forgets it; removing it is the owner's
  RemovedAtEnding(const RemovedAtEnding&) = delete;
  RemovedAtEnding& operator=(const RemovedAtEnding&) = delete;

 private:
  int slot_ = -1;
};

// Removes everything registered (async-signal-safe): for the ending-signal handlers.
void RunEndingCleanups();

}  // namespace vorn::platform
