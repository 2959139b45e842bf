// VN5-B010, the set-up program.
#include <string>
#include <vector>

#include "setup/setup_program.h"

// Drops the program name; the result becomes the exit status.
int main(int argc, char** argv) {
  return vorn::setup::RunSetupProgram(std::vector<std::string>(argv + 1, argv + argc));
}
