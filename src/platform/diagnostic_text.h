#pragma once
// Diagnostics quote what files hold; a control byte among it must not reach the
// terminal raw (it could move the cursor, change colours or switch modes). Control bytes
// and DEL are shown as \xNN instead.
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn::platform {

inline std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace vorn::platform
