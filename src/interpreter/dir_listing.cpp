#include "interpreter/dir_listing.h"

#include <cstdio>

#include "interpreter/messages.h"
#include "platform/clock.h"

namespace vorn::interpreter {
namespace {

void SplitName(std::string_view dosName, std::string& base, std::string& extension) {
  size_t dot = dosName.find('.');
  if (dosName == "." || dosName == ".." || dot == std::string_view::npos) {
    base = std::string(dosName);
    extension.clear();
  } else {
    base = std::string(dosName.substr(0, dot));
    extension = std::string(dosName.substr(dot + 1));
  }
}

}  // namespace

std::string DirEntryLine(std::string_view dosName, bool directory, uint64_t size, int64_t modifiedMs) {
  std::string base, extension;
  SplitName(dosName, base, extension);
  platform::DosDateTime t = platform::LocalFromEpochMs(modifiedMs);
  int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  std::string sizeField(Message(Msg::DirDirectoryField));
  if (!directory) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%9llu", static_cast<unsigned long long>(size));
    sizeField = digits;
  }
  char line[128];
  std::snprintf(line, sizeof line, "%-8s %-3s%s  %02d-%02d-%02d  %2d:%02d%c", base.c_str(), extension.c_str(),
                sizeField.c_str(), t.month, t.day, ((t.year % 100) + 100) % 100, hour12, t.minute, t.hour < 12 ? 'a' : 'p');
  return line;
}

std::string DirWideName(std::string_view dosName) {
  std::string base, extension;
  SplitName(dosName, base, extension);
  char text[32];
  std::snprintf(text, sizeof text, "%-8s %-3s", base.c_str(), extension.c_str());
  return text;
}

std::string DirSummaryLine(uint64_t count, uint64_t bytesFree) {
  char countField[24], freeField[24];
  std::snprintf(countField, sizeof countField, "%9llu", static_cast<unsigned long long>(count));
  std::snprintf(freeField, sizeof freeField, "%9llu", static_cast<unsigned long long>(bytesFree));
  return Message(Msg::DirSummary, {countField, freeField});
}

}  // namespace vorn::interpreter
