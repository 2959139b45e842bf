#pragma once
// The PC's first printer: pc.ini names a file (appended to) or a host command that
// receives the printed text; with neither, the printer is not ready.
#include <string>
#include <string_view>

namespace vorn::platform {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool ready() = 0;
  // Sends bytes (CP437 text, CR LF line ends, form feeds); false when they could not go.
  virtual bool print(std::string_view bytes) = 0;
};

class NoPrinter : public Printer {
 public:
  bool ready() override { return false; }
  bool print(std::string_view) override { return false; }
};

// Appends to a host file.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  bool ready() override;
  bool print(std::string_view bytes) override;

 private:
  std::string path_;
};

// Pipes each print job to a host command (such as lp).
class CommandPrinter : public Printer {
 public:
  explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
  bool ready() override;
  bool print(std::string_view bytes) override;

 private:
  std::string command_;
};

// Keeps what was printed (tests).
class MemoryPrinter : public Printer {
 public:
  bool ready() override { return isReady; }
  bool print(std::string_view bytes) override {
    if (!isReady) return false;
    output += bytes;
    return true;
  }
  bool isReady = true;
  std::string output;
};

}  // namespace vorn::platform
