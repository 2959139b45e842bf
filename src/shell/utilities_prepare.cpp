/*
 * Fills the shell state once with the field slots, command tables, texts and key handler the
 * utilities need; utilitiesReady makes later calls return at once.
 */
#include <string>

#include "input/entry_setup.h"
#include "shellcore/events.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shell/utilities.h"
#include "commandshell/command_tables.h"

namespace vorn::shell {

using namespace shellcore;
using namespace input;
using namespace commandshell;

void PrepareUtilitiesWithWaitScreen() {
  // Tested here as well as in PrepareUtilities, because the wait screen clears the display: a
  // repeated call must leave the current screen alone.
  if (shellState().utilitiesReady == 1) return;
  ShowWaitScreen();
  PrepareUtilities();
}

void PrepareUtilities() {
  auto& s = shellState();
  if (s.utilitiesReady == 1) return;
  LoadFieldSlots();
  commandshell::LoadCommandShellTables();
  s.sortKeyNames = {" No Sort   ", " Name      ", " Extension ", " Size      ", " Date      ", " Time      "};
  s.generatingPrintLinesText = "               Generating Print Lines               ";
  s.searchingDiskDriveText = "                Searching Disk Drive                ";
  s.sortingDirectoryFilesText = "              Sorting Directory Files               ";
  s.sourceCaption = "Source or Old Name";
  s.targetCaption = "Target or New Name";
  s.attributeCaption = "File Attribute X  ";
  // Only installs the handler; SetFunctionKeyTraps switches the keys on.
  SetUpFunctionKeyTraps();
  s.utilitiesReady = 1;
}

}  // namespace vorn::shell
