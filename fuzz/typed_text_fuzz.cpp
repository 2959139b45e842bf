// Typed text through the check that guards command lines, then through the interpreter's
// parser in each kind of line the shell builds from it: text that the check lets pass
// never changes the number of commands, pipes or redirections of the line, nor its
// command name, nor (in the work batch file) anything the %-expansion would replace.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interpreter/command_line.h"
#include "services/typed_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Shape {
  size_t stages = 0, inputs = 0, outputs = 0;
  std::string name;
  bool operator==(const Shape&) const = default;
};

bool IsInternal(std::string_view name) { return name == "COPY" || name == "DIR" || name == "TYPE" || name == "CD"; }

// The shape of a line the parser accepts; false when it refuses the line.
bool ShapeOf(const std::string& line, Shape& shape) {
  const vorn::interpreter::ParsedLine parsed = vorn::interpreter::ParseCommandLine(line);
  if (!parsed.error.empty()) return false;
  shape.stages = parsed.stages.size();
  for (const auto& stage : parsed.stages) {
    shape.inputs += stage.redirections.input.has_value();
    shape.outputs += stage.redirections.output.has_value();
  }
  if (!parsed.stages.empty()) shape.name = vorn::interpreter::SplitCommandName(parsed.stages[0].command, IsInternal).name;
  return true;
}

struct Template {
  const char* before;
  const char* after;
};

// The lines the command shell and the file manager build around what was typed.
constexpr Template kLines[] = {
    {"COPY C:\\SRC\\F1 ", ""},          {"BACKUP C:\\SRC\\F1 ", "/A"}, {"DIR ", ">VNX-D003"},
    {"DIR C:\\SRC\\", "|SORT /+10>VNX-D003"}, {"TYPE ", ">PRN"},          {"DIR ", "/W|MORE"},
    {"CD ", ""},                         {"ATTRIB +R ", ""},            {"COPY ", " C:\\DEST"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  if (!vorn::services::FitsCommandLine(typed)) return 0;

  vorn::platform::DosEnvironment environment;
  environment.set("COMSPEC", "C:\\COMMAND.COM|X");
  const std::vector<std::string> parameters{"VNX-D008", "A>B"};
  for (const Template& t : kLines) {
    const std::string plain = std::string(t.before) + "X" + t.after;
    const std::string line = std::string(t.before) + typed + t.after;
    Shape expected, built;
    Check(ShapeOf(plain, expected));
    // The parser may refuse the line (too long): that adds nothing either.
    if (ShapeOf(line, built)) Check(built == expected);
    // In the work batch file and at the prompt the line expands to itself.
    Check(vorn::interpreter::ExpandVariables(line, environment, &parameters) == line);
    Check(vorn::interpreter::ExpandVariables(line, environment, nullptr) == line);
    // One line of a batch file stays one line.
    Check(line.find_first_of("\r\n\x1a") == std::string::npos);
  }
  return 0;
}
