#pragma once
// The bytes an xterm-like terminal sends for the keys the end-to-end tests press.
namespace vorn::e2e::keys {

inline constexpr const char* kF1 = "\x1bOP";
inline constexpr const char* kF2 = "\x1bOQ";
inline constexpr const char* kF3 = "\x1bOR";
inline constexpr const char* kF4 = "\x1b[14~";
inline constexpr const char* kHome = "\x1b[H";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kPgDn = "\x1b[6~";
inline constexpr const char* kCtrlHome = "\x1b[1;5H";
inline constexpr const char* kCtrlEnd = "\x1b[1;5F";
inline constexpr const char* kCtrlPgUp = "\x1b[5;5~";
inline constexpr const char* kCtrlPgDn = "\x1b[6;5~";
inline constexpr const char* kAltC = "\x1b" "c";
inline constexpr const char* kAltR = "\x1br";
inline constexpr const char* kAltS = "\x1bs";

}  // namespace vorn::e2e::keys
