#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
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

// Whether bytes wait on the fd (or it has ended or failed, which a read then tells).
bool HasBytes(int fd) {
  struct pollfd p {fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && p.revents != 0;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, std::function<bool()> screenReady, std::function<void()> leave)
    : fd_(fd), screenReady_(std::move(screenReady)), leave_(std::move(leave)) {
  // The previous program may have left the start of a sequence whose rest is still to come.
  const TypedAhead& q = pcState().typedAhead;
  decoder_.restoreHeld(std::string_view(reinterpret_cast<const char*>(q.held), q.heldCount), q.heldSinceMs);
  heldContinues_ = q.heldCount > 0 && q.heldContinues;
}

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
  // Ctrl+C is a key like any other here: whoever reads it decides what it stops.
  for (std::string& key : keys) {
    std::optional<std::string> applied = ApplyFlags(std::move(key), state.keyboardFlags);
    if (!applied) continue;
    if (!screenShown && *applied == "\x03" && leave_) {
      leave_();  // the too-small notice's way out
      continue;
    }
    QueueTypedKey(state, *applied);  // the reads leave room for every key
  }
  TypedAhead& q = state.typedAhead;
  const std::string& held = decoder_.held();
  q.heldCount = static_cast<uint8_t>(std::min<size_t>(held.size(), kHeldByteRoom));
  std::copy_n(held.begin(), q.heldCount, q.held);
  q.heldContinues = heldContinues_ ? 1 : 0;
  q.heldSinceMs = decoder_.lastByteMs();
}

void TerminalKeyboard::setHeldContinues(bool continues) {
  heldContinues_ = continues;
  pcState().typedAhead.heldContinues = continues ? 1 : 0;
}

void TerminalKeyboard::endInput() {
  ended_ = true;
  setHeldContinues(false);
  take(decoder_.flush(INT64_MAX));  // what is held stands alone
}

void TerminalKeyboard::readAvailable(bool screenShown) {
  PcState& state = pcState();
  char buffer[4096];
  // A read gives at most one key per byte, and what is held may complete into one: the
  // queue always has room for what a read can bring.
  for (;;) {
    const int room = TypedAheadRoom(state) - static_cast<int>(decoder_.held().size());
    if (room <= 0) {
      // The queue is full: whatever the terminal still has continues what is held.
      setHeldContinues(decoder_.pending() && HasBytes(fd_));
      return;
    }
    if (!HasBytes(fd_)) {
      setHeldContinues(false);  // the bytes really end here
      return;
    }
    const ssize_t n = ReadSome(fd_, buffer, std::min(sizeof buffer, static_cast<size_t>(room)));
    if (n < 0) return;
    if (n == 0) return endInput();
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    take(heldContinues_ ? decoder_.feedContinuation(bytes) : decoder_.feed(bytes, NowMs()), screenShown);
    setHeldContinues(true);  // until the terminal is found to have no more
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
    // Everything the terminal has goes into the decoder and the typed-ahead queue, so no
    // sequence is cut; while the screen cannot be seen the keys wait there (Ctrl+C then
    // leaves).
    if (!ended_) readAvailable(ready);
    if (ready)
      if (std::optional<std::string> key = PopKey(state)) return key;
    if (ended_ || flagsChanged()) return std::nullopt;
    // A held Esc is resolved when the Esc delay is over and no byte followed it: not
    // later, even when the caller would wait longer, and not earlier, even when the caller
    // would not wait. Bytes still with the terminal continue it, however late.
    const bool resolving = decoder_.pending() && !heldContinues_;
    const bool room = TypedAheadRoom(state) > static_cast<int>(decoder_.held().size());
    const Wait w = WaitReadable(room ? fd_ : -1, resolving ? decoder_.deadlineMs() : deadline);
    if (w == Wait::Interrupted) continue;  // a resize, say: the screen is looked at again
    if (w == Wait::Ended) {
      endInput();
      continue;
    }
    if (w == Wait::Timeout) {
      if (resolving && !(room && HasBytes(fd_))) take(decoder_.flush(NowMs()), ready);
      if ((ready && !KeyBufferEmpty(state)) || NowMs() < deadline) continue;
      return std::nullopt;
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
