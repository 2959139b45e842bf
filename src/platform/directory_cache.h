#pragma once
// What a drive knows of its directories: the entries of each directory read once (host
// names, DOS names, attributes, sizes), kept valid by an inotify watch on the directory.
// Every change to a cached directory, by this program or by any other, queues an event
// naming the entry; the next look at the directory takes the queued events first and
// looks again at just the entries they name. Without inotify nothing is kept.
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drive_entry.h"
#include "platform/fd_io.h"

namespace vorn::platform {

// One directory: its entries by host name, and by DOS name as DOS lists them.
struct CachedDirectory {
  std::map<std::string, DosDirEntry> hosts;             // host name -> entry (name: DOS name)
  std::map<std::string, std::string> dosNames;          // DOS name -> host name
  std::map<std::string, std::string> aliases;           // host name -> alias, as stored
  std::unordered_map<std::string, int> upperCount;      // host names in upper case -> how many
  bool upperCounted = false;                            // upperCount is filled (for events)
  // Plain files whose status and attributes are not read yet: their entries hold only
  // the names (a whole read takes the type from the directory read and leaves them for
  // the first look that needs them); true for those whose hidden, system and archive
  // bits are in their entry already (all a search by name needs).
  std::map<std::string, bool> unread;
  bool hasTemporaries = false;                          // leftovers were seen when it was read
  std::set<std::string> changed;                        // host names events named since
  // Plain files this program put there since (see DirectoryCache::noteOwnRename): in the
  // listing with their status unread, unless an event named them in `changed` too.
  std::set<std::string> written;
  bool reread = false;                                  // read it again whole
  // The directory as it was opened to be read, kept for the directories looked at
  // last: their entries' status is read through it instead of opening the path again.
  // It goes with the entry when the directory is moved or removed (its parent's watch
  // or its own says so). Nothing is ever written through it.
  UniqueFd descriptor;
  // Entries someone follows (DirectoryCache::entryStamp): the stamp of the last event that
  // named each, or of when the following began.
  std::unordered_map<std::string, uint64_t> stamps;
};

class DirectoryCache {
 public:
  DirectoryCache();
  ~DirectoryCache();
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  // The directory at `key` ("C:" + the path from the root, '/' separated), after the
  // queued events; nullptr when it is not kept.
  CachedDirectory* find(const std::string& key, bool takeEvents = true);
  // Takes the queued events now, for looks that follow without taking them.
  void takeQueuedEvents() {
    if (inotify_) takeEvents();
  }
  // A stamp for an entry of a kept directory, after the queued events when `takeEvents`:
  // the same stamp again means that no event has named the entry since (no change to it,
  // its name or its content, by this program or any other), and that the directory has
  // been kept all along. nullopt when the directory is not kept.
  std::optional<uint64_t> entryStamp(const std::string& key, const std::string& name, bool takeEvents = true);
  // Watches a directory before it is read, so that no change made while it is read is
  // missed: the watch, or -1 when it cannot be watched (then nothing is kept).
  int watch(int directoryFd);
  // Keeps a directory read after watch() gave `wd`.
  void keep(const std::string& key, int wd, CachedDirectory directory);
  // This program has just renamed a file of its own over `name` in the directory at
  // `key` and is about to close it: the events the rename and the close queue are taken
  // as what they are, a plain file there whose status is read when first needed, and no
  // look at the file (a copy of thousands of files would otherwise look at each again).
  // Any other event naming it still does.
  void noteOwnRename(const std::string& key, const std::string& name);
  // Forgets a directory and everything below it.
  void forget(const std::string& key);
  void clear();
  // Its inotify instance while it holds watches, else -1: what the process hands over
  // when it ends (directory_cache.cpp), so that no program waits on closing it; a cache
  // that goes before leaves its instance for that hand-over.
  int watchesDescriptor() const;
  // The process is ending: a cache destroyed from now on leaves what it kept to go with
  // the process rather than taking it apart entry by entry. Called by exit handlers.
  static void ProcessEnding();

 private:
  void takeEvents();
  void forgetWatch(int wd);

  UniqueFd inotify_;
  bool triedInotify_ = false;
  // key -> (wd, entries), ordered so that what lies below a key follows it
  using Directories = std::map<std::string, std::pair<int, CachedDirectory>>;
  Directories directories_;
  std::unordered_map<int, std::set<std::string>> keysOfWatch_;
  std::deque<std::string> keptDescriptors_;  // keys whose descriptor is kept, oldest first
  // Per watch, the names this program renamed a file over whose events have not come
  // yet: first the rename's, then the close's.
  struct OwnEvents {
    std::multiset<std::string> renames, closes;
  };
  std::unordered_map<int, OwnEvents> ownEvents_;
  uint64_t lastStamp_ = 0;                    // entryStamp's stamps rise with every use
};

}  // namespace vorn::platform
