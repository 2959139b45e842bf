/*
 * Holds the set-up's conversation over two channels. PcDialogue sends all its text through say,
 * which converts, wraps and presents it, and takes all its keys from readKey, on which choose,
 * waitForKey and readHidden rest. HostDialogue works on standard output and input and switches a
 * terminal to single keys for the length of one question. Both choose methods report ended input
 * as nullopt, so a caller must not take it for an answer.
 */
#include "setup/setup_dialogue.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "setup/terminal_prompts.h"

namespace vorn::setup {
namespace {

constexpr const char* kHitAnyKey = "Hit any key to return to the menu";
constexpr double kRefusedHz = 1000, kRefusedTicks = 2.275;  // an eighth of a second

// Breaks lines longer than the screen at a blank, so that no word is cut at column 80;
// `column` is where the text starts (0-based). Continuations are indented by two.
std::string Wrapped(const std::string& cp437, int column) {
  constexpr int kWidth = 80;
  std::string out;
  std::string line;
  const auto flush = [&](bool ended) {
    while (column + static_cast<int>(line.size()) > kWidth) {
      // The first piece gets what is left of the row: a text starting at column 10 has room for 70
      // characters.
      const size_t room = static_cast<size_t>(kWidth - column);
      // The search includes index `room` itself: with 70 columns left, a blank at index 70 will
      // do, as the 70 characters before it just fill the row.
      size_t cut = line.rfind(' ', room);
      if (cut == std::string::npos || cut == 0) cut = room;
      out += line.substr(0, cut) + "\r\n";
      line = "  " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
      column = 0;
    }
    out += line;
    column += static_cast<int>(line.size());
    line.clear();
    if (ended) {
      out += "\r\n";
      column = 0;
    }
  };
  for (char c : cp437) {
    if (c == '\n') flush(true);
    else line += c;
  }
  // The last piece has no line end of its own, so the cursor stays behind it, as a prompt needs.
  flush(false);
  return out;
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

void PcDialogue::say(const std::string& text) {
  if (!cleared_) {
    // What the shell or the editor left is not part of the conversation.
    platform::TextScreen screen(platform::pcState().screen);
    screen.setAttribute(0x07);
    screen.clear();
    cleared_ = true;
  }
  // Wrapped after the conversion, since in CP437 one byte is one column; in UTF-8 an accented
  // letter would count twice.
  platform::ScreenConsole().write(Wrapped(platform::Utf8ToCp437(text), platform::pcState().screen.cursorColumn));
  platform::machine().display->present(platform::pcState());
}

// Presents the screen first, so that the question is seen before the wait. An empty key text
// counts as no key, and nullopt means that the input has ended.
std::optional<std::string> PcDialogue::readKey() {
  platform::machine().display->present(platform::pcState());
  platform::Keyboard& keyboard = *platform::machine().keyboard;
  while (!keyboard.endOfInput()) {
    std::optional<std::string> key = keyboard.readKey(100);
    if (key && !key->empty()) return key;
  }
  return std::nullopt;
}

std::optional<char> PcDialogue::choose(const std::string& prompt, std::string_view keys) {
  say(prompt);
  for (;;) {
    const std::optional<std::string> key = readKey();
    if (!key) {
      say("\n");
      return std::nullopt;
    }
    const char c = Upper((*key)[0]);
    // A key's text may be longer than one character; its first character must not pass for a typed
    // letter.
    if (key->size() == 1 && c != '\0' && keys.find(c) != std::string_view::npos) {
      say(std::string(1, c) + "\n");
      return c;
    }
    // Refused: a beep where tones are heard, the terminal's bell where not.
    platform::machine().speaker->tone(kRefusedHz, kRefusedTicks);
    platform::machine().speaker->errorSignal();
  }
}

void PcDialogue::waitForKey() {
  say(std::string("\n") + kHitAnyKey);
  // The result is not looked at, so ended input releases the wait as well.
  readKey();
  say("\n");
}

// Says nothing between the prompt and the closing line end, so not even the length shows. Esc,
// Ctrl-C and ended input give nullopt; Enter alone gives an empty text, which is an answer too.
std::optional<std::string> PcDialogue::readHidden(const std::string& prompt) {
  say(prompt);
  std::string line;
  for (;;) {
    const std::optional<std::string> key = readKey();
    if (!key || *key == "\x1b" || *key == "\x03") {
      std::fill(line.begin(), line.end(), '\0');
      say("\n");
      return std::nullopt;
    }
    if (*key == "\r" || *key == "\n") break;
    if (*key == "\b" || *key == "\x7f") {
      if (!line.empty()) line.pop_back();
    } else if (key->size() == 1 && static_cast<unsigned char>((*key)[0]) >= ' ') {
      // Characters from 0x80 up get here because the test compares them as unsigned; as signed
      // values they would fall below the blank.
      line += (*key)[0];
    }
  }
  say("\n");
  return line;
}

std::optional<std::string> PcDialogue::askPassword(const std::string& label) {
  auto first = readHidden("Password for " + label + " (not shown; empty for none): ");
  if (!first) return std::nullopt;
  auto second = readHidden("Type it again: ");
  // A second entry that was broken off counts as different.
  const bool same = second && *first == *second;
  if (second) std::fill(second->begin(), second->end(), '\0');
  if (!same) {
    say("The two entries differ.\n");
    std::fill(first->begin(), first->end(), '\0');
    return std::nullopt;
  }
  return first;
}

void HostDialogue::say(const std::string& text) { std::cout << text << std::flush; }

std::optional<char> HostDialogue::choose(const std::string& prompt, std::string_view keys) {
  std::cout << prompt << std::flush;
  // On a terminal one key is read as it is typed, without echo; from a pipe, the next
  // character that answers.
  struct termios mode {};
  // Without the saved mode there would be nothing to restore, so the terminal is switched only
  // when tcgetattr succeeds.
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &mode) == 0;
  if (terminal) {
    struct termios single = mode;
    single.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Each read waits for at least one byte, without a time limit.
    single.c_cc[VMIN] = 1;
    single.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &single);
  }
  std::optional<char> answer;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // With ICANON off, Ctrl-D arrives as the byte 4 and not as an end of file, so it is tested for
    // here.
    if (n <= 0 || c == '\x04' || c == '\x03') break;
    c = Upper(c);
    if (keys.find(c) != std::string_view::npos) {
      answer = c;
      break;
    }
    // From a pipe, characters that do not answer are passed over silently: "x\ny" answers Y where
    // Y is allowed.
    if (terminal && c != '\n' && c != '\r') std::cout << '\a' << std::flush;
  }
  // The loop is left by break alone, so this is reached with and without an answer.
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  std::cout << (answer ? std::string(1, *answer) : std::string()) << "\n" << std::flush;
  return answer;
}

std::optional<std::string> HostDialogue::askPassword(const std::string& label) { return AskPassword(label); }

}  // namespace vorn::setup
