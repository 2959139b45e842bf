#pragma once
// VN5-S001 and VN5-S002 in the shell's sequential text-field format: every text field in
// double quotes on a line of its own (CR LF), numbers bare, in the order the shell reads.
#include <string>

#include "setup/site_config.h"

namespace vorn::setup {

std::string FormatConfigurationFile(const SiteConfig& site);  // VN5-S001
std::string FormatPasswordFile(const SiteConfig& site);       // VN5-S002

// Reads both files back (an empty or missing VN5-S002 gives no passwords). A VN5-S001
// that ends before its last field throws platform::DosException(InputPastEnd).
SiteConfig ParseConfigurationFiles(const std::string& s001, const std::string& s002);

// The number of fields of VN5-S001 and of VN5-S002.
inline constexpr int kConfigurationFields = 1 + kConfiguredActivities * 28 + 1 + kOptions + 2 + 4 + 4;
inline constexpr int kPasswordFields = kActivities * (kItems + 1);

}  // namespace vorn::setup
