#pragma once
// Where a DOS program's console output goes: the PC's screen (teletype in light grey on
// black, as DOS writes), or a host stream as UTF-8 (vorn --command), or memory
// (redirection and pipes).
#include <cstdio>
#include <string>
#include <string_view>

namespace vorn::platform {

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  virtual void write(std::string_view cp437) = 0;
  // False when writing failed (a full disk under redirection, a closed stream).
  virtual bool ok() const { return true; }
};

class ScreenConsole : public ConsoleOutput {
 public:
  void write(std::string_view cp437) override;
};

class StreamConsole : public ConsoleOutput {
 public:
  explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view cp437) override;
  bool ok() const override { return ok_; }

 private:
  std::FILE* stream_;
  bool ok_ = true;
};

class MemoryConsole : public ConsoleOutput {
 public:
  void write(std::string_view cp437) override { text += cp437; }
  std::string text;
};

}  // namespace vorn::platform
