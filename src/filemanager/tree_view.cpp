// The tree window: the old tree (F2) read back from the drive's tree files, the new tree
// (F3) built by VN5-R021 first, the highlight moved with Ctrl+PgUp and Ctrl+PgDn, and
// the tree following the directory listed.
#include <string>
#include <vector>

#include "filemanager/manager_state.h"
#include "filemanager/tree_files.h"
#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/typed_text.h"
#include "services/video.h"
#include "shellcore/screen_services.h"

namespace vorn::filemanager {

using namespace shellcore;
namespace {

void HighlightColours() {
  ShellState& s = shellState();
  if (s.colourDisplay == 1)
    services::SetColours(s.textForeground, s.screenBackground);
  else
    services::SetColours(s.entryBackground, s.entryForeground);
}

void PrintAt(int row, int column, const std::string& text) {
  services::Locate(row, column, false);
  services::Print(text);
}

std::string TreeFileName(char drive, const char* kind) { return std::string(1, drive) + ":\\VN5-" + drive + kind; }

bool Exists(const std::string& name) {
  int found = 0;
  services::FileExists(name, found);
  return found != 0;
}

// Fills textTable from `base` + 1 with the file's lines; the rest up to 250 empty.
int LoadTreeFile(const std::string& name, int base, bool treeFile) {
  std::vector<std::string> lines;
  try {
    lines = TreeFileLines(services::ReadDosFile(name, kTreeFileReadLimit), treeFile);
  } catch (const platform::DosException&) {
  }
  for (int k = 1; k <= kMaxTreeLines; ++k)
    shellState().textTable[base + k] = k <= static_cast<int>(lines.size()) ? lines[k - 1] : std::string();
  return static_cast<int>(lines.size());
}

// A picked path becomes the path entry and then the directory of the DIR line: a line of
// a corrupt or hand-made path file that is not a full path of the drive, fit for a
// command line, is dropped (the path entry stays blank on it, as past the last path).
void DropForeignPaths(char drive, int count) {
  const std::string root = std::string(1, drive) + ":\\";
  for (int k = 1; k <= count; ++k) {
    std::string& path = shellState().textTable[kTreePathBase + k];
    if (path.rfind(root, 0) != 0 || !services::FitsCommandLine(path)) path.clear();
  }
}

bool IsDriveLetter(char c) { return c >= 'A' && c <= 'Z'; }

void DrawTreeWindow();

// Reads the tree files of drive d; builds them first when they are missing and the
// builder has not run for this key yet.
void LoadTree(char drive, bool builderRan);

// Makes d current and ready, then runs the builder for it and loads what it wrote.
void BuildTree(char drive) {
  services::ChangeDrive(std::string(1, drive));
  int current = 0;
  services::CurrentDrive(current);
  if (current != drive) return ShowBlinkingMessage(kDriveError);
  int ready = 0;
  services::DriveReady(std::string(1, drive), ready);
  if (ready == 0) return ShowBlinkingMessage(kDriveNotReady);
  ShowBlinkingMessage(kSearchingDrive);
  services::RunCommandLine(shellState().systemPath + "VN5-R021/" + drive);
  LoadTree(drive, true);
}

void LoadTree(char drive, bool builderRan) {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  const std::string treeFile = TreeFileName(drive, "T21"), pathFile = TreeFileName(drive, "P21");
  // Once the builder has run and left no files (a full or write-protected drive), the
  // key ends with an error instead of starting it again and again.
  if (!Exists(treeFile) || !Exists(pathFile)) {
    if (!builderRan) return BuildTree(drive);
    ShowBlinkingMessage(kPathError);
    ErrorBeep();
    m.skipClick = 1;
    return;
  }
  ShowBlinkingMessage(kLoadingTree);
  m.treeLineCount = LoadTreeFile(treeFile, kTreeLineBase, true);
  m.treeLine = m.treeLineCount > 0 ? 1 : 0;
  const int pathCount = LoadTreeFile(pathFile, kTreePathBase, false);
  DropForeignPaths(drive, pathCount);
  services::SetColours(s.headerForeground, s.headerBackground);
  PrintAt(7, 18, std::string(1, drive));
  ShowIdleMessage();
  if (m.treeLineCount > 0) DrawTreeWindow();
}

void StartTree(bool build) {
  ShellState& s = shellState();
  // The tree on screen goes before a new one is had: a key that fails leaves no tree of
  // another drive or another time standing as if it were the drive's.
  InvalidateListing();
  if (managerState().treeBlanked == 0) BlankTreeWindow();
  char drive = s.textTable[kPathEntry].empty() ? ' ' : s.textTable[kPathEntry][0];
  if (!build && drive == ' ' && !s.systemPath.empty()) drive = s.systemPath[0];
  if (!IsDriveLetter(drive)) return ShowBlinkingMessage(kDriveError);
  if (build) return BuildTree(drive);
  int ready = 0;
  services::DriveReady(std::string(1, drive), ready);
  if (ready == 0) return ShowBlinkingMessage(kDriveNotReady);
  LoadTree(drive, false);
}

void DrawTreeWindow() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  WriteNumber(1, 9, m.treeLine);
  std::string& path = s.textTable[kPathEntry];
  path = s.textTable[kTreePathBase + m.treeLine];
  path.resize(56, ' ');
  DrawPathEntry(s.entryForeground);
  for (int row = 9; row <= 19; ++row) {
    const int line = m.treeLine + row - 14;
    std::string text = line >= 1 && line <= m.treeLineCount ? s.textTable[kTreeLineBase + line] : std::string();
    text.resize(42, ' ');
    if (row == 14)
      HighlightColours();
    else
      services::SetColours(s.entryForeground, s.entryBackground);
    PrintAt(row, 3, text);
  }
  m.treeBlanked = 0;
  m.treeShown = 1;
  InvalidateListing();
}

}  // namespace

void OldTree() { StartTree(false); }
void NewTree() { StartTree(true); }

void MoveInTree(int step) {
  ManagerState& m = managerState();
  const bool atEnd = m.treeLineCount == 0 || (step > 0 && m.treeLine >= m.treeLineCount) || (step < 0 && m.treeLine <= 1);
  if (atEnd) {
    ShowBlinkingMessage(kEndOfTree);
    KeyClick();
    return;
  }
  m.treeLine += step;
  DrawTreeWindow();
  ShowIdleMessage();
  services::Tone(37, 0.1);
}

void FollowListedDirectory() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  if (m.treeShown != 1) return;
  const std::string listed = Trimmed(s.textTable[kPathEntry]);
  for (int k = 1; k <= m.treeLineCount; ++k) {
    if (s.textTable[kTreePathBase + k] == listed) {
      m.treeLine = k;
      DrawTreeWindow();
      return;
    }
  }
  BlankTreeWindow();
}

void BlankTreeWindow() {
  ShellState& s = shellState();
  services::SetColours(s.entryForeground, s.entryBackground);
  for (int row = 8; row <= 19; ++row) PrintAt(row, 2, std::string(44, ' '));
  HighlightColours();
  PrintAt(14, 3, std::string(42, ' '));
  managerState().treeBlanked = 1;
}

}  // namespace vorn::filemanager
