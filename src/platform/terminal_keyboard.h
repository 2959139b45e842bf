#pragma once
// Keyboards over a host file descriptor. TerminalKeyboard decodes a terminal's bytes into
// PC keys; StreamKeyboard takes standard input that is no terminal (scripts) byte by byte.
// Both wait with poll(), never spinning.
#include <deque>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace vorn::platform {

class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(int fd = 0);
  // Caps Lock (bit 6 of the keyboard flags) upper-cases letters; Ctrl+C arrives as key
  // 3 and also requests a break.
  std::optional<std::string> readKey(int timeoutMs) override;
  bool endOfInput() const override { return ended_ && keys_.empty(); }

 private:
  void take(std::vector<std::string> keys);

  int fd_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  bool ended_ = false;
};

class StreamKeyboard : public Keyboard {
 public:
  explicit StreamKeyboard(int fd = 0) : fd_(fd) {}
  // Each byte is a key, a line end is Enter; at the end of the input: nullopt at once.
  std::optional<std::string> readKey(int timeoutMs) override;
  bool endOfInput() const override { return ended_ && keys_.empty(); }

 private:
  int fd_;
  std::deque<std::string> keys_;
  bool ended_ = false;
  bool lastWasCr_ = false;
};

}  // namespace vorn::platform
