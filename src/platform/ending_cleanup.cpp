#include "platform/ending_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace vorn::platform {
namespace {

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<int> parentFd{-1};  // set last, so that a handler sees a whole entry
  char name[256] = {};
};
Slot gSlots[4];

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

}  // namespace

RemovedAtEnding::RemovedAtEnding(int parentFd, const std::string& name) {
  if (parentFd < 0 || name.size() >= sizeof Slot::name) return;
  for (int i = 0; i < static_cast<int>(std::size(gSlots)); ++i) {
    Slot& slot = gSlots[i];
    if (slot.taken.exchange(true)) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.parentFd.store(parentFd);
    slot_ = i;
    return;
  }
}

RemovedAtEnding::~RemovedAtEnding() {
  if (slot_ < 0) return;
  gSlots[slot_].parentFd.store(-1);
  gSlots[slot_].taken.store(false);
}

void RunEndingCleanups() {
  for (Slot& slot : gSlots) {
    const int parentFd = slot.parentFd.exchange(-1);
    if (parentFd >= 0) RemoveDirectoryAt(parentFd, slot.name);
  }
}

}  // namespace vorn::platform
