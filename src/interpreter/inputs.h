#pragma once
// What a command reads when its input is redirected ("<") or piped: a host file, read a
// block at a time, so that a command never needs to hold more of it than a block.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/fd_io.h"

namespace vorn::interpreter {

// The file is a DOS file opened through the drive layer, or the temporary file that holds
// what the command before it in a pipe wrote. Its length is taken when it is given: text
// written to the file later (">>" onto the file being read) is not read back. Copies share
// the file and each reads it from its start, so every command a FOR or CALL line runs gets
// the whole input.
class CommandInput {
 public:
  CommandInput() = default;  // no text at all (NUL)
  explicit CommandInput(platform::UniqueFd file);
  // The text in a temporary file of its own; nullopt when none can be made.
  static std::optional<CommandInput> OfText(std::string_view text);

  // Passes the bytes to `block` a block at a time, from the start, until the end or until
  // `block` returns false. False when the file could not be read to its end.
  bool read(const std::function<bool(std::string_view)>& block) const;
  uint64_t size() const { return size_; }
  // The descriptor, for a host program's standard input (-1 for no text).
  int fd() const { return file_ ? file_->get() : -1; }

 private:
  std::shared_ptr<const platform::UniqueFd> file_;
  uint64_t size_ = 0;
};

}  // namespace vorn::interpreter
