#pragma once
// Writing a whole buffer to a file descriptor, going on after short writes and
// interruptions (and waiting on a descriptor that is non-blocking). Uses only write()
// and poll(), so it may be called from a signal handler.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace vorn::platform {

// False (errno set) when the descriptor stops taking bytes.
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

}  // namespace vorn::platform
