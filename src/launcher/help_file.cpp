/*
 * Turns the readable help source into one fixed-layout byte string in two passes. The first reads
 * lines into records and stops at the first bad one; the second checks the counts and pads each
 * line with blanks. A result holds bytes or an error, never both.
 */
#include "launcher/help_file.h"

#include <sstream>
#include <vector>


namespace vorn::launcher {
namespace {

constexpr size_t kRecords = 25, kLinesPerRecord = 4, kLineLength = 47;

}  // namespace

CompiledHelp CompileHelpFile(const std::string& source) {
  CompiledHelp out;
  std::vector<std::vector<std::string>> records(1);
  std::istringstream in(source);
  std::string line;
  int number = 0;
  // Drops the bytes so a caller testing error never sees half a file; after the loop, number is
  // the last line read.
  auto fail = [&](const std::string& why) {
    out.bytes.clear();
    out.error = "line " + std::to_string(number) + ": " + why;
    return out;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty()) {
      // Leading or repeated blank lines open no extra record.
      if (!records.back().empty()) records.emplace_back();
      continue;
    }
    if (line.size() > kLineLength) return fail("longer than 47 characters");
    for (unsigned char ch : line)
      if (ch < ' ' || ch > '~') return fail("holds a character that is not printable ASCII");
    if (records.back().size() == kLinesPerRecord) return fail("a record has four lines");
    records.back().push_back(line);
  }
  // A blank line at the end leaves an empty record that must not count.
  if (records.back().empty()) records.pop_back();
  if (records.size() != kRecords) return fail(std::to_string(records.size()) + " records instead of 25");
  for (size_t r = 0; r < records.size(); ++r)
    if (records[r].size() != kLinesPerRecord)
      return fail("record " + std::to_string(r + 1) + " has " + std::to_string(records[r].size()) + " lines");
  for (const auto& record : records)
    for (std::string text : record) {
      text.resize(kLineLength, ' ');
      out.bytes += text;
    }
  return out;
}

}  // namespace vorn::launcher
