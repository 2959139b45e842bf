/*
 * Formats directory entries and the closing summary as fixed-width text; nothing here reads a disk
 * or prints. A name is first split into base and extension, and both the long and the wide form
 * pad those parts to the same twelve columns. The long form then adds a nine-column size or
 * directory field and the local date and time. Padding never shortens a value, so the columns line
 * up only for names within 8.3.
 */
#include "interpreter/dir_listing.h"

#include <cstdio>

#include "interpreter/messages.h"
#include "platform/clock.h"

namespace vorn::interpreter {
namespace {

// "." and ".." are kept whole as the base; cut at their first dot they would lose it and show an
// empty name.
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

// The size in columns 13-21, right-aligned, column 13 always blank so that it never runs
// into the extension: bytes up to 99999999, above that kilobytes ("  192704K"), then
// megabytes and gigabytes, each rounded up.
std::string SizeField(uint64_t size) {
  char field[32];
  if (size < 100000000) {
    std::snprintf(field, sizeof field, "%9llu", static_cast<unsigned long long>(size));
    return field;
  }
  uint64_t value = size;
  const char* unit = "KMG";
  // 100000000 bytes round up to 97657 and show as "   97657K". 20000000000 bytes give 19531250
  // kilobytes, too wide for seven digits, so a second round makes it 19074M. The test of unit[1]
  // stops at G, the last unit.
  for (value = (value + 1023) / 1024; value >= 10000000 && unit[1]; ++unit) value = (value + 1023) / 1024;
  std::snprintf(field, sizeof field, " %7llu%c", static_cast<unsigned long long>(value), *unit);
  return field;
}

}  // namespace

std::string DirEntryLine(std::string_view dosName, bool directory, uint64_t size, int64_t modifiedMs) {
  std::string base, extension;
  SplitName(dosName, base, extension);
  platform::DosDateTime t = platform::LocalFromEpochMs(modifiedMs);
  // Hours 0 and 12 both show as 12, told apart by the 'a' or 'p' at the end; 13 becomes 1.
  int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  const std::string sizeField = directory ? std::string(Message(Msg::DirDirectoryField)) : SizeField(size);
  char line[128];
  // The year is cut to two digits, 1985 to 85; adding 100 before the second remainder keeps a
  // negative year from printing a minus sign.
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

// Both numbers are padded to nine places and grow wider when they need more.
std::string DirSummaryLine(uint64_t count, uint64_t bytesFree) {
  char countField[24], freeField[24];
  std::snprintf(countField, sizeof countField, "%9llu", static_cast<unsigned long long>(count));
  std::snprintf(freeField, sizeof freeField, "%9llu", static_cast<unsigned long long>(bytesFree));
  return Message(Msg::DirSummary, {countField, freeField});
}

}  // namespace vorn::interpreter
