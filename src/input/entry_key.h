#pragma once
// One step of an entry's key loop: show the entry cursor and read a key without waiting.
#include <string>

namespace vorn::input {

// Sets extendedKey and sharedStatus to 0, shows the hardware cursor at cursorRow,
// cursorColumn (only places it while the screen is blanked) and reads a key into keyText
// ("" when none came); for a two-character key extendedKey becomes the code of its second
// character.
void ReadEntryKey();
// After ReadEntryKey: true when a key is there for the entry; false when none came or the
// key only brought a blanked screen back (WakeScreen swallowed it).
bool KeyForEntry();

// Pads or cuts a text to exactly width characters; IsBlank: empty or only blanks.
void FitToWidth(std::string& text, int width);
bool IsBlank(const std::string& text);

}  // namespace vorn::input
