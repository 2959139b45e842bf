#pragma once
// File descriptors: one owning type, writing a whole buffer, and writing a file aside
// and renaming it into place. WriteAllBytes uses only write() and poll(), so it may be
// called from a signal handler.
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace vorn::platform {

// Owns one descriptor and closes it when it goes; -1 holds none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      int saved = errno;  // closing never hides the error that made the caller give up
      ::close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// False (errno set) when the descriptor stops taking bytes; a non-blocking one that is
// full is waited on (a second at most each time).
inline bool WriteAllBytes(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p {fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) > 0) continue;
    }
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Our temporaries: ".vorn-tmp." and six random characters (and the names older versions
// used, ".vorn-copy-", ".vorn-write." and ".vorn-aliases." with six characters).
bool IsTemporaryName(std::string_view name);

// A new temporary file in a directory, created with O_EXCL (never through a link) and
// mode `mode` less the umask. Its holder keeps an exclusive lock on it, so that a
// temporary left by a program that was killed can be told from one still being written.
// An invalid descriptor (errno set) when it cannot be made.
UniqueFd CreateTemporaryAt(int directoryFd, mode_t mode, std::string& name);
// An unlinked temporary file in the host's temporary directory ($TMPDIR, else /tmp),
// outside every drive, read and written through the descriptor: it leaves nothing behind
// whatever happens. Invalid (errno set) when none can be made.
UniqueFd AnonymousTemporaryFile();

// The names in a directory (without "." and ".."), read through a descriptor of its own so
// the caller's stays untouched; empty when the directory cannot be read.
std::vector<std::string> EntryNamesAt(int directoryFd);
// The same, each name with the type the directory read gives (a DT_* value; DT_UNKNOWN
// where the file system does not say).
std::vector<std::pair<std::string, unsigned char>> EntriesAt(int directoryFd);
// The entries with their types, read from the descriptor itself (a directory opened for
// reading, not read yet): no second open for a descriptor that is used for nothing else.
std::vector<std::pair<std::string, unsigned char>> ReadEntries(int directoryFd);

// Removes temporaries of ours in a directory that nobody holds and that have not been
// written for a while: what a killed program left behind.
void RemoveLeftTemporariesAt(int directoryFd);

// Removes everything in a directory, subdirectories with what they hold, never following
// a link (a link is removed itself). 0, or the errno of the first entry that stayed.
int RemoveContentsAt(int directoryFd);

// Reads a whole regular file of a directory (AT_FDCWD: the current one), at most `limit`
// bytes; nullopt for anything else: a FIFO, a device or a huge file is never waited for.
// Our own files are read without following links.
std::optional<std::string> ReadRegularFileAt(int directoryFd, const char* name, size_t limit, bool followLinks = false);

// Writes `bytes` aside in the directory and renames the file over `name`, so that a
// reader sees the old or the new file, never a part. Returns 0 or the errno.
int ReplaceFileAt(int directoryFd, const std::string& name, std::string_view bytes, mode_t mode);

}  // namespace vorn::platform
