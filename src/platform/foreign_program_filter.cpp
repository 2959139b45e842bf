#include "platform/foreign_program_filter.h"


namespace vorn::platform {
namespace {

// Longer sequences than this are no mode switches we know: passed on as they are.
constexpr size_t kLongestSequence = 64;

bool SwitchesScreen(std::string_view mode) { return mode == "47" || mode == "1047" || mode == "1049"; }

}  // namespace

void AlternateScreenFilter::finishSequence(std::string& out, char final) {
  // pending_ is "ESC [ ?" followed by digits and ';'.
  const std::string_view params = std::string_view(pending_).substr(3);
  std::string kept;
  size_t start = 0;
  bool removed = false;
  while (start <= params.size()) {
    size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    const std::string_view mode = params.substr(start, end - start);
    if (SwitchesScreen(mode)) {
      removed = true;
    } else {
      if (!kept.empty()) kept += ';';
      kept += mode;
    }
    start = end + 1;
  }
  if (!removed) out += pending_ + final;
  else if (!kept.empty()) out += "\x1b[?" + kept + final;
  pending_.clear();
}

std::string AlternateScreenFilter::feed(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + pending_.size());
  for (char c : bytes) {
    if (pending_.empty()) {
      if (c == '\x1b') pending_ = c;
      else out += c;
      continue;
    }
    const size_t have = pending_.size();
    const bool fits = (have == 1 && c == '[') || (have == 2 && c == '?') ||
                      (have >= 3 && ((c >= '0' && c <= '9') || c == ';'));
    if (fits && have < kLongestSequence) {
      pending_ += c;
    } else if (have >= 3 && (c == 'h' || c == 'l')) {
      finishSequence(out, c);
    } else {
      // Not a mode switch: whatever was held back goes out unchanged.
      out += pending_;
      pending_.clear();
      if (c == '\x1b') pending_ = c;
      else out += c;
    }
  }
  return out;
}

}  // namespace vorn::platform
