#pragma once
// Splitting a DOS command line the way COMMAND.COM does: pipes, redirections, the
// command name (glued switches and paths: "CD\WORK", "SORT/+10"), its arguments, and
// the %-expansion of batch parameters and environment variables.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_environment.h"

namespace vorn::interpreter {

inline constexpr size_t kMaxLineLength = 127;

struct Redirections {
  std::optional<std::string> input;   // "<file"
  std::optional<std::string> output;  // ">file" or ">>file"
  bool append = false;
};

// One command of a pipeline, its redirections taken out.
struct PipeStage {
  std::string command;
  Redirections redirections;
};

struct ParsedLine {
  std::vector<PipeStage> stages;  // empty for a blank line
  std::string error;              // the DOS message when the line cannot run
};

// Splits a line at '|' and takes out '<', '>' and '>>' with their file names. An empty
// stage between pipes, a redirection without a name, an overlong line or control bytes
// give an error and no stages.
ParsedLine ParseCommandLine(std::string_view line);

struct CommandWords {
  std::string name;   // as typed, may hold a drive and path ("C:\SYS\VN5-R021")
  std::string tail;   // the rest, starting with its delimiter (" \/P", "/+10", "\WORK")
};

// Takes the command name off a stage. `isInternal` tells whether an upper-case word is an
// internal command, so that "CD\WORK" and "ECHO." split after the command's name.
CommandWords SplitCommandName(std::string_view command, bool (*isInternal)(std::string_view upperName));

// The arguments of a tail: split at blanks, tabs, commas, semicolons and '=', and before
// each '/'; quotes are ordinary characters.
std::vector<std::string> SplitArguments(std::string_view tail);
// Batch parameters: split at blanks, tabs, commas, semicolons and '=' ('/' stays).
std::vector<std::string> SplitBatchParameters(std::string_view tail);
// Host program arguments: split at blanks and tabs outside double quotes; the quotes go.
std::vector<std::string> SplitHostArguments(std::string_view tail);

// "%%" gives "%", "%0".."%9" the batch parameters (when `parameters` is given), "%NAME%"
// the environment variable (empty when unset). In a batch file an unmatched '%' is
// dropped; at the prompt (`parameters` null) unknown "%NAME%" and lone '%' stay as typed.
std::string ExpandVariables(std::string_view line, const platform::DosEnvironment& environment,
                            const std::vector<std::string>* parameters);

std::string ToUpper(std::string_view text);
std::string Trim(std::string_view text);
bool IsBlank(char c);

}  // namespace vorn::interpreter
