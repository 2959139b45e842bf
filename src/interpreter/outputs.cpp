/*
 * Gathers a command's output in memory and passes it on in blocks to a file or a pipe's temporary
 * file, or straight to the printer; once a write fails, ok_ stays false.
 */
#include "interpreter/outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter {

// Does not commit: a file written aside gets its name only through finish().
FileOutput::~FileOutput() { flush(); }

void FileOutput::write(std::string_view cp437) {
  buffer_ += cp437;
  if (buffer_.size() >= kBufferSize) flush();
}

void FileOutput::flush() {
  if (ok_ && !buffer_.empty() && !platform::WriteAllBytes(aside_ ? aside_.fd() : appended_.get(), buffer_))
    ok_ = false;
  // Cleared after a failure too, so lost output does not pile up in memory.
  buffer_.clear();
}

void FileOutput::finish() {
  flush();
  // Output that did not arrive whole is not put in place: the name keeps what it held.
  if (aside_ && ok_ && aside_.commit(false) != platform::DosError::None) ok_ = false;
  aside_ = platform::NewFile();
}

// The duplicate descriptor keeps file_ usable after input() has moved text_ away.
PipeOutput::PipeOutput()
    : text_(platform::AnonymousTemporaryFile()),
      started_(static_cast<bool>(text_)),
      file_(platform::UniqueFd(started_ ? ::fcntl(text_.get(), F_DUPFD_CLOEXEC, 0) : -1)) {}

CommandInput PipeOutput::input() {
  file_.flush();
  return CommandInput(std::move(text_));
}

void PrinterOutput::write(std::string_view cp437) {
  platform::Printer* printer = platform::machine().printer;
  if (printer == nullptr || !printer->print(cp437)) ok_ = false;
}

}  // namespace vorn::interpreter
