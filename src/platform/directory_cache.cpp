#include "platform/directory_cache.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace vorn::platform {
namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// More directories than this and the cache starts again empty (a watch each).
constexpr size_t kMaxDirectories = 8192;
// Descriptors kept open for the directories read last (far below the descriptor limit).
constexpr size_t kMaxKeptDescriptors = 32;

// The key of an entry of the directory at `key`: a drive's root is "C:", what lies in it
// "C:NAME", and below that "C:NAME/SUB".
std::string ChildKey(const std::string& key, const std::string& name) {
  return key.back() == ':' ? key + name : key + "/" + name;
}

bool IsBelow(const std::string& key, const std::string& top) {
  return key.size() > top.size() && key.compare(0, top.size(), top) == 0 && key[top.size()] == '/';
}

// Inotify instances with watches of caches that are gone, kept for the hand-over at the
// process's end instead of being closed on the spot (which would wait, see below); past
// a few, one is closed and the wait taken.
constexpr size_t kMaxParkedInstances = 8;

// What the process hands over when it ends: the caches that made an inotify instance
// and the instances parked. Never destroyed: it is looked at after main.
struct AtExit {
  std::vector<const DirectoryCache*> caches;
  std::vector<UniqueFd> parked;
};
AtExit& ToHandOver() {
  static auto* handOver = new AtExit;
  return *handOver;
}

// Closing an inotify instance that holds watches makes the kernel wait a grace period
// (milliseconds), and whoever waits for the process would wait with it. So when the
// process ends, a child of its own that holds nothing but copies of the instances and
// a pipe from this process keeps them until this process has gone, and takes that wait
// on itself. Every way out of a program but _exit passes here.
void HandOverWatchesAtExit() {
  std::vector<int> keep;
  for (const DirectoryCache* cache : ToHandOver().caches)
    if (int fd = cache->watchesDescriptor(); fd >= 0) keep.push_back(fd);
  for (const UniqueFd& fd : ToHandOver().parked) keep.push_back(fd.get());
  if (keep.empty()) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  keep.push_back(ends[0]);
  std::sort(keep.begin(), keep.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Nothing but the watches and the pipe: no terminal or output pipe is held open.
    unsigned from = 0;
    for (int fd : keep) {
      if (static_cast<unsigned>(fd) > from) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
      from = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(from, ~0U, 0);
    char byte;
    while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);  // the pipe's far end closed: the process that started it is gone
  }
  ::close(ends[0]);
  // ends[1] stays open until this process ends; a failed fork leaves things as they were.
}

}  // namespace

DirectoryCache::DirectoryCache() = default;

DirectoryCache::~DirectoryCache() {
  auto& handOver = ToHandOver();
  std::erase(handOver.caches, this);
  if (watchesDescriptor() < 0) return;
  if (handOver.parked.size() >= kMaxParkedInstances) handOver.parked.erase(handOver.parked.begin());
  handOver.parked.push_back(std::move(inotify_));
}

int DirectoryCache::watchesDescriptor() const { return inotify_ && !keysOfWatch_.empty() ? inotify_.get() : -1; }

void DirectoryCache::clear() {
  for (auto& [wd, keys] : keysOfWatch_) ::inotify_rm_watch(inotify_.get(), wd);
  keysOfWatch_.clear();
  directories_.clear();
  keptDescriptors_.clear();
}

void DirectoryCache::forgetWatch(int wd) {
  auto it = keysOfWatch_.find(wd);
  if (it == keysOfWatch_.end()) return;
  std::set<std::string> keys = std::move(it->second);
  keysOfWatch_.erase(it);
  ::inotify_rm_watch(inotify_.get(), wd);
  for (const std::string& key : keys) forget(key);
}

void DirectoryCache::forget(const std::string& key) {
  // The key, then what lies below it: "KEY/..." sorts right after "KEY" ('/' < '0').
  std::vector<std::string> gone;
  for (auto it = directories_.lower_bound(key); it != directories_.end(); ++it) {
    if (it->first != key && !IsBelow(it->first, key)) {
      if (it->first.compare(0, key.size(), key) != 0 || it->first.size() == key.size() ||
          it->first[key.size()] > '/')
        break;
      continue;  // "KEY-x" or "KEY.x" sort before "KEY/..."
    }
    gone.push_back(it->first);
  }
  for (const std::string& k : gone) {
    auto it = directories_.find(k);
    int wd = it->second.first;
    directories_.erase(it);
    auto keys = keysOfWatch_.find(wd);
    if (keys == keysOfWatch_.end()) continue;
    keys->second.erase(k);
    if (keys->second.empty()) {
      keysOfWatch_.erase(keys);
      ::inotify_rm_watch(inotify_.get(), wd);
    }
  }
}

void DirectoryCache::takeEvents() {
  alignas(inotify_event) char buffer[65536];
  while (true) {
    ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A read takes every queued event that fits: room left over means none was left.
    const bool drained = static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
    for (char* p = buffer; p < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      p += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        clear();
        continue;
      }
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        forgetWatch(event->wd);
        continue;
      }
      auto keys = keysOfWatch_.find(event->wd);
      if (keys == keysOfWatch_.end() || event->len == 0) continue;
      std::string name(event->name, strnlen(event->name, event->len));
      // A directory renamed or removed takes what was kept below it along.
      const bool namespaceChange = event->mask & (IN_DELETE | IN_MOVED_FROM | IN_CREATE | IN_MOVED_TO);
      for (const std::string& key : std::set<std::string>(keys->second)) {
        if (namespaceChange) forget(ChildKey(key, name));
        auto dir = directories_.find(key);
        if (dir == directories_.end()) continue;
        if (name.rfind(".vorn", 0) == 0) {
          // Our own files: only a changed alias table matters (another program's names).
          if (name == ".vorn-aliases" && namespaceChange) dir->second.second.reread = true;
          continue;
        }
        dir->second.second.changed.insert(name);
      }
    }
    if (drained) return;
  }
}

CachedDirectory* DirectoryCache::find(const std::string& key, bool events) {
  if (!inotify_) return nullptr;
  if (events) takeEvents();
  auto it = directories_.find(key);
  return it == directories_.end() ? nullptr : &it->second.second;
}

int DirectoryCache::watch(int directoryFd) {
  // Made at the first directory kept: a program of the PC may never read one.
  if (!inotify_ && !triedInotify_) {
    triedInotify_ = true;
    inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify_) {
      static const bool handedOverAtExit = std::atexit(HandOverWatchesAtExit) == 0;
      (void)handedOverAtExit;
      ToHandOver().caches.push_back(this);
    }
  }
  if (!inotify_) return -1;
  if (directories_.size() >= kMaxDirectories) clear();
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", directoryFd);
  return ::inotify_add_watch(inotify_.get(), procPath, kWatchMask);
}

void DirectoryCache::keep(const std::string& key, int wd, CachedDirectory directory) {
  if (wd < 0) return;
  auto old = directories_.find(key);
  if (old != directories_.end() && old->second.first != wd) {
    auto keys = keysOfWatch_.find(old->second.first);
    if (keys != keysOfWatch_.end()) keys->second.erase(key);
  }
  const bool kept = static_cast<bool>(directory.descriptor);
  directories_[key] = {wd, std::move(directory)};
  keysOfWatch_[wd].insert(key);
  if (!kept) return;
  keptDescriptors_.push_back(key);
  while (keptDescriptors_.size() > kMaxKeptDescriptors) {
    auto oldest = directories_.find(keptDescriptors_.front());
    keptDescriptors_.pop_front();
    // A key kept again later stays open until its later place comes up.
    if (oldest != directories_.end() &&
        std::find(keptDescriptors_.begin(), keptDescriptors_.end(), oldest->first) == keptDescriptors_.end())
      oldest->second.second.descriptor.reset();
  }
}

}  // namespace vorn::platform
