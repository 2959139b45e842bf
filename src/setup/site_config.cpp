/*
 * Works out the values that follow from a SiteConfig's stored settings.
 */
#include "setup/site_config.h"

namespace vorn::setup {

// Both an empty text and a single blank mean no alternate drive.
bool SiteConfig::alternateDriveSet() const {
  const std::string& drive = options[kAlternateDrive];
  return !drive.empty() && drive != " ";
}

std::string SiteConfig::alternatePath() const {
  // The system path with its drive letter replaced by the alternate drive.
  if (!alternateDriveSet()) return {};
  return options[kAlternateDrive] + (systemPath.size() > 1 ? systemPath.substr(1) : std::string());
}

bool SiteConfig::holdsPasswords() const {
  if (!masterPassword.empty()) return true;
  for (const Activity& activity : activities) {
    if (!activity.entry.password.empty()) return true;
    for (const MenuEntry& item : activity.items)
      if (!item.password.empty()) return true;
  }
  return false;
}

}  // namespace vorn::setup
