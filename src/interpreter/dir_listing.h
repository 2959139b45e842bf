#pragma once
// The lines of a DOS 3.x directory listing.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::interpreter {

// One entry: name in columns 1-8, extension 10-12, size right-aligned in 13-21 with a
// blank in 13 (bytes below 100000000, kilobytes "  192704K" above; or " <DIR>   "),
// date MM-DD-YY in 24-31, time in 34-39 (" 1:05p").
std::string DirEntryLine(std::string_view dosName, bool directory, uint64_t size, int64_t modifiedMs);
// The entry as /W shows it: name and extension in 12 columns.
std::string DirWideName(std::string_view dosName);
// "       12 File(s)  21831680 bytes free"
std::string DirSummaryLine(uint64_t count, uint64_t bytesFree);

}  // namespace vorn::interpreter
