#pragma once
// The sorted directory listings of the utilities: a DOS directory listing goes through
// the SORT filter into the work file VNX-S003, is (for the date and time orders)
// rewritten once through VNX-S004, read back or shown, and the work files and the pipe
// files the listing's commands left are deleted afterwards. Shared by the DOS command
// shell and the file manager.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn::services {

inline constexpr const char* kSortWorkFile = "VNX-S003";
inline constexpr const char* kRewriteWorkFile = "VNX-S004";

// Rewrites VNX-S003 of the current directory into VNX-S004: its lines (byItems false)
// or its text items (byItems true: leading blanks skipped, a comma or a line end ends an
// item) go through `rewrite`, which gives the lines to write; then VNX-S003 is deleted
// and "RENAME VNX-S004 VNX-S003" run. False when VNX-S003 could not be read or VNX-S004
// not be written (VNX-S003 then stays).
using ListingRewrite = std::function<std::vector<std::string>(std::vector<std::string>)>;
bool RewriteSortWorkFile(const ListingRewrite& rewrite, bool byItems);

// Keys that order the file lines of a DOS directory listing (date in columns 24-31,
// time in columns 34-39) as dates and times, where the listing's own text does not:
// the date as year, month and day with the four-digit year (two-digit years 80 to 99
// are 19xx, 00 to 79 are 20xx: DOS dates start in 1980); the time as a or p, then the
// hour of that half (12 is its first hour), then the minutes. The date key goes on
// with the time key where the line still holds its time. Empty for a line that holds
// no date or time there.
std::optional<std::string> ListingDateKey(const std::string& line);
std::optional<std::string> ListingTimeKey(const std::string& line);

// Puts the lines that have a key into the key's order (stable), each in a place where
// one of them stood; the lines without a key keep their places.
void OrderKeyedLines(std::vector<std::string>& lines,
                     const std::function<std::optional<std::string>(const std::string&)>& key);

// Deletes the listing work files VNX-S003 and VNX-S004 of the current directory where a
// listing left them; errors are ignored.
void RemoveListingWorkFiles();

// The files in the root directory of `drive` that a pipe may leave: eight characters,
// no extension, beginning with "0" or "1"; sorted. Taken before a listing so that
// RemoveNewPipeFiles deletes only what the listing's own commands left.
std::vector<std::string> PipeFilesIn(char drive);
void RemoveNewPipeFiles(char drive, const std::vector<std::string>& before);

}  // namespace vorn::services
