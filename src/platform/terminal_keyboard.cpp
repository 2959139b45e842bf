#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/pc_state.h"

namespace vorn::platform {
namespace {

constexpr int64_t kNever = INT64_MAX;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t Deadline(int timeoutMs) { return timeoutMs == kWaitForever ? kNever : NowMs() + std::max(0, timeoutMs); }

int MsUntil(int64_t deadline) {
  if (deadline == kNever) return -1;
  return static_cast<int>(std::clamp<int64_t>(deadline - NowMs(), 0, INT_MAX));
}

enum class Wait { Readable, Timeout, Interrupted, Ended };

// Waits for the fd to become readable (fd -1: only for the time or a signal).
Wait WaitReadable(int fd, int64_t deadline) {
  struct pollfd p {fd, POLLIN, 0};
  const int n = ::poll(&p, fd >= 0 ? 1 : 0, MsUntil(deadline));
  if (n > 0) return (p.revents & (POLLIN | POLLHUP | POLLERR)) ? Wait::Readable : Wait::Ended;
  if (n == 0) return Wait::Timeout;
  return errno == EINTR ? Wait::Interrupted : Wait::Ended;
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

int FreeSlots(const PcState& state) {
  const int used = (state.keyBuffer.tail - state.keyBuffer.head + kKeyBufferSlots) % kKeyBufferSlots;
  return kKeyBufferSlots - 1 - used;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, std::function<bool()> screenReady, std::function<void()> leave)
    : fd_(fd), screenReady_(std::move(screenReady)), leave_(std::move(leave)) {}

std::optional<std::string> TerminalKeyboard::ApplyFlags(std::string key, uint8_t& flags) {
  if (key.size() == 2 && key[0] == '\0') {
    const int code = static_cast<unsigned char>(key[1]);
    if (code == scan::kCapsLock || code == scan::kF12) {
      flags ^= kCapsLockFlag;
      return std::nullopt;
    }
  }
  if (key.size() == 1 && (flags & kCapsLockFlag)) {
    char& c = key[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

void TerminalKeyboard::take(std::vector<std::string> keys, bool screenShown) {
  PcState& state = pcState();
  for (std::string& key : keys) {
    std::optional<std::string> applied = ApplyFlags(std::move(key), state.keyboardFlags);
    if (!applied) continue;
    if (!screenShown && *applied == "\x03" && leave_) {
      leave_();
      continue;
    }
    if (*applied == "\x03") state.breakRequested = 1;
    PushKey(state, *applied);  // a full buffer drops the key, as the PC does
  }
}

void TerminalKeyboard::unread(std::string key) { UnreadKey(pcState(), key); }

bool TerminalKeyboard::endOfInput() const { return ended_ && KeyBufferEmpty(pcState()); }

std::optional<std::string> TerminalKeyboard::readKey(int timeoutMs) {
  const int64_t deadline = Deadline(timeoutMs);
  PcState& state = pcState();
  // A timed wait ends when Caps Lock changes: the caller's screen can show it at once.
  const uint8_t flagsBefore = state.keyboardFlags;
  const auto flagsChanged = [&] { return timeoutMs != kWaitForever && state.keyboardFlags != flagsBefore; };
  for (;;) {
    const bool ready = !screenReady_ || screenReady_();
    if (ready)
      if (std::optional<std::string> key = PopKey(state)) return key;
    if (ended_ || flagsChanged()) return std::nullopt;
    take(decoder_.flush(NowMs()), ready);
    if (ready && !KeyBufferEmpty(state)) continue;
    // A held Esc is resolved when the Esc delay is over: not later, even when the caller
    // would wait longer, and not earlier, even when the caller would not wait. While the
    // screen cannot be seen, keys are read into the buffer for later (Ctrl+C then
    // leaves); while the buffer is full, they stay with the terminal.
    const bool room = FreeSlots(state) > 0;
    const Wait w = WaitReadable(room ? fd_ : -1, decoder_.pending() ? decoder_.deadlineMs() : deadline);
    if (w == Wait::Interrupted) continue;  // a resize, say: the screen is looked at again
    if (w == Wait::Timeout) {
      take(decoder_.flush(NowMs()), ready);
      if ((ready && !KeyBufferEmpty(state)) || NowMs() < deadline) continue;
      return std::nullopt;
    }
    // Read no more bytes than the buffer has room for keys: the rest wait in the tty.
    char buffer[kKeyBufferSlots * 8];
    const size_t want = static_cast<size_t>(std::max(1, FreeSlots(state)));
    const ssize_t n = w == Wait::Ended ? 0 : ReadSome(fd_, buffer, std::min(sizeof buffer, want));
    if (n == 0) {  // the terminal is gone: what is held stands alone
      ended_ = true;
      take(decoder_.flush(INT64_MAX), ready);
    } else if (n > 0) {
      take(decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs()), ready);
    }
  }
}

std::optional<std::string> StreamKeyboard::readKey(int timeoutMs) {
  if (keys_.empty() && !ended_) {
    const int64_t deadline = Deadline(timeoutMs);
    Wait w;
    do w = WaitReadable(fd_, deadline);
    while (w == Wait::Interrupted);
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
