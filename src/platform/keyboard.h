#pragma once
// The keyboard as the BIOS delivers it: a key is one character, or for an extended key
// two characters, character 0 followed by the PC scan code (F1 59 ... F10 68, Home 71,
// Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83,
// Ctrl+End 117, Ctrl+PgDn 118, Ctrl+Home 119, Ctrl+PgUp 132, Alt+letters by their key).
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::platform {

inline std::string ExtendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, waiting at most timeoutMs (0: do not wait). nullopt: none came.
  virtual std::optional<std::string> readKey(int timeoutMs) = 0;
  // True when no key can ever come again (standard input has ended); a program that
  // waits for a key then gives up as if Ctrl+C had been pressed.
  virtual bool endOfInput() const { return false; }
};

// Thrown by a scripted keyboard when its script has run out: it ends a headless run.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("keyboard script ended") {}
};

class FakeClock;

// A keyboard for tests: plays keys in order. A step may instead advance the clock
// (the time passes while no key is pressed). When the script is empty the next read
// throws ScriptEnded.
class ScriptedKeyboard : public Keyboard {
 public:
  struct Step {
    std::string key;   // empty: a pause of advanceMs
    int advanceMs = 0;
  };
  explicit ScriptedKeyboard(FakeClock* clock = nullptr) : clock_(clock) {}
  ScriptedKeyboard& key(std::string k) { steps_.push_back({std::move(k), 0}); return *this; }
  ScriptedKeyboard& keys(const std::string& plain) {
    for (char c : plain) key(std::string(1, c));
    return *this;
  }
  ScriptedKeyboard& extended(int scanCode) { return key(ExtendedKey(scanCode)); }
  ScriptedKeyboard& wait(int ms) { steps_.push_back({"", ms}); return *this; }
  std::optional<std::string> readKey(int timeoutMs) override;
  bool empty() const { return steps_.empty(); }

 private:
  FakeClock* clock_;
  std::deque<Step> steps_;
};

}  // namespace vorn::platform
