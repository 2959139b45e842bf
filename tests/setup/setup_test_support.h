#pragma once
// Shared helpers of the set-up tests: the demo site file, a scratch directory, and the
// fields of a compiled file read back as the shell reads them.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/text_fields.h"

namespace vorn::setup::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

inline std::string DemoSiteText() { return ReadFile(fs::path(VORN_SOURCE_DIR) / "data" / "site.toml"); }

// A small valid site; `more` is appended (further sections).
inline std::string MinimalSite(const std::string& more = {}) {
  return "[system]\n"
         "title = \"Test Site\"\n"
         "system_path = 'C:\\SYS\\'\n"
         "home_directory = 'C:\\SHELL'\n" +
         more;
}

// Every text field of a file in order, as TextFieldReader gives them.
inline std::vector<std::string> TextFields(const std::string& data) {
  services::TextFieldReader reader(data);
  std::vector<std::string> fields;
  while (!reader.atEnd()) fields.push_back(reader.readText());
  return fields;
}

class ScratchDirectory {
 public:
  ScratchDirectory() {
    path_ = fs::temp_directory_path() / ("vorn-setup-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDirectory() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

inline void WriteFile(const fs::path& file, const std::string& data) {
  std::ofstream out(file, std::ios::binary);
  out << data;
}

}  // namespace vorn::setup::testing
