#include "platform/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <iterator>
#include <vector>

namespace vorn::platform {
namespace {

// A host path's parts, taken from the front as the walk goes.
std::deque<std::string> Components(std::string_view path) {
  std::vector<std::string> parts = PathComponents(path, '/');
  return {std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end())};
}

// The kernel's own resolution; ENOSYS on kernels without openat2.
int OpenAt2(int rootFd, std::string_view relative, int flags, mode_t mode) {
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = static_cast<unsigned long long>(flags) | O_CLOEXEC;
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // openat2 does not accept an empty path, and it needs the terminating NUL that a string_view
  // does not promise.
  std::string path = relative.empty() ? std::string(".") : std::string(relative);
  long fd;
  // The kernel gives EAGAIN when a rename or mount elsewhere disturbs the resolution of "..", so
  // the call is simply repeated.
  do fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
  while (fd < 0 && errno == EAGAIN);
  return static_cast<int>(fd);
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

// "/a//b/" gives "a" and "b", and an empty path gives nothing. A leading separator leaves no
// trace, so callers must test for an absolute path themselves.
std::vector<std::string> PathComponents(std::string_view path, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(separator, start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Component by component, every step O_NOFOLLOW from a held directory; links are read
// and their targets walked the same way, from the root for absolute ones.
UniqueFd OpenBeneathByWalk(int rootFd, const std::string& rootText, std::string_view relative, int flags,
                           mode_t mode) {
  std::deque<std::string> rest = Components(relative);
  std::vector<UniqueFd> stack;
  // The stack closes what it holds, so it starts from a duplicate and the caller's descriptor
  // stays open.
  stack.emplace_back(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
  if (!stack.back()) return {};
  int links = 0;
  while (true) {
    if (rest.empty()) return UniqueFd(::openat(stack.back().get(), ".", flags | O_CLOEXEC, mode));
    std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      // Only the root is left on the stack: "a/../.." enters a, comes back, and fails here at the
      // second "..".
      if (stack.size() == 1) {
        errno = EXDEV;
        return {};
      }
      stack.pop_back();
      continue;
    }
    const bool last = rest.empty();
    const int dir = stack.back().get();
    // A failure here is not final yet, since a last component that does not exist may still be
    // created below.
    UniqueFd step(::openat(dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (step && ::fstat(step.get(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // With O_NOFOLLOW the caller means the link itself, so openat decides what to do with it.
      if (last && (flags & O_NOFOLLOW)) return UniqueFd(::openat(dir, part.c_str(), flags | O_CLOEXEC, mode));
      // Counts links over the whole path, which ends a cycle of links.
      if (++links > 40) {
        errno = ELOOP;
        return {};
      }
      char target[4096];
      ssize_t n = ::readlinkat(step.get(), "", target, sizeof target - 1);
      if (n <= 0) return {};
      std::string_view link(target, static_cast<size_t>(n));
      std::deque<std::string> parts = Components(link);
      if (link[0] == '/') {
        std::deque<std::string> root = Components(rootText);
        // Whole components are compared: with root "/srv/pc", a link to "/srv/pc/games" goes on as
        // "games" from the root, while "/srv/pcx" is refused.
        if (parts.size() < root.size() || !std::equal(root.begin(), root.end(), parts.begin())) {
          errno = EXDEV;
          return {};
        }
        parts.erase(parts.begin(), parts.begin() + static_cast<long>(root.size()));
        stack.resize(1);
      }
      // The target goes ahead of what remains: "a/b" with a linking to "x/y" continues as "x/y/b".
      rest.insert(rest.begin(), parts.begin(), parts.end());
      continue;
    }
    // O_NOFOLLOW makes a link swapped in since the look above fail instead of being followed.
    if (last) return UniqueFd(::openat(dir, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!step) return {};
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return {};
    }
    stack.emplace_back(::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!stack.back()) return {};
  }
}

UniqueFd OpenBeneath(int rootFd, const std::string& rootText, std::string_view relative, int flags, mode_t mode) {
  UniqueFd fd(OpenAt2(rootFd, relative, flags, mode));
  if (fd) return fd;
  // Without openat2, for absolute links that stay on the drive (which the kernel refuses
  // beneath a directory), and for paths longer than the host takes whole (deep trees),
  // the walk decides.
  if (errno != ENOSYS && errno != EXDEV && errno != ENAMETOOLONG) return {};
  return OpenBeneathByWalk(rootFd, rootText, relative, flags, mode);
}

}  // namespace vorn::platform
