#include "commandshell/syntax_help.h"

#include "commandshell/command_screen.h"
#include "commandshell/command_tables.h"
#include "platform/dos_error.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/screen_block.h"
#include "services/video.h"
#include "shellcore/key_input.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

using namespace services::scan;

const char* const kGeneralPage[][2] = {
    {"4", " Syntax:  D: = DRIVE: - Source or Target            "},
    {"5", "          S: = DRIVE: - Source (Data From)          "},
    {"6", "          T: = DRIVE: - Target (Analyze or Modify)  "},
    {"7", "          P  = PATH                                 "},
    {"8", "          F  = FILENAME.EXT                         "},
    {"9", "         /X  = PARAMETER X etc. (Also +R-R+A-A)     "},
    {"11", " * = Global Filename Character  (USE WITH CAUTION)  "},
    {"12", "     Substitute for ALL characters on either side   "},
    {"13", "     of the period in FILENAME.EXT                  "},
    {"14", " ? = Global Filename Character  (USE WITH CAUTION)  "},
    {"15", "     Substitute for ANY character on either side    "},
    {"16", "     of the period in FILENAME.EXT                  "},
    {"17", "                                                    "},
    {"18", "     Examples:         *.EXT or FILENAME.*          "},
    {"19", "                F???????.EXT or FILENAME.E??        "},
    {"21", "     Depress Page Up Key to view prior command      "},
    {"22", "     information or Escape Key to exit.             "},
};

void EditTone() { Tone(37, 0.1); }

void ShowCommandPage(const std::array<std::string, 4>& record) {
  EntryColours();
  for (int row = 3; row <= 23; ++row) PrintAt(row, 28, std::string(52, ' '));
  // Five columns of margin and a 47-column record line fill the 52 columns of the panel exactly.
  PrintAt(7, 28, "     " + record[0]);
  PrintAt(13, 28, " (1) Above syntax is for Non-Shell environment.     ");
  PrintAt(15, 28, " (2) Options/Parameters apply to all environments.  ");
  PrintAt(17, 28, " (3) " + record[1]);
  PrintAt(18, 28, "     " + record[2]);
  PrintAt(19, 28, "     " + record[3]);
  PrintAt(21, 28, " (4) Depress Page Down Key to view information      ");
  PrintAt(22, 28, "     common to all commands or Escape Key to exit.  ");
  EditTone();
}

void ShowGeneralPage() {
  EntryColours();
  for (const auto& line : kGeneralPage) PrintAt(std::stoi(line[0]), 28, line[1]);
  EditTone();
}

}  // namespace

std::optional<std::array<std::string, 4>> ReadHelpRecord(int command) {
  const std::string name = shellState().systemPath + "VN5-H001";
  int found = 0;
  FileExists(name, found);
  if (found == 0) return std::nullopt;
  std::string bytes;
  try {
    bytes = ReadDosFile(name);
  } catch (const platform::DosException&) {
    return std::nullopt;
  }
  const size_t start = static_cast<size_t>(command - 1) * kHelpRecordLength;
  std::string record = start < bytes.size() ? bytes.substr(start, kHelpRecordLength) : std::string();
  record.resize(kHelpRecordLength, ' ');
  std::array<std::string, 4> lines;
  for (int i = 0; i < 4; ++i) {
    lines[i] = record.substr(i * kHelpLineLength, kHelpLineLength);
    for (char& ch : lines[i])
      if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
  }
  return lines;
}

void ShowSyntaxHelp() {
  auto& s = shellState();
  const bool printOnly = s.extendedKey == kAltE;
  if (!printOnly) {
    s.functionKeysOff = 1;
    s.blankingSuspended = 1;
    SaveScreenBlock(1, 1, 25, 80);
  }
  s.idleSeconds = 0;
  const auto record = ReadHelpRecord(s.commandNumber);

  if (!record) {
    s.sharedStatus = 1;
    if (!printOnly) {
      s.functionKeysOff = 0;
      s.blankingSuspended = 0;
    }
    return;
  }
  s.sharedStatus = 0;
  if (printOnly) {
    HeaderColours();
    PrintLine("     " + (*record)[0] + "    ");
    PrintLine(std::string(56, ' '));
    for (int k = 1; k <= 3; ++k) PrintLine("     " + (*record)[k] + "    ");
    return;
  }
  int page = 1;
  ShowCommandPage(*record);
  for (;;) {
    Locate(1, 1, false);
    std::string key = ReadShellKey();
    if (key.empty()) continue;
    const int scan = key.size() == 2 ? static_cast<unsigned char>(key[1]) : 0;
    if (key == "\x1b" || scan == kAltH) break;
    if (scan == 0) continue;
    if (scan == kPgUp && page == 2) {
      page = 1;
      ShowCommandPage(*record);
    } else if (scan == kPgDn && page == 1) {
      page = 2;
      ShowGeneralPage();
    } else {
      KeyClick();
    }
  }
  RestoreScreenBlock(1, 1, 25, 80);
  s.functionKeysOff = 0;
  s.blankingSuspended = 0;
}

}  // namespace vorn::commandshell
