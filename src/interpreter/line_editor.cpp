// DOS's buffered line input: the template keys (F1 and Right copy one character of the
// last line, F2 and a character copy up to that character, F3 the rest, F4 and a
// character skip up to it, Del skips one, Ins inserts typed characters before the rest of
// the template, F5 makes the line typed the template), Backspace and Left, Esc to start
// over, Up and Down for the lines entered before, Ctrl+C to give up.
#include "interpreter/session.h"
#include "platform/machine.h"
#include "platform/pc_state.h"

namespace vorn::interpreter {
using namespace platform::scan;

std::optional<std::string> Session::readLine(size_t maxLength, bool withHistory) {
  if (platform::pcState().breakRequested) return std::nullopt;
  // The echo of typed keys is no place to look for Ctrl+C: readKey takes it.
  ++readingKeys_;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{readingKeys_};
  std::string line;
  size_t templatePos = 0;
  size_t historyPos = history.size();
  bool inserting = false;  // Ins: typed characters leave the template where it is
  auto append = [&](char c, bool fromTemplate) {
    if (line.size() >= maxLength) {
      if (platform::machine().speaker) platform::machine().speaker->errorSignal();
      return;
    }
    line += c;
    console.write(c == 0x1A ? std::string("^Z") : std::string(1, c));
    if (fromTemplate || !inserting) ++templatePos;
  };
  // F2 and F4 take the next key: the template's next such character, after the current one.
  auto templateUpTo = [&](const std::string& key) -> std::optional<size_t> {
    if (key.size() != 1 || templatePos >= templateLine.size()) return std::nullopt;
    size_t at = templateLine.find(key[0], templatePos + 1);
    if (at == std::string::npos) return std::nullopt;
    return at;
  };
  auto eraseAll = [&] {
    while (!line.empty()) {
      line.pop_back();
      console.write("\b \b");
    }
  };
  while (true) {
    std::optional<std::string> key = readKey();
    if (!key) return std::nullopt;
    const std::string& k = *key;
    if (k.size() == 2 && k[0] == '\0') {
      const int scan = static_cast<unsigned char>(k[1]);
      if (scan != kIns) inserting = false;
      if (scan == kF1 || scan == kRight) {
        if (templatePos < templateLine.size()) append(templateLine[templatePos], true);
      } else if (scan == kF2 || scan == kF4) {
        std::optional<std::string> upTo = readKey();
        if (!upTo) return std::nullopt;  // Ctrl+C
        std::optional<size_t> end = templateUpTo(*upTo);
        if (end && scan == kF4) templatePos = *end;
        while (end && templatePos < *end && line.size() < maxLength) append(templateLine[templatePos], true);
      } else if (scan == kF3) {
        while (templatePos < templateLine.size() && line.size() < maxLength) append(templateLine[templatePos], true);
      } else if (scan == kDel) {
        if (templatePos < templateLine.size()) ++templatePos;
      } else if (scan == kIns) {
        inserting = !inserting;
      } else if (scan == kF5) {
        // The line typed becomes the template; it is not run, and editing starts afresh.
        console.write("@\r\n");
        templateLine = line;
        line.clear();
        templatePos = 0;
      } else if (scan == kLeft) {
        if (!line.empty()) {
          line.pop_back();
          console.write("\b \b");
          if (templatePos > 0) --templatePos;
        }
      } else if (scan == kF6) {
        append(0x1A, false);
      } else if (withHistory && (scan == kUp || scan == kDown) && !history.empty()) {
        // historyPos == history.size() means no earlier line is shown: Down from there,
        // or from the newest line, leaves the line as it is.
        if (scan == kUp && historyPos > 0) --historyPos;
        if (scan == kDown) {
          if (historyPos + 1 >= history.size()) continue;
          ++historyPos;
        }
        eraseAll();
        for (char c : history[historyPos].substr(0, maxLength)) append(c, true);
        templatePos = line.size();
      }
      continue;
    }
    const char c = k[0];
    if (c == '\r' || c == '\n') {
      console.write("\r\n");
      templateLine = line;
      if (withHistory && !Trim(line).empty()) history.push_back(line);
      return line;
    }
    if (c == '\b' || c == 0x7F) {
      if (!line.empty()) {
        line.pop_back();
        console.write("\b \b");
        if (templatePos > 0) --templatePos;
      }
    } else if (c == 0x1B) {
      console.write("\\\r\n");
      line.clear();
      templatePos = 0;
      inserting = false;
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == 0x1A) {
      append(c, false);
    }
  }
}

}  // namespace vorn::interpreter
