// Feeds arbitrary bytes to the shell as its password file VN5-S002 and runs the start-up's
// LoadPasswords and DecodePasswords over them on a headless PC. Every password slot must
// come out exactly 8 characters wide and nothing may crash; the field reader may only end
// the program with a DOS error, never with anything else.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_drive.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "shell/access.h"
#include "shellcore/shell_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  fuzz::PcOnDrive pc;
  shellcore::ResetShellState();
  fuzz::WriteDriveFile("VN5-S002", data, size);

  try {
    shell::LoadPasswords();
    shell::DecodePasswords();
  } catch (const platform::DosException&) {
    return 0;  // the shell's general error path: a message, then back to DOS
  }
  const auto& table = shellcore::shellState().textTable;
  for (int k = 0, activity = 1; activity <= 24; ++activity)
    for (int item = 0; item <= 8; ++item) {
      k += item == 0 ? 5 : 4;
      if (table[k].size() != 8) abort();
    }
  if (shellcore::shellState().passwordsLoaded != 1) abort();
  return 0;
}
