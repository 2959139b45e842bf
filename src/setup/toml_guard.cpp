#include "setup/toml_guard.h"

#include <string>
#include <vector>

namespace vorn::setup {
namespace {

// Where the scan stands outside texts and comments, as the grammar of TOML has it. A
// quote opens a text only where a key or a value may begin; after a bare value (a number,
// a date, true) or a finished value, it does not: the parser does not read a text there,
// so characters beyond ASCII there are refused too.
enum class Place { Key, Value, BareValue, AfterValue };

constexpr const char* kOutsideTexts =
    "a character beyond ASCII outside quotes: names and values other than texts are plain ASCII, and texts go in "
    "quotes";
constexpr const char* kEscaped =
    "a backslash before a character beyond ASCII: in double quotes a backslash starts an escape (write DOS paths in "
    "single quotes, like 'C:\\WORK')";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsForeign(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

SparedCharacter CharacterTheParserIsSpared(std::string_view text) {
  int line = 1, column = 0;
  size_t i = 0;
  // Steps over one byte, counting lines and characters.
  const auto step = [&] {
    const char c = text[i++];
    if (c == '\n') {
      ++line;
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  };
  std::vector<char> open;  // '[' an array, '{' an inline table, 'h' a table heading
  Place place = Place::Key;
  while (i < text.size()) {
    const char c = text[i];
    if (IsForeign(c)) {
      step();
      return {line, column, kOutsideTexts};
    }
    if (c == '\n') {
      step();
      // Only arrays go on over lines; a heading or an inline table cannot.
      while (!open.empty() && open.back() != '[') open.pop_back();
      if (open.empty()) place = Place::Key;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') step();
      continue;
    }
    const bool textMayOpen = place == Place::Key || place == Place::Value;
    if ((c == '"' || c == '\'') && textMayOpen) {
      const bool multiLine = text.substr(i, 3) == std::string(3, c);
      const std::string closing(multiLine ? 3 : 1, c);
      for (size_t n = 0; n < closing.size(); ++n) step();
      for (;;) {
        if (i >= text.size()) return {};
        if (text.substr(i, closing.size()) == closing) {
          for (size_t n = 0; n < closing.size(); ++n) step();
          break;
        }
        if (text[i] == '\n' && !multiLine) break;  // the parser stops at the open text
        if (text[i] == '\\' && c == '"') {
          step();
          if (i < text.size() && IsForeign(text[i])) return {line, column, kEscaped};
          if (i < text.size() && (IsBlank(text[i]) || text[i] == '\r' || text[i] == '\n')) {
            // A backslash ending a line: the parser skips blanks and line ends after it.
            while (i < text.size() && (IsBlank(text[i]) || text[i] == '\r' || text[i] == '\n')) step();
            if (i < text.size() && IsForeign(text[i])) {
              step();
              return {line, column, kOutsideTexts};
            }
            continue;
          }
          if (i < text.size()) step();
          continue;
        }
        step();
      }
      // After a quoted part of a key the key may go on ("a"."b" = 1).
      if (place == Place::Value) place = Place::AfterValue;
      continue;
    }
    step();
    if (IsBlank(c) || c == '\r') {
      if (place == Place::BareValue) place = Place::AfterValue;
      continue;
    }
    switch (place) {
      case Place::Key:
        if (c == '=' && (open.empty() || open.back() == '{')) place = Place::Value;
        else if (c == '[' && (open.empty() || open.back() == 'h')) open.push_back('h');
        else if (c == ']' && !open.empty() && open.back() == 'h') place = Place::AfterValue;
        else if (c == '}' && !open.empty() && open.back() == '{') {
          open.pop_back();  // "{}"
          place = Place::AfterValue;
        }
        break;
      case Place::Value:
        if (c == '[') open.push_back('[');
        else if (c == '{') {
          open.push_back('{');
          place = Place::Key;
        } else if (c == ']' && !open.empty() && open.back() == '[') {
          open.pop_back();  // "[]", "[1,]"
          place = Place::AfterValue;
        } else if (c == ']' || c == '}' || c == ',') {
          place = Place::AfterValue;
        } else {
          place = Place::BareValue;
        }
        break;
      case Place::BareValue:
      case Place::AfterValue:
        if (c == ',' && !open.empty()) {
          place = open.back() == '{' ? Place::Key : Place::Value;
        } else if ((c == ']' && !open.empty() && open.back() == '[') || (c == '}' && !open.empty() && open.back() == '{')) {
          open.pop_back();
          place = Place::AfterValue;
        } else if (c == ']' && !open.empty() && open.back() == 'h') {
          place = Place::AfterValue;  // "[[heading]]"
        } else if (place == Place::AfterValue) {
          place = Place::BareValue;  // the parser calls it an error; whatever follows is not a text
        }
        break;
    }
  }
  return {};
}

}  // namespace vorn::setup
