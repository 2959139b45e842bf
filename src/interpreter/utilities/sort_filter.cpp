// SORT's order: DOS compares the key bytes through its collating table, which folds lower
// case onto upper case and the common accented letters of code page 437 onto their base
// letters; lines with equal keys keep their input order.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"

namespace vorn::interpreter::utilities {

namespace {

std::array<unsigned char, 256> BuildCollatingTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  // Letters land on 65 to 90 and the other ASCII bytes keep their own value, so '_' (95) sorts
  // after the letters of either case.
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
    if (a[i] == b[i]) continue;
    int d = t[static_cast<unsigned char>(a[i])] - t[static_cast<unsigned char>(b[i])];
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view KeyOf(std::string_view line, size_t column) {
  if (line.size() < column) return {};
  return line.substr(column - 1);
}

// A line of the text being sorted, without copying it: the first eight bytes of its key
// through the collating table (big-endian, zeros past the key's end), so that most
// comparisons are one of two numbers, and where the line lies in the text. Lines longer
// than kLongLine have their length looked up again (they end at the first CR or LF).
struct SortedLine {
  uint64_t prefix;
  uint64_t where;  // start << 24 | length
};
constexpr uint64_t kLongLine = (uint64_t{1} << 24) - 1;

uint64_t KeyPrefix(std::string_view key) {
  const auto& t = CollatingTable();
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < key.size() ? t[static_cast<unsigned char>(key[i])] : 0);
  return prefix;
}

class LineOrder {
 public:
  LineOrder(std::string_view text, size_t column) : text_(text), column_(column) {
    // Counted first, so that the lines take no more room than they need.
    size_t count = 0;
    ForEachLine([&](size_t, size_t) { ++count; });
    lines_.reserve(count);
    ForEachLine([&](size_t start, size_t length) {
      const std::string_view key = KeyOf(text_.substr(start, length), column_);
      lines_.push_back({KeyPrefix(key), uint64_t{start} << 24 | std::min<uint64_t>(length, kLongLine)});
    });
  }

  // Sorted by key, equal keys in input order (their starts), without a buffer as large
  // as the lines.
  void sort(bool descending) {
    std::sort(lines_.begin(), lines_.end(), [&](const SortedLine& a, const SortedLine& b) {
      int d = a.prefix < b.prefix ? -1 : a.prefix > b.prefix ? 1 : 0;
      if (d == 0) d = CompareKeys(KeyOf(line(a), column_), KeyOf(line(b), column_));
      if (d != 0) return descending ? d > 0 : d < 0;
      return a.where < b.where;
    });
  }

  // Writes the lines in their order with CR LF ends, a block at a time.
  void write(CommandContext& ctx) const {
    constexpr size_t kBlock = 1 << 16;
    std::string block;
    block.reserve(kBlock + 256);
    for (const SortedLine& l : lines_) {
      block.append(line(l));
      block += "\r\n";
      if (block.size() >= kBlock) {
        ctx.print(block);
        block.clear();
      }
    }
    if (!block.empty()) ctx.print(block);
  }

 private:
  // Calls f(start, length) for each line: lines end at CR LF, LF or a lone CR.
  template <class F>
  void ForEachLine(F&& f) const {
    size_t start = 0;
    const size_t size = text_.size();
    for (size_t i = 0; i < size; ++i) {
      if (text_[i] != '\r' && text_[i] != '\n') continue;
      f(start, i - start);
      if (text_[i] == '\r' && i + 1 < size && text_[i + 1] == '\n') ++i;
      start = i + 1;
    }
    if (start < size) f(start, size - start);
  }
  std::string_view line(const SortedLine& l) const {
    const size_t start = l.where >> 24;
    size_t length = l.where & kLongLine;
    if (length == kLongLine) length = std::min(text_.find_first_of("\r\n", start), text_.size()) - start;
    return text_.substr(start, length);
  }

  std::string_view text_;
  size_t column_;
  std::vector<SortedLine> lines_;
};

}  // namespace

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
  LineOrder order(*text, column);
  order.sort(descending);
  order.write(ctx);
  return 0;
}

}  // namespace vorn::interpreter::utilities
