#pragma once
// The sorted directory listings of the utilities: a DOS directory listing goes through
// the SORT filter into the work file VNX-S003, is (for the date and time orders)
// rewritten once through VNX-S004, read back or shown, and the work files and the pipe
// files the listing's commands left are deleted afterwards. Shared by the DOS command
// shell and the file manager.
#include <functional>
#include <string>
#include <vector>

namespace vorn::services {

inline constexpr const char* kSortWorkFile = "VNX-S003";
inline constexpr const char* kRewriteWorkFile = "VNX-S004";

// Rewrites VNX-S003 of the current directory into VNX-S004, one output line per input
// line (byItems false) or per text item (byItems true: leading blanks skipped, a comma or
// a line end ends an item), then deletes VNX-S003 and runs "RENAME VNX-S004 VNX-S003".
// False when VNX-S003 could not be read or VNX-S004 not be written (VNX-S003 then stays).
bool RewriteSortWorkFile(const std::function<std::string(const std::string&)>& rewrite, bool byItems);

// Deletes the listing work files VNX-S003 and VNX-S004 of the current directory where a
// listing left them; errors are ignored.
void RemoveListingWorkFiles();

// The files in the root directory of `drive` that a pipe may leave: eight characters,
// no extension, beginning with "0" or "1"; sorted. Taken before a listing so that
// RemoveNewPipeFiles deletes only what the listing's own commands left.
std::vector<std::string> PipeFilesIn(char drive);
void RemoveNewPipeFiles(char drive, const std::vector<std::string>& before);

}  // namespace vorn::services
