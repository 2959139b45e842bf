/*
 * Builds a small PC on the host's file system for each test and drives the file manager on it with
 * scripted keys. The constructor lays out two directories as drives C: and A: and describes them
 * twice: to this process directly, and through pc.ini and exported variables to the programs it
 * starts. The destructor removes what was added beside the root. A run loads the configuration,
 * queues the keys and only then calls the manager, after which tests read the shell state, the
 * manager state and the screen.
 */
#include "manager_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "filemanager/file_manager.h"
#include "filemanager/manager_state.h"
#include "platform/clock.h"
#include "platform/dos_environment.h"
#include "platform/host_process.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"
#include "shell/utilities.h"

namespace vorn::filemanager::testing {

using namespace shell;
namespace {

// Before any test touches the PC state: the state that child programs share with us.
const bool kStateFileMade = [] {
  bool made = platform::CreateSharedState();
  int devNull = ::open("/dev/null", O_RDONLY);  // a PAUSE in a child never waits for us
  if (devNull >= 0) ::dup2(devNull, 0);
  return made;
}();

}  // namespace

ManagerTest::ManagerTest() {
  // The state is made before main, where no test could report a failure, so the result is checked
  // here.
  EXPECT_TRUE(kStateFileMade);
  fs::create_directories(driveA());
  const fs::path pcDir = this->pcDir();
  fs::create_directories(pcDir);
  writeHostFile(pcDir / "pc.ini", "[drives]\nC = " + root.string() + "\nA = " + driveA().string() +
                                      "\n[removable]\nA = yes\n[system]\ndirectory = C:\\SYS\n");
  ::setenv(platform::kPcVariable, pcDir.c_str(), 1);
  platform::DosEnvironment env;
  env.set("COMSPEC", "C:\\COMMAND.COM");
  env.exportToProcess();
  platform::WriteProgramStub(root / "COMMAND.COM", fs::path(VORN_BIN_DIR) / "vorn-command");
  platform::WriteProgramStub(root / "SYS" / "VN5-R021.EXE", fs::path(VORN_BIN_DIR) / "vn5-r021");
  pc.drives.configure({{'C', root, false}, {'A', driveA(), true}});
  pc.drives.setCurrentDrive('C');
  pc.drives.changeDirectory("C:\\SHELL");
}

ManagerTest::~ManagerTest() {
  // The error_code overloads keep a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(driveA(), ignored);
  fs::remove_all(pcDir(), ignored);
}

void ManagerTest::file(const std::string& relative, size_t size, int year, int month, int day, int hour, int minute) {
  const fs::path host = root / relative;
  fs::create_directories(host.parent_path());
  // The bytes go first: writing them after the time is set would change the modification time
  // again.
  file(host, std::string(size, 'x'));
  const int64_t ms = platform::LocalEpochMs({year, month, day, hour, minute, 0, 0, 0});
  struct timespec times[2] = {{ms / 1000, 0}, {ms / 1000, 0}};
  ::utimensat(AT_FDCWD, host.c_str(), times, 0);
}

void ManagerTest::file(const fs::path& host, const std::string& bytes) { writeHostFile(host, bytes); }

void ManagerTest::enterDirectory(const std::string& dosDirectory) { pc.drives.changeDirectory(dosDirectory); }

void ManagerTest::runManager(const std::vector<std::string>& keys, const std::string& defaultPath) {
  // The configuration is read in the home directory; the manager starts where the test
  // left the current directory.
  const std::string current = defaultPath.empty() ? "C:\\" + pc.drives.currentDirectory('C') : defaultPath;
  pc.drives.changeDirectory("C:\\SHELL");
  loadSite(site);
  pc.drives.changeDirectory(current);
  PrepareUtilities();
  auto& s = shellState();
  s.defaultPath = defaultPath;
  // A nonzero value that the test set before the call is kept, here and for selectedItem.
  if (s.extendedKey == 0) s.extendedKey = 48;
  if (s.selectedItem == 0) s.selectedItem = 4;
  for (const std::string& k : keys) pc.keyboard.key(k);
  pc.keyboard.key("\x1b");
  // The pauses read ahead into the keys: time enough that the script outlasts them.
  pc.keyboard.wait(3600 * 1000);
  // Cleared for tests that run the manager more than once; it stays false when the keys run out
  // and ScriptEnded is thrown.
  ended = false;
  try {
    FileManager();
    ended = true;
  } catch (const platform::ScriptEnded&) {
  }
}

std::vector<std::string> ManagerTest::listedNames() const {
  std::vector<std::string> names;
  for (int i = 1; i <= managerState().fileCount; ++i) names.push_back(shellState().textTable[i].substr(0, 12));
  return names;
}

std::string ManagerTest::key(int scanCode) { return platform::ExtendedKey(scanCode); }

std::vector<std::string> ManagerTest::typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

}  // namespace vorn::filemanager::testing
