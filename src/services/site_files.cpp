/*
 * Chooses where the configuration and the activity log live, depending on whether the PC belongs
 * to a site. On a site, the generation name kept here between calls is put into each configuration
 * path, so files read after one TakeCurrentSiteGeneration share a directory until the next call.
 * Without a site, names pass through unchanged and records go to the local log only.
 */
#include "services/site_files.h"

#include "platform/dos_error.h"
#include "platform/site.h"
#include "platform/system_log.h"
#include "services/dos_files.h"

namespace vorn::services {
namespace {

const std::string kSiteRoot = std::string(1, platform::kSiteDrive) + ":\\";

std::string& Generation() {
  static std::string generation;
  return generation;
}

std::string TrimmedIdentification(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

bool OnSite() { return platform::CurrentSite() != nullptr; }

void TakeCurrentSiteGeneration() {
  const platform::Site* site = platform::CurrentSite();
  if (!site) return;
  // Set first, so that a failed read or an unusable name below leaves the site's own generation,
  // not one from an earlier load.
  Generation() = site->generation;
  try {
    const std::string current = ReadDosFile(kSiteRoot + platform::kSiteCurrentFile, 64);
    const std::string name = current.substr(0, current.find_first_of("\r\n"));
    // Only the first line counts, and a name numbered 0 is ignored.
    if (platform::GenerationNumber(name) != 0) Generation() = name;
  } catch (const platform::DosException&) {
    // The generation checked at start-up stays in force.
  }
}

std::string ConfigurationFile(const std::string& name) {
  if (!OnSite()) return name;
  // Covers a caller that asks for a path before any load has taken the generation.
  if (Generation().empty()) TakeCurrentSiteGeneration();
  return kSiteRoot + Generation() + "\\" + name;
}

std::string ActivityLogFile(const std::string& systemPath) {
  return OnSite() ? kSiteRoot + platform::kSiteLogFile : systemPath + platform::kSiteLogFile;
}

void AppendActivityRecord(const std::string& logFile, const std::string& line, const std::string& activity,
                          const std::string& item, const std::string& identification) {
  if (!OnSite()) return AppendDosFile(logFile, line + "\r\n");
  AppendDosRecord(logFile, line + "\r\n");
  platform::SendToSystemLog(platform::CurrentSite()->settings.systemLog,
                            {line, activity, item, TrimmedIdentification(identification)});
}

}  // namespace vorn::services
