#pragma once
// What a program has under way that must not outlive it when a signal ends it: a file
// being written aside (and the empty name a redirection holds for it meanwhile), the
// set-up program's private copy of the site file (it may hold typed-in passwords) and
// the directory that holds it. The owner removes it or puts it in place on every
// ordinary ending; while it is registered here, the ending-signal handlers remove it
// before the program ends.
#include <signal.h>
#include <sys/types.h>

#include <string>

namespace vorn::platform {

class RemovedAtEnding {
 public:
  enum class Kind {
    File,       // removed while it is still the file of `inode`
    Directory,  // its entries go (files only, as an editor leaves them), then itself
  };
  RemovedAtEnding() = default;
  // An entry named `name` in the directory `parentFd` (kept open meanwhile).
  RemovedAtEnding(int parentFd, const std::string& name, Kind kind, ino_t inode = 0);
  ~RemovedAtEnding();  // forgets it; removing it is the owner's
  RemovedAtEnding(RemovedAtEnding&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  RemovedAtEnding& operator=(RemovedAtEnding&& other) noexcept;
  RemovedAtEnding(const RemovedAtEnding&) = delete;
  RemovedAtEnding& operator=(const RemovedAtEnding&) = delete;

 private:
  int slot_ = -1;
};

// Holds the ending signals back for its scope: for making a file and registering it as
// one step, so that no signal falls between.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Removes everything registered (async-signal-safe): for the ending-signal handlers.
void RunEndingCleanups();

}  // namespace vorn::platform
