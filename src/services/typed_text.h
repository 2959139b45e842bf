#pragma once
// Text a user typed (an entry line, a path, a target, a path picked from a tree file) that
// becomes part of a command line the interpreter runs. Such text may name drives, paths,
// files and switches; it must never end the name it stands for and start a redirection,
// a pipe or another command, or bring in a variable's text. Every place that builds a
// command line from typed text asks this one function first and refuses the text, with
// its own field's error message, when it says no.
#include <string_view>

namespace vorn::services {

// False for text holding '|', '<', '>' (a pipe or a redirection), '%' (a variable or a
// batch parameter) or a control byte (CR and LF start another line of a batch file).
bool FitsCommandLine(std::string_view typed);

}  // namespace vorn::services
