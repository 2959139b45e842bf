#include "interpreter/outputs.h"

#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"

namespace vorn::interpreter {

FileOutput::~FileOutput() {
  flush();
  if (fd_ >= 0) ::close(fd_);
}

void FileOutput::write(std::string_view cp437) {
  buffer_ += cp437;
  if (buffer_.size() >= kBufferSize) flush();
}

void FileOutput::flush() {
  std::string_view rest = buffer_;
  while (ok_ && !rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok_ = false;
      break;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  buffer_.clear();
}

void PrinterOutput::write(std::string_view cp437) {
  platform::Printer* printer = platform::machine().printer;
  if (printer == nullptr || !printer->print(cp437)) ok_ = false;
}

}  // namespace vorn::interpreter
