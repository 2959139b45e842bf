#pragma once
// With a site, the shell's configuration comes from the site's generation in force, on
// the site's drive, and its activity log is the site's one log; without a site both are
// the PC's own files, as on a PC of its own.
#include <string>

namespace vorn::services {

// Whether the PC belongs to a site.
bool OnSite();
// Reads which generation of the site's configuration is in force (at each load of the
// configuration), so that a configuration compiled since is the one that is read; the
// files read afterwards all come from that one generation.
void TakeCurrentSiteGeneration();
// The DOS name to read a configuration file by: "S:\G0000003\VN5-S001" on a site, else
// the name itself (the current directory).
std::string ConfigurationFile(const std::string& name);
// The activity log: the site's, else the system directory's VNX-L002.
std::string ActivityLogFile(const std::string& systemPath);
// Appends one record of the activity log (CR LF added) whole, and sends it on to the
// system's log when the site asks for that.
void AppendActivityRecord(const std::string& logFile, const std::string& line, const std::string& activity,
                          const std::string& item, const std::string& identification);

}  // namespace vorn::services
