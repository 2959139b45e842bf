#pragma once
// The one routine that copies a file's bytes for COPY and XCOPY: reading a source whole,
// and writing a target beside itself and renaming it into place, so that a full or
// read-only disk leaves no half-written target behind.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory_chain.h"

namespace vorn::interpreter {

// The bytes of a file (as text up to the first Ctrl+Z when `ascii`); nullopt with the
// DOS message in `error` when it cannot be read.
std::optional<std::string> ReadFileForCopy(const std::filesystem::path& host, bool ascii, std::string& error);
// The same bytes a block at a time, for readers that keep no more than a block: empty
// when the whole file was passed, else the DOS message.
std::string StreamFileForCopy(const std::filesystem::path& host, bool ascii,
                              const std::function<void(std::string_view)>& sink);
// The bytes of a file opened already, read from where it stands (a walk opens a file
// beneath its directory); nullopt with the DOS message in `error` when it cannot be read.
std::optional<std::string> ReadOpenFileForCopy(int fd, std::string& error);
// Writes a copy under `name` in the chain's open directory, with the permission bits and
// date and time of `like` when given; reads it back when `verify` (or VERIFY ON). Empty
// on success, else the DOS message.
std::string WriteCopiedFile(platform::DirectoryChain& chain, std::string_view name, const std::string& data,
                            const struct stat* like, bool verify);

// True when two host paths of the drives are one file (asked beneath the drive's root).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// "        3 File(s) copied", the last line of COPY and XCOPY.
std::string FilesCopiedLine(int count);

}  // namespace vorn::interpreter
