#pragma once
// Diagnostics quote what files hold; a control byte among it must not reach the
// terminal raw (it could move the cursor, change colours or switch modes). Control bytes,
// DEL, the C1 controls (U+0080 to U+009F, which some terminals obey as ESC sequences) and
// bytes that are not UTF-8 (0x9B alone is CSI to an 8-bit terminal) are shown as \xNN
// instead; UTF-8 text passes as it is.
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn::platform {

// The length of the UTF-8 character at the start of `text` that is no C1 control, or 0.
inline size_t PrintableUtf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(0);
  const auto continues = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1) && !(lead == 0xC2 && byte(1) < 0xA0) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continues(1) || !continues(2)) return 0;
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F)) return 0;  // overlong, surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continues(1) || !continues(2) || !continues(3)) return 0;
    if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

inline std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (const size_t length = c >= 0x80 ? PrintableUtf8Length(text.substr(i)) : 0; length > 0) {
      out += text.substr(i, length);
      i += length;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
    ++i;
  }
  return out;
}

}  // namespace vorn::platform
