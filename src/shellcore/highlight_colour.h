#pragma once
// The highlighted form of a foreground colour, for the command shell's syntax hints and the
// file manager's tagged lines: the other intensity of the same colour. A dark colour becomes
// its bright form (+8); a colour that is already bright, as the configured header colours
// often are, becomes its dark form, so the highlight always differs from the text around it
// and never reaches the blinking colours (16 and up).
namespace vorn::shellcore {

inline int HighlightColour(int foreground) { return foreground ^ 8; }

}  // namespace vorn::shellcore
