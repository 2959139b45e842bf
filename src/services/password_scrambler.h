#pragma once
// The password scrambling shared by the set-up program (which scrambles) and the shell
// (which unscrambles): a fixed permutation of the 8 character positions and a small
// constant shift.
#include <string>

namespace vorn::services {

// Both take and give exactly 8 characters (pad or cut first).
std::string ScramblePassword(const std::string& plain8);
std::string UnscramblePassword(const std::string& scrambled8);

}  // namespace vorn::services
