#include "shell/launch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/screen_block.h"
#include "services/text_fields.h"
#include "services/video.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

using namespace shellcore;

using namespace vorn::services;

namespace {

std::string Trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Characters from `pos` on (empty when the text is shorter), as BASIC's MID$.
std::string From(const std::string& s, size_t pos) { return pos < s.size() ? s.substr(pos) : std::string(); }

std::string& EntryDirectory() { return shellState().textTable[shellState().activityBase + 4 * shellState().selectedItem + 2]; }
std::string& EntryCommand() { return shellState().textTable[shellState().activityBase + 4 * shellState().selectedItem + 3]; }

void WriteBatch(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  WriteDosFile(kLaunchBatch, bytes);
}

}  // namespace

void ReturnHome() {
  const std::string& home = shellState().homeDirectory;
  if (home.empty()) return;
  ChangeDrive(home.substr(0, 1));
  const std::string directory = From(home, 2);
  if (directory.empty()) return;
  if (int error = ChangeDirectory(directory); error != 0)
    throw platform::DosException(static_cast<platform::DosError>(error));
}

void LaunchItem() {
  auto& s = shellState();
  s.sharedStatus = 0;
  SaveScreenBlock(1, 1, 25, 80);
  SetColours(7, 0);
  ClearScreen();
  RunCommandLine("ECHO OFF");
  const std::string command = Trimmed(EntryCommand());
  if (command.starts_with("SHELL ")) {
    s.shellCommandRan = 1;
    RunCommandLine(command.substr(6));
    ReturnHome();
    return;
  }
  s.workFileName = s.mainMenuKey + s.subMenuKey + ".BAT";
  int found = 0;
  FileExists(s.workFileName, found);
  if (found == 0) {
    ComposeBatch();
    return;
  }
  s.sharedStatus = 0;
  if (s.alternateShellPresent == 1) {
    CopyActivityBatch();
    return;
  }
  WriteBatch({s.workFileName});
}

void ComposeBatch() {
  auto& s = shellState();
  const std::string directory = Trimmed(EntryDirectory());
  const std::string command = Trimmed(EntryCommand());
  if (directory.size() < 3 || command.empty()) {
    s.sharedStatus = 1;
    return;
  }
  const std::string& returnDrive = s.alternateShellPresent == 0 ? s.homeDirectory : s.alternatePath;
  WriteBatch({directory.substr(0, 2), "CD" + directory.substr(2), command, "CLS", returnDrive.substr(0, 2),
              "CD" + From(s.homeDirectory, 2), "VORN"});
}

void CopyActivityBatch() {
  auto& s = shellState();
  auto& t = s.textTable;
  TextFieldReader file(ReadDosFile(s.workFileName));
  int p = kBatchCopyFirst, q = 0;
  while (!file.atEnd()) {
    t[p] = file.readText();
    if (t[p] == "VORN") q = p;
    if (++p == kBatchCopyEnd) break;
  }
  --p;
  if (q == 0) {
    s.sharedStatus = 1;
    return;
  }
  const std::string drive = s.alternatePath.substr(0, 2);
  // The drive line is the text two places before the last "VORN"; texts before the copy
  // (entries below 896) are not part of the file and never count.
  if (q - 2 >= kBatchCopyFirst && t[q - 2].size() >= 2 && t[q - 2][1] == ':') {
    t[q - 2] = drive;
  } else {
    // Insert a drive line before the second-to-last text (at the start of a file of one
    // text).
    const int at = std::max(p - 1, kBatchCopyFirst);
    ++p;
    for (int i = p; i > at; --i) t[i] = t[i - 1];
    t[at] = drive;
  }
  WriteBatch(std::vector<std::string>(t.begin() + kBatchCopyFirst, t.begin() + p + 1));
}

}  // namespace vorn::shell
