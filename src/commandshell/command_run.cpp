/*
 * Runs the command chosen in the DOS command shell and opens the temporary DOS prompt.
 * RunSelectedCommand clears the results of the last run, checks the printer where output goes to
 * it, and hands over to RunCommand, which parses the entry lines and then builds a DOS command
 * line or calls the routine that does the work. What happened travels in shared state:
 * errorNumber, sharedStatus and afterAction, which picks the clean-up. A run that stops early
 * throws RunEnded, caught in one place, so trap, timer and function keys are put back on that way
 * out too.
 */
#include "commandshell/command_run.h"

#include "commandshell/command_screen.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/entry_parse.h"
#include "commandshell/error_traps.h"
#include "commandshell/printing.h"
#include "commandshell/run_support.h"
#include "commandshell/shell_work.h"
#include "commandshell/syntax_help.h"
#include "services/command_interpreter.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/video.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

using namespace services::scan;

ShellState& S() { return shellState(); }

// The parser reports through sharedStatus, and a positive value goes on to Fail.
// RunSelectedCommand zeroes the status before each run, so an old one cannot count here.
void Parse(int f) {
  ParseEntryLine(f);
  if (S().sharedStatus > 0) Fail(S().sharedStatus);
}

// A screen-1 command line whose start failed: the screen comes back with message 5.
[[noreturn]] void ScreenOneLineFailed() {
  // errorNumber and afterAction have to be set before the throw, because RunSelectedCommand reads
  // them after catching RunEnded. The throw also skips the caller's own afterAction = 2, which
  // would replace the 9.
  auto& t = commandShellState();
  RestoreShellScreen();
  t.errorNumber = 5;
  t.afterAction = 9;
  throw RunEnded{};
}

// A failed start throws, so callers need no check of their own and the pause is reached only after
// a start that worked.
void RunScreenOneLine(const std::string& line) {
  if (!RunLine(line)) ScreenOneLineFailed();
  RunPause();
}

// Unlike RunScreenOneLine, a failed start only skips the pause; the caller goes on and sets its
// usual afterAction.
void RunWithPause(const std::string& line) {
  if (RunLine(line)) RunPause();
}

void FailWhenSourceIsTarget() {
  if (Source() == Target()) Fail(6);
}


// The existence test comes before any output is started. On paper the text goes straight to PRN
// and ends with a form feed; on the screen MORE pages it and a pause keeps the last page readable.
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
  // With drive C: and switches /F the screen gets TREE C:/F|MORE and the printer TREE C:/F>PRN.
  const std::string line = "TREE " + Line(2).drive + commandShellState().commandSwitches;
  if (s.printerEcho == 1) {
    RunLine(line + ">PRN");
    FormFeed();
  } else {
    RunWithPause(line + "|MORE");
  }
}

void DiskCheck() {
  auto& s = S();
  const std::string line = "CHKDSK " + Line(2).drive + Line(2).path + commandShellState().commandSwitches;
  // A start that fails shows its message once, when the shell screen is back.
  SelectTrap(Trap::Silent);
  // The printer branch repeats the failure handling of RunScreenOneLine, because it ends with a
  // form feed where that function would pause.
  if (s.printerEcho == 1) {
    ShowBanner(s.generatingPrintLinesText);
    HiddenCursorAt(1, 1);
    if (!RunLine(line + ">PRN")) ScreenOneLineFailed();
    FormFeed();
  } else {
    RunScreenOneLine(line);
  }
}

// What Directory - Display lists: the directory and the name or pattern typed.
std::string ListingOf(const EntryLine& l) {
  // Path C:\SRC and name *.TXT give C:\SRC\*.TXT. A path that already ends in a backslash, such as
  // C:\, gets no second one, and an empty path leaves the bare name, which DOS looks up in the
  // current directory.
  if (l.name.empty()) return l.path;
  return l.path + (l.path.empty() || l.path.back() == '\\' ? "" : "\\") + l.name;
}

// Each known case sets afterAction, the number that tells RunSelectedCommand how to put the screen
// and path back. An unknown number does nothing and leaves it 0.
void RunCommand(int c) {
  auto& t = commandShellState();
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
      // Only A: and B: are accepted for formatting; any other drive goes to Fail(11) ahead of the
      // FORMAT line.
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
      // Set before the work here, while the other cases set it afterwards, so 5 is already in
      // place when printing fails.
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
      // The switches go to COPY only; COMP gets just the two paths.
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
  // A positive status leaves row 12 exactly as it stands.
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

bool RunSelectedCommand() {
  auto& s = S();
  auto& t = commandShellState();
  const int c = s.commandNumber;
  // Function keys and screen blanking stay off until the end of the run, so neither can draw over
  // the output or change the selected command halfway.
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
    // Leaving insert mode repaints the character under the cursor in entry colours. With the field
    // at column 28 and the cursor at 30 the offset is 2, the third character; an offset outside
    // the line prints a blank.
    const int offset = s.cursorColumn - s.fieldSlots[s.geometrySlot].column;
    EntryColours();
    PrintAt(s.cursorRow, s.cursorColumn, offset >= 0 && offset < static_cast<int>(line.size()) ? line.substr(offset, 1) : " ");
  }
  bool ran = true;
  // These four commands send their output to the printer while the echo is on, so a printer that
  // is not ready stops them before anything runs.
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
      // The trap follows the screen: Device on 1, None on 2, Silent on 3. Single commands may
      // select another one later, as 1 and 5 do.
      SelectTrap(s.utilityScreen == 1 ? Trap::Device : s.utilityScreen == 3 ? Trap::Silent : Trap::None);
      RunCommand(c);
    } catch (const RunEnded&) {
    }
  }
  // Written back because the message row functions called below read commandNumber, not c.
  s.commandNumber = c;
  const bool messageShown = t.trapMessageShown == 5;

  RemoveTrap();
  if (s.pipeFilesUsed == 1) PipeFileCleanUp();
  // The typing line of command 16 keeps its cursor column; the other commands go back to the first
  // column of the entry line.
  if (c != 16) s.cursorColumn = 28;
  bool click = true;
  // The default case takes 0, 1, 4 and 10. Value 8, from the date and time commands, is the only
  // one that skips UpdateDefaultPath.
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
  // The request from Alt A holds for one run; left set, it would carry over to the next Enter.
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
  // ShowSyntaxHelp runs with Alt E in extendedKey, and the caller's value comes back right after
  // it. If it leaves a status other than 0, no prompt is started, but screen and path are still
  // restored.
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

}  // namespace vorn::commandshell
