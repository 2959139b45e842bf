#pragma once
// The `vorn` program: making a new PC (--init), booting one, and running one command
// line on one (--command).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc_config.h"

namespace vorn::launcher {

namespace fs = std::filesystem;

// $XDG_DATA_HOME/vorn/pc, else ~/.local/share/vorn/pc.
fs::path DefaultPcDirectory();
// Where the demo PC's files are: $VORN_DATA_DIR, share/vorn of the prefix the programs
// are installed in, or the source tree's data/ directory they were built from.
fs::path FindDataDirectory();

// Makes a demo PC in `directory`, which must not exist or be empty; never touches an
// existing PC. Empty on success, else the message.
std::string InitPc(const fs::path& directory);
// True when the directory is missing or empty.
bool IsFreeForPc(const fs::path& directory);
// Builds a directory with `build` beside where it goes and renames it into place, so
// that a failure leaves nothing half made; empty on success, else the message.
std::string BuildInPlaceOf(const fs::path& directory, const std::function<std::string(const fs::path&)>& build);
// Copies a tree of the demo's files (batch files get DOS line ends).
std::string CopyTree(const fs::path& from, const fs::path& to);
// The system's program stubs, its launcher and its help file on a PC whose pc.ini is written.
std::string InstallSystemFiles(const fs::path& pc, const fs::path& dataDir);

// A site (platform/site.h): made from the demo site with the activity log on, owned by
// the caller, its configuration readable by `group` (empty: the caller's own group),
// which also adds to its log. Empty on success, else the message.
std::string InitSite(const fs::path& directory, const std::string& group);
// Where a user's PC of a site lives: under $XDG_DATA_HOME/vorn/sites.
fs::path SitePcDirectory(const fs::path& siteDirectory);
// Makes the user's PC of the site on first use (C: theirs alone, the site's drive S:),
// or makes sure an existing one still names the site. Empty on success.
std::string PrepareSitePc(const fs::path& siteDirectory, const fs::path& pc);
// vorn --site DIR --check [FILE] and --compile: the exit code.
int CheckSiteFile(const fs::path& siteDirectory, const std::optional<fs::path>& file);
int CompileSharedSite(const fs::path& siteDirectory);

// Writes (or refreshes) the stubs of the system's programs on the PC: C:\COMMAND.COM,
// the system directory's VN5-R000.EXE, VN5-B010.EXE and VN5-R021.EXE, and
// VN5-B010.EXE in the home directory. A new PC gets them all; a boot only points the
// stubs that still stand at this build, so that a program the site removed stays
// removed. Gives the problems (empty: all written).
enum class StubRefresh { All, StandingOnly };
std::vector<std::string> RefreshProgramStubs(const platform::PcConfig& config, StubRefresh refresh);

// Boots the PC: AUTOEXEC.BAT, then the DOS prompt until EXIT. Returns the exit code.
int BootPc(const fs::path& directory);
// Runs one command line on the PC without booting it; output to stdout as UTF-8.
// Returns the command's ERRORLEVEL (1 when the PC cannot be loaded).
int RunCommandOnPc(const fs::path& directory, const std::string& line);

}  // namespace vorn::launcher
