// Arbitrary command lines through the parser and the expander (nothing is run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interpreter/command_line.h"

namespace {

bool SomeInternal(std::string_view name) { return name == "CD" || name == "ECHO" || name == "DIR"; }

// Aborts instead of using assert, which NDEBUG would compile out, so that a broken rule stops the
// fuzzer in any build.
void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn::interpreter;
  std::string_view line(reinterpret_cast<const char*>(data), size);

  vorn::platform::DosEnvironment env;
  env.set("PATH", "C:\\DOS;C:\\SYS");
  env.set("X", "%X%|>");  // a value that looks like syntax must stay text
  std::vector<std::string> params{"%0", "A|B", "%1"};
  std::string batch = ExpandVariables(line, env, &params);
  // A null list expands the line as typed at the prompt, without batch parameters.
  std::string prompt = ExpandVariables(line, env, nullptr);

  for (const std::string& text : {std::string(line), batch, prompt}) {
    ParsedLine parsed = ParseCommandLine(text);
    // A refused line must hand over no stages, so that no caller could run its first half.
    if (!parsed.error.empty()) {
      Check(parsed.stages.empty());
      continue;
    }
    // Expansion can lengthen a line, so the limit is checked on the text after it, and only for
    // lines the parser accepted.
    Check(text.size() <= kMaxLineLength);
    for (const PipeStage& stage : parsed.stages) {
      Check(!Trim(stage.command).empty());
      Check(stage.command.find_first_of("|<>") == std::string::npos);
      if (stage.redirections.input) Check(!stage.redirections.input->empty());
      if (stage.redirections.output) Check(!stage.redirections.output->empty());
      CommandWords words = SplitCommandName(stage.command, SomeInternal);
      Check(words.name.size() + words.tail.size() <= stage.command.size());
      for (const std::string& arg : SplitArguments(words.tail)) Check(!arg.empty());
      // The results are dropped: only a crash or a hang counts here.
      SplitBatchParameters(words.tail);
      SplitHostArguments(words.tail);
    }
  }
  return 0;
}
