#pragma once
// DOS functions that the utilities do themselves instead of through a command line:
// making, removing and leaving directories, deleting files by a wildcard name, finding
// files, setting the clock the way BASIC's DATE$ and TIME$ statements do, printing and
// the BIOS keyboard flags. Results are 0 for success or the DOS error number.
#include <string>

#include "platform/keyboard.h"

namespace vorn::services {

// Make directory (DOS function 39h): AccessDenied when the name exists already.
int MakeDirectory(const std::string& path);
// Remove directory (3Ah): AccessDenied when it is not empty or is the current directory
// of its drive; PathNotFound when there is none.
int RemoveDirectory(const std::string& path);

// Deletes the plain files (no directories, hidden or system files) that match a DOS name
// with "*" and "?"; FileNotFound when none matched, AccessDenied when one could not go
// (read-only); `deleted` counts those that went.
int DeleteFiles(const std::string& pattern, int& deleted);

// DATE$ = text: "MM-DD-YY", "MM/DD/YY" or with a four-digit year (1980 to 2099; a
// two-digit year below 80 is 20YY). InvalidFunction when the text is no such date.
int SetDateText(const std::string& text);
// TIME$ = text: "HH", "HH:MM" or "HH:MM:SS", 24-hour.
int SetTimeText(const std::string& text);

// Sends bytes to printer 1; NotReady when there is none or it refused them.
int PrintOnPrinter(int printer, const std::string& bytes);

// The BIOS keyboard flags byte (kCapsLockFlag: Caps Lock on).
int KeyboardFlags();
using platform::kCapsLockFlag;

// The failures DOS reports for hardware: not ready, read and write faults, general
// failure, write protection.
bool IsDeviceError(int dosError);

}  // namespace vorn::services
