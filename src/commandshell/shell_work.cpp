// The work the DOS command shell does itself instead of through a DOS command line.
#include "commandshell/shell_work.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "commandshell/command_screen.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/command_tables.h"
#include "commandshell/entry_parse.h"
#include "commandshell/error_traps.h"
#include "commandshell/run_support.h"
#include "platform/dos_error.h"
#include "services/dos_files.h"
#include "services/dos_operations.h"
#include "services/dos_services.h"
#include "services/video.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

ShellState& S() { return shellState(); }

// A comma goes in wherever the digits still to come are a multiple of three: in 1234567 before the
// second digit (6 left) and the fifth (3 left), giving "1,234,567". n must not be negative, as the
// sign would be counted as a digit.
std::string Grouped(long long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string SpaceText(double bytes) {
  // Bytes while they fit; then K, M or G, whichever first fits the eleven columns.
  std::string figure = Grouped(std::llround(bytes));
  for (const char* unit : {"K", "M", "G"}) {
    if (figure.size() <= 11) break;
    bytes /= 1024;
    figure = Grouped(std::llround(bytes)) + unit;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%11s", figure.c_str());
  return text;
}

void FreeSpace() {
  int available = 0, total = 0, bytesPerSector = 0, sectorsPerCluster = 0;
  DiskFreeSpace(Line(2).text, available, total, bytesPerSector, sectorsPerCluster);
  // A negative cluster size is the sign that the query failed. The trap in force decides what is
  // shown, and row 12 gets no figures.
  if (sectorsPerCluster < 0) {
    TrapFailure(static_cast<int>(platform::DosError::InvalidDrive));
    return;
  }
  // Calculated in double because 65536 clusters of 32768 bytes already make 2147483648, one more
  // than a 32-bit int can hold.
  const double cluster = static_cast<double>(bytesPerSector) * sectorsPerCluster;
  EntryColours();
  PrintAt(12, 28, Padded(0, " Free Space  " + SpaceText(available * cluster) + "   Total Space  " +
                                SpaceText(total * cluster)));
}

// The clock is read back and compared with the typed text, so a date counts as set only if it
// returns in the same form. The date trap merely notes a message number; it is the comparison that
// ends the run.
void SetDate() {
  SelectTrap(Trap::Date);
  const std::string typed = S().textTable[kSecondEntryLine].substr(0, 8);
  if (int e = SetDateText(typed); e != 0) TrapFailure(e);
  const std::string date = DateText();
  // Drops the century: "01-15-1990" becomes "01-15-90", the eight characters that were typed.
  const std::string shown = date.substr(0, 6) + date.substr(8, 2);
  if (shown != typed) Fail(16);
  EntryColours();
  PrintAt(12, 28, std::string(16, ' ') + "New Date is " + shown + std::string(16, ' '));
}

void SetTime() {
  SelectTrap(Trap::Time);
  std::string typed = S().textTable[kSecondEntryLine].substr(0, 9);
  // Makes sure that the ninth character, the place of the "P", exists even when the line is
  // shorter.
  typed.resize(9, ' ');
  const int hour = std::atoi(typed.substr(0, 2).c_str());
  // "02:30:00P" becomes "14:30:00"; an hour of 13 or more is taken as 24-hour time and the "P" is
  // ignored.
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

// Borrows the parse of command 9 to check the old directory and make it current, then renames it
// from its parent. commandNumber must be 13 again before any Fail, because Fail throws and the
// steps after the run go by that number.
void RenameDirectory() {
  auto& s = S();
  s.commandNumber = 9;
  ParseEntryLine(1);
  s.commandNumber = 13;
  if (s.sharedStatus > 0) Fail(6);
  std::string newName = TrimBlanks(s.textTable[kSecondEntryLine]);
  // The limit of eight counts everything typed, including a dot and an extension. A drive is
  // refused because the directory stays where it is.
  if (newName.size() > 8 || (newName.size() > 1 && newName[1] == ':')) Fail(3);
  std::string old = Line(1).path;
  if (!old.empty() && old[0] == '\\') old.erase(0, 1);
  if (!newName.empty() && newName[0] == '\\') newName.erase(0, 1);
  // A root directory has no parent in which it could be renamed.
  if (old.empty()) Fail(8);
  // A directory cannot be renamed while it is current. From the parent both names can be bare, so
  // "DATA\SUB" is cut to "SUB" below.
  ChangeDirectory("..");
  const size_t last = old.rfind('\\');
  if (last != std::string::npos) old.erase(0, last + 1);
  int status = 0;
  RenameEntry(old, newName, status);
  if (status != 0) Fail(3);
  // Going back in under the new name lets UpdateDefaultPath take the renamed directory as the
  // default path.
  ChangeDirectory(newName);
}

void Attributes() {
  auto& s = S();
  auto& t = commandShellState();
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
    s.textTable[kFirstEntryLine] = Padded(0, std::string(1, letter));
    EntryColours();
    PrintAt(21, 28, s.textTable[kFirstEntryLine]);
    return;
  }
  switch (s.textTable[kFirstEntryLine][0]) {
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
  // An error after at least one deletion is not reported; the trap's message 2 is for a pattern
  // that deleted nothing.
  if (int e = DeleteFiles(pattern, deleted); e != 0 && deleted == 0) TrapFailure(e);
}

// The name a file of the source gets at the target: in a target directory its own
// name, else the target name with its "?" and "*" filled from the source name.
static std::string TargetNameFor(const std::string& target, const std::string& name) {
  int attributes = 0;
  ReadAttributes(target, attributes);
  if (target.empty() || target.back() == '\\' || target.back() == ':') return target + name;
  // The test for a negative value is needed because -1, the sign of a failed read, has the 0x10
  // bit set as well and would pass for a directory.
  if (attributes >= 0 && (attributes & 0x10)) return target + "\\" + name;
  // Without a separator split is npos, and npos + 1 wraps to 0, so the directory is empty and the
  // whole target is the pattern.
  const size_t split = target.find_last_of("\\:");
  const std::string directory = target.substr(0, split + 1), pattern = target.substr(split + 1);
  // "*" takes the rest of the source name from the same position, "?" one character or nothing if
  // the name is too short: "B*.BAK" for "ALPHA.TXT" gives "BLPHA.BAK".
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

// File - Move: the copy, then every source file whose copy has arrived whole at the
// target; a file that is its own target is never deleted.
void MoveFiles() {
  const std::string source = Source();
  const size_t split = source.find_last_of("\\:");
  const std::string sourceDirectory = source.substr(0, split + 1);
  const std::vector<std::string> names = FileNames(source);
  if (!RunLine("COPY " + source + " " + Target() + commandShellState().commandSwitches)) return;
  std::vector<std::pair<std::string, std::string>> copies;
  for (const std::string& name : names) copies.emplace_back(sourceDirectory + name, TargetNameFor(Target(), name));
  const std::vector<bool> arrived = CompleteCopies(copies);
  for (size_t i = 0; i < copies.size(); ++i)
    if (arrived[i]) DeleteDosFile(copies[i].first);
  RunPause();
}

}  // namespace vorn::commandshell
