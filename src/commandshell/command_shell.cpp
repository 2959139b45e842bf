/*
 * Runs the key loop of the DOS command shell. DosCommandShell sets up the state and first screen,
 * then for each key selects a command, runs it, changes the screen, serves an Alt key or passes
 * the key to the field editor. The flag click carries over to the next pass and decides whether it
 * starts with the key click. The loop ends only through LeaveShell, which leaves in extendedKey 0
 * for Escape or the scan code of the file manager key pressed.
 */
#include "commandshell/command_shell.h"

#include <string>

#include "commandshell/command_run.h"
#include "commandshell/command_screen.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/command_tables.h"
#include "commandshell/error_traps.h"
#include "commandshell/printing.h"
#include "commandshell/run_support.h"
#include "commandshell/syntax_help.h"
#include "input/edit_field.h"
#include "input/entry_setup.h"
#include "platform/site.h"
#include "services/dos_operations.h"
#include "services/keys.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/key_input.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::commandshell {

using namespace shellcore;
using namespace input;

using namespace vorn::services;

namespace {

using namespace services::scan;

// These are the Alt keys that the message row offers for commands 18, 20, 21 and 22.
bool IsFileManagerKey(int scan) { return scan == kAltD || scan == kAltC || scan == kAltB || scan == kAltM; }

void ShowCapsIndicator() {
  auto& s = shellState();
  auto& t = commandShellState();
  // Only screen 2 has the indicator, and nothing is drawn while a run or panel has the function
  // keys off.
  if (s.utilityScreen != 2 || s.functionKeysOff != 0) return;
  s.blankingSuspended = 1;
  const int on = (KeyboardFlags() & kCapsLockFlag) ? 1 : 0;
  if (on != t.capsShown) {
    HeaderColours();
    // The literal is split because C and A are hex digits and would otherwise be read as part of
    // the \x04 escape. Both texts are five characters long, so the blanks erase the word
    // completely.
    PrintAt(1, 1, on ? "\x04" "CAPS" : "     ");
    EntryColours();
    t.capsShown = on;
  }
  s.blankingSuspended = 0;
}

void SelectCommand() {
  auto& s = shellState();
  auto& t = commandShellState();
  t.previousCommand = s.commandNumber;
  // F3 on screen 2 is 16 + 3 - 8 = command 11. The old number must be saved first, since the panel
  // uses it to remove the highlight.
  s.commandNumber = 8 * s.utilityScreen + s.functionKeyPressed - 8;
  ShowCommandPanel();
  t.selectedCommandItem = s.functionKeyPressed;
  s.functionKeyPressed = 0;
}

void ChangeScreen(int step) {
  auto& s = shellState();
  // The redraw wipes the indicator, so it counts as not shown and is drawn again if Caps Lock is
  // on.
  commandShellState().capsShown = 0;
  s.utilityScreen += step;
  s.insertMode = 0;
  DrawCommandScreen();
  ShowCommandPanel();
  // The entry cursor first, so that the new screen is whole while the tone sounds.
  Locate(s.cursorRow, s.cursorColumn, true);
  Tone(37, 0.1);
}

void LeaveShell(int scan) {
  auto& s = shellState();
  auto& t = commandShellState();
  SetFunctionKeyTraps(false);
  s.commandNumber = 0;
  t.previousCommand = 0;
  s.functionKeyPressed = 0;
  s.functionKeysOff = 0;
  s.blankingSuspended = 0;
  s.entryMode = 0;
  t.selectedCommandItem = 0;
  s.insertMode = 0;
  t.setAttributesRequest = 0;
  t.afterAction = 0;
  RemoveTrap();
  // Only Escape goes back to the home directory, with the Ignore trap set during the change; a
  // file manager key leaves the current directory as it is.
  if (scan == 0) {
    SelectTrap(Trap::Ignore);
    ChangeToPath(s.homeDirectory);
    RemoveTrap();
  }
  s.extendedKey = scan;
}

void EnterShell() {
  auto& s = shellState();
  SetEntryTemplates();
  s.typingNoticeText = Tables().printerTopOfForm;
  // A fresh state has to be in place before drawing, because DrawCommandScreen writes the selected
  // item into it.
  commandShellState() = CommandShellState{};
  ChangeToPath(s.defaultPath);
  DrawCommandScreen();
  ShowCommandPanel();
}

}  // namespace

CommandShellState& commandShellState() {
  // One state for the whole program, created on first use and reset by EnterShell.
  static CommandShellState state;
  return state;
}

void DosCommandShell() {
  auto& s = shellState();
  auto& t = commandShellState();
  EnterShell();
  bool click = true;
  for (;;) {
    EntryColours();
    if (click) KeyClick();
    click = false;
    s.extendedKey = 0;
    s.sharedStatus = 0;
    Locate(s.cursorRow, s.cursorColumn, s.screenBlanked == 0);
    // Before the wait too: what a screen change or a run did to Caps Lock shows at once;
    // a change during the wait ends it (the keyboard reports no key), and shows next.
    ShowCapsIndicator();
    // As typed: the field editor upper-cases what it takes, the typing line keeps case.
    s.keyText = ReadKeyAsTyped();
    ShowCapsIndicator();
    // A function key that arrived while the keys were off is dropped, not kept for later.
    if (s.functionKeysOff == 1) s.functionKeyPressed = 0;
    if (s.functionKeyPressed != 0) {
      SelectCommand();
      if (s.sharedStatus > 0) {
        click = true;
        continue;
      }
    }
    if (s.keyText.empty()) continue;
    WakeScreen();
    // Tested again because the key may have been used up in waking the screen.
    if (s.keyText.empty()) continue;
    if (s.keyText == "\r" && t.selectedCommandItem > 0) {
      click = RunSelectedCommand();
      continue;
    }
    if (s.keyText == "\x1b") return LeaveShell(0);
    // A two-character text is an extended key with its scan code second. The cast keeps codes
    // above 127 positive.
    if (s.keyText.size() == 2) s.extendedKey = static_cast<unsigned char>(s.keyText[1]);
    const int scan = s.extendedKey;
    if (IsFileManagerKey(scan)) return LeaveShell(scan);
    switch (scan) {
      case kAltE:
        // A site that keeps its users from the DOS prompt refuses the exit.
        if (!platform::DosPromptAllowed()) {
          ErrorBeep();
          continue;
        }
        TemporaryDosExit();
        click = true;
        continue;
      case kAltA:
        if (s.textTable[kFirstEntryLine].empty() || s.textTable[kFirstEntryLine][0] != ' ') {
          t.setAttributesRequest = 1;
          click = RunSelectedCommand();
        } else {
          click = true;
        }
        continue;
      case kAltF:
        PrinterFormFeed();
        click = s.sharedStatus > 0;
        continue;
      case kAltH:
        ShowSyntaxHelp();
        click = s.sharedStatus > 0;
        continue;
      case kAltL:
        FeedPrinterLines();
        click = s.sharedStatus > 0;
        continue;
      case kPgUp:
      case kPgDn:
        ChangeScreen(scan == kPgUp ? -1 : 1);
        continue;
      default: break;
    }
    // On screens where Alt P or Alt S has no use, the key goes on to the field editor.
    if (scan == kAltP && s.utilityScreen != 3) {
      TogglePrinterEcho();
      continue;
    }
    if (scan == kAltS && s.utilityScreen == 2) {
      CycleSortKey();
      continue;
    }
    EditField();
    // The status has to be read here, as the next pass sets it back to 0.
    click = s.sharedStatus > 0;
  }
}

}  // namespace vorn::commandshell
