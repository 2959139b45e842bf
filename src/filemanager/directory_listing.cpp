// Loading the listing: the directory change of the path entry, DIR (through SORT) into
// the work files, reading them back, and the reload that ties it together.
#include <algorithm>
#include <string>
#include <vector>

#include "filemanager/manager_state.h"
#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/listing_files.h"
#include "services/text_fields.h"
#include "services/typed_text.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/screen_services.h"

namespace vorn::filemanager {

using namespace shellcore;
namespace {

// The name has no path, so the file is made in the current directory and can turn up in its own
// listing; ReadListing leaves it out.
const char* const kListingFile = "VNX-D003";
const char* const kSortInput = services::kSortWorkFile;
constexpr int kNoSort = 0, kDateSort = 4, kTimeSort = 5;

// The column at which SORT compares, by sortKey.
const char* SortColumn(int sortKey) {
  // Keys 1 to 3 compare columns of the DIR line as it stands. Columns 32 and 24 exist for the date
  // and time sorts only after PreparedForSort has put a comparable key there.
  static const char* const columns[] = {"", "1", "10", "13", "32", "24"};
  return columns[sortKey >= 0 && sortKey <= 5 ? sortKey : 0];
}

// Characters from 1-based column `from`, `count` of them, as far as the text reaches.
std::string Columns(const std::string& text, size_t from, size_t count) {
  return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

// Status is written only on failure, so a later command that succeeds does not hide an earlier
// error.
bool Run(const std::string& line, int& status) {
  if (services::RunCommandLine(line)) return true;
  status = kPathError;
  return false;
}

// The date sort compares the four-digit year, month and day (columns 32-39); the time
// sort a or p, the hour of that half and the minutes (columns 24-28), then the time as
// the listing shows it (columns 29-34), which the listing keeps.
std::string PreparedForSort(std::string line, int sortKey) {
  line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
  if (sortKey == kDateSort) return Columns(line, 1, 31) + services::ListingDateKey(line).value_or("");
  return Columns(line, 1, 23) + services::ListingTimeKey(line).value_or("     ") + Columns(line, 34, 6);
}

void PrepareDateOrTimeSort(int sortKey, int& status) {
  const auto prepare = [sortKey](std::vector<std::string> lines) {
    for (std::string& line : lines) line = PreparedForSort(line, sortKey);
    return lines;
  };
  if (!services::RewriteSortWorkFile(prepare, false)) status = kPathError;
}

// Takes the listing lines of the work file into textTable 1 to 500.
void ReadListing(int sortKey, int& status) {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  std::string bytes;
  try {
    bytes = services::ReadDosFile(kListingFile);
  } catch (const platform::DosException&) {
    status = kPathError;
    return;
  }
  int taken = 0;
  for (std::string& line : services::SplitTextLines(bytes, false)) {
    if (line.size() < 9 || line[8] != ' ') continue;
    if (line.rfind(kListingFile, 0) == 0 || line.rfind(kSortInput, 0) == 0) continue;
    if (line.size() >= 14 && line[13] == '<') continue;
    if (sortKey == kTimeSort) line = Columns(line, 1, 21) + "   " + Columns(line, 29, 6) + " ";
    if (++taken > kMaxFiles) break;
    line.resize(kListingWidth, ' ');
    s.textTable[taken] = line;
  }
  m.fileCount = std::min(taken, kMaxFiles);
  if (taken > kMaxFiles) m.listOverflow = 1;
}

// Lists defaultPath into textTable 1 to 500; gives the error status (0 when none).
int LoadListing() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  int status = 0;
  m.fileCount = 0;
  m.listOverflow = 0;
  int ready = 0;
  services::DriveReady(s.defaultPath.substr(0, 1), ready);
  if (ready == 0) return kDriveNotReady;

  std::string command = "DIR " + Trimmed(s.defaultPath);
  const std::string name = Trimmed(s.textTable[kNameEntry]);
  if (!services::FitsCommandLine(name)) return kPathError;
  if (!name.empty()) command += (command.back() == '\\' ? "" : "\\") + name;

  // Whatever the interpreter writes to the screen lands in invisible cells.
  services::SetColours(s.screenBackground, s.screenBackground);
  services::Locate(2, 1, false);
  services::Print(std::string(30, ' '));
  services::Locate(2, 1, false);

  const int sortKey = s.sortKey >= 0 && s.sortKey <= 5 ? s.sortKey : kNoSort;
  const char drive = s.defaultPath.empty() ? 'C' : s.defaultPath[0];
  const std::vector<std::string> pipeFilesBefore = sortKey == kNoSort ? std::vector<std::string>{}
                                                                      : services::PipeFilesIn(drive);
  const std::string sortPipe = std::string("|SORT /+") + SortColumn(sortKey) + ">" + kListingFile;
  if (sortKey == kNoSort) {
    Run(command + ">" + kListingFile, status);
  } else if (sortKey < kDateSort) {
    Run(command + sortPipe, status);
    s.pipeFilesUsed = 1;
  } else {
    Run(command + ">" + kSortInput, status);
    PrepareDateOrTimeSort(sortKey, status);
    s.pipeFilesUsed = 1;
    Run(std::string("TYPE ") + kSortInput + sortPipe, status);
  }
  if (sortKey > kNoSort) {
    ShowBlinkingMessage(kLoadingFiles);
    s.pauseSeconds = 0.4;
    Pause();
  }
  ReadListing(sortKey, status);
  services::DeleteDosFile(kListingFile);
  services::DeleteDosFile(kSortInput);  // when a sort left it
  if (s.pipeFilesUsed == 1) {
    s.pipeFilesUsed = 0;
    services::RemoveNewPipeFiles(drive, pipeFilesBefore);
  }
  return status;
}

// Makes the directory of the path entry current; gives the error status (0 when none).
int ChangeToPathEntry() {
  const std::string typed = Trimmed(shellState().textTable[kPathEntry]);
  // The directory made current here is the one the DIR line names.
  if (typed.empty() || !services::FitsCommandLine(typed)) return kPathError;
  std::string directory = typed;
  if (typed.size() > 1 && typed[1] == ':') {
    const char letter = static_cast<char>(typed[0]);
    services::ChangeDrive(std::string(1, letter));
    int current = 0;
    services::CurrentDrive(current);
    if (current != letter) return kDriveError;
    int ready = 0;
    services::DriveReady(std::string(1, letter), ready);
    if (ready == 0) return kDriveNotReady;
    directory = typed.size() == 2 ? "\\" : typed.substr(2);
  }
  if (directory[0] != '\\') directory = "\\" + directory;
  return services::ChangeDirectory(directory) == 0 ? 0 : kDirectoryError;
}

void FailReload(int status) {
  ShowBlinkingMessage(status);
  ErrorBeep();
  managerState().skipClick = 1;
}

}  // namespace

void ResetListing() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  switch (s.extendedKey) {
    case 46: m.fileOperation = kCopy; break;
    case 32: m.fileOperation = kDelete; break;
    case 50: m.fileOperation = kMove; break;
    case 48: m.fileOperation = kBackUp; break;
    default: break;
  }
  s.fieldSlot = 17;
  s.textIndex = kPathEntry;
  s.cursorRow = 3;
  s.cursorColumn = 24;
  m.listPage = 1;
  m.sortActive = s.sortKey > 0 ? 1 : 0;
  m.dateColumnTitle = s.sortKey == kTimeSort ? "TIME" : "DATE";
  for (int i = 1; i <= kMaxFiles; ++i) {
    m.tagTable[i] = 0;
    s.textTable[i] = std::string(kListingWidth, ' ');
  }
}

void ReloadFromListing() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  ShowBlinkingMessage(s.sortKey > 0 ? kSortingFiles : kLoadingFiles);
  if (s.sortKey == 0) {
    s.pauseSeconds = 0.3;
    Pause();
  }
  int drive = 0;
  services::CurrentDrive(drive);
  std::string current(64, ' ');
  services::CurrentDirectory(std::string(1, static_cast<char>(drive)), current);
  s.defaultPath = std::string(1, static_cast<char>(drive)) + ":\\";
  for (char c : current) {
    if (c == '\0') break;
    if (static_cast<unsigned char>(c) > 32) s.defaultPath += c;
  }
  s.textTable[kPathEntry] = s.defaultPath.substr(0, 56);
  DrawPathEntry(s.entryForeground);
  FollowListedDirectory();
  const int status = LoadListing();
  if (status > 0) {
    FailReload(status);
  } else {
    if (m.listOverflow == 1) {
      ShowBlinkingMessage(kTooManyFiles);
      ErrorBeep();
      m.skipClick = 1;
    } else {
      ShowIdleMessage();
    }
    DrawPage();
    s.entryChanged = 0;
    DrawAltR();
  }
  RearmIdleTimer();
}

void Reload() {
  ShellState& s = shellState();
  services::SetTimer(false);
  s.idleSeconds = 0;
  ResetListing();
  managerState().fileCount = 0;
  const int status = ChangeToPathEntry();
  if (status > 0) {
    FailReload(status);
    RearmIdleTimer();
    return;
  }
  ReloadFromListing();
}

}  // namespace vorn::filemanager
