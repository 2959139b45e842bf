#include <string>

#include "shell/events.h"
#include "shell/screen_services.h"
#include "shell/shell_state.h"
#include "shell/utilities.h"

namespace vorn::shell {

namespace {

// Row, first column and width of the 18 entry fields.
constexpr FieldSlot kFieldSlotTable[kFieldSlots + 1] = {
    {0, 0, 0},    {3, 40, 40},  {5, 40, 1},   {7, 40, 21},  {9, 40, 1},   {11, 40, 1},  {13, 40, 40},
    {15, 40, 40}, {17, 40, 40}, {19, 40, 8},  {4, 40, 14},  {3, 40, 8},   {21, 28, 52}, {23, 28, 52},
    {3, 28, 52},  {5, 5, 75},   {21, 1, 80},  {3, 24, 56},  {5, 24, 12},
};

}  // namespace

void PrepareUtilitiesWithWaitScreen() {
  if (g().utilitiesReady == 1) return;
  ShowWaitScreen();
  PrepareUtilities();
}

void PrepareUtilities() {
  auto& s = g();
  if (s.utilitiesReady == 1) return;
  for (int slot = 1; slot <= kFieldSlots; ++slot) s.fieldSlots[slot] = kFieldSlotTable[slot];
  LoadCommandShellTables();
  s.sortKeyNames = {" No Sort   ", " Name      ", " Extension ", " Size      ", " Date      ", " Time      "};
  s.generatingPrintLinesText = "               Generating Print Lines               ";
  s.searchingDiskDriveText = "                Searching Disk Drive                ";
  s.sortingDirectoryFilesText = "              Sorting Directory Files               ";
  s.sourceCaption = "Source or Old Name";
  s.targetCaption = "Target or New Name";
  s.attributeCaption = "File Attribute X  ";
  SetUpFunctionKeyTraps();
  s.utilitiesReady = 1;
}

}  // namespace vorn::shell
