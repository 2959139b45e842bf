// PATH, SET and PROMPT: the DOS environment.
#include "interpreter/internal_commands.h"
#include "platform/dos_error.h"

namespace vorn::interpreter {
namespace {

// The text after the command's name: its separating blank or '=' taken off.
std::string Operand(const CommandRun& run) {
  std::string text = Trim(run.tail);
  if (!text.empty() && (text[0] == '=' || text[0] == ',' || text[0] == ';')) text = Trim(text.substr(1));
  return text;
}

}  // namespace

int CommandPath(CommandRun& run) {
  std::string value = Operand(run);
  if (Trim(run.tail).empty()) {
    std::optional<std::string> path = run.environment().get("PATH");
    run.printLine(path ? Message(Msg::PathIs, {*path}) : Message(Msg::NoPath));
    return run.session.errorLevel;
  }
  if (value == ";" || value.empty()) {
    run.environment().set("PATH", "");
  } else {
    run.environment().set("PATH", ToUpper(value));
  }
  return run.session.errorLevel;
}

int CommandSet(CommandRun& run) {
  // The name is everything up to the first '=' (inner and trailing blanks included), the
  // value everything after it, trailing blanks too: "SET A B =x " sets "A B " to "x ".
  std::string_view text = run.tail;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (Trim(text).empty()) {
    for (const auto& [name, value] : run.environment().entries()) run.printLine(name + "=" + value);
    return run.session.errorLevel;
  }
  size_t eq = text.find('=');
  if (eq == std::string_view::npos || eq == 0)
    return run.fail(platform::DosError::SyntaxError);
  run.environment().set(ToUpper(text.substr(0, eq)), text.substr(eq + 1));
  return run.session.errorLevel;
}

int CommandPrompt(CommandRun& run) {
  run.environment().set("PROMPT", Operand(run));  // empty: back to the default prompt
  return run.session.errorLevel;
}

}  // namespace vorn::interpreter
