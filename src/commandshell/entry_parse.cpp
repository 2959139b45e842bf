#include "commandshell/entry_parse.h"

#include "commandshell/command_shell_state.h"
#include "commandshell/error_traps.h"
#include "commandshell/run_support.h"
#include "services/dos_operations.h"
#include "services/dos_services.h"
#include "services/typed_text.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

struct Parse {
  int c;
  int f;
  EntryLine& line;
  bool ended = false;  // the parse has ended (accepted or failed)
};

void Fail(Parse& p, int message) {
  shellState().sharedStatus = message;
  p.ended = true;
}

// "C:\" gives "C:\*.*" and "C:\DATA" gives "C:\DATA\*.*", so a root does not get a doubled
// backslash.
std::string WithAllFiles(const std::string& path) { return path + (!path.empty() && path.back() == '\\' ? "*.*" : "\\*.*"); }

// An empty line: a failure, the end of the parse, or a text to go on with.
void FillEmptyLine(Parse& p) {
  const int c = p.c, f = p.f;
  std::string& text = p.line.text;
  auto fill = [&](const std::string& t) { text = t; };
  switch (c) {
    case 1: return Fail(p, 7);
    case 2:
    case 3: return Fail(p, 11);
    case 4:
    case 6: return Fail(p, 11);
    case 9:
      if (f == 1) {
        p.line.path = DefaultDirectory();
        p.ended = true;
        return;
      }
      return fill(DefaultDrive() + "\\");
    case 10: return fill(shellState().defaultPath);
    case 11:
    case 12: return Fail(p, 6);
    case 15: return Fail(p, 7);
    case 17:
      if (f == 2) return Fail(p, 7);
      if (commandShellState().setAttributesRequest == 1) return Fail(p, 12);
      return;
    case 18: return fill(f == 1 ? WithAllFiles(shellState().defaultPath) : DefaultDrive());
    case 19:
    case 20:
    case 22: return fill(WithAllFiles(shellState().defaultPath));
    case 21:
      if (f == 2) return Fail(p, 7);
      return;
    case 23: return Fail(p, 7);
    case 24: return Fail(p, f == 1 ? 7 : 1);
    case 25: return fill(f == 1 ? DefaultDrive() : WithAllFiles(shellState().defaultPath));
    default: return;  // 5 and 14: the default drive
  }
}

// Switches: everything from the first "/" on; a final "/P" goes (Directory - Display
// adds its own).
void SplitOptions(Parse& p) {
  std::string& text = p.line.text;
  const size_t slash = text.find('/');
  std::string switches = slash == std::string::npos ? std::string() : text.substr(slash);
  if (switches.size() >= 2 && switches.compare(switches.size() - 2, 2, "/P") == 0) switches.resize(switches.size() - 2);
  commandShellState().commandSwitches = switches;
  if (slash != std::string::npos) text.resize(slash);
}

void SplitPathAndName(Parse& p) {
  const int c = p.c;
  EntryLine& l = p.line;
  const std::string& text = l.text;
  const size_t last = text.rfind('\\');
  std::string directory = last == std::string::npos ? std::string() : text.substr(0, last + 1);
  l.name = last == std::string::npos ? text : text.substr(last + 1);
  if (c >= 9 && c <= 12) {
    directory = text;
    l.name.clear();
  }
  if (c > 9 && c != 17 && directory.empty()) directory = DefaultDirectory();
  if (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  if (!directory.empty() && directory[0] != '\\' && !(c >= 9 && c <= 12)) directory = "\\" + directory;
  l.path = directory;
  if (p.f == 2 && c > 16 && l.name.empty()) l.name = commandShellState().lines[1].name;
  if (c == 1) {
    l.path = text;
    l.name.clear();
  } else if ((c >= 2 && c <= 6) || c == 14) {
    l.path.clear();
    l.name.clear();
  } else if (c == 17 && last == std::string::npos) {
    l.path.clear();
  }
}

// The parameter is unsigned so that characters above 127 do not turn negative and count as control
// characters. "*" and "?" are not in the list, so patterns pass.
bool IsForbiddenInName(unsigned char ch) {
  static const std::string kForbidden = "/\\[]:|\"<>+=;,";
  return ch < ' ' || kForbidden.find(static_cast<char>(ch)) != std::string::npos;
}

// Holds the name to the 8.3 form, measured at the last dot: "REPORT.TXT" passes, while
// "REPORT.TEXT" fails with four characters after the dot and "*.TXT" fails because "*" alone
// stands before it.
void CheckFileName(Parse& p) {
  EntryLine& l = p.line;
  const std::string& name = l.name;
  for (unsigned char ch : name)
    if (IsForbiddenInName(ch)) return Fail(p, 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    if (name.size() > 8) return Fail(p, 1);
  } else if (name.size() - dot - 1 > 3 || name.size() > 12 || dot == 0 || name.substr(0, dot) == "*" || dot > 8) {
    return Fail(p, 1);
  }
  // The backslash lets path and name be joined directly, "\DATA" and "\A.TXT"; the root already
  // ends in one. Commands 15 and 17 keep the bare name, as DirectoryStep makes their directory
  // current.
  if (p.c != 15 && p.c != 17 && !l.path.empty() && l.path != "\\") l.name = "\\" + l.name;
}

void BuildFilePath(Parse& p) {
  const int c = p.c, f = p.f;
  EntryLine& l = p.line;
  const std::string& text = l.text;
  const std::string directory = DefaultDirectory();
  if (text.empty()) {
    l.path = WithAllFiles(directory);
  } else if (text.find('\\') == std::string::npos && !(c == 24 && f == 2)) {
    l.path = directory + (directory.back() == '\\' ? "" : "\\") + text;
  } else {
    l.path = text[0] == '\\' ? text : "\\" + text;
  }
  if (c == 24 && f == 2 && text.find('\\') != std::string::npos) return Fail(p, 1);
  if ((c == 18 || c == 25) && f == 2 && l.drive == commandShellState().lines[1].drive) return Fail(p, 11);
  if (text.empty() && ((f == 2 && (c == 18 || c == 20 || c == 22)) || (f == 1 && c == 25))) l.path = "\\";
  if (c == 24 && f == 2 && !l.path.empty() && l.path[0] == '\\') l.path.erase(0, 1);
}

// Takes a typed drive off the line: selects it, and checks that it exists and is ready.
void TakeDrive(Parse& p) {
  const int c = p.c;
  EntryLine& l = p.line;
  if (l.text.size() < 2 || l.text[1] != ':') {
    l.drive = DefaultDrive();
    return;
  }
  l.drive = l.text.substr(0, 2);
  const char letter = l.text[0];
  if ((c == 2 || c == 3 || c == 4) && letter != 'A' && letter != 'B') return Fail(p, 11);
  if (c != 4) {
    // Whether the drive exists is told by reading the current drive back after the change: if it
    // is not the typed letter, the change did not take. Command 4 skips both this and the ready
    // check.
    if (l.drive != DefaultDrive()) {
      ChangeDrive(l.drive);
      int drive = 0;
      CurrentDrive(drive);
      if (drive != letter) return Fail(p, 11);
    }
    int ready = 0;
    DriveReady(l.drive, ready);
    if (ready == 0) return Fail(p, 5);
  }
  l.text.erase(0, 2);
}

// Entering (or making and entering) the directory the line names.
void DirectoryStep(Parse& p) {
  const int c = p.c;
  EntryLine& l = p.line;
  auto& s = shellState();
  if (c == 11) {
    SelectTrap(Trap::MakeDirectory);
    if (int e = MakeDirectory(l.path); e != 0) {
      TrapFailure(e);
    } else if (int e2 = ChangeDirectory(l.path); e2 != 0) {
      TrapFailure(e2);
    }
  } else if (c == 9 || c == 15 || c == 17) {
    SelectTrap(Trap::Path);
    if (!l.path.empty() && l.path != DefaultDirectory())
      if (int e = ChangeDirectory(l.path); e != 0) TrapFailure(e);
  }
  if (s.sharedStatus > 0) p.ended = true;
}

void RemoveDirectoryStep(Parse& p) {
  auto& s = shellState();
  EntryLine& l = p.line;
  SelectTrap(Trap::RemoveDirectory);
  if (l.path == "\\") return Fail(p, 8);
  if (!l.path.empty() && l.path[0] == '\\')
    if (int e = ChangeDirectory(l.path); e != 0) return TrapFailure(e);
  UpdateDefaultPath();
  if (s.sharedStatus > 0) return;
  SelectTrap(Trap::RemoveDirectory);
  if (int e = ChangeDirectory(".."); e != 0) return TrapFailure(e);
  if (int e = RemoveDirectory(l.path); e != 0) TrapFailure(e);
}

}  // namespace

std::string DefaultDrive() { return shellState().defaultPath.substr(0, 2); }
std::string DefaultDirectory() { return shellState().defaultPath.size() > 2 ? shellState().defaultPath.substr(2) : "\\"; }

// "  AB " has its first non-blank at 2 and its last at 3, so 3 - 2 + 1 = 2 characters are kept. A
// text of blanks alone gives an empty one.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void ParseEntryLine(int f) {
  auto& s = shellState();
  const int c = s.commandNumber;
  Parse p{c, f, commandShellState().lines[f]};
  EntryLine& l = p.line;
  s.sharedStatus = 0;
  l.text = TrimBlanks(s.textTable[f == 1 ? kFirstEntryLine : kSecondEntryLine]);
  if (!services::FitsCommandLine(l.text)) return Fail(p, 1);
  if (l.text.size() == 2 && c > 8 && l.text[1] == ':') l.text += "\\";
  if (l.text.size() > 2 && c > 16 && l.text[1] == ':' && l.text[2] != '\\') l.text.insert(2, "\\");
  l.drive.clear();
  l.path.clear();
  l.name.clear();
  if (l.text.empty())
    FillEmptyLine(p);
  else
    SplitOptions(p);
  if (p.ended || s.sharedStatus > 0) return;

  if (((c >= 1 && c <= 6) || c == 14) && l.text.size() == 1) return Fail(p, 11);
  TakeDrive(p);
  if (p.ended) return;
  if (c == 9 && l.text.empty()) {
    l.path = "\\";
    return;
  }
  if (c < 18 || c == 21) SplitPathAndName(p);
  if (c > 17 && c != 21)
    BuildFilePath(p);
  else if (c != 1 && c != 10 && !l.name.empty())
    CheckFileName(p);
  if (p.ended || s.sharedStatus > 0) return;
  if (c < 9 || (c > 17 && c != 21)) return;
  DirectoryStep(p);
  if (p.ended) return;
  if (c == 12) RemoveDirectoryStep(p);
}

}  // namespace vorn::commandshell
