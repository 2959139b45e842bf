#pragma once
// How the password entry is shown: never in clear, one mask character for every character
// that is not a blank.
#include <string>

namespace vorn::input {

inline constexpr char kPasswordMaskCharacter = '*';

inline std::string MaskPassword(std::string text) {
  for (char& c : text)
    if (c != ' ') c = kPasswordMaskCharacter;
  return text;
}

}  // namespace vorn::input
