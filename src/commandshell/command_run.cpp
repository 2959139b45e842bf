#include "commandshell/command_run.h"

#include <cmath>
#include <cstdio>

#include "commandshell/command_screen.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/command_tables.h"
#include "commandshell/entry_parse.h"
#include "commandshell/error_traps.h"
#include "commandshell/printing.h"
#include "commandshell/run_support.h"
#include "commandshell/syntax_help.h"
#include "platform/dos_error.h"
#include "services/command_interpreter.h"
#include "services/dos_operations.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/video.h"
#include "shell/screen_services.h"
#include "shell/shell_state.h"

namespace vorn::shell {

using namespace vorn::services;

namespace {

// Ends a run early: the end-of-run steps follow.
struct RunEnded {};

constexpr int kAltE = 18;

ShellState& S() { return g(); }
EntryLine& Line(int f) { return cs().lines[f]; }

[[noreturn]] void Fail(int message) {
  auto& t = cs();
  RestoreShellScreen();
  t.errorNumber = message;
  ShowShellError();
  S().sharedStatus = 1;
  t.afterAction = 6;
  throw RunEnded{};
}

void Parse(int f) {
  ParseEntryLine(f);
  if (S().sharedStatus > 0) Fail(S().sharedStatus);
}

// A screen-1 command line whose start failed: the screen comes back with message 5.
void RunScreenOneLine(const std::string& line) {
  if (RunLine(line)) {
    RunPause();
    return;
  }
  auto& t = cs();
  RestoreShellScreen();
  t.errorNumber = 5;
  t.afterAction = 9;
  throw RunEnded{};
}

void RunWithPause(const std::string& line) {
  if (RunLine(line)) RunPause();
}

std::string Source() { return Line(1).drive + Line(1).path; }
std::string Target() { return Line(2).drive + Line(2).path; }

void FailWhenSourceIsTarget() {
  if (Source() == Target()) Fail(6);
}

std::string Grouped(long long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void FreeSpace() {
  int available = 0, total = 0, bytesPerSector = 0, sectorsPerCluster = 0;
  DiskFreeSpace(Line(2).text, available, total, bytesPerSector, sectorsPerCluster);
  if (sectorsPerCluster < 0) {
    TrapFailure(static_cast<int>(platform::DosError::InvalidDrive));
    return;
  }
  const double cluster = static_cast<double>(bytesPerSector) * sectorsPerCluster;
  EntryColours();
  PrintAt(12, 28, Padded(0, " Free Space  " + SpaceText(available * cluster) + "   Total Space  " +
                                SpaceText(total * cluster)));
}

void SetDate() {
  SelectTrap(Trap::Date);
  const std::string typed = S().textTable[894].substr(0, 8);
  if (int e = SetDateText(typed); e != 0) TrapFailure(e);
  const std::string date = DateText();
  const std::string shown = date.substr(0, 6) + date.substr(8, 2);
  if (shown != typed) Fail(16);
  EntryColours();
  PrintAt(12, 28, std::string(16, ' ') + "New Date is " + shown + std::string(16, ' '));
}

void SetTime() {
  SelectTrap(Trap::Time);
  std::string typed = S().textTable[894].substr(0, 9);
  typed.resize(9, ' ');
  const int hour = std::atoi(typed.substr(0, 2).c_str());
  if (hour < 13 && typed[8] == 'P') {
    char hh[8];
    std::snprintf(hh, sizeof hh, "%02d", (hour + 12) % 100);
    typed = hh + typed.substr(2, 6);
  }
  typed.resize(8);
  if (int e = SetTimeText(typed); e != 0) TrapFailure(e);
  const std::string time = TimeText().substr(0, 8);
  if (time != typed) Fail(17);
  EntryColours();
  PrintAt(12, 28, std::string(16, ' ') + "New Time is " + time + std::string(16, ' '));
}

void RenameDirectory() {
  auto& s = S();
  s.commandNumber = 9;
  ParseEntryLine(1);
  s.commandNumber = 13;
  if (s.sharedStatus > 0) Fail(6);
  std::string newName = TrimBlanks(s.textTable[894]);
  if (newName.size() > 8 || (newName.size() > 1 && newName[1] == ':')) Fail(3);
  std::string old = Line(1).path;
  if (!old.empty() && old[0] == '\\') old.erase(0, 1);
  if (!newName.empty() && newName[0] == '\\') newName.erase(0, 1);
  // A root directory has no parent in which it could be renamed.
  if (old.empty()) Fail(8);
  ChangeDirectory("..");
  const size_t last = old.rfind('\\');
  if (last != std::string::npos) old.erase(0, last + 1);
  int status = 0;
  RenameEntry(old, newName, status);
  if (status != 0) Fail(3);
  ChangeDirectory(newName);
}

void Attributes() {
  auto& s = S();
  auto& t = cs();
  const std::string& name = Line(2).name;
  if (t.setAttributesRequest == 0) {
    int attributes = 0;
    ReadAttributes(name, attributes);
    if (attributes == -1) Fail(2);
    t.lastAttributes = attributes;
    const char letter = attributes & 0x20   ? 'A'
                        : attributes & 0x10 ? 'D'
                        : attributes & 0x04 ? 'S'
                        : attributes & 0x02 ? 'H'
                        : attributes & 0x01 ? 'R'
                                            : 'N';
    s.textTable[893] = Padded(0, std::string(1, letter));
    EntryColours();
    PrintAt(21, 28, s.textTable[893]);
    return;
  }
  switch (s.textTable[893][0]) {
    case 'N': t.lastAttributes = 0; break;
    case 'R': t.lastAttributes = 0x01; break;
    case 'H': t.lastAttributes = 0x02; break;
    case 'S': t.lastAttributes = 0x04; break;
    case 'D': t.lastAttributes = 0x10; break;
    case 'A': t.lastAttributes = 0x20; break;
    default: break;
  }
  int attributes = t.lastAttributes;
  WriteAttributes(name, attributes);
  t.setAttributesRequest = 0;
  if (attributes == -1) Fail(2);
}

void DeleteMatching() {
  SelectTrap(Trap::MissingFile);
  int deleted = 0;
  const std::string pattern = Line(2).drive + Line(2).path + Line(2).name;
  if (int e = DeleteFiles(pattern, deleted); e != 0 && deleted == 0) TrapFailure(e);
}

// The name a file of the source gets at the target: in a target directory its own
// name, else the target name with its "?" and "*" filled from the source name.
std::string TargetNameFor(const std::string& target, const std::string& name) {
  int attributes = 0;
  ReadAttributes(target, attributes);
  if (target.empty() || target.back() == '\\' || target.back() == ':') return target + name;
  if (attributes >= 0 && (attributes & 0x10)) return target + "\\" + name;
  const size_t split = target.find_last_of("\\:");
  const std::string directory = target.substr(0, split + 1), pattern = target.substr(split + 1);
  auto part = [](const std::string& p, const std::string& n) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == '*') return out + (i < n.size() ? n.substr(i) : "");
      out += p[i] == '?' ? (i < n.size() ? n.substr(i, 1) : "") : std::string(1, p[i]);
    }
    return out;
  };
  const size_t pd = pattern.find('.'), nd = name.find('.');
  const std::string base = part(pattern.substr(0, pd), name.substr(0, nd));
  const std::string ext = pd == std::string::npos ? "" : part(pattern.substr(pd + 1), nd == std::string::npos ? "" : name.substr(nd + 1));
  return directory + base + (ext.empty() ? "" : "." + ext);
}

// File - Move: the copy, then every source file whose copy is at the target with the
// same size; a file that is its own target is never deleted.
void MoveFiles() {
  const std::string source = Source();
  const size_t split = source.find_last_of("\\:");
  const std::string sourceDirectory = source.substr(0, split + 1);
  const auto files = FindFiles(source);
  if (!RunLine("COPY " + source + " " + Target() + cs().commandSwitches)) return;
  for (const FoundFile& file : files) {
    const std::string from = sourceDirectory + file.name;
    const std::string to = TargetNameFor(Target(), file.name);
    const auto copies = FindFiles(to);
    if (copies.size() != 1 || copies[0].size != file.size) continue;
    const std::string fromName = TrueName(from);
    if (fromName.empty() || fromName == TrueName(to)) continue;
    int deleted = 0;
    DeleteFiles(fromName, deleted);
  }
  RunPause();
}

void TypeFile() {
  auto& s = S();
  const std::string& name = Line(1).name;
  int found = 0;
  FileExists(name, found);
  if (found == 0) Fail(7);
  if (s.printerEcho == 1) {
    ShowBanner(s.generatingPrintLinesText);
    HiddenCursorAt(1, 1);
    RunLine("TYPE " + name + ">PRN");
    FormFeed();
  } else {
    RunWithPause("TYPE " + name + "|MORE");
  }
}

void Tree() {
  auto& s = S();
  ShowBanner(s.printerEcho == 1 ? s.generatingPrintLinesText : s.searchingDiskDriveText);
  HiddenCursorAt(1, 1);
  ChangeDirectory("\\");
  const std::string line = "TREE " + Line(2).drive + cs().commandSwitches;
  if (s.printerEcho == 1) {
    RunLine(line + ">PRN");
    FormFeed();
  } else {
    RunWithPause(line + "|MORE");
  }
}

void DiskCheck() {
  auto& s = S();
  const std::string line = "CHKDSK " + Line(2).drive + Line(2).path + cs().commandSwitches;
  if (s.printerEcho == 1) {
    ShowBanner(s.generatingPrintLinesText);
    HiddenCursorAt(1, 1);
    if (!RunLine(line + ">PRN")) RunScreenOneLine(line);
    FormFeed();
  } else {
    RunScreenOneLine(line);
  }
}

// What Directory - Display lists: the directory and the name or pattern typed.
std::string ListingOf(const EntryLine& l) {
  if (l.name.empty()) return l.path;
  return l.path + (l.path.empty() || l.path.back() == '\\' ? "" : "\\") + l.name;
}

void RunCommand(int c) {
  auto& t = cs();
  switch (c) {
    case 1: ClearForDos(); Parse(2); DiskCheck(); t.afterAction = 2; return;
    case 2:
    case 3:
      Parse(1);
      Parse(2);
      ClearForDos();
      RunScreenOneLine((c == 2 ? "DISKCOMP " : "DISKCOPY ") + Line(1).drive + " " + Line(2).drive + t.commandSwitches);
      t.afterAction = 2;
      return;
    case 4:
      ClearForDos();
      Parse(2);
      if (Line(2).drive != "A:" && Line(2).drive != "B:") Fail(11);
      RunScreenOneLine("FORMAT " + Line(2).drive + t.commandSwitches);
      t.afterAction = 2;
      return;
    case 5: SelectTrap(Trap::Drive); Parse(2); FreeSpace(); t.afterAction = 1; return;
    case 6: ClearForDos(); Parse(2); RunScreenOneLine("LABEL"); t.afterAction = 2; return;
    case 7: SetDate(); t.afterAction = 8; return;
    case 8: SetTime(); t.afterAction = 8; return;
    case 9:
    case 11: Parse(2); t.afterAction = 4; return;
    case 10: ClearForDos(); Parse(1); DirectoryListing(ListingOf(Line(1))); t.afterAction = 3; return;
    case 12: Parse(1); t.afterAction = 1; return;
    case 13: RenameDirectory(); t.afterAction = 1; return;
    case 14: ClearForDos(); Parse(2); Tree(); t.afterAction = 2; return;
    case 15: ClearForDos(); Parse(1); TypeFile(); t.afterAction = 3; return;
    case 16:
      t.afterAction = 5;
      if (!PrintTypedLine()) Fail(4);
      return;
    case 17: Parse(1); Parse(2); Attributes(); t.afterAction = 1; return;
    case 18:
    case 23:
    case 24:
    case 25: {
      Parse(1);
      if (c != 23) Parse(2);
      std::string line;
      if (c == 18) line = "BACKUP " + Source() + " " + Line(2).drive + t.commandSwitches;
      if (c == 23) line = "RECOVER " + Source() + Line(1).name;
      if (c == 24) line = "RENAME " + Source() + " " + Line(2).path;
      if (c == 25) line = "RESTORE " + Line(1).drive + " " + Target() + t.commandSwitches;
      ClearForDos();
      RunWithPause(line);
      t.afterAction = 2;
      return;
    }
    case 19:
    case 20:
      Parse(1);
      Parse(2);
      FailWhenSourceIsTarget();
      ClearForDos();
      RunWithPause((c == 19 ? "COMP " : "COPY ") + Source() + " " + Target() + (c == 20 ? t.commandSwitches : ""));
      t.afterAction = 2;
      return;
    case 21: Parse(1); Parse(2); DeleteMatching(); t.afterAction = 10; return;
    case 22:
      Parse(1);
      Parse(2);
      FailWhenSourceIsTarget();
      ClearForDos();
      MoveFiles();
      t.afterAction = 2;
      return;
    default: return;
  }
}

// Row 12 after a run that succeeded: a result stays; a command whose panel shows a
// warning or an Alt-key hint shows it again, unless a trap has shown its message there.
void FinishMessageRow(int c, bool messageShown) {
  const int status = S().sharedStatus;
  if (status > 0) return;
  if (c == 5 || c == 7 || c == 8) return;
  if (c == 4 || c == 20 || c == 21 || c == 22) {
    if (!messageShown) DrawMessageRow();
    return;
  }
  ResetMessageRow();
}

}  // namespace

std::string SpaceText(double bytes) {
  char text[16];
  if (bytes <= 999999999.0)
    std::snprintf(text, sizeof text, "%11s", Grouped(std::llround(bytes)).c_str());
  else
    std::snprintf(text, sizeof text, "%11s", (Grouped(std::llround(bytes / 1024)) + "K").c_str());
  return text;
}

bool RunSelectedCommand() {
  auto& s = S();
  auto& t = cs();
  const int c = s.commandNumber;
  s.functionKeysOff = 1;
  s.blankingSuspended = 1;
  t.afterAction = 0;
  s.sharedStatus = 0;
  t.errorNumber = 0;
  // Each run starts with its own traps' messages and its own switches.
  t.trapMessageShown = 0;
  t.commandSwitches.clear();
  SetTimer(false);
  s.idleSeconds = 0;
  ResetMessageRow();
  if (s.insertMode == 1) {
    s.insertMode = 0;
    const std::string& line = s.textTable[s.textIndex];
    const int offset = s.cursorColumn - s.fieldSlots[s.geometrySlot].column;
    EntryColours();
    PrintAt(s.cursorRow, s.cursorColumn, offset >= 0 && offset < static_cast<int>(line.size()) ? line.substr(offset, 1) : " ");
  }
  bool ran = true;
  if (s.printerEcho == 1 && (c == 1 || c == 10 || c == 14 || c == 15)) {
    int ready = 0;
    PrinterReady(1, ready);
    if (ready == 0) {
      t.errorNumber = 4;
      ShowShellError();
      s.sharedStatus = 1;
      t.afterAction = 6;
      ran = false;
    }
  }
  HiddenCursorAt(1, 1);
  if (ran) {
    try {
      SelectTrap(s.utilityScreen == 1 ? Trap::Device : s.utilityScreen == 3 ? Trap::Silent : Trap::None);
      RunCommand(c);
    } catch (const RunEnded&) {
    }
  }
  s.commandNumber = c;
  const bool messageShown = t.trapMessageShown == 5;

  RemoveTrap();
  if (s.pipeFilesUsed == 1) PipeFileCleanUp();
  if (c != 16) s.cursorColumn = 28;
  bool click = true;
  switch (t.afterAction) {
    case 2:
    case 3:
      RestoreShellScreen();
      UpdateDefaultPath();
      break;
    case 5:
    case 6:
      UpdateDefaultPath();
      click = false;
      break;
    case 8: break;
    case 9:
      RestoreShellScreen();
      ShowShellError();
      UpdateDefaultPath();
      click = false;
      break;
    default: UpdateDefaultPath(); break;
  }
  RestoreShellScreen();
  FinishMessageRow(c, messageShown || t.errorNumber > 0);
  if (s.idleMinutes > 0) SetTimer(true);
  t.setAttributesRequest = 0;
  s.functionKeysOff = 0;
  s.blankingSuspended = 0;
  EntryColours();
  return click;
}

void TemporaryDosExit() {
  auto& s = S();
  s.functionKeysOff = 1;
  s.blankingSuspended = 1;
  CapsLockOn();
  ClearForDos();
  const int extendedKey = s.extendedKey;
  s.extendedKey = kAltE;
  ShowSyntaxHelp();
  s.extendedKey = extendedKey;
  if (s.sharedStatus == 0) {
    PrintLine();
    SetColours(7, 0);
    Print("Enter ");
    SetColours(15, 0);
    Print("EXIT");
    SetColours(7, 0);
    Print(" to return to DOS VORN");
    RunInteractive();
  }
  RestoreShellScreen();
  // Back where the shell's row 3 says the next command runs.
  ReturnToDefaultPath();
  s.functionKeysOff = 0;
  s.blankingSuspended = 0;
}

}  // namespace vorn::shell
