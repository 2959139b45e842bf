#include "platform/keyboard.h"

#include <algorithm>

#include "platform/clock.h"

namespace vorn::platform {

std::optional<std::string> ScriptedKeyboard::readKey(int timeoutMs) {
  if (steps_.empty()) throw ScriptEnded();
  Step& s = steps_.front();
  if (s.key.empty()) {
    // A pause: let up to timeoutMs (at least 1 ms) of it pass, then report no key.
    int slice = std::max(1, std::min(timeoutMs > 0 ? timeoutMs : 1, s.advanceMs));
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
