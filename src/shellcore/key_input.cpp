/*
 * Reads keys without waiting and folds a to z to capitals, leaving other bytes unchanged.
 */
#include "shellcore/key_input.h"

#include "platform/machine.h"
#include "services/keys.h"

namespace vorn::shellcore {

std::string ReadKeyAsTyped() {
  std::string key = services::ReadKeyNoWait();
  // Tested only after an empty read, so a key already delivered is never lost.
  if (key.empty() && platform::machine().keyboard->endOfInput()) throw KeyboardEnded{};
  return key;
}

std::string ReadShellKey() { return services::UpperKey(ReadKeyAsTyped()); }

std::string UpperText(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

}  // namespace vorn::shellcore
