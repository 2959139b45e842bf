#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/pc_state.h"

namespace vorn::platform {
namespace {

constexpr uint8_t kCapsLockFlag = 0x40;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

enum class Wait { Readable, Timeout, Ended };

// Waits up to timeoutMs for the fd to become readable (restarting after signals).
Wait WaitReadable(int fd, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    struct pollfd p {fd, POLLIN, 0};
    int left = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    int n = ::poll(&p, 1, left);
    if (n > 0) return (p.revents & (POLLIN | POLLHUP | POLLERR)) ? Wait::Readable : Wait::Ended;
    if (n == 0) return Wait::Timeout;
    if (errno != EINTR) return Wait::Ended;
    if (NowMs() >= deadline) return Wait::Timeout;
  }
}

// Reads what is there; 0 bytes means the input has ended (or failed for good).
ssize_t ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return -1;
    return 0;
  }
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) {}

void TerminalKeyboard::take(std::vector<std::string> keys) {
  PcState& state = pcState();
  for (std::string& key : keys) {
    if (key.size() == 1) {
      char& c = key[0];
      if (c == 3) state.breakRequested = 1;
      if ((state.keyboardFlags & kCapsLockFlag) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    keys_.push_back(std::move(key));
  }
}

std::optional<std::string> TerminalKeyboard::readKey(int timeoutMs) {
  const int64_t deadline = NowMs() + std::max(0, timeoutMs);
  for (;;) {
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      return key;
    }
    if (ended_) return std::nullopt;
    take(decoder_.flush(NowMs()));
    if (!keys_.empty()) continue;
    // A held Esc is resolved when the Esc delay is over: not later, even when the caller
    // would wait longer, and not earlier, even when the caller would not wait.
    const int64_t until = decoder_.pending() ? decoder_.deadlineMs() : deadline;
    const Wait w = WaitReadable(fd_, static_cast<int>(std::max<int64_t>(0, until - NowMs())));
    if (w == Wait::Timeout) {
      if (NowMs() < until) continue;
      take(decoder_.flush(NowMs()));
      if (keys_.empty()) return std::nullopt;
      continue;
    }
    char buffer[256];
    const ssize_t n = w == Wait::Ended ? 0 : ReadSome(fd_, buffer, sizeof buffer);
    if (n == 0) {  // the terminal is gone: what is held stands alone
      ended_ = true;
      take(decoder_.flush(INT64_MAX));
    } else if (n > 0) {
      take(decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs()));
    }
  }
}

std::optional<std::string> StreamKeyboard::readKey(int timeoutMs) {
  if (keys_.empty() && !ended_) {
    Wait w = WaitReadable(fd_, std::max(0, timeoutMs));
    if (w == Wait::Ended) ended_ = true;
    if (w == Wait::Readable) {
      char buffer[4096];
      ssize_t n = ReadSome(fd_, buffer, sizeof buffer);
      if (n == 0) ended_ = true;
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        const bool afterCr = lastWasCr_;
        lastWasCr_ = c == '\r';
        if (c == '\n' && afterCr) continue;  // CR LF is one Enter
        keys_.emplace_back(c == '\n' ? std::string("\r") : std::string(1, c));
      }
    }
  }
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace vorn::platform
