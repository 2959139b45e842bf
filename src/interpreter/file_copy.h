#pragma once
// The one routine that copies a file's bytes for COPY and XCOPY: reading a source whole,
// and writing a target beside itself and renaming it into place, so that a full or
// read-only disk leaves no half-written target behind.
#include <filesystem>
#include <optional>
#include <string>

namespace vorn::interpreter {

// The bytes of a file (as text up to the first Ctrl+Z when `ascii`); nullopt with the
// DOS message in `error` when it cannot be read.
std::optional<std::string> ReadFileForCopy(const std::filesystem::path& host, bool ascii, std::string& error);
// Writes a copy; keeps the date and time of `timesFrom` when given, reads the copy back
// when `verify` (or VERIFY ON). Empty on success, else the DOS message.
std::string WriteCopiedFile(const std::filesystem::path& target, const std::string& data,
                            const std::filesystem::path* timesFrom, bool verify);

// True when two host paths of the drives are one file (asked beneath the drive's root).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// "        3 File(s) copied", the last line of COPY and XCOPY.
std::string FilesCopiedLine(int count);

}  // namespace vorn::interpreter
