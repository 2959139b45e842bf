#pragma once
// The syntax help file VN5-H001 of the DOS command shell, compiled from its readable
// source (data/syntax-help.txt): 25 records of four lines of 47 characters, blank-padded,
// one after the other, 4700 bytes in all.
#include <filesystem>
#include <string>

#include "platform/pc_config.h"

namespace vorn::launcher {

inline constexpr const char* kHelpSourceName = "syntax-help.txt";

struct CompiledHelp {
  std::string bytes;  // the file, when error is empty
  std::string error;  // "line N: ..." when the source does not fit the layout
};

// Lines starting with "#" are comments; records are four lines, separated by one or
// more empty lines; every line is printable ASCII of at most 47 characters.
CompiledHelp CompileHelpFile(const std::string& source);

}  // namespace vorn::launcher
