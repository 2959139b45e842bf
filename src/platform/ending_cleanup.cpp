#include "platform/ending_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace vorn::platform {
namespace {

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<int> parentFd{-1};  // set last, so that a handler sees a whole entry
  RemovedAtEnding::Kind kind = RemovedAtEnding::Kind::File;
  ino_t inode = 0;
  char name[256] = {};
};
// A program has at most a few at a time; one that finds no free slot is only not removed
// by a handler (a file written aside is still never seen under its name).
Slot gSlots[16];

// Removes the plain entries of a directory and then the directory, with system calls only.
void RemoveDirectoryAt(int parentFd, const char* name) {
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(struct dirent64) char buffer[4096];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += e->d_reclen;
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ::unlinkat(fd, e->d_name, 0);
      }
    }
    ::close(fd);
  }
  ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void Release(int slot) {
  if (slot < 0) return;
  gSlots[slot].parentFd.store(-1);
  gSlots[slot].taken.store(false);
}

}  // namespace

RemovedAtEnding::RemovedAtEnding(int parentFd, const std::string& name, Kind kind, ino_t inode) {
  if (parentFd < 0 || name.size() >= sizeof Slot::name) return;
  for (int i = 0; i < static_cast<int>(std::size(gSlots)); ++i) {
    Slot& slot = gSlots[i];
    if (slot.taken.exchange(true)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.kind = kind;
    slot.inode = inode;
    slot.parentFd.store(parentFd);
    slot_ = i;
    return;
  }
}

RemovedAtEnding& RemovedAtEnding::operator=(RemovedAtEnding&& other) noexcept {
  if (this != &other) {
    Release(slot_);
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

RemovedAtEnding::~RemovedAtEnding() { Release(slot_); }

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, signal);
  ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void RunEndingCleanups() {
  for (Slot& slot : gSlots) {
    const int parentFd = slot.parentFd.exchange(-1);
    if (parentFd < 0) continue;
    if (slot.kind == RemovedAtEnding::Kind::Directory) {
      RemoveDirectoryAt(parentFd, slot.name);
      continue;
    }
    struct stat st {};
    if (::fstatat(parentFd, slot.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == slot.inode)
      ::unlinkat(parentFd, slot.name, 0);
  }
}

}  // namespace vorn::platform
