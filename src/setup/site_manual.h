#pragma once
// The manual page vorn-site(5), written from the table of the site file's keys and the
// set-up program's exit codes, so that the page says what the checks do.
#include <string>
#include <string_view>

namespace vorn::setup {

// The page in man(7) markup; `version` and `date` go into its title line.
std::string SiteFileManual(std::string_view version, std::string_view date);

}  // namespace vorn::setup
