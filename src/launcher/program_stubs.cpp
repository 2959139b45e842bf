// The stubs through which the PC's drives hold the system's own programs. They name the
// executables by absolute host path, so every boot points the stubs that stand at the
// current build (it may have moved since the last one); a stub the site removed stays
// removed.
#include <unistd.h>

#include "launcher/launcher.h"
#include "platform/drives.h"
#include "platform/host_process.h"

namespace vorn::launcher {

std::vector<std::string> RefreshProgramStubs(const platform::PcConfig& config, StubRefresh refresh) {
  platform::Drives drives;
  drives.configure(config.drives);
  const fs::path programs = platform::OwnProgramDirectory();
  std::string system = config.systemDirectory;
  if (!system.empty() && system.back() != '\\') system += '\\';

  struct Stub {
    std::string dosFile;
    const char* executable;
    bool required;
  };
  const std::vector<Stub> stubs = {
      {"C:\\COMMAND.COM", "vorn-command", true},
      {system + "VN5-R000.EXE", "vn5-r000", true},
      {system + "VN5-B010.EXE", "vn5-b010", true},
      {system + "VN5-R021.EXE", "vn5-r021", true},
      // The shell looks for the set-up program in its home directory when it finds no
      // configuration there.
      {"C:\\SHELL\\VN5-B010.EXE", "vn5-b010", false},
  };
  std::vector<std::string> problems;
  for (const Stub& stub : stubs) {
    const fs::path executable = programs / stub.executable;
    if (::access(executable.c_str(), X_OK) != 0) {
      if (stub.required) problems.push_back(executable.string() + " is missing: " + stub.dosFile + " cannot run");
      continue;
    }
    const platform::ResolvedPath where = drives.resolve(stub.dosFile);
    if (refresh == StubRefresh::StandingOnly) {
      const auto target = where.error == platform::DosError::None ? platform::StubTarget(where.host) : std::nullopt;
      if (!target || target->filename() != stub.executable) continue;  // not ours, or gone
    }
    if (where.error != platform::DosError::None) {
      if (stub.required) problems.push_back(stub.dosFile + ": " + platform::DosErrorMessage(where.error));
      continue;
    }
    if (!platform::WriteProgramStub(where.host, executable))
      problems.push_back(stub.dosFile + ": the program stub could not be written");
  }
  return problems;
}

}  // namespace vorn::launcher
