// DOS name rules: pure functions of names, no drive touched.
#include "platform/drives.h"

#include <algorithm>
#include <string>

#include "platform/short_names.h"

namespace vorn::platform {
// An entry is found when each of its directory, hidden and system bits is also in the mask; other
// bits never keep it out. Attributes 0x12 with mask 0x10 leave 0x02, so that entry is not found.
bool Drives::SearchFinds(uint8_t attributes, uint8_t attributeMask) {
  return (attributes & (kAttrDirectory | kAttrHidden | kAttrSystem) & ~attributeMask) == 0;
}

std::string Drives::HostNameForNew(std::string_view dosName) {
  std::string name = TruncateTo83(dosName);
  for (char& c : name)
    if (c != '.' && !IsDosNameChar(static_cast<unsigned char>(c))) c = '_';
  return name;
}

bool Drives::IsValid83(std::string_view name) { return IsShortName(name); }

bool Drives::IsDeviceName(std::string_view name) { return platform::IsDeviceName(name); }

namespace {

// The 11-character FCB form: name and extension padded with blanks, "*" filling the
// rest of its part with "?".
std::string FcbForm(std::string_view name) {
  std::string upper = UpperAscii(name);
  std::string out(11, ' ');
  size_t dot = upper.find('.');
  // With no dot `find` gives npos, which the min turns into the whole length, so everything is
  // base.
  std::string base = upper.substr(0, std::min(dot, upper.size()));
  std::string ext = dot == std::string::npos ? std::string() : upper.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t offset, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) out[offset + k] = '?';
        return;
      }
      // A second dot ends the part: "A.B.C" keeps only "B" as its extension.
      if (part[i] == '.') return;
      out[offset + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

}  // namespace

// Compares the two FCB forms place by place. "?" also matches the padding, so "A?.TXT" finds
// "A.TXT", while "*" alone leaves the extension blank and finds only names without one.
bool Drives::WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  std::string p = FcbForm(pattern);
  std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::optional<std::string> Drives::PlainName(std::string_view pattern) {
  if (pattern.empty()) return std::nullopt;
  const std::string fcb = FcbForm(pattern);
  if (fcb.find('?') != std::string::npos) return std::nullopt;
  auto part = [&](size_t offset, size_t width) {
    std::string text = fcb.substr(offset, width);
    // For an all-blank part `find_last_not_of` gives npos, and adding 1 wraps to 0, so the whole
    // text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  const std::string base = part(0, 8), extension = part(8, 3);
  return extension.empty() ? base : base + "." + extension;
}

}  // namespace vorn::platform
