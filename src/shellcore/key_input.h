#pragma once
// Key reading for the shell's own key loops.
#include <string>

namespace vorn::shellcore {

// Thrown when no key can ever come again (standard input has ended): a key loop would
// otherwise wait for ever. RunShell ends the run in order.
struct KeyboardEnded {};

// ReadKeyNoWait, upper-cased as the key loops store it; "" when no key is there.
std::string ReadShellKey();
// The same, as typed (the DOS command shell's typing line keeps lower case).
std::string ReadKeyAsTyped();

// Letters a to z of a whole text in capitals, as BASIC's UCASE$ does.
std::string UpperText(std::string text);

}  // namespace vorn::shellcore
