/*
 * Writes CP437 text to the PC's screen state in attribute 0x07, or to a host stream as UTF-8.
 */
#include "platform/console.h"

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace vorn::platform {

void ScreenConsole::write(std::string_view cp437) {
  PcState& s = pcState();
  TextScreen screen(s.screen);
  screen.setAttribute(0x07);
  screen.writeConsole(cp437);
  s.screen.cursorVisible = 1;
}

void StreamConsole::write(std::string_view cp437) {
  std::string utf8 = Cp437ToUtf8(cp437);
  // One short write leaves ok_ false for good.
  if (std::fwrite(utf8.data(), 1, utf8.size(), stream_) != utf8.size()) ok_ = false;
  std::fflush(stream_);
}

}  // namespace vorn::platform
