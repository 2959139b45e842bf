#pragma once
// The TOML parser (toml++ 3.3) tests characters beyond ASCII for being blanks with a
// function that is not sound for most of them (undefined behaviour): it does so wherever
// it skips blanks or looks for the end of a name or a value, i.e. everywhere outside
// texts and comments, and in a multi-line text after a backslash that ends a line. A
// site file is checked for such characters before the parser sees it.
#include <string_view>

namespace vorn::setup {

struct SparedCharacter {
  int line = 0, column = 0;  // where it stands (from 1; columns in characters); 0: none
  const char* message = "";
};

// The first character beyond ASCII that the parser must not see, or line 0.
SparedCharacter CharacterTheParserIsSpared(std::string_view text);

}  // namespace vorn::setup
