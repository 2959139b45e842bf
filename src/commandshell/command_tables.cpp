#include "commandshell/command_tables.h"

#include "shellcore/shell_state.h"

namespace vorn::commandshell {

using namespace shellcore;
namespace {

constexpr std::array<int, kCommands + 1> kEntryLineCodes = {0, 2, 4, 4, 2, 2, 2, 2, 2, 2, 1, 2, 1, 3,
                                                            2, 1, 1, 4, 3, 3, 3, 2, 3, 1, 3, 4};

constexpr int kOptionLines[kCommands + 1][6] = {
    {}, {1, 2}, {3, 4}, {5}, {6, 7, 8, 9, 10, 11}, {}, {}, {}, {}, {}, {25}, {}, {}, {}, {24}, {}, {},
    {12, 13, 14}, {15, 16, 17, 18}, {}, {19, 20, 21}, {}, {}, {}, {}, {17, 18}};

constexpr int kNoteLines[kCommands + 1][4] = {
    {},           {1, 5, 7, 6},  {1},          {1},          {1},          {1},          {1},
    {},           {},            {2, 8, 7},    {2, 5, 6},    {2, 8, 10},   {2, 9, 9},    {2, 5, 10},
    {1},          {2, 5, 9},     {},           {2, 4, 5},    {3, 11, 12, 16}, {2, 5, 13, 17},
    {2, 5, 13, 17}, {2, 4, 5, 16}, {2, 5, 13, 17}, {2, 4, 5}, {2, 4, 5},    {3, 14, 15, 16}};

const char kSquare = '\xFE';

CommandTables Build() {
  CommandTables t;
  static const char* kNames[] = {"",
                                 "Disk - Check",       "Disk - Compare",      "Disk - Copy",
                                 "Disk - Format",      "Disk - Space",        "Disk - Label",
                                 "System - Date",      "System - Time",       "Directory - Change",
                                 "Directory - Display", "Directory - Make",   "Directory - Remove",
                                 "Directory - Rename", "Path - Display Tree", "Type - File",
                                 "Type - Keyboard",    "File - Attribute",    "File - Backup",
                                 "File - Compare",     "File - Copy",         "File - Delete",
                                 "File - Move",        "File - Recover",      "File - Rename",
                                 "File - Restore"};
  for (int n = 1; n <= kCommands; ++n) t.names[n] = Padded(1, kNames[n], 21);
  t.names[16] = Padded(0, std::string("\x04") + kNames[16], 21);

  t.screenTitles = {"", "    DOS COMMAND SHELL - DISK/SYSTEM    ", "DOS COMMAND SHELL - DIRECTORY/PATH/TYPE",
                    "       DOS COMMAND SHELL - FILE        "};

  struct Prompt {
    int leading;
    const char* text;
  };
  const Prompt target{8, "Enter Target DRIVE:PATH\\FILENAME.EXT"};
  const Prompt drives{10, "Enter Source and Target DRIVES:"};
  const Prompt drive{16, "Enter Target DRIVE:"};
  const Prompt newName{12, "Enter DRIVE:PATH as New Name"};
  const Prompt source{8, "Enter Source DRIVE:PATH\\FILENAME.EXT"};
  const Prompt both{2, "Enter Source and Target DRIVE:PATH\\FILENAME.EXT"};
  const Prompt prompts[kCommands + 1] = {
      {0, ""},
      target,
      drives,
      drives,
      drive,
      drive,
      drive,
      {13, "Enter MM-DD-YY as New Date"},
      {2, "Enter HH:MM:SS or HH:MM:SSP (P = PM) as New Time"},
      newName,
      source,
      newName,
      {5, "Enter Old DRIVE:PATH or Old Directory Name"},
      {4, "Enter Old DRIVE:PATH and New Directory Name"},
      drive,
      source,
      {5, "Enter Text then Depress Enter Key to Print"},
      target,
      {2, "Enter Source DRIVE:PATH\\FILENAME.EXT and Target"},
      both,
      both,
      target,
      both,
      source,
      {0, "Enter Old DRIVE:PATH\\FILENAME.EXT & New FILENAME.EXT"},
      {2, "Enter Target DRIVE:PATH\\FILENAME.EXT and Source"}};
  for (int n = 1; n <= kCommands; ++n) t.prompts[n] = Padded(prompts[n].leading, prompts[n].text);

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

std::string Padded(int leading, const std::string& text, int width) {
  std::string s = std::string(leading, ' ') + text;
  s.resize(width, ' ');
  return s;
}

const CommandTables& Tables() {
  static const CommandTables tables = Build();
  return tables;
}

int OptionLine(int command, int line) { return kOptionLines[command][line - 1]; }
int NoteLine(int command, int line) { return kNoteLines[command][line - 1]; }

// The field editor needs the entry-line codes in the shell state; they are loaded with
// the field slots when the utilities are prepared.
void LoadCommandShellTables() {
  for (int n = 1; n <= kCommands; ++n) g().entryLineCode[n] = kEntryLineCodes[n];
}

}  // namespace vorn::commandshell
