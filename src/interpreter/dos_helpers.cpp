// Small helpers shared by the internal commands: DOS date and time texts, device names,
// drive checks.
#include <cstdio>

#include "interpreter/session.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter {

// The double remainder brings any number into 0 to 6, with 0 as Sunday: -1 gives 6, "Sat", where a
// single remainder would index before the array.
const char* WeekdayName(int weekday) {
  static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return kNames[(weekday % 7 + 7) % 7];
}

std::string DosDateText(const platform::DosDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d-%02d-%04d", WeekdayName(t.weekday), t.month, t.day, t.year);
  return text;
}

// The hour runs on the 24-hour clock and is padded with a blank, the other parts with zeros: "
// 9:05:07.30".
std::string DosTimeText(const platform::DosDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredths);
  return text;
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Looks only at the last part of the path, so "C:\WORK\CON" is the device CON. Returns the bare
// name in capitals: "con:" gives "CON" and "nul.txt" gives "NUL".
std::optional<std::string> DeviceName(std::string_view path) {
  size_t slash = path.find_last_of("\\");
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A drive prefix is left only when there was no backslash, as in "A:CON". The size test keeps a
  // bare "C:" from being cut to nothing.
  if (slash == std::string_view::npos && last.size() > 2 && last[1] == ':') last.remove_prefix(2);
  if (!last.empty() && last.back() == ':') last.remove_suffix(1);
  // A device keeps its meaning whatever extension is added ("NUL.TXT").
  if (!platform::Drives::IsDeviceName(last)) return std::nullopt;
  return ToUpper(last.substr(0, last.find('.')));
}

// A path without a drive letter belongs to the current drive. The letter is not checked against
// the drives that exist; that is left to CheckDrive. The casts are needed because isalpha and
// toupper are undefined for negative char values.
char DriveOf(std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':' && std::isalpha(static_cast<unsigned char>(dosPath[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  return platform::pcDrives().currentDrive();
}

std::string VolumeLine(char drive) {
  std::string label = platform::pcDrives().label(drive);
  const std::string letter(1, drive);
  // DIR and VOL indent it by one place; LABEL does not.
  return " " + (label.empty() ? Message(Msg::VolumeHasNoLabel, {letter}) : Message(Msg::VolumeIs, {letter, label}));
}

// Returns false only after the user has been told, so callers add no message of their own.
bool CheckDrive(CommandContext& run, char drive, bool writing) {
  platform::Drives& drives = platform::pcDrives();
  if (!drives.exists(drive)) {
    run.printLine(platform::DosErrorMessage(platform::DosError::InvalidDrive));
    return false;
  }
  // Each 'R' answer asks the drive again, as often as it takes; any other answer gives up. The
  // writing flag is only passed on to criticalError.
  while (!drives.ready(drive)) {
    if (run.criticalError(platform::DosErrorMessage(platform::DosError::NotReady), writing, drive) != 'R') return false;
  }
  return true;
}

}  // namespace vorn::interpreter
