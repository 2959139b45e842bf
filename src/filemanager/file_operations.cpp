// Tagging the files of the listing and running copy, delete, move or back up on the
// tagged ones, one command line per file, on a screen of their own.
#include <string>

#include "filemanager/manager_state.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/screen_block.h"
#include "services/video.h"
#include "shell/events.h"
#include "shell/key_input.h"
#include "shell/screen_services.h"

namespace vorn::shell {
namespace {

constexpr int kEscape = 27;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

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
  ShellState& s = g();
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
  const std::string drive = g().defaultPath.substr(0, 2);
  if (target.size() == 1) target = drive + target;
  if (fm().fileOperation != kBackUp && target.size() == 2 && target[1] == ':') target += "\\";
  if (target.size() < 2 || target[1] != ':') target = drive + target;
  return target;
}

// Where a copy of `name` lands: inside the target when it names a directory, else the
// target itself.
std::string CopyDestination(const std::string& target, const std::string& name) {
  int attributes = -1;
  services::ReadAttributes(target, attributes);
  const bool directory = target.back() == '\\' || target.back() == ':' || (attributes >= 0 && (attributes & 0x10));
  if (!directory) return target;
  return target + (target.back() == '\\' ? "" : "\\") + name;
}

bool FileStillThere(const std::string& name) {
  int found = 0;
  services::FileExists(name, found);
  return found != 0;
}

// Runs the operation's command lines for one file; false when it did not do its work.
bool ProcessFile(const std::string& source, const std::string& name, const std::string& target) {
  const std::string file = source + name;
  const std::string trimmedFile = source + Trimmed(name);
  switch (fm().fileOperation) {
    case kCopy:
      return services::RunCommandLine("COPY " + file + " " + target) &&
             services::IsCompleteCopy(trimmedFile, CopyDestination(target, Trimmed(name)));
    case kDelete:
      return services::RunCommandLine("ERASE " + file) && !FileStillThere(trimmedFile);
    case kMove:
      // The original goes only once its copy has arrived whole.
      if (!services::RunCommandLine("COPY " + file + " " + target)) return false;
      if (!services::IsCompleteCopy(trimmedFile, CopyDestination(target, Trimmed(name)))) return false;
      return services::RunCommandLine("ERASE " + file) && !FileStillThere(trimmedFile);
    case kBackUp:
      return services::RunCommandLine("BACKUP " + file + " " + target + "/A");
    default:
      return true;
  }
}

// Delete and move take the tagged lines out of the listing.
void DropTaggedLines() {
  ShellState& s = g();
  ManagerState& m = fm();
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
  ShellState& s = g();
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
  ShellState& s = g();
  ManagerState& m = fm();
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
  const int page = m.listPage;
  DrawPage();
  m.listPage = page;
  s.textIndex = kPathEntry;
  s.cursorRow = 3;
  s.cursorColumn = 24;
  return true;
}

void RemoveAllTags() {
  ManagerState& m = fm();
  const bool allTagged = m.tagTable[kAllTagged] == 1;
  m.tagTable.fill(0);
  if (allTagged) DrawPathEntry(g().entryForeground);
}

void ChooseOperation(int operation) {
  ShellState& s = g();
  fm().fileOperation = operation;
  DrawOperation();
  s.fieldSlot = 17;
  s.textIndex = kPathEntry;
  s.cursorRow = 3;
  s.cursorColumn = 24;
}

void ExecuteOperation() {
  ShellState& s = g();
  ManagerState& m = fm();
  if (!Confirmed()) return;
  std::string target;
  if (m.fileOperation != kDelete) {
    target = Trimmed(s.textTable[kTargetEntry]);
    if (target.empty()) {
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
  for (int i = 1; i <= m.fileCount; ++i) {
    if (m.tagTable[i] != 1) continue;
    if (!ProcessFile(source, FileName(s.textTable[i]), target)) s.sharedStatus = kPathError;
  }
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

}  // namespace vorn::shell
