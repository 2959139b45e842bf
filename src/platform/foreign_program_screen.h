#pragma once
// The PC's 80x25 screen as a terminal emulator (libvterm) sees it while a foreign program
// writes to it: loaded with the PC screen first, fed with everything the program writes,
// and read back into the PC screen at the end, so that the output stays on the screen.
#include <vterm.h>

#include <cstddef>
#include <cstdint>

#include "platform/screen_buffer.h"

namespace vorn::platform {

// The nearest of the 16 PC colours (VGA palette) to an RGB colour.
int NearestPcColour(uint8_t red, uint8_t green, uint8_t blue);
// A terminal colour as a PC colour 0-15; `fallback` for the terminal's default colour.
int PcColourOf(const VTermColor& colour, int fallback);
// A terminal cell as a PC cell: CP437 character ('?' where CP437 has none), colours
// to the nearest PC colours, bold brightens a base foreground, reverse swaps, blink
// sets the blink bit; backgrounds are 0-7.
Cell PcCellOf(const VTermScreenCell& cell);

class ForeignScreen {
 public:
  ForeignScreen();
  ~ForeignScreen();
  ForeignScreen(const ForeignScreen&) = delete;
  ForeignScreen& operator=(const ForeignScreen&) = delete;

  bool ok() const { return vt_ != nullptr; }
  // Shows this PC screen (characters, colours, cursor), with the pen reset.
  void load(const ScreenBuffer& screen);
  void feed(const char* bytes, size_t size);
  // Copies the normal screen (what a full-screen program leaves after switching back)
  // and the cursor into the PC screen.
  void storeInto(ScreenBuffer& screen);

  // Set by the emulator while the program has the alternate screen on.
  bool alternateScreen = false;

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace vorn::platform
