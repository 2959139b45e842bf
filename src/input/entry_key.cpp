#include "input/entry_key.h"

#include <string>

#include "services/keys.h"
#include "services/video.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::input {

using namespace shellcore;

void ReadEntryKey() {
  ShellState& s = shellState();
  s.extendedKey = 0;
  s.sharedStatus = 0;
  // A blanked screen shows nothing, not even the entry's cursor; it comes back with the
  // screen.
  services::Locate(s.cursorRow, s.cursorColumn, s.screenBlanked == 0);
  s.keyText = services::ReadKeyNoWait();
  if (s.keyText.size() == 2) s.extendedKey = static_cast<unsigned char>(s.keyText[1]);
}

bool KeyForEntry() {
  if (shellState().keyText.empty()) return false;
  WakeScreen();
  return !shellState().keyText.empty();
}

void FitToWidth(std::string& text, int width) { text.resize(width, ' '); }

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace vorn::input
