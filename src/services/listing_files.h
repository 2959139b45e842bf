#pragma once
// The sorted directory listings of the utilities: a DOS directory listing goes through
// the SORT filter into the work file VNX-S003, is read back (and for the date and time
// orders rewritten once through VNX-S004), and the work files are deleted afterwards.
// Shared by the DOS command shell and the file manager.
#include <functional>
#include <string>

namespace vorn::services {

inline constexpr const char* kSortWorkFile = "VNX-S003";
inline constexpr const char* kRewriteWorkFile = "VNX-S004";

// The column at which SORT compares the lines of a DOS directory listing: entries 1 to 5
// for the sort keys name, extension, size, date and time; 6 and 7 the second-pass
// columns of the date and time orders. 1 for any other entry.
int ListingSortColumn(int entry);

// Rewrites VNX-S003 of the current directory into VNX-S004, one output line per input
// line (byItems false) or per text item (byItems true: leading blanks skipped, a comma or
// a line end ends an item), then deletes VNX-S003 and runs "RENAME VNX-S004 VNX-S003".
// False when VNX-S003 could not be read or VNX-S004 not be written.
bool RewriteSortWorkFile(const std::function<std::string(const std::string&)>& rewrite, bool byItems);

// Deletes the listing work files VNX-S003 and VNX-S004 of the current directory where a
// listing left them; no other file is touched, and errors are ignored.
void RemoveListingWorkFiles();

}  // namespace vorn::services
