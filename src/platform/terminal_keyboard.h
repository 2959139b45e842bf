#pragma once
// Keyboards over a host file descriptor. TerminalKeyboard decodes a terminal's bytes into
// PC keys; StreamKeyboard takes standard input that is no terminal (scripts) byte by byte.
// Both wait with poll(), never spinning.
#include <deque>
#include <functional>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace vorn::platform {

class TerminalKeyboard : public Keyboard {
 public:
  // screenReady is asked whenever a signal woke the wait (a resize) and before a key is
  // given out: it brings the terminal up to date and says whether the PC screen can be
  // seen. While it cannot (the too-small notice shows), keys wait in the buffer, but
  // Ctrl+C calls leave (the notice's way out: it ends the PC).
  explicit TerminalKeyboard(int fd = 0, std::function<bool()> screenReady = {}, std::function<void()> leave = {});
  // Keys go through the PC's keyboard buffer (shared by the PC's programs, 15 keys), fed
  // from the PC's larger typed-ahead queue: every byte the terminal has is read and
  // decoded at once, so keys typed in a burst, or while one program hands over to
  // another, are all kept, in order.
  // With Caps Lock on (bit 6 of the keyboard flags) letters change case as the BIOS
  // does it: plain ones become capitals, shifted ones (and so a capital that the host's
  // own Caps Lock made) small. F12, and the Caps Lock key of terminals that report it
  // (the kitty keyboard protocol), switch Caps Lock. Ctrl+C arrives as key 3, in its
  // place among the others.
  std::optional<std::string> readKey(int timeoutMs) override;
  void unread(std::string key) override;
  bool endOfInput() const override;

  // What a key becomes under the keyboard flags: Caps Lock applied, the Caps Lock
  // switches taken (nullopt: no key results).
  static std::optional<std::string> ApplyFlags(std::string key, uint8_t& keyboardFlags);

 private:
  // Queues decoded keys and keeps the held bytes in the PC's state.
  void take(std::vector<std::string> keys, bool screenShown = true);
  // Reads and decodes all the terminal has, as far as the typed-ahead queue has room.
  void readAvailable(bool screenShown);
  void endInput();
  void setHeldContinues(bool continues);

  int fd_;
  std::function<bool()> screenReady_;
  std::function<void()> leave_;
  KeyDecoder decoder_;
  bool ended_ = false;
  bool heldContinues_ = false;  // the held bytes' rest is still with the terminal
};

class StreamKeyboard : public Keyboard {
 public:
  explicit StreamKeyboard(int fd = 0) : fd_(fd) {}
  // Each byte is a key, a line end is Enter; at the end of the input: nullopt at once.
  std::optional<std::string> readKey(int timeoutMs) override;
  void unread(std::string key) override { keys_.push_front(std::move(key)); }
  bool endOfInput() const override { return ended_ && keys_.empty(); }

 private:
  int fd_;
  std::deque<std::string> keys_;
  bool ended_ = false;
  bool lastWasCr_ = false;
};

}  // namespace vorn::platform
