#pragma once
// The brighter form of a foreground colour for hints and tags drawn over header colours:
// the bright colour (+8) of a dark one; a colour already bright stays as it is, so that the
// sum never reaches the blinking colours (16 and up).
namespace vorn::shell {

inline int BrightColour(int foreground) { return foreground < 8 ? foreground + 8 : foreground; }

}  // namespace vorn::shell
