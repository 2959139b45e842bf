#include "interpreter/utilities/sort_filter.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "services/text_fields.h"

namespace vorn::interpreter::utilities {

namespace {

std::array<unsigned char, 256> BuildCollatingTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
  // Accented letters of code page 437 sort with their base letter.
  struct Fold { unsigned char from; char to; };
  static constexpr Fold kFolds[] = {
      {0x80, 'C'}, {0x81, 'U'}, {0x82, 'E'}, {0x83, 'A'}, {0x84, 'A'}, {0x85, 'A'}, {0x86, 'A'},
      {0x87, 'C'}, {0x88, 'E'}, {0x89, 'E'}, {0x8A, 'E'}, {0x8B, 'I'}, {0x8C, 'I'}, {0x8D, 'I'},
      {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'}, {0x91, 'A'}, {0x92, 'A'}, {0x93, 'O'}, {0x94, 'O'},
      {0x95, 'O'}, {0x96, 'U'}, {0x97, 'U'}, {0x98, 'Y'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA0, 'A'},
      {0xA1, 'I'}, {0xA2, 'O'}, {0xA3, 'U'}, {0xA4, 'N'}, {0xA5, 'N'}, {0xE1, 'S'},
  };
  for (auto f : kFolds) t[f.from] = static_cast<unsigned char>(f.to);
  return t;
}

const std::array<unsigned char, 256>& CollatingTable() {
  static const auto table = BuildCollatingTable();
  return table;
}

// <0, 0, >0 as a's key sorts before, with or after b's.
int CompareKeys(std::string_view a, std::string_view b) {
  const auto& t = CollatingTable();
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = t[static_cast<unsigned char>(a[i])] - t[static_cast<unsigned char>(b[i])];
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view KeyOf(const std::string& line, size_t column) {
  if (line.size() < column) return {};
  return std::string_view(line).substr(column - 1);
}

}  // namespace

void SortLines(std::vector<std::string>& lines, size_t column, bool descending) {
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    int d = CompareKeys(KeyOf(a, column), KeyOf(b, column));
    return descending ? d > 0 : d < 0;
  });
}

// SORT [/R] [/+n]: sorts its input lines and writes them with CR LF line ends.
int RunSort(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  bool descending = false;
  size_t column = 1;
  for (const auto& s : args.switches) {
    if (s == "R") {
      descending = true;
    } else if (s.size() > 1 && s[0] == '+') {
      size_t n = 0;
      auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), n);
      if (ec != std::errc() || end != s.data() + s.size() || n == 0) {
        ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
        return 1;
      }
      column = n;
    } else {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
      return 1;
    }
  }
  if (!args.params.empty()) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
    return 1;
  }
  auto text = ReadFilterInput(ctx);
  if (!text) return 1;
  auto lines = services::SplitTextLines(*text);
  SortLines(lines, column, descending);
  for (const auto& line : lines) ctx.printLine(line);
  return 0;
}

}  // namespace vorn::interpreter::utilities
