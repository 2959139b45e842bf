#pragma once
// Where a redirected command writes: a host file, the printer, or nowhere (NUL); and where
// a command writes for the next command of its pipe.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "interpreter/inputs.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/fd_io.h"

namespace vorn::interpreter {

// Buffered as DOS buffers a file: the directory shows the size once the file is closed.
// A file appended to (">>") is written in place; a file written anew (">") is written
// aside and put under its name by finish(), so that a command that does not end (a
// signal, a full disk) never leaves a part of its output under the name.
class FileOutput : public platform::ConsoleOutput {
 public:
  explicit FileOutput(platform::UniqueFd appended) : appended_(std::move(appended)) {}
  explicit FileOutput(platform::NewFile aside) : aside_(std::move(aside)) {}
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  void write(std::string_view cp437) override;
  bool ok() const override { return ok_; }
  // Writes out what is buffered (before another program writes to the same file).
  void flush();
  // Writes out the rest and puts a file written aside under its name (once the command
  // has ended); ok() tells whether all of it arrived.
  void finish();
  int fd() {
    flush();
    return aside_ ? aside_.fd() : appended_.get();
  }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  platform::UniqueFd appended_;
  platform::NewFile aside_;
  std::string buffer_;
  bool ok_ = true;
};

// The output of a command that the next command of its line reads: kept in a temporary
// file, as DOS keeps it, and run through after the command has ended (so the order of
// the output stays DOS's), however much it is the interpreter holds no more than a block.
class PipeOutput : public platform::ConsoleOutput {
 public:
  PipeOutput();
  void write(std::string_view cp437) override { file_.write(cp437); }
  // False when the temporary file could not be made or did not take all of it.
  bool ok() const override { return started_ && file_.ok(); }
  // What was written, for the next command (after ok()).
  CommandInput input();

 private:
  platform::UniqueFd text_;
  bool started_;
  FileOutput file_;  // writes through a second descriptor of text_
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
