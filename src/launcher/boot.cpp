// Booting a PC and running one command line on it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "interpreter/interpreter.h"
#include "launcher/shipped_files.h"
#include "launcher/launcher.h"
#include "platform/console.h"
#include "platform/dos_environment.h"
#include "platform/fd_io.h"
#include "platform/machine.h"
#include "platform/pc_state.h"
#include "platform/real_machine.h"
#include "platform/terminal_display.h"

namespace vorn::launcher {
namespace {

constexpr const char* kComspec = "C:\\COMMAND.COM";

// Loads pc.ini; prints its problems (the terminal is not touched yet).
std::optional<platform::PcConfig> LoadPc(const fs::path& directory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    std::cerr << "vorn: " << directory.string() << " is no PC directory (make one with vorn --init DIR)\n";
    return std::nullopt;
  }
  platform::PcConfigResult result = platform::LoadPcConfig(directory);
  if (!result.errors.empty()) {
    for (const std::string& error : result.errors) std::cerr << "vorn: " << error << "\n";
    return std::nullopt;
  }
  return result.config;
}

// One boot of a PC at a time: an advisory lock on the PC directory, held while the boot
// or the command runs (the kernel drops it however the process ends). It is given back
// explicitly when they are done, before the program's exit handlers run, so that no
// child started then (the directory watches' hand-over) holds it on a moment longer and
// turns the next vorn of that PC away.
class PcLock {
 public:
  explicit PcLock(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  PcLock(PcLock&&) noexcept = default;
  ~PcLock() {
    if (fd_) ::flock(fd_.get(), LOCK_UN);
  }

 private:
  platform::UniqueFd fd_;
};

// nullopt when another vorn runs the PC.
std::optional<PcLock> LockPc(const fs::path& directory) {
  platform::UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return PcLock({});  // cannot be locked; LoadPc has found the directory readable
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return PcLock(std::move(fd));
  std::cerr << "vorn: the PC in " << directory.string() << " is running already (in another terminal?)\n";
  return std::nullopt;
}

// A fresh shared state for the PC's programs, found by the children through the
// environment; the PC starts on drive C: in its root directory.
void StartPcState(const fs::path& directory) {
  if (!platform::CreateSharedState())
    std::cerr << "vorn: no shared memory for the PC's state; its programs will not share the screen\n";
  ::setenv(platform::kPcVariable, fs::absolute(directory).c_str(), 1);
  platform::PcState& state = platform::pcState();
  state.currentDrive = 'C';
  for (auto& dir : state.currentDirectory) dir[0] = '\0';
}

platform::DosEnvironment PcEnvironment() {
  platform::DosEnvironment environment;
  environment.set("COMSPEC", kComspec);
  environment.exportToProcess();
  return environment;
}

}  // namespace

int BootPc(const fs::path& directory) {
  const auto config = LoadPc(directory);
  if (!config) return 1;
  const std::optional<PcLock> lock = LockPc(directory);
  if (!lock) return 1;
  // The PC's screen and keyboard are the terminal's: without one nothing could be seen.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::cerr << "vorn: booting a PC needs a terminal (standard input and output); to run one "
                 "command line without one, use: vorn --pc DIR --command LINE\n";
    return 1;
  }
  // A terminal that cannot place the cursor gets nothing written to it but this line.
  if (const std::string shortcoming = platform::TerminalShortcoming(STDOUT_FILENO); !shortcoming.empty()) {
    std::cerr << "vorn: " << shortcoming << "\n";
    return 1;
  }
  for (const std::string& problem : RefreshProgramStubs(*config, StubRefresh::StandingOnly))
    std::cerr << "vorn: " << problem << "\n";
  // The launcher and the help file come up to this build where an earlier one left them.
  if (const fs::path data = FindDataDirectory(); !data.empty())
    for (const std::string& problem : RefreshShippedFiles(*config, data, ShippedRefresh::EarlierVersionsOnly))
      std::cerr << "vorn: " << problem << "\n";
  platform::RemoveOldStateFiles();
  StartPcState(directory);
  platform::InstallRealMachine(*config);
  platform::ScreenConsole console;
  interpreter::Interpreter interpreter(console, PcEnvironment());
  interpreter.runBatch("C:\\AUTOEXEC.BAT", {});
  // The shell ended the login (logout time, hang-up): the DOS prompt does not follow.
  if (!interpreter.exitRequested() && !platform::pcState().loginEnded) interpreter.runInteractive();
  return 0;
}

int RunCommandOnPc(const fs::path& directory, const std::string& line) {
  // The command writes the PC's files as a boot does (COPY, the log, the set-up files),
  // so it waits for no running boot: it is refused while one runs.
  const auto config = LoadPc(directory);
  if (!config) return 1;
  const std::optional<PcLock> lock = LockPc(directory);
  if (!lock) return 1;
  for (const std::string& problem : RefreshProgramStubs(*config, StubRefresh::StandingOnly))
    std::cerr << "vorn: " << problem << "\n";
  StartPcState(directory);
  // No boot and no screen: the output goes to standard output; a terminal on standard
  // input still gives single keys to the one-key prompts.
  platform::InstallRealMachine(*config, platform::TerminalUse::KeysOnly);
  platform::StreamConsole console(stdout);
  interpreter::Interpreter interpreter(console, PcEnvironment());
  const int errorLevel = interpreter.runLine(line);
  std::fflush(stdout);
  return errorLevel;
}

}  // namespace vorn::launcher
