#include "services/dos_operations.h"

#include <unistd.h>

#include <cctype>
#include <vector>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/machine.h"
#include "platform/pc_state.h"

namespace vorn::services {
namespace {

using platform::DosError;

int Code(DosError e) { return static_cast<int>(e); }

// A drive that is mapped but whose directory is gone is not ready.
DosError DriveProblem(char drive) {
  if (!platform::pcDrives().exists(drive)) return DosError::InvalidDrive;
  if (!platform::pcDrives().ready(drive)) return DosError::NotReady;
  return DosError::None;
}

// The directory part of a DOS name with wildcards ("C:\X\" of "C:\X\*.TXT"; "" for "*.*").
std::string DirectoryPart(const std::string& pattern) {
  size_t split = pattern.find_last_of("\\:");
  return split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
}

// Whole numbers of up to `digits` digits separated by `separator`s, nothing else.
bool ReadFields(const std::string& text, char separator, std::vector<int>& fields, size_t maxFields) {
  fields.clear();
  size_t i = 0;
  // The end position is let in on purpose: after a trailing separator, as in "12-", one more round
  // finds no digit and rejects the text, as it does for an empty text. A field stops at four
  // digits, so "12345" fails at the 5, which is no separator, and stoi cannot overflow.
  while (i <= text.size()) {
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 4) ++i;
    if (i == start) return false;
    fields.push_back(std::stoi(text.substr(start, i - start)));
    if (i == text.size()) break;
    // Dates may use either sign, even mixed: "12-31/99" is read as 12, 31, 99.
    if (text[i] != separator && !(separator == '-' && text[i] == '/')) return false;
    ++i;
  }
  return !fields.empty() && fields.size() <= maxFields;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; SetDateText tests that before it calls this.
int DaysIn(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

int MakeDirectory(const std::string& path) {
  platform::ResolvedPath r = platform::pcDrives().resolve(path);
  if (r.error != DosError::None) return Code(r.error);
  if (DosError e = DriveProblem(r.drive); e != DosError::None) return Code(e);
  if (r.exists || r.name.empty()) return Code(DosError::AccessDenied);
  if (!platform::Drives::IsValid83(r.name)) return Code(DosError::PathNotFound);
  if (DosError e = platform::pcDrives().makeDirectory(r.host); e != DosError::None)
    return Code(e == DosError::FileExists ? DosError::AccessDenied : e);
  return 0;
}

int RemoveDirectory(const std::string& path) {
  platform::ResolvedPath r = platform::pcDrives().resolve(path);
  if (r.error != DosError::None) return Code(r.error);
  if (DosError e = DriveProblem(r.drive); e != DosError::None) return Code(e);
  if (!r.exists || r.name.empty() || !(platform::pcDrives().attributes(r.host) & platform::kAttrDirectory))
    return Code(DosError::PathNotFound);
  const std::string current = std::string(1, r.drive) + ":\\" + platform::pcDrives().currentDirectory(r.drive);
  if (r.dosPath == current) return Code(DosError::CurrentDirectory);
  if (!platform::pcDrives().list(r.host).empty() || platform::pcDrives().removeDirectory(r.host) != DosError::None)
    return Code(DosError::AccessDenied);
  return 0;
}

int DeleteFiles(const std::string& pattern, int& deleted) {
  deleted = 0;
  platform::ResolvedPath dir = platform::pcDrives().resolve(DirectoryPart(pattern).empty() ? "." : DirectoryPart(pattern));
  if (dir.error != DosError::None) return Code(dir.error);
  if (DosError e = DriveProblem(dir.drive); e != DosError::None) return Code(e);
  DosError error = DosError::None;
  const auto entries = platform::pcDrives().find(pattern, 0, &error);
  if (entries.empty()) return Code(error == DosError::None ? DosError::FileNotFound : error);
  int result = 0;
  for (const platform::DosDirEntry& e : entries) {
    if ((e.attributes & platform::kAttrReadOnly) || platform::pcDrives().removeFile(dir.host / e.hostName) != DosError::None) {
      result = Code(DosError::AccessDenied);
      continue;
    }
    ++deleted;
  }
  return result;
}

int SetDateText(const std::string& text) {
  std::vector<int> f;
  if (!ReadFields(text, '-', f, 3) || f.size() != 3) return Code(DosError::InvalidFunction);
  // The fields are month, day, year. 79 becomes 2079, 80 becomes 1980 and 99 becomes 1999; 100
  // stays as it is and fails the range test.
  const int year = f[2] < 80 ? 2000 + f[2] : f[2] < 100 ? 1900 + f[2] : f[2];
  if (year < 1980 || year > 2099 || f[0] < 1 || f[0] > 12 || f[1] < 1 || f[1] > DaysIn(f[0], year))
    return Code(DosError::InvalidFunction);
  // Starts from the present moment so that the time of day is kept; SetTimeText keeps the date in
  // the same way.
  platform::DosDateTime when = platform::DosNow();
  when.year = year;
  when.month = f[0];
  when.day = f[1];
  platform::SetDosDateTime(when);
  return 0;
}

int SetTimeText(const std::string& text) {
  std::vector<int> f;
  if (!ReadFields(text, ':', f, 3)) return Code(DosError::InvalidFunction);
  // Left-out fields count as zero: "9:30" sets 9:30:00. Only upper limits need testing, since the
  // parser accepts no sign.
  f.resize(3, 0);
  if (f[0] > 23 || f[1] > 59 || f[2] > 59) return Code(DosError::InvalidFunction);
  platform::DosDateTime when = platform::DosNow();
  when.hour = f[0];
  when.minute = f[1];
  when.second = f[2];
  when.hundredths = 0;
  platform::SetDosDateTime(when);
  return 0;
}

int PrintOnPrinter(int printer, const std::string& bytes) {
  platform::Printer* p = platform::machine().printer;
  // The tests run from left to right, so nothing is sent unless a printer is there and ready.
  if (printer != 1 || !p || !p->ready() || !p->print(bytes)) return Code(DosError::NotReady);
  return 0;
}

int KeyboardFlags() { return platform::pcState().keyboardFlags; }

// Takes the numbers the functions above return: NotReady from a drive check gives true,
// AccessDenied or 0 gives false.
bool IsDeviceError(int dosError) {
  switch (static_cast<DosError>(dosError)) {
    case DosError::NotReady:
    case DosError::WriteProtect:
    case DosError::WriteFault:
    case DosError::ReadFault:
    case DosError::GeneralFailure: return true;
    default: return false;
  }
}

}  // namespace vorn::services
