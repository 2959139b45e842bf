#pragma once
// The small configuration files of the host side (pc.ini, a site's settings, the
// system's vorn.conf) are lines of "key = value": one trimming rule for all of them.
#include <string>
#include <string_view>

namespace vorn::platform {

// The text without the blanks, tabs and carriage returns at its ends.
inline std::string TrimmedLine(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace vorn::platform
