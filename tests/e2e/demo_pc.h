#pragma once
// A fresh demo PC for one end-to-end test: made with `vorn --init` in its own temporary
// directory and removed again when the test ends. Helpers read and write its host
// files, recompile its site file and start `vorn` on it in a pseudo-terminal.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "e2e/pty_screen.h"

namespace vorn::e2e {

namespace fs = std::filesystem;

// How long the tests wait for a boot (title screen, several programs started on a busy
// machine) and for one step; a hung program is given up on after them.
inline constexpr int kBootMs = 30000;
inline constexpr int kStepMs = 15000;

// Where the built programs are.
std::string ProgramPath(const std::string& name);

// Runs a program with arguments (no shell), its output to `output` when given; gives
// its exit code, or -1 when it could not be started or was killed.
int RunProgram(const std::vector<std::string>& argv, const fs::path& directory = {}, std::string* output = nullptr);

class DemoPc {
 public:
  DemoPc();  // check ok() afterwards: the PC could not be made otherwise
  ~DemoPc();
  DemoPc(const DemoPc&) = delete;
  DemoPc& operator=(const DemoPc&) = delete;

  bool ok() const { return ok_; }
  const std::string& failure() const { return failure_; }
  const fs::path& root() const { return root_; }
  // XDG_RUNTIME_DIR of the programs booted here.
  fs::path runtimeDirectory() const { return root_.parent_path() / "run"; }
  // The processes running on this PC now (every program of a PC has VORN_PC naming it).
  std::vector<pid_t> processes() const;
  // Waits until no process of the PC is left; false when some still run after ms.
  bool waitUntilNoProcesses(int ms) const;
  // The host path of a file on drive C:, e.g. c("SHELL/SITE.TOM").
  fs::path c(const std::string& relative) const { return root_ / "c" / relative; }

  std::optional<std::string> read(const std::string& relativeToC) const;
  // Writes a file on drive C: as given (batch files should use CR LF themselves).
  bool write(const std::string& relativeToC, const std::string& content) const;

  // Replaces the site file C:\SHELL\SITE.TOM and compiles it with vn5-b010; gives the
  // compiler's messages when it fails, else empty.
  std::string setSite(const std::string& toml) const;

  // Boots the PC in a pseudo-terminal of the given size (`vorn --pc DIR`, then
  // `options`), with extra environment settings for the programs it runs (an EDITOR, say).
  std::unique_ptr<PtyScreen> boot(int rows = 25, int columns = 80,
                                  const std::map<std::string, std::string>& environment = {},
                                  const std::vector<std::string>& options = {}) const;

 private:
  fs::path root_;
  bool ok_ = false;
  std::string failure_;
};

// The main menu is on the screen, down to its status row (a full frame can reach the
// terminal in more than one read).
inline bool MainMenuShown(const PtyScreen& screen) {
  return screen.text(5, 35, 13) == "DOS VORN (TM)" && screen.text(25, 32, 19) == "Enter Activity Code";
}

// The demo site file with its [options] replaced and extra TOML appended: the basis
// of the sites the tests write.
std::string SiteText(const std::string& systemExtra, const std::string& options, const std::string& activities);

}  // namespace vorn::e2e
