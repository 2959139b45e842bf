// The entry screen shared by the identification and the password entry.
#include <string>

#include "input/entry_key.h"
#include "services/video.h"
#include "shell/access.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

using namespace shellcore;
using namespace input;
namespace {

using services::Locate;
using services::Print;
using services::SetColours;


// The entry's label, found by entryMode + fieldSlot.
std::string EntryLabel(int key) {
  // Only the sum is compared: mode 5 with slot 10 gives 15, mode 3 with slot 11 gives 14. A new
  // mode or slot must not hit either sum by accident.
  switch (key) {
    case 5 + 10: return "Activity Identification";
    case 3 + 11: return "Menu/Activity Password";
    default: return "";
  }
}

void PrintAt(int row, int column, const std::string& text) {
  Locate(row, column, false);
  Print(text);
}

}  // namespace

void AccessScreen() {
  ShellState& s = shellState();
  s.textTable[kIdentificationText] = std::string(14, ' ');
  s.textTable[kPasswordText] = std::string(8, ' ');

  SetColours(s.textForeground, s.screenBackground);
  services::ClearScreen();

  SetColours(s.headerForeground, s.headerBackground);
  if (s.entryMode > 2) PrintAt(1, 1, s.centredText);
  if (s.entryMode > 0)
    PrintAt(25, 1, "              Depress Enter Key to Continue or Escape Key to Exit               ");

  const FieldSlot slot = s.fieldSlot >= 1 && s.fieldSlot <= kFieldSlots ? s.fieldSlots[s.fieldSlot] : FieldSlot{};
  if (slot.row >= 1) {
    std::string label = EntryLabel(s.entryMode + s.fieldSlot) + " " + std::string(25, '.');
    FitToWidth(label, 35);
    SetColours(s.textForeground, s.screenBackground);
    PrintAt(slot.row, 2, label + " = ");
    SetColours(s.entryForeground, s.entryBackground);
    Print(std::string(slot.width, ' '));
  }

  if (s.entryMode == 3) {
    std::string area = s.messageLineText.size() > 11 ? s.messageLineText.substr(11, 31) : std::string();
    FitToWidth(area, 31);
    PrintAt(3, 49, area);
  }

  if (s.entryMode == 5) {
    SetColours(s.textForeground, s.screenBackground);
    PrintAt(3, 40, "12345678901234");
    SetColours(s.headerForeground, s.headerBackground);
    if (s.optionTable[9] == "1") PrintAt(4, 55, " Identification Optional ");
    if (s.optionTable[9] == "2") PrintAt(4, 55, " Identification Required ");
    PrintAt(6, 55, " Depress F01 Key for     ");
    PrintAt(7, 55, " Default Identification. ");
    if (s.optionTable[11] != "Y") {
      SetColours(s.headerForeground + 16, s.headerBackground);
      PrintAt(9, 55, " Non Identified Activity ");
      PrintAt(10, 55, " will not be Logged.     ");
    }
  }
}

}  // namespace vorn::shell
