// Drive letters to host directories, and DOS paths resolved over them: each directory
// on the way matched by its DOS names, every host path held beneath its drive's directory.
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/beneath.h"
#include "platform/drive_internals.h"
#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::platform {
namespace drive_detail {

// Only ASCII letters are changed; any other character comes back as it was, so callers that index
// or compare by letter must still test for 'A' to 'Z' themselves.
char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// ".vorn-label" passes, "a.vorn" does not.
bool IsOwnFile(std::string_view name) { return name.rfind(".vorn", 0) == 0; }

// A single part has the empty string as its parent, which stands for the drive's own directory:
// "A/B" gives "A", and "A" gives "".
std::string Parent(const std::string& relative) {
  size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}
std::string LastPart(const std::string& relative) {
  size_t slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}
// No slash is put before the first part. A relative path with a leading slash would be absolute,
// and appending it to a root with the path operator would replace the root.
std::string Join(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

// Canonicalising needs a path that exists; where it fails, the path is only tidied as text and its
// links stay unresolved.
fs::path CanonicalOr(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

}  // namespace drive_detail

using namespace drive_detail;

namespace {

// Whether `inner` is `outer` or lies below it (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  // Whole path parts are compared, not characters, so "/srv/cd" is not taken to lie within
  // "/srv/c". The two ranges may differ in length: the comparison stops at the end of the shorter.
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

struct PathParts {
  char drive = 0;  // 0: the current drive
  std::string rest;
};

// The letter is not checked here: "1:X" yields drive '1', which callers must refuse. "C:FOO"
// yields 'C' and "FOO"; without a leading backslash the rest counts from that drive's current
// directory.
PathParts SplitDrive(std::string_view dosPath) {
  PathParts parts;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    parts.drive = UpperLetter(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  parts.rest = std::string(dosPath);
  return parts;
}

// The letter must be 'A' to 'Z', since it indexes the table directly. The text has neither drive
// nor leading backslash, and the length is bounded in case a slot holds no terminating zero.
std::string CurrentDirectoryText(char letter) {
  const PcState& s = pcState();
  const char* text = s.currentDirectory[letter - 'A'];
  return std::string(text, strnlen(text, kDosPathMax));
}

// A character that may never reach a host path from a DOS name.
bool HasUnsafeChar(std::string_view text) {
  // The backslash passes because it separates DOS parts. Reading bytes as unsigned keeps those
  // above 127 from looking negative and being refused as control characters.
  for (unsigned char c : text)
    if (c < 32 || c == '/' || c == 127) return true;
  return false;
}

}  // namespace

// Works on the text and the current directory alone, without looking at the host, so the names
// need not exist. With "GAMES" current, "..\DOCS\.\A.TXT" gives "DOCS" and "A.TXT". The letter is
// set even on failure, and names may then be partly filled.
bool drive_detail::DosPathNames(const Drives& drives, std::string_view dosPath, char& letter, std::vector<std::string>& names) {
  PathParts parts = SplitDrive(dosPath);
  letter = parts.drive ? parts.drive : drives.currentDrive();
  names.clear();
  if (HasUnsafeChar(parts.rest) || letter < 'A' || letter > 'Z') return false;
  std::vector<std::string> components;
  if (parts.rest.empty() || parts.rest[0] != '\\') components = PathComponents(CurrentDirectoryText(letter), '\\');
  for (auto& c : PathComponents(parts.rest, '\\')) components.push_back(std::move(c));
  for (const std::string& c : components) {
    if (c == ".") continue;
    if (c == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(TruncateTo83(c));
    if (names.back().empty()) return false;
  }
  return true;
}

Drives::Drives() : state_(std::make_shared<State>()) {}

// find() and every Location point into drives_, so none obtained earlier may be used after this
// call.
void Drives::configure(std::vector<DriveConfig> drives) {
  for (auto& d : drives) d.letter = UpperLetter(d.letter);
  drives_ = std::move(drives);
  // State is keyed by drive letter; starting afresh keeps descriptors and directories of the
  // former drives from answering for new ones with the same letters.
  state_ = std::make_shared<State>();
  // Each host path handed in is matched against the roots: made normal once, here.
  normalRoots_.clear();
  for (const auto& d : drives_) {
    // Normalising keeps a trailing slash, so it is stripped next: locate() expects the separator
    // right after the root's text. A root of "/" alone is kept.
    std::string root = d.root.lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Entry i belongs to drives_[i]; locate() walks both lists by one index.
    normalRoots_.push_back(std::move(root));
  }
}

// When two drives share a letter, the first one configured is found.
const DriveConfig* Drives::find(char letter) const {
  letter = UpperLetter(letter);
  for (const auto& d : drives_)
    if (d.letter == letter) return &d;
  return nullptr;
}

// Looks at the host anew each time instead of trusting a kept descriptor. Read permission is
// needed to list the directory, and search permission to reach what is in it.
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

// A comparison of text only, with no links resolved. The longest matching root wins: with C: at
// /srv and D: at /srv/d, "/srv/d/x" is "x" on D:. Between equal roots the first drive is kept.
std::optional<Drives::Location> Drives::locate(const fs::path& host) const {
  std::optional<Location> best;
  size_t bestLength = 0;
  // Paths come from resolve() and list(), normal already; others are made so.
  std::string text = host.native();
  // This quick test also catches names that merely begin with a dot; normalising leaves those
  // unchanged, so the cost is only time.
  if (text.find("/.") != std::string::npos || text.find("//") != std::string::npos)
    text = host.lexically_normal().string();
  for (size_t i = 0; i < drives_.size(); ++i) {
    const DriveConfig& d = drives_[i];
    const std::string& root = normalRoots_[i];
    if (text.compare(0, root.size(), root) != 0) continue;
    // The root "/srv/c" is also a textual prefix of "/srv/cd", so the next character must be a
    // slash. The root "/" already ends in one and is exempt.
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

// On failure errno says why, and callers turn it into a DOS error. A descriptor already held is
// reused without looking at the host; resolve() is where a replaced drive directory is noticed.
UniqueFd Drives::openBeneath(const Location& where, int flags, mode_t mode) const {
  int root = state_->rootOf(*where.drive, false);
  if (root < 0) {
    errno = ENOENT;
    return {};
  }
  // The roots entry is filled by the rootOf() call above, so the canonical path must be read after
  // it.
  return OpenBeneath(root, state_->roots[where.drive->letter].canonical, where.relative, flags, mode);
}

// The last part is handed back unopened, so the caller can act on the entry itself, even when it
// is missing or a link. The drive's own directory has no parent on the drive and is refused.
UniqueFd Drives::openParent(const Location& where, std::string& name) const {
  name = LastPart(where.relative);
  if (name.empty() || name == "." || name == "..") {
    errno = EACCES;
    return {};
  }
  return openBeneath(Location{where.drive, Parent(where.relative)}, O_RDONLY | O_DIRECTORY);
}

// Callers must look at error first: on an early return exists may already be true while host,
// relative and dosPath have not been filled in. A missing last part is not an error; it gives
// exists false and the host name a new file would get.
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
  // Checking compares the host directory with the one held and, if it was replaced, reopens it and
  // clears the cache, so this must come before the walk.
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
  // Kept in step with dosNames, because a part's host name can differ from its DOS name.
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
      // At the root ".." changes nothing, so no path climbs above the drive.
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
    // The result may be the one shared slot for unwatched directories, which a later read
    // overwrites, so dir and found are used only within this turn of the loop.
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
    // This can differ from the wanted name, as characters DOS does not allow become '_'. The host
    // may therefore hold it already although the lookup by DOS name found nothing.
    hostParts.push_back(HostNameForNew(wanted));
    r.exists = false;
    isDirectory = false;
    // Something DOS cannot see holds that host name (a link leaving the drive, a FIFO):
    // creating the file would write through it, so the name is refused.
    std::string name;
    UniqueFd parent = openParent(Location{d, Join(here, hostParts.back())}, name);
    struct stat st {};
    // Without following links, one whose target is missing still counts as holding the name.
    if (parent && ::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      r.error = DosError::AccessDenied;
      return r;
    }
  }

  // When the last part is missing, here stops at its parent: with "games" found for GAMES,
  // C:\GAMES\NEW.TXT gives "games/NEW.TXT".
  r.relative = r.exists ? here : Join(here, hostParts.back());
  r.directory = isDirectory;
  // Appending an empty path would add a trailing slash, so the root is returned as it is.
  r.host = r.relative.empty() ? d->root : d->root / r.relative;
  r.name = dosNames.empty() ? std::string() : dosNames.back();
  r.dosPath = std::string(1, letter) + ":\\";
  for (size_t i = 0; i < dosNames.size(); ++i) {
    if (i) r.dosPath += '\\';
    r.dosPath += dosNames[i];
  }
  return r;
}

// Splits the pattern and finds its directory for find() and findNames(). Entries may still be
// unread in the result, and error is written only on failure; the callers set it on success.
CachedDirectory* Drives::searched(std::string_view dosPattern, Location& where, std::string& namePart,
                                  DosError* error) const {
  auto fail = [&](DosError e) -> CachedDirectory* {
    if (error) *error = e;
    return nullptr;
  };
  std::string pattern(dosPattern);
  size_t cut = pattern.rfind('\\');
  std::string dirPart;
  if (cut != std::string::npos) {
    // The backslash is kept at first because "C:\*.*" must search "C:\", whereas "C:" would mean
    // the current directory. Further down, "C:\GAMES\" loses its last backslash, but "C:\" and "\"
    // keep theirs.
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
  // A missing directory comes back from resolve() without an error but with directory false, so it
  // is caught here.
  if (!dir.directory) return fail(DosError::PathNotFound);
  if (namePart.empty() || HasUnsafeChar(namePart)) return fail(DosError::FileNotFound);
  where = Location{find(dir.drive), dir.relative};
  // The resolve has just taken the queued changes.
  CachedDirectory* d = directory(where, false);
  return d ? d : fail(DosError::FileNotFound);
}

std::vector<DosDirEntry> Drives::find(std::string_view dosPattern, uint8_t attributeMask, DosError* error) const {
  Location where;
  std::string namePart;
  std::vector<DosDirEntry> matches;
  CachedDirectory* d = searched(dosPattern, where, namePart, error);
  if (!d) return matches;
  // Only the entries the name matches are read.
  if (!d->unread.empty()) readUnread(where, *d, nullptr, namePart);
  for (const auto& [dosName, host] : d->dosNames) {
    // The name is tested before the attributes: entries it does not match may still be unread, and
    // their attributes mean nothing yet.
    if (!WildcardMatch(namePart, dosName)) continue;
    const DosDirEntry& e = d->hosts.at(host);
    if (SearchFinds(e.attributes, attributeMask)) matches.push_back(e);
  }
  if (error) *error = matches.empty() ? DosError::FileNotFound : DosError::None;
  return matches;
}

std::vector<std::string> Drives::findNames(std::string_view dosPattern, uint8_t attributeMask, DosError* error) const {
  Location where;
  std::string namePart;
  std::vector<std::string> names;
  CachedDirectory* d = searched(dosPattern, where, namePart, error);
  if (!d) return names;
  // A plain file not read yet is found by its hidden and system bits alone; they are read
  // (through the directory kept open), all in one go, only when the mask leaves them out.
  const bool bitsMatter = (attributeMask & (kAttrHidden | kAttrSystem)) != (kAttrHidden | kAttrSystem);
  // These pointers reach into the cached directory and hold because nothing is added to or removed
  // from it here.
  std::vector<DosDirEntry*> matched;
  std::vector<const std::string*> toRead;
  std::vector<std::pair<DosDirEntry*, bool*>> readInto;  // the entry, and its mark in `unread`
  // One pass in host order over the entries and, beside them, the unread ones.
  auto unread = d->unread.begin();
  for (auto& [host, e] : d->hosts) {
    if (e.name.empty() || !WildcardMatch(namePart, e.name)) continue;
    matched.push_back(&e);
    while (unread != d->unread.end() && unread->first < host) ++unread;
    // Both maps run in host order, so the second iterator only moves forward and one pass pairs
    // them. A mark already set means the bits were read by an earlier search.
    if (bitsMatter && unread != d->unread.end() && unread->first == host && !unread->second) {
      toRead.push_back(&host);
      readInto.emplace_back(&e, &unread->second);
    }
  }
  if (!toRead.empty()) {
    // A directory without a kept descriptor is opened just for this; the handle has to live until
    // the attributes are read.
    UniqueFd opened = d->descriptor ? UniqueFd() : openBeneath(where, O_RDONLY | O_DIRECTORY);
    const std::vector<uint8_t> bits = StoredAttributesOf(d->descriptor ? d->descriptor.get() : opened.get(), toRead);
    // Each result answers the entry at the same position in readInto. The entries stay in unread
    // with their mark set, since size and time have not been read.
    for (size_t i = 0; i < bits.size(); ++i) {
      readInto[i].first->attributes = bits[i];
      *readInto[i].second = true;
    }
  }
  std::vector<const std::string*> found;
  for (const DosDirEntry* e : matched)
    if (SearchFinds(e->attributes, attributeMask)) found.push_back(&e->name);
  // In the order of DOS names, as find() gives them.
  auto byName = [](const std::string* a, const std::string* b) { return *a < *b; };
  // Matches were gathered in host order, which differs from DOS order when, for instance, host
  // names mix upper and lower case.
  if (!std::is_sorted(found.begin(), found.end(), byName)) std::sort(found.begin(), found.end(), byName);
  names.reserve(found.size());
  for (const std::string* name : found) names.push_back(*name);
  if (error) *error = names.empty() ? DosError::FileNotFound : DosError::None;
  return names;
}

std::string Drives::currentDirectory(char letter) const {
  letter = UpperLetter(letter);
  if (letter < 'A' || letter > 'Z') return {};
  return CurrentDirectoryText(letter);
}

// Sets the directory of the drive named in the path without making that drive current. Every check
// comes before the write, so a failure leaves the old directory in place.
DosError Drives::changeDirectory(std::string_view dosPath) {
  PathParts parts = SplitDrive(dosPath);
  if (parts.rest.empty()) {
    if (parts.drive && !find(parts.drive)) return DosError::InvalidDrive;
    return DosError::None;  // "CD" or "CD X:" only shows the directory
  }
  ResolvedPath r = resolve(dosPath);
  if (r.error != DosError::None) return r.error;
  if (!r.exists || !(attributes(r.host) & kAttrDirectory)) return DosError::PathNotFound;
  // Drops the drive, colon and backslash: "C:\GAMES\SAVE" is stored as "GAMES\SAVE", and the root
  // as an empty text.
  std::string path = r.dosPath.substr(3);
  if (path.size() >= 64) return DosError::PathNotFound;  // DOS keeps 64 bytes with the zero
  char* slot = pcState().currentDirectory[r.drive - 'A'];
  // Clearing the whole slot leaves no tail of a longer former path and supplies the terminating
  // zero.
  std::memset(slot, 0, kDosPathMax);
  std::memcpy(slot, path.data(), path.size());
  return DosError::None;
}

// The stored value is shared state, so anything but a letter falls back to 'C', whether or not
// such a drive is configured.
char Drives::currentDrive() const {
  char c = UpperLetter(pcState().currentDrive);
  return (c >= 'A' && c <= 'Z') ? c : 'C';
}

// The drive must be configured but need not be ready.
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
  // The recorded directory may have been removed on the host since; the drive's root then stands
  // in for it.
  if (r.error != DosError::None || !r.exists) return d->root;
  return r.host;
}

// Links are resolved on both sides, target and root, so that they can be compared. Unlike
// locate(), the first drive that contains the target is taken, not the one with the longest root.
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
      // A target that is the root itself has the relative path ".", which adds nothing and leaves
      // "C:\".
      if (hostName == "." || hostName.empty()) continue;
      std::string dosName;
      for (const auto& e : list(dir))
        if (e.hostName == hostName) dosName = e.name;
      if (dosName.empty()) {
        // Only the last part may be without a DOS name; it gets the one a new file would have. An
        // unlisted directory on the way means DOS cannot reach the target.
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
