#pragma once
// The syntax examples of the help file VN5-H001 (in the system directory): 25 records of
// 188 bytes, one per command, each four lines of 47 characters (the syntax as typed at
// the DOS prompt and three note lines).
#include <array>
#include <optional>
#include <string>

namespace vorn::commandshell {

inline constexpr int kHelpRecordLength = 188;
inline constexpr int kHelpLineLength = 47;

// Record `command` of the help file; nullopt when there is no help file.
std::optional<std::array<std::string, 4>> ReadHelpRecord(int command);

// Alt H: the two help pages in the panel until Esc or Alt H. With extendedKey 18 (Alt E)
// the record is printed at the cursor instead. sharedStatus 1: no help file.
void ShowSyntaxHelp();

}  // namespace vorn::commandshell
