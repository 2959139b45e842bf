#pragma once
// The set-up program VN5-B010: its command-line forms and the interactive edit-check-
// write cycle it runs when the shell starts it without arguments.
#include <string>
#include <vector>

namespace vorn::setup {

int RunSetupProgram(const std::vector<std::string>& args);

}  // namespace vorn::setup
