#pragma once
// A site: one configuration and one activity log shared by many users, each booting a PC
// of their own. The site directory holds the site file (site.toml), the compiled
// configuration in generation directories (G0000001, G0000002, ...) of which CURRENT
// names the one in force, the activity log VNX-L002 and the template of a user's drive C:
// (c/). Every user's PC maps the site directory as a drive that the user can only read.
//
// A new configuration is written into a new generation directory and CURRENT is then
// replaced in one rename, so that a reader that reads CURRENT once and then the files of
// that generation sees one configuration whole, never a mix of two.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

namespace fs = std::filesystem;

inline constexpr const char* kSiteFileName = "site.toml";
inline constexpr const char* kSiteCurrentFile = "CURRENT";
inline constexpr const char* kSiteSettingsFile = "VN5-S005";
inline constexpr const char* kSiteLogFile = "VNX-L002";
inline constexpr const char* kSiteTemplateDirectory = "c";
inline constexpr char kSiteDrive = 'S';
// The system's default site: a line "site = DIR"; VORN_CONF names another file (tests).
inline constexpr const char* kSystemConfigFile = "/etc/vorn/vorn.conf";

// What the site lets its users do. Without a [lockdown] section nothing is locked.
struct SiteLockdown {
  bool dosPrompt = true;     // the DOS prompt is reachable (exits, Alt E, COMMAND.COM)
  bool hostPrograms = false; // true: only the programs named in `allowedPrograms` run
  std::vector<std::string> allowedPrograms;  // host program names (no directories)
  bool commandLines = true;  // vorn -c LINE and --command run lines for the site's users
  int logoutMinutes = 0;     // 0: never; else the login ends after so long without a key
  bool operator==(const SiteLockdown&) const = default;
};

enum class SystemLog { None, Journal, Syslog };

struct SiteSettings {
  std::string administrators;  // a Unix group whose members administer the site ("" none)
  SystemLog systemLog = SystemLog::None;
  SiteLockdown lockdown;
  bool operator==(const SiteSettings&) const = default;
};

// The settings file VN5-S005 of a generation: "key=value" lines.
std::string FormatSiteSettings(const SiteSettings& settings);
// nullopt with `error` set ("line 3: ...") for a file this system did not write.
std::optional<SiteSettings> ParseSiteSettings(std::string_view text, std::string& error);

struct Site {
  fs::path directory;      // absolute host directory
  std::string generation;  // "G0000003": the generation CURRENT names
  SiteSettings settings;
  uid_t owner = 0;         // the site directory's owner, an administrator
  gid_t group = 0;         // the site directory's group: the site's users
};

// A site directory checked for use: it must be a directory (not a link), with CURRENT
// naming a generation that holds a configuration; no file of the configuration may be
// writable by others than the site's owner, nor owned by anybody else. `error` names the
// file and what to do.
struct LoadedSite {
  std::optional<Site> site;
  std::string error;
};
LoadedSite LoadSite(const fs::path& directory);

// Whether the user running this program administers the site: its owner, root, or a
// member of the site's administrators group.
bool IsSiteAdministrator(const Site& site);

// "G0000003" for 3; a generation's number, or 0 for a name that is no generation.
std::string GenerationName(unsigned number);
unsigned GenerationNumber(std::string_view name);

// The default site of the system, from /etc/vorn/vorn.conf (or VORN_CONF): nullopt when
// the file is not there; `error` set when it is there but names no usable directory.
std::optional<fs::path> SystemDefaultSite(std::string& error);

// The site of the PC this program runs on (installed with the machine), or nullptr.
const Site* CurrentSite();
void InstallSite(std::optional<Site> site);

// Whether a host program may run by this name under the site's lock-down (always, when
// the PC has no site or the site names no list).
bool HostProgramAllowed(std::string_view program);
// Whether the DOS prompt may be reached (always without a site).
bool DosPromptAllowed();

}  // namespace vorn::platform
