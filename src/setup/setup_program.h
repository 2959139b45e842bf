#pragma once
// The set-up program VN5-B010: its command-line forms and the interactive edit-check-
// write cycle it runs when the shell starts it without arguments.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup/setup_dialogue.h"

namespace vorn::setup {

// The exit codes of the command-line forms (--check, --compile, --decompile).
enum SetupExit : int {
  kSetupDone = 0,       // the site file is valid (and the files are written)
  kSetupFailed = 1,     // errors in the site file, or a file that cannot be read or written
  kSetupBadUsage = 2,   // arguments it does not know
};

int RunSetupProgram(const std::vector<std::string>& args);

// Edits a file in the user's editor; empty when the editor ended well, else what went
// wrong ("The editor vi ended with exit code 1.").
using Editor = std::function<std::string(const std::filesystem::path& file)>;
Editor UsersEditor();

// The cycle of activity W, as visudo does it: the site file of `home` is copied aside,
// the copy edited and checked; the site file and the configuration change only when the
// copy is valid and kept. Leaves 00.BAT for the launcher. 0 when the configuration was
// written, 1 when it was abandoned or could not be.
int EditSite(const std::filesystem::path& home, Dialogue& dialogue, const Editor& editor);

}  // namespace vorn::setup
