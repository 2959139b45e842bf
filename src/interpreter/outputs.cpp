#include "interpreter/outputs.h"

#include <unistd.h>

#include <cerrno>

#include "platform/machine.h"

namespace vorn::interpreter {

FileOutput::~FileOutput() {
  if (fd_ >= 0) ::close(fd_);
}

void FileOutput::write(std::string_view cp437) {
  while (ok_ && !cp437.empty()) {
    ssize_t n = ::write(fd_, cp437.data(), cp437.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok_ = false;
      return;
    }
    cp437.remove_prefix(static_cast<size_t>(n));
  }
}

void PrinterOutput::write(std::string_view cp437) {
  platform::Printer* printer = platform::machine().printer;
  if (printer == nullptr || !printer->print(cp437)) ok_ = false;
}

}  // namespace vorn::interpreter
