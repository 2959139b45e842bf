#pragma once
// The DOS environment (PATH, PROMPT, COMSPEC, SET variables). Names are upper case and
// keep their order. It travels to child programs in VORN_DOSENV, apart from the host's
// own environment, whose PATH means something else.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::platform {

class DosEnvironment {
 public:
  std::optional<std::string> get(std::string_view name) const;
  void set(std::string_view name, std::string_view value);  // empty value removes it
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

  std::string encode() const;
  static DosEnvironment decode(std::string_view text);
  // This process's DOS environment, from VORN_DOSENV (empty when not set).
  static DosEnvironment fromProcess();
  // Puts it into VORN_DOSENV of this process, for the children it starts.
  void exportToProcess() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace vorn::platform
