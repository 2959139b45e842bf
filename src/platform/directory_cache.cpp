#include "platform/directory_cache.h"

#include <dirent.h>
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
#include <functional>
#include <string_view>
#include <vector>

#include "platform/drive_alias_table.h"
#include "platform/drive_internals.h"
#include "platform/short_names.h"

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
  // Once the process is ending, what a cache kept goes with the process instead of being
  // taken apart entry by entry (for a big directory that would cost more than reading it).
  bool ending = false;
  std::vector<std::shared_ptr<void>> keptToTheEnd;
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
  DirectoryCache::ProcessEnding();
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

void DirectoryCache::ProcessEnding() { ToHandOver().ending = true; }

DirectoryCache::~DirectoryCache() {
  auto& handOver = ToHandOver();
  std::erase(handOver.caches, this);
  if (handOver.ending) handOver.keptToTheEnd.push_back(std::make_shared<Directories>(std::move(directories_)));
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
  ownEvents_.clear();
}

void DirectoryCache::forgetWatch(int wd) {
  auto it = keysOfWatch_.find(wd);
  if (it == keysOfWatch_.end()) return;
  std::set<std::string> keys = std::move(it->second);
  keysOfWatch_.erase(it);
  ownEvents_.erase(wd);
  ::inotify_rm_watch(inotify_.get(), wd);
  for (const std::string& key : keys) forget(key);
}

void DirectoryCache::noteOwnRename(const std::string& key, const std::string& name) {
  auto it = directories_.find(key);
  if (it != directories_.end()) ownEvents_[it->second.first].renames.insert(name);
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
      ownEvents_.erase(wd);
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
      // The first rename over a name this program made, and the close after it, are its own
      // (its files are never directories).
      bool own = false;
      if ((event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) && !(event->mask & IN_ISDIR)) {
        if (auto mine = ownEvents_.find(event->wd); mine != ownEvents_.end()) {
          const bool renamed = event->mask & IN_MOVED_TO;
          std::multiset<std::string>& expected = renamed ? mine->second.renames : mine->second.closes;
          if (auto at = expected.find(name); at != expected.end()) {
            own = true;
            expected.erase(at);
            if (renamed) mine->second.closes.insert(name);
            if (mine->second.renames.empty() && mine->second.closes.empty()) ownEvents_.erase(mine);
          }
        }
      }
      for (const std::string& key : std::set<std::string>(keys->second)) {
        if (namespaceChange) forget(ChildKey(key, name));
        auto dir = directories_.find(key);
        if (dir == directories_.end()) continue;
        if (name.rfind(".vorn", 0) == 0) {
          // Our own files: only a changed alias table matters (another program's names).
          if (name == ".vorn-aliases" && namespaceChange) dir->second.second.reread = true;
          continue;
        }
        CachedDirectory& changed = dir->second.second;
        // Its own events too: a stamp says whether anything changed the entry.
        (own ? changed.written : changed.changed).insert(name);
        if (auto followed = changed.stamps.find(name); followed != changed.stamps.end())
          followed->second = ++lastStamp_;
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

std::optional<uint64_t> DirectoryCache::entryStamp(const std::string& key, const std::string& name, bool events) {
  CachedDirectory* directory = find(key, events);
  if (!directory) return std::nullopt;
  auto [stamp, first] = directory->stamps.try_emplace(name, 0);
  if (first) stamp->second = ++lastStamp_;
  return stamp->second;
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

// Filling the cache: what Drives reads of a directory, and how the entries events named
// are looked at again.

namespace drive_detail {

bool EntryStatus(int directoryFd, const std::string& name, const std::function<UniqueFd()>& openLinkTarget,
                 struct stat& st, int& attributeFd, const char*& attributeName, UniqueFd& holder) {
  if (::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    holder = openLinkTarget();
    if (!holder || ::fstat(holder.get(), &st) != 0) return false;
    attributeFd = holder.get();
    attributeName = "";
  } else {
    attributeFd = directoryFd;
    attributeName = name.c_str();
  }
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

}  // namespace drive_detail

using namespace drive_detail;

namespace {

// DOS names for the host names of a directory; true when a new alias was given.
bool AssignNames(CachedDirectory& d) {
  std::vector<std::string> names;
  names.reserve(d.hosts.size());
  for (const auto& [host, e] : d.hosts) names.push_back(host);
  auto before = d.aliases;
  std::vector<std::string> dosNames = AssignDosNames(names, d.aliases);
  d.dosNames.clear();
  d.upperCount.clear();
  d.upperCounted = false;  // counted when an event first needs it
  bool newAlias = false;
  size_t i = 0;
  // In host order: DOS names mostly follow it, so each goes in after the one before.
  for (auto& [host, e] : d.hosts) {
    e.name = std::move(dosNames[i++]);
    if (!e.name.empty()) d.dosNames.insert_or_assign(d.dosNames.end(), e.name, host);
    if (d.aliases.empty()) continue;
    auto it = d.aliases.find(host);
    if (it != d.aliases.end()) {
      auto old = before.find(host);
      newAlias = newAlias || old == before.end() || old->second != it->second;
    }
  }
  return newAlias;
}

void CountUpperNames(CachedDirectory& d) {
  d.upperCount.reserve(d.hosts.size());
  for (const auto& [host, e] : d.hosts) ++d.upperCount[UpperAscii(host)];
  d.upperCounted = true;
}

// Whether a name added to or removed from a directory leaves every other DOS name as it
// was: a name that shows as itself, which no other host name shares in upper case.
bool StandsAlone(const CachedDirectory& d, const std::string& host) {
  if (!ShowsAsItself(host)) return false;
  auto it = d.upperCount.find(UpperAscii(host));
  const int others = (it == d.upperCount.end() ? 0 : it->second) - (d.hosts.count(host) ? 1 : 0);
  return others == 0;
}

}  // namespace

CachedDirectory* Drives::directory(const Location& where, bool takeEvents) const {
  State& state = *state_;
  const std::string key = std::string(1, where.drive->letter) + ":" + where.relative;
  CachedDirectory* cached = state.cache.find(key, takeEvents);
  if (cached && !cached->reread && cached->changed.empty() && cached->written.empty()) return cached;

  // Entries are looked at again through the descriptor kept from the read, where there
  // is one; a directory read whole is opened afresh. This program's own files need no look.
  const bool keptOpen = cached && !cached->reread && cached->descriptor;
  const bool looks = !cached || cached->reread || !cached->changed.empty();
  UniqueFd opened = keptOpen || !looks ? UniqueFd() : openBeneath(where, O_RDONLY | O_DIRECTORY);
  if (looks && !keptOpen && !opened) {
    state.cache.forget(key);
    return nullptr;
  }
  const int dirFd = keptOpen ? cached->descriptor.get() : opened.get();
  auto linkTarget = [&](const std::string& name) {
    return [&, name] { return openBeneath(Location{where.drive, Join(where.relative, name)}, O_PATH); };
  };

  if (cached && !cached->reread) {
    // Only the entries events named are looked at again.
    if (!cached->upperCounted) CountUpperNames(*cached);
    bool rename = false;
    // `e` is the entry now there under `name`, nullopt when there is none.
    auto update = [&](const std::string& name, std::optional<DosDirEntry> e) {
      auto old = cached->hosts.find(name);
      cached->unread.erase(name);
      if (e) {
        if (old != cached->hosts.end()) {
          e->name = old->second.name;
          old->second = std::move(*e);
        } else if (!rename && StandsAlone(*cached, name) && !cached->dosNames.count(UpperAscii(name))) {
          e->name = UpperAscii(name);
          cached->dosNames[e->name] = name;
          ++cached->upperCount[e->name];
          cached->hosts.emplace(name, std::move(*e));
        } else {
          ++cached->upperCount[UpperAscii(name)];
          cached->hosts.emplace(name, std::move(*e));
          rename = true;
        }
      } else if (old != cached->hosts.end()) {
        const bool alone = old->second.name == UpperAscii(name) && StandsAlone(*cached, name);
        if (!old->second.name.empty()) cached->dosNames.erase(old->second.name);
        if (--cached->upperCount[UpperAscii(name)] == 0) cached->upperCount.erase(UpperAscii(name));
        cached->aliases.erase(name);
        cached->hosts.erase(old);
        rename = rename || !alone;
      }
    };
    for (const std::string& name : cached->changed) {
      struct stat st {};
      int attributeFd = -1;
      const char* attributeName = "";
      UniqueFd holder;
      if (EntryStatus(dirFd, name, linkTarget(name), st, attributeFd, attributeName, holder))
        update(name, EntryOf(name, attributeFd, attributeName, st));
      else
        update(name, std::nullopt);
    }
    // A file this program put in place is a plain file whose status is read when needed.
    for (const std::string& name : cached->written) {
      if (cached->changed.count(name)) continue;
      DosDirEntry e;
      e.hostName = name;
      update(name, std::move(e));
      cached->unread.insert_or_assign(name, false);
    }
    cached->changed.clear();
    cached->written.clear();
    if (rename && AssignNames(*cached)) {
      // Written only beneath the drive: a kept descriptor may stand for a directory
      // moved away since.
      if (!opened) opened = openBeneath(where, O_RDONLY | O_DIRECTORY);
      if (opened) SaveAliasTable(opened.get(), cached->aliases);
    }
    return cached;
  }

  // Read whole: watched first, so that nothing changed while it is read is missed.
  const int wd = state.cache.watch(dirFd);
  CachedDirectory fresh = readWhole(where, dirFd);
  if (wd >= 0) {
    fresh.descriptor = std::move(opened);
    state.cache.keep(key, wd, std::move(fresh));
    return state.cache.find(key);
  }
  state.uncached = std::move(fresh);
  return &state.uncached;
}

CachedDirectory Drives::readWhole(const Location& where, int directoryFd) const {
  CachedDirectory read;
  bool aliasTableListed = false;
  // In name order, so that each entry goes in after the one before.
  auto entries = ReadEntries(directoryFd);
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, type] : entries) {
    if (IsOwnFile(name)) {
      read.hasTemporaries = read.hasTemporaries || IsTemporaryName(name);
      aliasTableListed = aliasTableListed || name == kAliasTableFile;
      continue;
    }
    if (type == DT_REG) {
      DosDirEntry e;
      e.hostName = name;
      read.hosts.emplace_hint(read.hosts.end(), name, std::move(e));
      read.unread.emplace_hint(read.unread.end(), name, false);
      continue;
    }
    if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) continue;  // a FIFO, a device
    struct stat st {};
    int attributeFd = -1;
    const char* attributeName = "";
    UniqueFd holder;
    const std::string& entryName = name;  // a structured binding cannot be captured everywhere
    auto linkTarget = [&] { return openBeneath(Location{where.drive, Join(where.relative, entryName)}, O_PATH); };
    if (!EntryStatus(directoryFd, name, linkTarget, st, attributeFd, attributeName, holder)) continue;
    read.hosts.emplace_hint(read.hosts.end(), name, EntryOf(name, attributeFd, attributeName, st));
  }
  if (aliasTableListed) read.aliases = LoadAliasTable(directoryFd);
  if (AssignNames(read)) SaveAliasTable(directoryFd, read.aliases);
  return read;
}

void Drives::readUnread(const Location& where, CachedDirectory& d, const std::string* only,
                        std::string_view dosPattern) const {
  UniqueFd opened = d.descriptor ? UniqueFd() : openBeneath(where, O_RDONLY | O_DIRECTORY);
  const int dir = d.descriptor ? d.descriptor.get() : opened.get();
  for (auto it = only ? d.unread.find(*only) : d.unread.begin(); it != d.unread.end();) {
    const std::string& name = it->first;
    if (!dosPattern.empty() && !WildcardMatch(dosPattern, d.hosts.at(name).name)) {
      ++it;
      continue;
    }
    struct stat st {};
    int attributeFd = -1;
    const char* attributeName = "";
    UniqueFd holder;
    auto linkTarget = [&] { return openBeneath(Location{where.drive, Join(where.relative, name)}, O_PATH); };
    DosDirEntry& e = d.hosts.at(name);
    // One changed since the directory was read keeps its name; its event reads it again.
    if (dir >= 0 && EntryStatus(dir, name, linkTarget, st, attributeFd, attributeName, holder)) {
      DosDirEntry read = EntryOf(name, attributeFd, attributeName, st);
      read.name = std::move(e.name);
      e = std::move(read);
    } else {
      e.attributes = kAttrArchive;
    }
    it = d.unread.erase(it);
    if (only) break;
  }
}

std::vector<DosDirEntry> Drives::list(const fs::path& hostDirectory) const { return listing(hostDirectory, true); }

std::vector<DosDirEntry> Drives::listing(const fs::path& hostDirectory, bool takeEvents) const {
  std::vector<DosDirEntry> entries;
  auto where = locate(hostDirectory);
  CachedDirectory* d = where ? directory(*where, takeEvents) : nullptr;
  if (!d) return entries;
  if (!d->unread.empty()) readUnread(*where, *d);
  entries.reserve(d->dosNames.size());
  for (const auto& [dosName, host] : d->dosNames) entries.push_back(d->hosts.at(host));
  return entries;
}

std::vector<std::pair<std::string, std::string>> Drives::fileNames(const fs::path& hostDirectory) const {
  std::vector<std::pair<std::string, std::string>> names;
  auto where = locate(hostDirectory);
  CachedDirectory* d = where ? directory(*where) : nullptr;
  if (!d) return names;
  names.reserve(d->dosNames.size());
  // Directories are never left unread: an unread entry is a plain file.
  for (const auto& [dosName, host] : d->dosNames)
    if (d->unread.count(host) || !(d->hosts.at(host).attributes & kAttrDirectory)) names.emplace_back(dosName, host);
  return names;
}

std::optional<DosDirEntry> Drives::entry(const fs::path& hostDirectory, std::string_view dosName) const {
  auto where = locate(hostDirectory);
  CachedDirectory* d = where ? directory(*where) : nullptr;
  if (!d) return std::nullopt;
  auto it = d->dosNames.find(UpperAscii(dosName));
  if (it == d->dosNames.end()) return std::nullopt;
  if (d->unread.count(it->second)) readUnread(*where, *d, &it->second);
  return d->hosts.at(it->second);
}

}  // namespace vorn::platform
