#include "platform/keyboard.h"

#include <algorithm>

#include "platform/clock.h"

namespace vorn::platform {

std::optional<std::string> ScriptedKeyboard::readKey(int timeoutMs) {
  if (steps_.empty()) throw ScriptEnded();
  Step& s = steps_.front();
  if (s.key.empty()) {
    // A pause: let up to timeoutMs (at least 1 ms, all of it when waiting for ever) of it
    // pass, then report no key.
    const int wanted = timeoutMs == kWaitForever ? s.advanceMs : std::max(1, timeoutMs);
    int slice = std::max(1, std::min(wanted, s.advanceMs));
    if (clock_) clock_->advance(slice);
    s.advanceMs -= slice;
    if (s.advanceMs <= 0) steps_.pop_front();
    return std::nullopt;
  }
  std::string k = std::move(s.key);
  steps_.pop_front();
  return k;
}

}  // namespace vorn::platform
