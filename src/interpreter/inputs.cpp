/*
 * Holds a command's input as an open file and a length: the constructor fixes the length, OfText
 * fills a temporary file and passes it there, and read walks from 0 up to that length.
 */
#include "interpreter/inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace vorn::interpreter {
namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

CommandInput::CommandInput(platform::UniqueFd file) {
  struct stat st {};
  // With no descriptor or a failed fstat, size_ stays 0, and read then passes no text yet returns
  // true.
  if (file && ::fstat(file.get(), &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
  file_ = std::make_shared<const platform::UniqueFd>(std::move(file));
}

std::optional<CommandInput> CommandInput::OfText(std::string_view text) {
  platform::UniqueFd file = platform::AnonymousTemporaryFile();
  if (!file || !platform::WriteAllBytes(file.get(), text)) return std::nullopt;
  return CommandInput(std::move(file));
}

bool CommandInput::read(const std::function<bool(std::string_view)>& block) const {
  if (!file_ || size_ == 0) return true;
  std::vector<char> buffer(std::min<uint64_t>(kBlock, size_));
  uint64_t at = 0;
  while (at < size_) {
    // If no read comes up short, 150000 bytes arrive as 65536, 65536 and 18928.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size_ - at));
    // pread leaves the descriptor's own offset alone, so copies sharing it cannot move each
    // other's place.
    const ssize_t n = ::pread(file_->get(), buffer.data(), want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;  // cut short meanwhile: what is there is the text
    at += static_cast<uint64_t>(n);
    if (!block(std::string_view(buffer.data(), static_cast<size_t>(n)))) return true;
  }
  return true;
}

}  // namespace vorn::interpreter
