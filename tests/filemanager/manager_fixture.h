#pragma once
// The shell's headless PC made a whole PC for the file manager: a pc.ini, a state file
// shared with child programs and C:\COMMAND.COM naming the built interpreter, so that
// the DIR, SORT, COPY and ERASE lines it runs work on the test's drives. Drive A: is a
// second, removable drive.
#include <string>
#include <vector>

#include "shell/shell_fixture.h"

namespace vorn::filemanager::testing {

using namespace shell;
using namespace shell::testing;

class ManagerTest : public ShellTest {
 protected:
  ManagerTest();
  ~ManagerTest() override;

  fs::path drive() const { return root; }
  fs::path driveA() const { return root.parent_path() / (root.filename().string() + "-A"); }
  fs::path pcDir() const { return root.parent_path() / (root.filename().string() + "-pc"); }
  // A file of `size` bytes on drive C: (path relative to its root), modified at that
  // UTC moment.
  void file(const std::string& relative, size_t size, int year = 2024, int month = 1, int day = 1, int hour = 9,
            int minute = 0);
  void file(const fs::path& host, const std::string& bytes);
  // The configuration loaded and the utilities prepared, as the file manager's entry
  // finds them; the file manager then runs until Escape (appended here) or the end of
  // the keys. defaultPath empty: the empty listing; else that directory is made current
  // and listed at once.
  void runManager(const std::vector<std::string>& keys, const std::string& defaultPath = "");
  void enterDirectory(const std::string& dosDirectory);  // makes it current and non-empty defaultPath

  // Names (columns 1 to 12) of the loaded listing lines, in order.
  std::vector<std::string> listedNames() const;
  std::string row(int r) const { return textAt(r, 1, 80); }

  static std::string key(int scanCode);
  static std::vector<std::string> typed(const std::string& text);

  SiteConfig site;
  bool ended = false;  // the file manager returned (Escape)
};

}  // namespace vorn::filemanager::testing
