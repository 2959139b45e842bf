#pragma once
// Code page 437, the IBM PC character set, to and from Unicode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::platform {

// The glyph of a CP437 byte as shown on the PC screen (0 shows as a blank, 1-31 and 127
// as the PC's symbols).
char32_t Cp437ToUnicode(uint8_t ch);
// The nearest printable ASCII character of a CP437 glyph ('+' for a box corner).
char Cp437ToAscii(uint8_t ch);
// The CP437 byte showing this code point, if any (ASCII maps to itself).
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);
// CP437 text (as a console shows it) to UTF-8. Control characters CR, LF, TAB are kept
// as themselves so that output stays line-structured.
std::string Cp437ToUtf8(std::string_view cp437);
// UTF-8 text to CP437: characters without a CP437 glyph become '?'; invalid bytes are
// taken as CP437 bytes as they stand.
std::string Utf8ToCp437(std::string_view utf8);
// The length of the part of `utf8` that ends where a character ends: all of it, unless its
// last bytes begin a character whose other bytes are still to come (for text converted a
// block at a time).
size_t Utf8WholeLength(std::string_view utf8);

}  // namespace vorn::platform
