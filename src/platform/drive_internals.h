#pragma once
// What the drive layer's files share and nothing outside it sees: the drives' directory
// descriptors and directory cache (Drives::State), the helpers on relative host paths,
// and how an entry's attributes and status become a DOS entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_cache.h"
#include "platform/drives.h"

namespace vorn::platform {
namespace drive_detail {

inline constexpr const char* kLabelFile = ".vorn-label";

char UpperLetter(char c);
// Our own files on a drive (aliases, labels, leftovers) start with ".vorn".
bool IsOwnFile(std::string_view name);
// A relative host path ('/' separated, "" the root): its parent, its last part, a name in it.
std::string Parent(const std::string& relative);
std::string LastPart(const std::string& relative);
std::string Join(const std::string& relative, const std::string& name);
fs::path CanonicalOr(const fs::path& p);
// A path that reaches the file a descriptor holds (also an O_PATH one).
std::string ProcPath(int fd);
// DOS attributes of an entry (an empty name: of the descriptor's own file) with status `st`.
uint8_t AttributesOf(int fd, const char* name, const struct stat& st);
// The hidden, system and archive bits of those: what the entry keeps in user.DOSATTRIB.
uint8_t StoredAttributes(int fd, const char* name, bool isDirectory);
// The same of many plain files of one directory, in their order.
std::vector<uint8_t> StoredAttributesOf(int directoryFd, const std::vector<const std::string*>& names);
DosDirEntry EntryOf(const std::string& hostName, int attributeFd, const char* attributeName, const struct stat& st);
// The status of one entry of a directory as DOS sees it: links followed while they stay
// on the drive (opened by `openLinkTarget`), only files and directories (a FIFO or device
// would block or misbehave). Its extended attributes are those of (`attributeFd`,
// `attributeName`); `holder` keeps a link's target open for them.
bool EntryStatus(int directoryFd, const std::string& name, const std::function<UniqueFd()>& openLinkTarget,
                 struct stat& st, int& attributeFd, const char*& attributeName, UniqueFd& holder);
// A name a new entry may be given: no DOS device name (DOS reaches the device by it) and
// no control character (DOS names hold none, and a line end in a host name breaks every
// listing and line that names it).
bool MayBeMade(std::string_view name);
// A plain file of the directory open as `directoryFd` opened for reading, never through
// a link: a link is followed by `openLinked(flags)` (beneath the drive). Only a regular
// file is given (a FIFO or device swapped in would hang or mislead); errno set otherwise.
UniqueFd OpenPlainFileAt(int directoryFd, const std::string& name, const std::function<UniqueFd(int flags)>& openLinked);
// Sets the modification time of the file a descriptor (also an O_PATH one) holds.
DosError SetModifiedMsOf(int fd, int64_t epochMs);
// A DOS path as the drive and the DOS names of its directories from the root: from the
// drive's current directory when it is not absolute, "." left out and ".." going up
// (never above the root), each name cut to 8.3. False for a character no DOS name holds.
bool DosPathNames(const Drives& drives, std::string_view dosPath, char& letter, std::vector<std::string>& names);

}  // namespace drive_detail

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
      r.canonical = drive_detail::CanonicalOr(d.root).string();
      r.device = st.st_dev;
      r.inode = st.st_ino;
    }
    return r.fd.get();
  }
};

}  // namespace vorn::platform
