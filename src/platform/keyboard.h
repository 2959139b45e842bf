#pragma once
// The keyboard as the BIOS delivers it: a key is one character, or for an extended key
// two characters, character 0 followed by the PC scan code (F1 59 ... F10 68, Home 71,
// Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83,
// Ctrl+End 117, Ctrl+PgDn 118, Ctrl+Home 119, Ctrl+PgUp 132, Alt+letters by their key).
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::platform {

// The PC scan codes, named once: the programs act on them, the key decoder gives them.
namespace scan {
inline constexpr int kCtrlAt = 3;  // Ctrl+@: the NUL character typed
inline constexpr int kShiftTab = 15;
// Alt with a letter gives that letter key's scan code.
inline constexpr int kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21, kAltU = 22, kAltI = 23,
                     kAltO = 24, kAltP = 25;
inline constexpr int kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltJ = 36, kAltK = 37,
                     kAltL = 38;
inline constexpr int kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49, kAltM = 50;
inline constexpr int kCapsLock = 58;  // never a key: the BIOS toggles its flag
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                     kF10 = 68;
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81,
                     kIns = 82, kDel = 83;
// F1 with Shift, Ctrl or Alt; F2 to F10 follow each in steps of one, as after kF1.
inline constexpr int kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119;
// Alt with the top row: Alt+1 to Alt+9 follow in steps of one, then Alt+0, Alt+- and Alt+=.
inline constexpr int kAlt1 = 120, kAlt0 = 129, kAltMinus = 130, kAltEquals = 131;
inline constexpr int kCtrlPgUp = 132;
inline constexpr int kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136, kCtrlF11 = 137, kCtrlF12 = 138,
                     kAltF11 = 139, kAltF12 = 140;
inline constexpr int kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
inline constexpr int kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155, kAltRight = 157, kAltEnd = 159,
                     kAltDown = 160, kAltPgDn = 161, kAltIns = 162, kAltDel = 163;
}  // namespace scan

inline std::string ExtendedKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Caps Lock's bit in the BIOS keyboard flags (PcState::keyboardFlags).
inline constexpr uint8_t kCapsLockFlag = 0x40;

// Waiting for a key with no time limit.
inline constexpr int kWaitForever = -1;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, waiting at most timeoutMs (0: do not wait, kWaitForever: until a key
  // comes or the input ends). nullopt: none came.
  virtual std::optional<std::string> readKey(int timeoutMs) = 0;
  // Puts a key read too early back in front of the others (DOS looks at the next key
  // for Ctrl+C and leaves any other key in the buffer). Every keyboard that gives keys
  // keeps them; one that never gives any has nothing to put back.
  virtual void unread(std::string) {}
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
  void unread(std::string k) override { steps_.push_front({std::move(k), 0}); }
  bool empty() const { return steps_.empty(); }

 private:
  FakeClock* clock_;
  std::deque<Step> steps_;
};

}  // namespace vorn::platform
