#include "services/listing_files.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/text_fields.h"

namespace vorn::services {

bool RewriteSortWorkFile(const ListingRewrite& rewrite, bool byItems) {
  std::string source;
  try {
    source = ReadDosFile(kSortWorkFile);
  } catch (const platform::DosException&) {
    return false;
  }
  std::vector<std::string> lines;
  if (byItems) {
    TextFieldReader reader(source);
    while (!reader.atEnd()) lines.push_back(reader.readText());
  } else {
    lines = SplitTextLines(source, false);
  }
  std::string out;
  for (const std::string& line : rewrite(std::move(lines))) out += line + "\r\n";
  try {
    // A work file: written in one go, without the sync that guards the shell's own files.
    DeleteDosFile(kRewriteWorkFile);
    AppendDosFile(kRewriteWorkFile, out);
  } catch (const platform::DosException&) {
    DeleteDosFile(kRewriteWorkFile);
    return false;
  }
  DeleteDosFile(kSortWorkFile);
  RunCommandLine(std::string("RENAME ") + kRewriteWorkFile + " " + kSortWorkFile);
  return true;
}

namespace {

bool Digits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

std::optional<std::string> ListingDateKey(const std::string& line) {
  // Columns 24-31: MM-DD-YY.
  if (!Digits(line, 23, 2) || line.size() < 31 || line[25] != '-' || !Digits(line, 26, 2) || line[28] != '-' ||
      !Digits(line, 29, 2))
    return std::nullopt;
  const std::string year = line.substr(29, 2);
  return (year >= "80" ? "19" : "20") + year + line.substr(23, 2) + line.substr(26, 2) +
         ListingTimeKey(line).value_or("");
}

std::optional<std::string> ListingTimeKey(const std::string& line) {
  // Columns 34-39: the hour right-aligned in two places, a colon, the minutes, a or p.
  if (line.size() < 39 || line[35] != ':' || !Digits(line, 36, 2) || (line[38] != 'a' && line[38] != 'p'))
    return std::nullopt;
  const std::string hourText = line.substr(33, 2);
  if (!Digits(hourText, hourText[0] == ' ' ? 1 : 0, hourText[0] == ' ' ? 1 : 2)) return std::nullopt;
  const int hour = std::stoi(hourText) % 12;
  const char tens = static_cast<char>('0' + hour / 10), units = static_cast<char>('0' + hour % 10);
  return std::string{line[38], tens, units} + line.substr(36, 2);
}

void OrderKeyedLines(std::vector<std::string>& lines,
                     const std::function<std::optional<std::string>(const std::string&)>& key) {
  std::vector<size_t> places;
  std::vector<std::pair<std::string, std::string>> keyed;  // key, line
  for (size_t i = 0; i < lines.size(); ++i)
    if (std::optional<std::string> k = key(lines[i])) {
      places.push_back(i);
      keyed.emplace_back(std::move(*k), std::move(lines[i]));
    }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t j = 0; j < places.size(); ++j) lines[places[j]] = std::move(keyed[j].second);
}

void RemoveListingWorkFiles() {
  DeleteDosFile(kSortWorkFile);
  DeleteDosFile(kRewriteWorkFile);
}

std::vector<std::string> PipeFilesIn(char drive) {
  std::vector<std::string> names;
  for (const std::string& name : FileNames(std::string(1, drive) + ":\\*.*"))
    if (name.size() == 8 && (name[0] == '0' || name[0] == '1') && name.find('.') == std::string::npos)
      names.push_back(name);
  // RemoveNewPipeFiles looks names up by binary search, which needs this order.
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveNewPipeFiles(char drive, const std::vector<std::string>& before) {
  for (const std::string& name : PipeFilesIn(drive))
    if (!std::binary_search(before.begin(), before.end(), name)) DeleteDosFile(std::string(1, drive) + ":\\" + name);
}

}  // namespace vorn::services
