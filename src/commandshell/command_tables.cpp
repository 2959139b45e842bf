#include "commandshell/command_tables.h"

#include "shellcore/shell_state.h"

namespace vorn::commandshell {

using namespace shellcore;
namespace {

const char kSquare = '\xFE';

struct Prompt {
  int leading;
  const char* text;
};
// Prompts several commands share.
constexpr Prompt kTargetPrompt{8, "Enter Target DRIVE:PATH\\FILENAME.EXT"};
constexpr Prompt kDrivesPrompt{10, "Enter Source and Target DRIVES:"};
constexpr Prompt kDrivePrompt{16, "Enter Target DRIVE:"};
constexpr Prompt kNewNamePrompt{12, "Enter DRIVE:PATH as New Name"};
constexpr Prompt kSourcePrompt{8, "Enter Source DRIVE:PATH\\FILENAME.EXT"};
constexpr Prompt kBothPrompt{2, "Enter Source and Target DRIVE:PATH\\FILENAME.EXT"};

// One row per command, in the order of its number (1 to 25): its name, its entry-line
// code, its prompt, its option-text and note-text numbers (0: a blank line).
struct CatalogueRow {
  const char* name;
  int entryLineCode;
  Prompt prompt;
  std::array<int, 6> optionLines;
  std::array<int, 4> noteLines;
};
constexpr CatalogueRow kCatalogue[kCommands] = {
    {"Disk - Check", 2, kTargetPrompt, {1, 2}, {1, 5, 7, 6}},
    {"Disk - Compare", 4, kDrivesPrompt, {3, 4}, {1}},
    {"Disk - Copy", 4, kDrivesPrompt, {5}, {1}},
    {"Disk - Format", 2, kDrivePrompt, {6, 7, 8, 9, 10, 11}, {1}},
    {"Disk - Space", 2, kDrivePrompt, {}, {1}},
    {"Disk - Label", 2, kDrivePrompt, {}, {1}},
    {"System - Date", 2, {13, "Enter MM-DD-YY as New Date"}, {}, {}},
    {"System - Time", 2, {2, "Enter HH:MM:SS or HH:MM:SSP (P = PM) as New Time"}, {}, {}},
    {"Directory - Change", 2, kNewNamePrompt, {}, {2, 8, 7}},
    {"Directory - Display", 1, kSourcePrompt, {25}, {2, 5, 6}},
    {"Directory - Make", 2, kNewNamePrompt, {}, {2, 8, 10}},
    {"Directory - Remove", 1, {5, "Enter Old DRIVE:PATH or Old Directory Name"}, {}, {2, 9, 9}},
    {"Directory - Rename", 3, {4, "Enter Old DRIVE:PATH and New Directory Name"}, {}, {2, 5, 10}},
    {"Path - Display Tree", 2, kDrivePrompt, {24}, {1}},
    {"Type - File", 1, kSourcePrompt, {}, {2, 5, 9}},
    {"Type - Keyboard", 1, {5, "Enter Text then Depress Enter Key to Print"}, {}, {}},
    {"File - Attribute", 4, kTargetPrompt, {12, 13, 14}, {2, 4, 5}},
    {"File - Backup", 3, {2, "Enter Source DRIVE:PATH\\FILENAME.EXT and Target"}, {15, 16, 17, 18}, {3, 11, 12, 16}},
    {"File - Compare", 3, kBothPrompt, {}, {2, 5, 13, 17}},
    {"File - Copy", 3, kBothPrompt, {19, 20, 21}, {2, 5, 13, 17}},
    {"File - Delete", 2, kTargetPrompt, {}, {2, 4, 5, 16}},
    {"File - Move", 3, kBothPrompt, {}, {2, 5, 13, 17}},
    {"File - Recover", 1, kSourcePrompt, {}, {2, 4, 5}},
    {"File - Rename", 3, {0, "Enter Old DRIVE:PATH\\FILENAME.EXT & New FILENAME.EXT"}, {}, {2, 4, 5}},
    {"File - Restore", 4, {2, "Enter Target DRIVE:PATH\\FILENAME.EXT and Source"}, {17, 18}, {3, 14, 15, 16}},
};

CommandTables Build() {
  CommandTables t;
  for (int n = 1; n <= kCommands; ++n) {
    const CatalogueRow& row = kCatalogue[n - 1];
    ShellCommand& command = t.commands[n];
    command.name = Padded(1, row.name, 21);
    command.prompt = Padded(row.prompt.leading, row.prompt.text);
    command.entryLineCode = row.entryLineCode;
    command.optionLines = row.optionLines;
    command.noteLines = row.noteLines;
  }
  t.commands[16].name = Padded(0, std::string("\x04") + kCatalogue[15].name, 21);
  t.screenTitles = {"", "    DOS COMMAND SHELL - DISK/SYSTEM    ", "DOS COMMAND SHELL - DIRECTORY/PATH/TYPE",
                    "       DOS COMMAND SHELL - FILE        "};

  static const char* kOptions[] = {"",
                                   "/F  Fix Errors",
                                   "/V  Display PATHS and FILES",
                                   "/1  Compare First Side Only",
                                   "/8  Compare 8 Sectors per Track",
                                   "/1  Copy First Side Only",
                                   "/1  Format First Side Only",
                                   "/4  Format Double Side High Capacity",
                                   "/8  Format 8 Sectors per Track",
                                   "/B  Format 8 Sectors and Allocate DOS",
                                   "/S  Copy DOS FILES",
                                   "/V  Install Volume Label",
                                   "",
                                   "",
                                   "",
                                   "/A  Add to Backed Up FILES",
                                   "/D:MM-DD-YY FILES Modified Since Date",
                                   "/M  FILES Modified Since Backup",
                                   "/S  FILES in Subdirectory",
                                   "/A  Copy FILES as ASCII (Text)",
                                   "/B  Copy FILES as Binary",
                                   "/V  Copy FILES and Verify",
                                   "/P  Prompt for FILE Selection",
                                   "/S  FILES in Subdirectory",
                                   "/F  Include Tree FILES",
                                   "/P  Pause  /W  Wide (entire) screen"};
  for (int n = 0; n <= 25; ++n) t.optionTexts[n] = Padded(0, kOptions[n], 40);
  // The attribute letters of File - Attribute; the small square marks those that can be typed.
  t.optionTexts[12] = Padded(0, kSquare + Padded(0, "A  Archive", 17) + kSquare + "N  Non Archive", 40);
  t.optionTexts[13] = Padded(0, " D  Subdirectory  " + std::string(1, kSquare) + "R  Read Only", 40);
  t.optionTexts[14] = Padded(0, kSquare + Padded(0, "H  Hidden", 17) + " S  System", 40);

  static const char* kNotes[] = {"",
                                 "DRIVE:          if Example Drive",
                                 "DRIVE:          if Default Drive",
                                 "DRIVE:          if Default/Example",
                                 "\\               if start of PATH",
                                 "PATH            if Default Directory",
                                 "FILENAME.EXT    including Global * or ?",
                                 "PATH            if Root Directory",
                                 "\\ (Dir. Start)  if Default Extension",
                                 "\\ (Dir. Start)  if PATH Last Directory",
                                 "1 - 8 Character if New Directory Name",
                                 "PATH (Source)   if Default Directory",
                                 "PATH (Target)   if Root Directory",
                                 "PATH            if Drive Entered & Root",
                                 "PATH (Source)   if Root Directory",
                                 "PATH (Target)   if Default Directory",
                                 "FILENAME.EXT    Global * or ? Only",
                                 "FILENAME.EXT    Target if Source/Global"};
  for (int n = 0; n <= 17; ++n) t.noteTexts[n] = Padded(0, kNotes[n], 40);

  const Prompt messages[18] = {{0, ""},
                               {17, "FILENAME.EXT Error"},
                               {13, "Missing FILENAME.EXT Error"},
                               {16, "Directory Name Error"},
                               {11, "Select or Turn Printer Online"},
                               {15, "DRIVE: Not Ready Error"},
                               {18, "DRIVE:PATH Error"},
                               {11, "DRIVE:PATH\\FILENAME.EXT Error"},
                               {21, "PATH Error"},
                               {19, "Hardware Error"},
                               {11, "Duplicate Directory/Name Error"},
                               {20, "DRIVE: Error"},
                               {18, "ATTRIBUTE Error"},
                               {14, "DRIVE:FILENAME.EXT Error"},
                               {14, "PATH\\FILENAME.EXT Error"},
                               {6, "PATH Error or Directory Not Empty Error"},
                               {21, "Date Error"},
                               {21, "Time Error"}};
  for (int n = 1; n <= 17; ++n) t.messages[n] = Padded(messages[n].leading, messages[n].text);

  t.printerTopOfForm = Padded(14, "Set Printer Top of Form");
  t.formatWarning = Padded(6, "WARNING:  All Disk FILES will be Deleted");
  t.removeWarning = Padded(2, "WARNING:  Last Directory in PATH will be Removed");
  t.renameWarning = Padded(2, "WARNING:  Last Directory in PATH will be Renamed");
  t.copyHint = Padded(5, "Depress ALT C to View, Tag, and Copy FILES");
  t.deleteHint = Padded(4, "Depress ALT D to View, Tag, and Delete FILES");
  t.moveHint = Padded(5, "Depress ALT M to View, Tag, and Move FILES");
  t.backupHint = Padded(4, "Depress ALT B to View, Tag, and Backup FILES");
  return t;
}

}  // namespace

// Returns exactly width characters: a short text is filled with blanks and a long one is cut
// without notice. Padded(1, "File - Copy", 21) gives one blank, the 11 characters and 9 blanks.
// leading must not be negative, as it is used as a string length.
std::string Padded(int leading, const std::string& text, int width) {
  std::string s = std::string(leading, ' ') + text;
  s.resize(width, ' ');
  return s;
}

// Built on the first call and kept until the program ends, so references and pointers into the
// tables, such as those in DrawMessageRow, stay valid.
const CommandTables& Tables() {
  static const CommandTables tables = Build();
  return tables;
}

// The field editor needs the entry-line codes in the shell state; they are loaded with
// the field slots when the utilities are prepared.
void LoadCommandShellTables() {
  for (int n = 1; n <= kCommands; ++n) shellState().entryLineCode[n] = kCatalogue[n - 1].entryLineCode;
}

}  // namespace vorn::commandshell
