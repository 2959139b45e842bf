#pragma once
// Shared helpers of the set-up tests: the demo site file, a scratch directory, the
// fields of a compiled file read back as the shell reads them, and a pseudo-terminal for
// the prompts that need one.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

// A pseudo-terminal for a set-up program started in a child: master and slave, both -1
// when none could be had.
struct TestTerminal {
  int master = -1;
  int slave = -1;
};

inline TestTerminal OpenTestTerminal() {
  TestTerminal t;
  t.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0) return {};
  t.slave = ::open(::ptsname(t.master), O_RDWR | O_NOCTTY);
  return t;
}

// In the child: the terminal becomes its controlling terminal and standard streams.
inline void UseAsControllingTerminal(const TestTerminal& t) {
  ::setsid();
  ::ioctl(t.slave, TIOCSCTTY, 0);
  for (int fd : {0, 1, 2}) ::dup2(t.slave, fd);
}

// What the terminal has shown until `wanted` appeared or `timeoutMs` passed.
inline std::string ReadTerminalUntil(int master, const std::string& wanted, int timeoutMs) {
  std::string seen;
  for (int waited = 0; waited < timeoutMs && seen.find(wanted) == std::string::npos; waited += 20) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return seen;
}

}  // namespace vorn::setup::testing
