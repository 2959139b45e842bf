// The way into the file manager and back: it borrows textTable for its lists, so the
// configuration is read again afterwards (or, when it came from the DOS command shell,
// when that shell ends).
#include "filemanager/file_manager.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"
#include "shell/utilities.h"

namespace vorn::shell {

using namespace shellcore;
using namespace filemanager;

Stage FileManagerEntryStage() {
  ShellState& s = shellState();
  ShowWaitScreen();
  KeyClick();
  s.pauseSeconds = 0.2;
  Pause();
  for (int i = 1; i <= 955; ++i) s.textTable[i].clear();
  PrepareUtilities();
  FileManager();
  // The work texts of the shell and all three entries of the file manager.
  for (int i = 889; i <= 1003; ++i) s.textTable[i].clear();
  if (s.selectedItem >= 4) return Stage::ConfigurationReload;
  // Back into the DOS command shell on the screen it came from; defaultPath is kept.
  return Stage::DosCommandShellEntry;
}

}  // namespace vorn::shell
