// Feeds arbitrary bytes to the file manager as the two tree files of drive C: (the
// first byte says where the tree file ends and the path file begins), then F2 reads
// them back and Ctrl+PgDn and Ctrl+PgUp walk the tree: at most 250 lines load, the
// highlight stays within them, the path entry stays 56 characters, and nothing may
// crash or hang.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "filemanager/file_manager.h"
#include "filemanager/manager_state.h"
#include "fuzz_drive.h"
#include "platform/keyboard.h"
#include "services/keys.h"
#include "shellcore/shell_state.h"
#include "shell/utilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  if (size == 0) return 0;
  fuzz::PcOnDrive pc;
  shellcore::ResetShellState();
  services::ResetKeys();
  auto& s = shellcore::shellState();
  s.systemPath = "C:\\SYS\\";
  s.homeDirectory = "C:\\";
  s.selectedItem = 4;
  s.extendedKey = 48;
  s.headerForeground = 15;
  s.headerBackground = 1;
  s.entryForeground = 15;
  s.entryBackground = 1;
  s.colourDisplay = 1;
  shell::PrepareUtilities();

  const size_t split = 1 + (size - 1) * data[0] / 255;
  fuzz::WriteDriveFile("VN5-CT21", data + 1, split - 1);
  fuzz::WriteDriveFile("VN5-CP21", data + split, size - split);

  const int walk = data[size - 1] % 8;
  pc.keyboard.extended(60);  // F2
  for (int i = 0; i < walk; ++i) pc.keyboard.extended(118);  // Ctrl+PgDn
  pc.keyboard.extended(132);                                 // Ctrl+PgUp
  pc.keyboard.key("\x1b");
  pc.keyboard.wait(60 * 1000);
  try {
    filemanager::FileManager();
  } catch (const platform::ScriptEnded&) {
    abort();  // Escape must end it
  }
  const filemanager::ManagerState& m = filemanager::managerState();
  if (m.treeLineCount < 0 || m.treeLineCount > 250) abort();
  if (m.treeLine < 0 || m.treeLine > m.treeLineCount) abort();
  if (s.textTable[shellcore::kPathEntry].size() != 56) abort();
  return 0;
}
