#include "platform/dos_environment.h"

#include <cstdlib>

#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::platform {
namespace {

// Entries are separated by RS (0x1E), name and value by the first '='. The escape byte
// GS (0x1D) protects what could not otherwise travel: GS '0' = NUL, GS '1' = GS,
// GS '2' = RS, GS '3' = '=' (only in names).
constexpr char kEntrySeparator = '\x1e';
constexpr char kEscape = '\x1d';

void Escape(std::string& out, std::string_view text, bool isName) {
  for (char c : text) {
    if (c == '\0') out += {kEscape, '0'};
    else if (c == kEscape) out += {kEscape, '1'};
    else if (c == kEntrySeparator) out += {kEscape, '2'};
    else if (c == '=' && isName) out += {kEscape, '3'};
    else out += c;
  }
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kEscape || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case '0': out += '\0'; break;
      case '1': out += kEscape; break;
      case '2': out += kEntrySeparator; break;
      case '3': out += '='; break;
      default: out += text[i]; break;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> DosEnvironment::get(std::string_view name) const {
  std::string key = UpperAscii(name);
  for (const auto& [n, v] : entries_)
    if (n == key) return v;
  return std::nullopt;
}

void DosEnvironment::set(std::string_view name, std::string_view value) {
  std::string key = UpperAscii(name);
  if (key.empty()) return;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first != key) continue;
    if (value.empty()) entries_.erase(it);
    else it->second = std::string(value);
    return;
  }
  if (!value.empty()) entries_.emplace_back(std::move(key), std::string(value));
}

std::string DosEnvironment::encode() const {
  std::string out;
  for (const auto& [name, value] : entries_) {
    if (!out.empty()) out += kEntrySeparator;
    Escape(out, name, true);
    out += '=';
    Escape(out, value, false);
  }
  return out;
}

DosEnvironment DosEnvironment::decode(std::string_view text) {
  DosEnvironment env;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(kEntrySeparator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(start, end - start);
    size_t eq = entry.find('=');
    if (eq != std::string_view::npos) env.set(Unescape(entry.substr(0, eq)), Unescape(entry.substr(eq + 1)));
    start = end + 1;
  }
  return env;
}

DosEnvironment DosEnvironment::fromProcess() {
  const char* text = std::getenv(kDosEnvironmentVariable);
  return text ? decode(text) : DosEnvironment{};
}

void DosEnvironment::exportToProcess() const { ::setenv(kDosEnvironmentVariable, encode().c_str(), 1); }

}  // namespace vorn::platform
