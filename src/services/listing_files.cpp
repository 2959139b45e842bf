#include "services/listing_files.h"

#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_operations.h"
#include "services/text_fields.h"

namespace vorn::services {

int ListingSortColumn(int entry) {
  static constexpr int kColumns[] = {1, 10, 13, 24, 34, 30, 39};
  return entry >= 1 && entry <= 7 ? kColumns[entry - 1] : 1;
}

bool RewriteSortWorkFile(const std::function<std::string(const std::string&)>& rewrite, bool byItems) {
  std::string source;
  try {
    source = ReadDosFile(kSortWorkFile);
  } catch (const platform::DosException&) {
    return false;
  }
  std::string out;
  if (byItems) {
    TextFieldReader reader(source);
    while (!reader.atEnd()) out += rewrite(reader.readText()) + "\r\n";
  } else {
    size_t start = 0;
    while (start < source.size()) {
      size_t end = source.find('\n', start);
      std::string line = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out += rewrite(line) + "\r\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  try {
    WriteDosFile(kRewriteWorkFile, out);
  } catch (const platform::DosException&) {
    return false;
  }
  int deleted = 0;
  DeleteFiles(kSortWorkFile, deleted);
  RunCommandLine(std::string("RENAME ") + kRewriteWorkFile + " " + kSortWorkFile);
  return true;
}

void RemoveListingWorkFiles() {
  int deleted = 0;
  DeleteFiles(kSortWorkFile, deleted);
  DeleteFiles(kRewriteWorkFile, deleted);
}

}  // namespace vorn::services
