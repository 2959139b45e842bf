#pragma once
// The set-up program VN5-B010: its command-line forms and the interactive edit-check-
// write cycle it runs when the shell starts it without arguments.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "setup/setup_dialogue.h"
#include "setup/setup_files.h"

namespace vorn::setup {

// The exit codes of the command-line forms (--check, --compile, --decompile).
enum SetupExit : int {
  kSetupDone = 0,       // the site file is valid (and the files are written)
  kSetupFailed = 1,     // errors in the site file, or a file that cannot be read or written
  kSetupBadUsage = 2,   // arguments it does not know
};

int RunSetupProgram(const std::vector<std::string>& args);
// One form of the command line (--check, --compile, --decompile) on a site file: the
// problems on standard error, the exit code (0 done, 1 not).
int RunSetupForm(const std::string& form, const std::filesystem::path& site, SiteForm siteForm);

// Edits a file in the user's editor; empty when the editor ended well, else what went
// wrong ("The editor vi ended with exit code 1.").
using Editor = std::function<std::string(const std::filesystem::path& file)>;
Editor UsersEditor();

// The cycle of activity W, as visudo does it: the site file of `home` is copied aside,
// the copy edited and checked; the site file and the configuration change only when the
// copy is valid and kept. Leaves 00.BAT for the launcher. 0 when the configuration was
// written, 1 when it was abandoned or could not be.
int EditSite(const std::filesystem::path& home, Dialogue& dialogue, const Editor& editor);

// Where the cycle works: a PC's own site file in its home directory, or a site's shared
// site file (whose configuration is written as a new generation) while 00.BAT goes to
// the user's home directory.
struct EditTarget {
  std::filesystem::path siteFile;
  std::filesystem::path launchHome;  // where 00.BAT is left
  bool shared = false;
};
int EditSite(const EditTarget& target, Dialogue& dialogue, const Editor& editor);

// Activity W on a site for a user who does not administer it: says so and goes back to
// the menu, without an editor or a private copy.
int RefuseSiteEdit(const std::filesystem::path& launchHome, Dialogue& dialogue);

}  // namespace vorn::setup
