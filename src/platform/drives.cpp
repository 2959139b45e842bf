#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/beneath.h"
#include "platform/directory_cache.h"
#include "platform/drive_alias_table.h"
#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::platform {
namespace {

constexpr const char* kDosAttribXattr = "user.DOSATTRIB";
constexpr const char* kLabelFile = ".vorn-label";
// DOS 3.x counts space in 16-bit cluster numbers: at most 32767 clusters of 64 KB.
constexpr uint64_t kDosSpaceLimit = 32767ull * 65536ull;

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsOwnFile(std::string_view name) { return name.rfind(".vorn", 0) == 0; }

// Our own files are at most this long (a label is one line).
constexpr size_t kOwnFileLimit = 64 * 1024;

std::string Parent(const std::string& relative) {
  size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}
std::string LastPart(const std::string& relative) {
  size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}
std::string Join(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}


// Whether `inner` is `outer` or lies below it (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

fs::path CanonicalOr(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

// A path that reaches the file a descriptor holds (also an O_PATH one).
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An extended attribute of an entry of a directory (an empty name: of the descriptor's
// own file), read without following a link. getxattrat where the kernel has it (one path
// step), else through the descriptor's /proc path.
ssize_t GetXattrAt(int fd, const char* name, const char* attribute, char* buffer, size_t size) {
#ifndef SYS_getxattrat
  constexpr long SYS_getxattrat = 464;  // the same number on every architecture
#endif
  static bool kernelHasIt = true;
  if (kernelHasIt) {
    struct {
      uint64_t value;
      uint32_t size;
      uint32_t flags;
    } args{reinterpret_cast<uintptr_t>(buffer), static_cast<uint32_t>(size), 0};
    long n = ::syscall(SYS_getxattrat, fd, name, AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH), attribute,
                       &args, sizeof args);
    if (n >= 0 || (errno != ENOSYS && errno != EBADF && errno != EINVAL && errno != EPERM)) return n;
    if (errno == ENOSYS) kernelHasIt = false;
  }
  // The /proc path of the descriptor itself is a link to follow; an entry's is not.
  if (!*name) return ::getxattr(ProcPath(fd).c_str(), attribute, buffer, size);
  return ::lgetxattr((ProcPath(fd) + "/" + name).c_str(), attribute, buffer, size);
}

// The DOS attribute bits kept in user.DOSATTRIB, or -1 when there is no usable value.
int ReadDosAttribXattr(int fd, const char* name) {
  char buf[64];
  ssize_t n = GetXattrAt(fd, name, kDosAttribXattr, buf, sizeof buf - 1);
  if (n <= 2) return -1;
  buf[n] = '\0';
  if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return -1;
  char* end = nullptr;
  unsigned long v = std::strtoul(buf + 2, &end, 16);
  if (end == buf + 2) return -1;
  return static_cast<int>(v & 0x37);
}

uint8_t AttributesOf(int fd, const char* name, const struct stat& st) {
  bool isDir = S_ISDIR(st.st_mode);
  int stored = ReadDosAttribXattr(fd, name);
  uint8_t a = 0;
  if (stored < 0) a = isDir ? 0 : kAttrArchive;
  else a = static_cast<uint8_t>(stored & (kAttrHidden | kAttrSystem | kAttrArchive));
  if (isDir) a |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

DosDirEntry EntryOf(const std::string& hostName, int attributeFd, const char* attributeName, const struct stat& st) {
  DosDirEntry e;
  e.hostName = hostName;
  e.attributes = AttributesOf(attributeFd, attributeName, st);
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  e.modifiedMs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  e.mode = st.st_mode & 07777;
  return e;
}

struct PathParts {
  char drive = 0;  // 0: the current drive
  std::string rest;
};

PathParts SplitDrive(std::string_view dosPath) {
  PathParts parts;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    parts.drive = UpperLetter(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  parts.rest = std::string(dosPath);
  return parts;
}

std::string CurrentDirectoryText(char letter) {
  const PcState& s = pcState();
  const char* text = s.currentDirectory[letter - 'A'];
  return std::string(text, strnlen(text, kDosPathMax));
}

// A character that may never reach a host path from a DOS name.
bool HasUnsafeChar(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == '/' || c == 127) return true;
  return false;
}

}  // namespace

// The drives' directory descriptors and what is known of their directories.
struct Drives::State {
  struct Root {
    UniqueFd fd;
    std::string canonical;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::map<char, Root> roots;
  DirectoryCache cache;
  CachedDirectory uncached;  // a directory that could not be watched, read for one look

  // The descriptor of a drive's directory; with `check` (once for each DOS path
  // resolved) opened again when the host directory was replaced; -1 when it is not there.
  int rootOf(const DriveConfig& d, bool check) {
    Root& r = roots[d.letter];
    if (!check && r.fd) return r.fd.get();
    struct stat st {};
    if (::stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (r.fd) cache.clear();
      r = Root{};
      return -1;
    }
    if (!r.fd || r.device != st.st_dev || r.inode != st.st_ino) {
      if (r.fd) cache.clear();
      r.fd.reset(::open(d.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      r.canonical = CanonicalOr(d.root).string();
      r.device = st.st_dev;
      r.inode = st.st_ino;
    }
    return r.fd.get();
  }
};

Drives::Drives() : state_(std::make_shared<State>()) {}

void Drives::configure(std::vector<DriveConfig> drives) {
  for (auto& d : drives) d.letter = UpperLetter(d.letter);
  drives_ = std::move(drives);
  state_ = std::make_shared<State>();
  // Each host path handed in is matched against the roots: made normal once, here.
  normalRoots_.clear();
  for (const auto& d : drives_) {
    std::string root = d.root.lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    normalRoots_.push_back(std::move(root));
  }
}

const DriveConfig* Drives::find(char letter) const {
  letter = UpperLetter(letter);
  for (const auto& d : drives_)
    if (d.letter == letter) return &d;
  return nullptr;
}

bool Drives::ready(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return false;
  std::error_code ec;
  return fs::is_directory(d->root, ec) && ::access(d->root.c_str(), R_OK | X_OK) == 0;
}

bool Drives::removable(char letter) const {
  const DriveConfig* d = find(letter);
  return d && d->removable;
}

std::optional<Drives::Location> Drives::locate(const fs::path& host) const {
  std::optional<Location> best;
  size_t bestLength = 0;
  // Paths come from resolve() and list(), normal already; others are made so.
  std::string text = host.native();
  if (text.find("/.") != std::string::npos || text.find("//") != std::string::npos)
    text = host.lexically_normal().string();
  for (size_t i = 0; i < drives_.size(); ++i) {
    const DriveConfig& d = drives_[i];
    const std::string& root = normalRoots_[i];
    if (text.compare(0, root.size(), root) != 0) continue;
    if (text.size() > root.size() && text[root.size()] != '/' && root != "/") continue;
    if (best && root.size() <= bestLength) continue;
    std::string rest = text.substr(root.size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest == ".") rest.clear();
    best = Location{&d, rest};
    bestLength = root.size();
  }
  return best;
}

UniqueFd Drives::openBeneath(const Location& where, int flags, mode_t mode) const {
  int root = state_->rootOf(*where.drive, false);
  if (root < 0) {
    errno = ENOENT;
    return {};
  }
  return OpenBeneath(root, state_->roots[where.drive->letter].canonical, where.relative, flags, mode);
}

UniqueFd Drives::openParent(const Location& where, std::string& name) const {
  name = LastPart(where.relative);
  if (name.empty() || name == "." || name == "..") {
    errno = EACCES;
    return {};
  }
  return openBeneath(Location{where.drive, Parent(where.relative)}, O_RDONLY | O_DIRECTORY);
}

namespace {

// The status of one entry of a directory as DOS sees it: links followed while they stay
// on the drive, only files and directories (a FIFO or device would block or misbehave).
// Its extended attributes are those of (`attributeFd`, `attributeName`).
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

// DOS names for the host names of a directory; true when a new alias was given.
bool AssignNames(CachedDirectory& d) {
  std::vector<std::string> names;
  names.reserve(d.hosts.size());
  for (const auto& [host, e] : d.hosts) names.push_back(host);
  auto before = d.aliases;
  std::vector<std::string> dosNames = AssignDosNames(names, d.aliases);
  d.dosNames.clear();
  d.upperCount.clear();
  for (const std::string& name : names) ++d.upperCount[UpperAscii(name)];
  bool newAlias = false;
  for (size_t i = 0; i < names.size(); ++i) {
    DosDirEntry& e = d.hosts[names[i]];
    e.name = dosNames[i];
    if (!e.name.empty()) d.dosNames[e.name] = names[i];
    auto it = d.aliases.find(names[i]);
    if (it != d.aliases.end()) {
      auto old = before.find(names[i]);
      newAlias = newAlias || old == before.end() || old->second != it->second;
    }
  }
  return newAlias;
}

// Whether a name added to or removed from a directory leaves every other DOS name as it
// was: a valid 8.3 name no other host name shares in upper case.
bool StandsAlone(const CachedDirectory& d, const std::string& host) {
  if (!IsShortName(host)) return false;
  auto it = d.upperCount.find(UpperAscii(host));
  const int others = (it == d.upperCount.end() ? 0 : it->second) - (d.hosts.count(host) ? 1 : 0);
  return others == 0;
}

}  // namespace

CachedDirectory* Drives::directory(const Location& where, bool takeEvents) const {
  State& state = *state_;
  const std::string key = std::string(1, where.drive->letter) + ":" + where.relative;
  CachedDirectory* cached = state.cache.find(key, takeEvents);
  if (cached && !cached->reread && cached->changed.empty()) return cached;

  // Entries are looked at again through the descriptor kept from the read, where there
  // is one; a directory read whole is opened afresh.
  const bool keptOpen = cached && !cached->reread && cached->descriptor;
  UniqueFd opened = keptOpen ? UniqueFd() : openBeneath(where, O_RDONLY | O_DIRECTORY);
  if (!keptOpen && !opened) {
    state.cache.forget(key);
    return nullptr;
  }
  const int dirFd = keptOpen ? cached->descriptor.get() : opened.get();
  auto linkTarget = [&](const std::string& name) {
    return [&, name] { return openBeneath(Location{where.drive, Join(where.relative, name)}, O_PATH); };
  };

  if (cached && !cached->reread) {
    // Only the entries events named are looked at again.
    bool rename = false;
    for (const std::string& name : cached->changed) {
      struct stat st {};
      int attributeFd = -1;
      const char* attributeName = "";
      UniqueFd holder;
      const bool there = EntryStatus(dirFd, name, linkTarget(name), st, attributeFd, attributeName, holder);
      auto old = cached->hosts.find(name);
      cached->unread.erase(name);
      if (there) {
        DosDirEntry e = EntryOf(name, attributeFd, attributeName, st);
        if (old != cached->hosts.end()) {
          e.name = old->second.name;
          old->second = std::move(e);
        } else if (!rename && StandsAlone(*cached, name) && !cached->dosNames.count(UpperAscii(name))) {
          e.name = UpperAscii(name);
          cached->dosNames[e.name] = name;
          ++cached->upperCount[e.name];
          cached->hosts.emplace(name, std::move(e));
        } else {
          ++cached->upperCount[UpperAscii(name)];
          cached->hosts.emplace(name, std::move(e));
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
    }
    cached->changed.clear();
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
  for (const auto& [name, type] : ReadEntries(directoryFd)) {
    if (IsOwnFile(name)) {
      read.hasTemporaries = read.hasTemporaries || IsTemporaryName(name);
      aliasTableListed = aliasTableListed || name == kAliasTableFile;
      continue;
    }
    if (type == DT_REG) {
      DosDirEntry e;
      e.hostName = name;
      read.hosts.emplace(name, std::move(e));
      read.unread.insert(name);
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
    read.hosts.emplace(name, EntryOf(name, attributeFd, attributeName, st));
  }
  if (aliasTableListed) read.aliases = LoadAliasTable(directoryFd);
  if (AssignNames(read)) SaveAliasTable(directoryFd, read.aliases);
  return read;
}

void Drives::readUnread(const Location& where, CachedDirectory& d, const std::string* only) const {
  UniqueFd opened = d.descriptor ? UniqueFd() : openBeneath(where, O_RDONLY | O_DIRECTORY);
  const int dir = d.descriptor ? d.descriptor.get() : opened.get();
  for (auto it = only ? d.unread.find(*only) : d.unread.begin(); it != d.unread.end();) {
    const std::string& name = *it;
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

ResolvedPath Drives::resolve(std::string_view dosPath) const {
  ResolvedPath r;
  PathParts parts = SplitDrive(dosPath);
  char letter = parts.drive ? parts.drive : currentDrive();
  r.drive = letter;
  const DriveConfig* d = (letter >= 'A' && letter <= 'Z') ? find(letter) : nullptr;
  if (!d) {
    r.error = DosError::InvalidDrive;
    return r;
  }
  if (state_->rootOf(*d, true) < 0) {
    r.error = DosError::NotReady;
    return r;
  }
  if (HasUnsafeChar(parts.rest)) {
    r.error = DosError::PathNotFound;
    return r;
  }

  std::vector<std::string> components;
  if (parts.rest.empty() || parts.rest[0] != '\\') components = PathComponents(CurrentDirectoryText(letter), '\\');
  for (auto& c : PathComponents(parts.rest, '\\')) components.push_back(std::move(c));

  // Walk from the root; every directory on the way must exist, the last part need not.
  std::vector<std::string> dosNames;
  std::vector<std::string> hostParts;
  std::string here;  // the host path of the directory reached
  // The queued changes are taken once for the whole walk (and for a search that follows).
  state_->cache.takeQueuedEvents();
  r.exists = true;
  bool isDirectory = true;  // the root, until a part is found
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& comp = components[i];
    bool last = i + 1 == components.size();
    if (!r.exists) {  // a missing part can only be the last
      r.error = DosError::PathNotFound;
      return r;
    }
    if (comp == ".") continue;
    if (comp == "..") {
      if (!dosNames.empty()) {
        dosNames.pop_back();
        hostParts.pop_back();
        here = Parent(here);
      }
      isDirectory = true;
      continue;
    }
    std::string wanted = TruncateTo83(comp);
    if (wanted.empty()) {
      r.error = DosError::PathNotFound;
      return r;
    }
    CachedDirectory* dir = directory(Location{d, here}, false);
    if (!dir) {
      r.error = DosError::PathNotFound;
      return r;
    }
    auto found = dir->dosNames.find(wanted);
    if (found != dir->dosNames.end()) {
      if (!last && !(dir->hosts.at(found->second).attributes & kAttrDirectory)) {
        r.error = DosError::PathNotFound;  // a file where a directory is needed
        return r;
      }
      dosNames.push_back(wanted);
      hostParts.push_back(found->second);
      here = Join(here, found->second);
      isDirectory = dir->hosts.at(found->second).attributes & kAttrDirectory;
      continue;
    }
    if (!last) {
      r.error = DosError::PathNotFound;
      return r;
    }
    dosNames.push_back(wanted);
    hostParts.push_back(HostNameForNew(wanted));
    r.exists = false;
    isDirectory = false;
    // Something DOS cannot see holds that host name (a link leaving the drive, a FIFO):
    // creating the file would write through it, so the name is refused.
    std::string name;
    UniqueFd parent = openParent(Location{d, Join(here, hostParts.back())}, name);
    struct stat st {};
    if (parent && ::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      r.error = DosError::AccessDenied;
      return r;
    }
  }

  r.relative = r.exists ? here : Join(here, hostParts.back());
  r.directory = isDirectory;
  r.host = r.relative.empty() ? d->root : d->root / r.relative;
  r.name = dosNames.empty() ? std::string() : dosNames.back();
  r.dosPath = std::string(1, letter) + ":\\";
  for (size_t i = 0; i < dosNames.size(); ++i) {
    if (i) r.dosPath += '\\';
    r.dosPath += dosNames[i];
  }
  return r;
}

std::vector<DosDirEntry> Drives::find(std::string_view dosPattern, uint8_t attributeMask, DosError* error) const {
  auto fail = [&](DosError e) {
    if (error) *error = e;
    return std::vector<DosDirEntry>{};
  };
  std::string pattern(dosPattern);
  size_t cut = pattern.rfind('\\');
  std::string dirPart, namePart;
  if (cut != std::string::npos) {
    dirPart = pattern.substr(0, cut + 1);
    namePart = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    namePart = pattern.substr(2);
  } else {
    namePart = pattern;
  }
  if (dirPart.size() > 1 && dirPart.back() == '\\' && dirPart[dirPart.size() - 2] != ':') dirPart.pop_back();
  ResolvedPath dir = resolve(dirPart);
  if (dir.error != DosError::None) return fail(dir.error);
  if (!dir.directory) return fail(DosError::PathNotFound);
  if (namePart.empty() || HasUnsafeChar(namePart)) return fail(DosError::FileNotFound);

  // The resolve has just taken the queued changes.
  std::vector<DosDirEntry> entries = listing(dir.host, false);
  std::vector<DosDirEntry> matches;
  for (auto& e : entries)
    if (SearchFinds(e.attributes, attributeMask) && WildcardMatch(namePart, e.name)) matches.push_back(std::move(e));
  if (error) *error = matches.empty() ? DosError::FileNotFound : DosError::None;
  return matches;
}

bool Drives::SearchFinds(uint8_t attributes, uint8_t attributeMask) {
  return (attributes & (kAttrDirectory | kAttrHidden | kAttrSystem) & ~attributeMask) == 0;
}

std::optional<struct stat> Drives::status(const fs::path& host) const {
  auto where = locate(host);
  if (!where) return std::nullopt;
  UniqueFd fd = openBeneath(*where, O_PATH);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return std::nullopt;
  return st;
}

DosError Drives::eraseAll(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return DosError::InvalidDrive;
  const int root = state_->rootOf(*d, true);
  if (root < 0) return DosError::NotReady;
  UniqueFd dir(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int error = !dir ? errno : RemoveContentsAt(dir.get());
  state_->cache.clear();  // nothing of what was kept is there any more
  return error == 0 ? DosError::None : DosErrorFromErrno(error);
}

bool Drives::stillNames(const fs::path& host, const struct stat& opened) const {
  auto where = locate(host);
  if (!where || where->relative.empty()) return false;
  const int root = state_->rootOf(*where->drive, false);
  struct stat st {};
  // Only compared, never opened: a path through a link can at most find the same inode.
  return root >= 0 && ::fstatat(root, where->relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
}

uint8_t Drives::attributes(const fs::path& host) const {
  auto where = locate(host);
  if (!where) return 0;
  UniqueFd fd = openBeneath(*where, O_PATH);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return 0;
  return AttributesOf(fd.get(), "", st);
}

DosError Drives::setAttributes(const fs::path& host, uint8_t attributes) const {
  auto where = locate(host);
  if (!where) return DosError::PathNotFound;
  UniqueFd fd = openBeneath(*where, O_PATH);
  struct stat st {};
  if (!fd) return DosErrorFromErrno(errno == EXDEV ? ENOENT : errno);
  if (::fstat(fd.get(), &st) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return DosError::AccessDenied;
  const std::string path = ProcPath(fd.get());
  bool isDir = S_ISDIR(st.st_mode);
  mode_t finalMode = st.st_mode & 07777;
  if (attributes & kAttrReadOnly) finalMode &= ~static_cast<mode_t>(S_IWUSR);
  else finalMode |= S_IWUSR;

  // The user.* attributes need write permission, so the file is writable while they are set.
  if (!(st.st_mode & S_IWUSR) && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
    return DosErrorFromErrno(errno);
  uint8_t stored = static_cast<uint8_t>((attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive)) |
                                        (isDir ? kAttrDirectory : 0));
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", stored);
  DosError result = DosError::None;
  if (::setxattr(path.c_str(), kDosAttribXattr, text, static_cast<size_t>(len), 0) != 0) {
    // A file system without user attributes still keeps read-only and directory right.
    if (errno != ENOTSUP && errno != EOPNOTSUPP) result = DosErrorFromErrno(errno);
  }
  if (::chmod(path.c_str(), finalMode) != 0 && result == DosError::None) result = DosErrorFromErrno(errno);
  return result;
}

namespace {
DosError Fail(DosError* error, DosError e) {
  if (error) *error = e;
  return e;
}
// A path that would leave its drive is, to DOS, one that is not there.
int Errno() { return errno == EXDEV ? ENOENT : errno; }
}  // namespace

UniqueFd Drives::openFile(const fs::path& host, int flags, DosError* error, mode_t mode, struct stat* status) const {
  auto where = locate(host);
  if (!where) return Fail(error, DosError::FileNotFound), UniqueFd();
  // O_NONBLOCK: a FIFO swapped in is never waited for; it is refused below.
  UniqueFd fd = openBeneath(*where, (flags & ~(O_CREAT | O_EXCL)) | O_NONBLOCK | O_NOCTTY);
  if (!fd && errno == ENOENT && (flags & O_CREAT)) {
    // A new file: made in its directory, never through a link of that name.
    std::string name;
    UniqueFd dir = openParent(*where, name);
    if (!dir) return Fail(error, DosErrorFromErrno(Errno())), UniqueFd();
    if (IsDeviceName(name)) return Fail(error, DosError::AccessDenied), UniqueFd();
    noteWrite(Location{where->drive, Parent(where->relative)}, dir.get());
    fd.reset(::openat(dir.get(), name.c_str(), flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
    if (!fd) return Fail(error, DosErrorFromErrno(errno == EEXIST || errno == ELOOP ? EACCES : errno)), UniqueFd();
  }
  if (!fd) return Fail(error, DosErrorFromErrno(Errno())), UniqueFd();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(error, S_ISDIR(st.st_mode) ? DosError::AccessDenied : DosError::FileNotFound), UniqueFd();
  ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);  // the status flags it was opened with
  if (error) *error = DosError::None;
  if (status) *status = st;
  return fd;
}

void Drives::noteWrite(const Location& directory, int directoryFd) const {
  const std::string key = std::string(1, directory.drive->letter) + ":" + directory.relative;
  // Only whether leftovers were seen matters here: the queued changes can wait.
  CachedDirectory* cached = state_->cache.find(key, false);
  if (!cached || cached->hasTemporaries) {
    RemoveLeftTemporariesAt(directoryFd);
    if (cached) cached->hasTemporaries = false;
  }
}

NewFile Drives::createFile(const fs::path& target, mode_t mode, DosError* error, bool inPlaceWhenNew) const {
  NewFile file;
  auto where = locate(target);
  if (!where) return Fail(error, DosError::PathNotFound), NewFile();
  if (IsDeviceName(LastPart(where->relative))) return Fail(error, DosError::AccessDenied), NewFile();
  file.directory_ = openParent(*where, file.name_);
  if (!file.directory_) return Fail(error, DosErrorFromErrno(errno == ENOENT ? ENOTDIR : Errno())), NewFile();
  noteWrite(Location{where->drive, Parent(where->relative)}, file.directory_.get());
  if (inPlaceWhenNew) {
    // A name nothing holds is written in place: never through a link of that name, and
    // a name taken by anything at all is written aside like an existing file.
    file.fd_.reset(::openat(file.directory_.get(), file.name_.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.fd_) {
      if (error) *error = DosError::None;
      return file;
    }
    if (errno != EEXIST) return Fail(error, DosErrorFromErrno(errno)), NewFile();
  }
  struct stat st {};
  if (::fstatat(file.directory_.get(), file.name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // A link may stand for a file only while it stays on the drive and names a file.
      UniqueFd through = openBeneath(*where, O_PATH);
      if (!through || ::fstat(through.get(), &st) != 0) return Fail(error, DosError::AccessDenied), NewFile();
    }
    if (!S_ISREG(st.st_mode)) return Fail(error, DosError::AccessDenied), NewFile();
    if (!(st.st_mode & S_IWUSR)) return Fail(error, DosError::AccessDenied), NewFile();
  }
  file.fd_ = CreateTemporaryAt(file.directory_.get(), mode, file.temporary_);
  if (!file.fd_) return Fail(error, DosErrorFromErrno(errno)), NewFile();
  if (error) *error = DosError::None;
  return file;
}

namespace {
// Removes a file this program made in place and gave up, unless its name was taken
// meanwhile by another file.
void RemoveIfStill(int directoryFd, const std::string& name, int fd) {
  struct stat ours {}, there {};
  if (::fstat(fd, &ours) == 0 && ::fstatat(directoryFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
    ::unlinkat(directoryFd, name.c_str(), 0);
}
}  // namespace

NewFile::~NewFile() {
  if (!fd_) return;
  if (temporary_.empty()) RemoveIfStill(directory_.get(), name_, fd_.get());
  else ::unlinkat(directory_.get(), temporary_.c_str(), 0);
}

DosError NewFile::commit(bool durable) {
  if (!fd_) return DosError::AccessDenied;
  DosError result = DosError::None;
  if (durable && ::fsync(fd_.get()) != 0) result = DosErrorFromErrno(errno);
  if (temporary_.empty()) {
    // Written in place: a file that could not be written whole is not left behind.
    if (result != DosError::None) RemoveIfStill(directory_.get(), name_, fd_.get());
    if (::close(fd_.release()) != 0 && result == DosError::None) {
      result = DosErrorFromErrno(errno);
      ::unlinkat(directory_.get(), name_.c_str(), 0);
    }
    return result;
  }
  // The name may have been taken meanwhile by something DOS cannot see: never replace it.
  struct stat st {};
  if (result == DosError::None && ::fstatat(directory_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    result = DosError::AccessDenied;
  if (result == DosError::None &&
      ::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) != 0)
    result = DosErrorFromErrno(errno);
  if (result != DosError::None) ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  temporary_.clear();
  fd_.reset();
  return result;
}

DosError Drives::rename(const fs::path& from, const fs::path& to) const {
  auto a = locate(from), b = locate(to);
  if (!a || !b || a->drive != b->drive) return DosError::NotSameDevice;
  if (IsDeviceName(LastPart(b->relative))) return DosError::AccessDenied;
  std::string fromName, toName;
  UniqueFd fromDir = openParent(*a, fromName), toDir = openParent(*b, toName);
  if (!fromDir || !toDir) return DosErrorFromErrno(Errno());
  noteWrite(Location{b->drive, Parent(b->relative)}, toDir.get());
#ifdef RENAME_NOREPLACE
  if (::renameat2(fromDir.get(), fromName.c_str(), toDir.get(), toName.c_str(), RENAME_NOREPLACE) == 0)
    return DosError::None;
  if (errno != EINVAL && errno != ENOSYS) return DosErrorFromErrno(errno);
#endif
  if (::linkat(fromDir.get(), fromName.c_str(), toDir.get(), toName.c_str(), 0) != 0) return DosErrorFromErrno(errno);
  if (::unlinkat(fromDir.get(), fromName.c_str(), 0) != 0) return DosErrorFromErrno(errno);
  return DosError::None;
}

DosError Drives::inDirectoryOf(const fs::path& host, DosError notOnDrive,
                               const std::function<int(int, const std::string&)>& change, bool writes) const {
  auto where = locate(host);
  if (!where) return notOnDrive;
  std::string name;
  UniqueFd dir = openParent(*where, name);
  if (!dir) return DosErrorFromErrno(Errno());
  if (writes) noteWrite(Location{where->drive, Parent(where->relative)}, dir.get());
  return change(dir.get(), name) != 0 ? DosErrorFromErrno(errno) : DosError::None;
}

DosError Drives::removeFile(const fs::path& host) const {
  return inDirectoryOf(host, DosError::FileNotFound,
                       [](int dir, const std::string& name) { return ::unlinkat(dir, name.c_str(), 0); });
}

DosError Drives::makeDirectory(const fs::path& host) const {
  if (IsDeviceName(host.filename().string())) return DosError::AccessDenied;
  return inDirectoryOf(
      host, DosError::PathNotFound,
      [](int dir, const std::string& name) { return ::mkdirat(dir, name.c_str(), 0777); }, true);
}

DosError Drives::removeDirectory(const fs::path& host) const {
  return inDirectoryOf(host, DosError::PathNotFound, [](int dir, const std::string& name) {
    // Our own files (aliases, leftovers) go with the directory; DOS sees it empty.
    UniqueFd inner(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner) {
      for (const std::string& n : EntryNamesAt(inner.get()))
        if (IsOwnFile(n) && n != kLabelFile) ::unlinkat(inner.get(), n.c_str(), 0);
    }
    return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  });
}

DosError Drives::setModifiedMs(const fs::path& host, int64_t epochMs) const {
  auto where = locate(host);
  if (!where) return DosError::FileNotFound;
  UniqueFd fd = openBeneath(*where, O_PATH);
  if (!fd) return DosErrorFromErrno(Errno());
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  int64_t secs = epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000;
  times[1].tv_sec = static_cast<time_t>(secs);
  times[1].tv_nsec = static_cast<long>((epochMs - secs * 1000) * 1000000);
  if (::utimensat(AT_FDCWD, ProcPath(fd.get()).c_str(), times, 0) != 0) return DosErrorFromErrno(errno);
  return DosError::None;
}

FreeSpace Drives::freeSpace(char letter) const {
  FreeSpace space;
  const DriveConfig* d = find(letter);
  if (!d) return space;
  struct statvfs vfs {};
  if (::statvfs(d->root.c_str(), &vfs) != 0) return space;
  uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  space.hostTotalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
  space.hostFreeBytes = std::min(static_cast<uint64_t>(vfs.f_bavail) * unit, space.hostTotalBytes);
  space.totalBytes = std::min<uint64_t>(space.hostTotalBytes, kDosSpaceLimit);
  space.freeBytes = std::min<uint64_t>(space.hostFreeBytes, kDosSpaceLimit);
  space.freeBytes = std::min(space.freeBytes, space.totalBytes);
  return space;
}

std::string Drives::label(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return {};
  UniqueFd root = openBeneath(Location{d, ""}, O_RDONLY | O_DIRECTORY);
  std::optional<std::string> text = root ? ReadRegularFileAt(root.get(), kLabelFile, kOwnFileLimit) : std::nullopt;
  if (!text) return {};
  std::string line = text->substr(0, text->find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string out;
  for (unsigned char c : UpperAscii(line.substr(0, 11))) out += (c < 32 || c == 127) ? '_' : static_cast<char>(c);
  return out;
}

DosError Drives::setLabel(char letter, std::string_view label) const {
  const DriveConfig* d = find(letter);
  if (!d) return DosError::InvalidDrive;
  UniqueFd root = openBeneath(Location{d, ""}, O_RDONLY | O_DIRECTORY);
  if (!root) return DosError::NotReady;
  std::string text;
  for (unsigned char c : UpperAscii(label.substr(0, std::min<size_t>(label.size(), 11))))
    text += (c < 32 || c == 127) ? '_' : static_cast<char>(c);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    if (::unlinkat(root.get(), kLabelFile, 0) != 0 && errno != ENOENT) return DosErrorFromErrno(errno);
    return DosError::None;
  }
  // Written aside and renamed: a link of that name is replaced, never written through.
  int err = ReplaceFileAt(root.get(), kLabelFile, text + "\n", 0644);
  return err ? DosErrorFromErrno(err) : DosError::None;
}

std::string Drives::HostNameForNew(std::string_view dosName) {
  std::string name = TruncateTo83(dosName);
  for (char& c : name)
    if (c != '.' && !IsDosNameChar(static_cast<unsigned char>(c))) c = '_';
  return name;
}

bool Drives::IsValid83(std::string_view name) { return IsShortName(name); }

bool Drives::IsDeviceName(std::string_view name) {
  std::string base = UpperAscii(name.substr(0, name.find('.')));
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  for (const char* device : kDevices)
    if (base == device) return true;
  return false;
}

namespace {

// The 11-character FCB form: name and extension padded with blanks, "*" filling the
// rest of its part with "?".
std::string FcbForm(std::string_view name) {
  std::string upper = UpperAscii(name);
  std::string out(11, ' ');
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, std::min(dot, upper.size()));
  std::string ext = dot == std::string::npos ? std::string() : upper.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t offset, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) out[offset + k] = '?';
        return;
      }
      if (part[i] == '.') return;
      out[offset + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

}  // namespace

bool Drives::WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  std::string p = FcbForm(pattern);
  std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::optional<std::string> Drives::PlainName(std::string_view pattern) {
  if (pattern.empty()) return std::nullopt;
  const std::string fcb = FcbForm(pattern);
  if (fcb.find('?') != std::string::npos) return std::nullopt;
  auto part = [&](size_t offset, size_t width) {
    std::string text = fcb.substr(offset, width);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  const std::string base = part(0, 8), extension = part(8, 3);
  return extension.empty() ? base : base + "." + extension;
}

std::string Drives::currentDirectory(char letter) const {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return {};
  return CurrentDirectoryText(letter);
}

DosError Drives::changeDirectory(std::string_view dosPath) {
  PathParts parts = SplitDrive(dosPath);
  if (parts.rest.empty()) {
    if (parts.drive && !find(parts.drive)) return DosError::InvalidDrive;
    return DosError::None;  // "CD" or "CD X:" only shows the directory
  }
  ResolvedPath r = resolve(dosPath);
  if (r.error != DosError::None) return r.error;
  if (!r.exists || !(attributes(r.host) & kAttrDirectory)) return DosError::PathNotFound;
  std::string path = r.dosPath.substr(3);
  if (path.size() >= 64) return DosError::PathNotFound;  // DOS keeps 64 bytes with the zero
  char* slot = pcState().currentDirectory[r.drive - 'A'];
  std::memset(slot, 0, kDosPathMax);
  std::memcpy(slot, path.data(), path.size());
  return DosError::None;
}

char Drives::currentDrive() const {
  char c = UpperLetter(pcState().currentDrive);
  return (c >= 'A' && c <= 'Z') ? c : 'C';
}

bool Drives::setCurrentDrive(char letter) {
  letter = UpperLetter(letter);
  if (!find(letter)) return false;
  pcState().currentDrive = letter;
  return true;
}

fs::path Drives::currentHostDirectory() const {
  char letter = currentDrive();
  const DriveConfig* d = find(letter);
  if (!d) return {};
  ResolvedPath r = resolve(std::string(1, letter) + ":\\" + CurrentDirectoryText(letter));
  if (r.error != DosError::None || !r.exists) return d->root;
  return r.host;
}

std::optional<std::string> Drives::dosPathOf(const fs::path& host) const {
  fs::path target = fs::weakly_canonical(host);
  for (const auto& d : drives_) {
    fs::path root = CanonicalOr(d.root);
    if (!IsWithin(target, root)) continue;
    fs::path rel = target.lexically_relative(root);
    std::string dos = std::string(1, d.letter) + ":\\";
    fs::path dir = root;
    bool first = true;
    std::vector<fs::path> parts(rel.begin(), rel.end());
    for (size_t i = 0; i < parts.size(); ++i) {
      std::string hostName = parts[i].string();
      if (hostName == "." || hostName.empty()) continue;
      std::string dosName;
      for (const auto& e : list(dir))
        if (e.hostName == hostName) dosName = e.name;
      if (dosName.empty()) {
        if (i + 1 != parts.size()) return std::nullopt;
        dosName = HostNameForNew(hostName);
      }
      if (!first) dos += '\\';
      dos += dosName;
      first = false;
      dir /= hostName;
    }
    return dos;
  }
  return std::nullopt;
}

}  // namespace vorn::platform
