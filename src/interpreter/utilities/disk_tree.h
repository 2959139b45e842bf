#pragma once
// Whole-drive work of DISKCOPY and DISKCOMP: a "diskette" is the tree of a drive's host
// directory, copied with its host names, attributes, dates and volume label.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_error.h"

namespace vorn::interpreter::utilities {

namespace fs = std::filesystem;

enum class TreeResult { Done, Stopped, Failed };

// Empties the target drive's directory and copies the source drive's tree and label onto
// it. `stop` is asked between files (Ctrl+C). On failure `error` tells why.
TreeResult CopyDriveTree(char source, char target, const std::function<bool()>& stop, platform::DosError& error);

struct TreeDifference {
  int position = 0;       // 0 the volume label, then the entries in path order from 1
  std::string dosPath;    // "\DOS\FORMAT.COM" (empty for the label)
  std::string what;       // "contents differ", "missing on drive B:", ...
};
// Compares two drives' trees: labels, then every entry by path (kind, size, attributes,
// date to DOS's two seconds, bytes). Positions count the union of both trees' paths in
// order, so the same pair of drives always gives the same positions.
TreeResult CompareDriveTrees(char first, char second, const std::function<bool()>& stop,
                             std::vector<TreeDifference>& differences);

// Whether two host files hold the same bytes (false too when one cannot be read).
bool SameBytes(const fs::path& a, const fs::path& b);

}  // namespace vorn::interpreter::utilities
