#pragma once
// Where a redirected command writes: a host file, the printer, or nowhere (NUL).
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/fd_io.h"

namespace vorn::interpreter {

// Buffered as DOS buffers a file: the directory shows the size once the file is closed.
class FileOutput : public platform::ConsoleOutput {
 public:
  explicit FileOutput(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  void write(std::string_view cp437) override;
  bool ok() const override { return ok_; }
  // Writes out what is buffered (before another program writes to the same file).
  void flush();
  int fd() {
    flush();
    return fd_.get();
  }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  platform::UniqueFd fd_;
  std::string buffer_;
  bool ok_ = true;
};

class PrinterOutput : public platform::ConsoleOutput {
 public:
  void write(std::string_view cp437) override;
  bool ok() const override { return ok_; }

 private:
  bool ok_ = true;
};

class NullOutput : public platform::ConsoleOutput {
 public:
  void write(std::string_view) override {}
};

}  // namespace vorn::interpreter
