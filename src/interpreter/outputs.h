#pragma once
// Where a redirected command writes: a host file, the printer, or nowhere (NUL).
#include <string>
#include <string_view>

#include "platform/console.h"

namespace vorn::interpreter {

class FileOutput : public platform::ConsoleOutput {
 public:
  explicit FileOutput(int fd) : fd_(fd) {}
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  void write(std::string_view cp437) override;
  bool ok() const override { return ok_; }
  int fd() const { return fd_; }

 private:
  int fd_;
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
