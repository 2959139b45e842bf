// Tagging the files of the listing and running copy, delete, move or back up on the
// tagged ones, one command line per file, on a screen of their own.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "filemanager/manager_state.h"
#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/screen_block.h"
#include "services/typed_text.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/key_input.h"
#include "shellcore/screen_services.h"

namespace vorn::filemanager {

using namespace shellcore;
namespace {

constexpr int kEscape = 27;

// The name of a listing line as the command lines use it: the base without its blanks,
// then a dot and the three extension columns as they stand.
std::string FileName(const std::string& line) {
  std::string padded = line;
  padded.resize(kListingWidth, ' ');
  std::string name = Trimmed(padded.substr(0, 8));
  if (padded.substr(9, 3) != "   ") name += "." + padded.substr(9, 3);
  return name;
}

// "Y" goes on, "N" or Escape stops; other keys click and ask again.
bool Confirmed() {
  ShellState& s = shellState();
  ShowBlinkingMessage(kAreYouSure);
  for (;;) {
    KeyClick();
    services::Locate(1, 1, false);
    for (;;) {
      s.keyText = UpperText(ReadShellKey());
      if (s.keyText.empty()) continue;
      WakeScreen();
      if (!s.keyText.empty()) break;
    }
    if (s.keyText == "Y") return true;
    if (s.keyText == "N" || s.keyText == std::string(1, kEscape)) {
      ShowIdleMessage();
      return false;
    }
  }
}

// A target typed short is completed from the listed directory's drive.
std::string CompletedTarget(std::string target) {
  const std::string drive = shellState().defaultPath.substr(0, 2);
  if (target.size() == 1) target = drive + target;
  if (managerState().fileOperation != kBackUp && target.size() == 2 && target[1] == ':') target += "\\";
  if (target.size() < 2 || target[1] != ':') target = drive + target;
  return target;
}

bool IsDirectoryTarget(const std::string& target) {
  if (target.back() == '\\' || target.back() == ':') return true;
  int attributes = -1;
  services::ReadAttributes(target, attributes);
  return attributes >= 0 && (attributes & 0x10);
}

// Where a copy of `name` lands: inside the target when it names a directory, else the
// target itself.
std::string CopyDestination(const std::string& target, bool directory, const std::string& name) {
  if (!directory) return target;
  return target + (target.back() == '\\' ? "" : "\\") + name;
}

// The work batch file that carries an operation's command lines to the interpreter.
const char* const kBatchFile = "VNX-D008.BAT";

// Runs the command lines through the interpreter, all in one run: a batch file in the
// listed directory holds them, one line per file (a process per file would cost far
// more than the copying). Where the batch file cannot be written, each line runs by
// itself. False when the interpreter could not be started.
bool RunLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return true;
  std::string batch = "@ECHO OFF\r\n";
  for (const std::string& line : lines) {
    for (char c : line) batch += c == '%' ? std::string("%%") : std::string(1, c);  // a name, not a variable
    batch += "\r\n";
  }
  try {
    services::DeleteDosFile(kBatchFile);
    services::AppendDosFile(kBatchFile, batch);
  } catch (const platform::DosException&) {
    bool ran = true;
    for (const std::string& line : lines) ran = services::RunCommandLine(line) && ran;
    return ran;
  }
  const bool ran = services::RunCommandLine(kBatchFile);
  services::DeleteDosFile(kBatchFile);
  return ran;
}

struct TaggedFile {
  std::string commandName;  // as the command lines name it (extension columns as they stand)
  std::string source;       // its full DOS name
  std::string copy;         // where a copy of it lands
};

std::vector<std::pair<std::string, std::string>> CopyPairs(const std::vector<TaggedFile>& files) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const TaggedFile& f : files) pairs.emplace_back(f.source, f.copy);
  return pairs;
}

bool NoneLeft(const std::vector<TaggedFile>& files, const std::vector<bool>& erased) {
  std::vector<std::string> names;
  for (size_t i = 0; i < files.size(); ++i)
    if (erased[i]) names.push_back(files[i].source);
  const std::vector<bool> left = services::FilesExist(names);
  return std::find(left.begin(), left.end(), true) == left.end();
}

// Runs the operation on the tagged files; false when one of them was not done.
bool ProcessFiles(const std::vector<TaggedFile>& files, const std::string& source, const std::string& target) {
  std::vector<std::string> copies, erasures, backups;
  for (const TaggedFile& f : files) {
    copies.push_back("COPY " + source + f.commandName + " " + target);
    erasures.push_back("ERASE " + source + f.commandName);
    backups.push_back("BACKUP " + source + f.commandName + " " + target + "/A");
  }
  switch (managerState().fileOperation) {
    case kCopy: {
      const bool ran = RunLines(copies);
      // Only reported: a look at the directories tells a copy that failed.
      const std::vector<bool> arrived = services::CopiesOfSameSizeAndDate(CopyPairs(files));
      return ran && std::find(arrived.begin(), arrived.end(), false) == arrived.end();
    }
    case kDelete: {
      const bool ran = RunLines(erasures);
      return NoneLeft(files, std::vector<bool>(files.size(), true)) && ran;
    }
    case kMove: {
      bool done = RunLines(copies);
      // An original goes only once its copy has arrived whole, byte for byte.
      const std::vector<bool> arrived = services::CompleteCopies(CopyPairs(files));
      std::vector<std::string> safeErasures;
      for (size_t i = 0; i < files.size(); ++i) {
        if (arrived[i])
          safeErasures.push_back(erasures[i]);
        else
          done = false;
      }
      done = RunLines(safeErasures) && done;
      return NoneLeft(files, arrived) && done;
    }
    case kBackUp: return RunLines(backups);
    default: return true;
  }
}

// Delete and move take the tagged lines out of the listing.
void DropTaggedLines() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  int kept = 0;
  for (int i = 1; i <= m.fileCount; ++i) {
    if (m.tagTable[i] == 1) continue;
    s.textTable[++kept] = s.textTable[i];
  }
  for (int i = kept + 1; i <= m.fileCount; ++i) s.textTable[i] = std::string(kListingWidth, ' ');
  for (int i = 1; i <= m.fileCount; ++i) m.tagTable[i] = 0;
  m.fileCount = kept;
}

void ShowProcessingScreen() {
  ShellState& s = shellState();
  services::SaveScreenBlock(1, 1, 25, 80);
  services::SetColours(7, 0);
  services::ClearScreen();
  services::SetColours(s.headerForeground + 16, s.headerBackground);
  services::Locate(1, 1, false);
  services::Print(std::string(11, ' ') + ManagerMessageText(kProcessingFiles) + std::string(12, ' '));
  services::SetColours(7, 0);
  services::Locate(3, 1, true);
}

}  // namespace

bool TagOrUntag() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  const int i = s.textIndex;
  if (i == kNameEntry || i == kTargetEntry || (i <= kMaxFiles && i > m.fileCount) || i < 1) {
    KeyClick();
    return false;
  }
  if (i <= kMaxFiles) {
    m.tagTable[i] = m.tagTable[i] == 1 ? 0 : 1;
    DrawListingLine(i, s.cursorRow);
    return true;
  }
  if (m.tagTable[kAllTagged] == 0) {
    m.tagTable[kAllTagged] = 1;
    DrawPathEntry(TaggedForeground());
    for (int k = 1; k <= m.fileCount; ++k) m.tagTable[k] = 1;
  } else {
    for (int k = 1; k <= kAllTagged; ++k) m.tagTable[k] = 0;
    DrawPathEntry(s.entryForeground);
  }
  DrawPage();
  s.textIndex = kPathEntry;
  s.cursorRow = 3;
  s.cursorColumn = 24;
  return true;
}

void RemoveAllTags() {
  ManagerState& m = managerState();
  const bool allTagged = m.tagTable[kAllTagged] == 1;
  m.tagTable.fill(0);
  if (allTagged) DrawPathEntry(shellState().entryForeground);
}

void ChooseOperation(int operation) {
  ShellState& s = shellState();
  managerState().fileOperation = operation;
  DrawOperation();
  s.fieldSlot = 17;
  s.textIndex = kPathEntry;
  s.cursorRow = 3;
  s.cursorColumn = 24;
}

void ExecuteOperation() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  if (!Confirmed()) return;
  std::string target;
  if (m.fileOperation != kDelete) {
    target = Trimmed(s.textTable[kTargetEntry]);
    if (target.empty() || !services::FitsCommandLine(target)) {
      ShowBlinkingMessage(kPathError);
      ErrorBeep();
      m.skipClick = 1;
      return;
    }
  }
  ShowProcessingScreen();
  s.sharedStatus = 0;
  services::SetTimer(false);
  s.idleSeconds = 0;
  if (m.fileOperation != kDelete) target = CompletedTarget(target);
  std::string source = s.defaultPath;
  if (source.empty() || source.back() != '\\') source += "\\";
  std::vector<TaggedFile> files;
  const bool intoDirectory = m.fileOperation != kDelete && IsDirectoryTarget(target);
  for (int i = 1; i <= m.fileCount; ++i) {
    if (m.tagTable[i] != 1) continue;
    const std::string name = FileName(s.textTable[i]);
    const std::string copy = m.fileOperation == kDelete ? "" : CopyDestination(target, intoDirectory, Trimmed(name));
    files.push_back({name, source + Trimmed(name), copy});
  }
  if (!ProcessFiles(files, source, target)) s.sharedStatus = kPathError;
  services::RunCommandLine("PAUSE");
  if (m.fileOperation == kDelete || m.fileOperation == kMove) DropTaggedLines();
  services::RestoreScreenBlock(1, 1, 25, 80);
  m.listPage = 1;
  DrawPage();
  if (s.sharedStatus > 0) {
    ShowBlinkingMessage(kPathError);
    ErrorBeep();
    s.sharedStatus = 0;
    m.skipClick = 1;
  } else {
    ShowIdleMessage();
  }
  RearmIdleTimer();
}

}  // namespace vorn::filemanager
