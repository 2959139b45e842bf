// Feeds arbitrary bytes to the shell as an activity's own batch file and as its
// configuration file VN5-S001, on a headless PC: CopyActivityBatch must either refuse
// (no "VORN" text) or write a "00.BAT" of at most 61 lines, and LoadConfiguration may end
// only with a DOS error; nothing may crash or hang.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_drive.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "shell/configuration.h"
#include "shell/launch.h"
#include "shellcore/shell_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  fuzz::PcOnDrive pc;

  shellcore::ResetShellState();
  auto& s = shellcore::shellState();
  std::filesystem::remove(fuzz::DriveRoot() / "00.BAT");
  fuzz::WriteDriveFile("A0.BAT", data, size);
  s.workFileName = "A0.BAT";
  s.alternatePath = "E:\\SYS\\";
  try {
    shell::CopyActivityBatch();
  } catch (const platform::DosException&) {
  }
  if (s.sharedStatus == 0) {
    std::ifstream written(fuzz::DriveRoot() / "00.BAT", std::ios::binary);
    if (!written) abort();
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    size_t lines = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '\r' && text[i + 1] == '\n') ++lines;
    if (lines == 0 || lines > 61) abort();
  }

  shellcore::ResetShellState();
  fuzz::WriteDriveFile("VN5-S001", data, size);
  try {
    shell::LoadConfiguration();
  } catch (const platform::DosException&) {
  }
  if (shellcore::shellState().masterPassword.size() != 8 && !shellcore::shellState().masterPassword.empty()) abort();
  return 0;
}
