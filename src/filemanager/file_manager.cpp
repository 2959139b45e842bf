// The file manager's procedure: its start, its key loop with the cursor and page keys,
// and its end on Escape.
#include "filemanager/file_manager.h"

#include <string>

#include "filemanager/manager_state.h"
#include "input/edit_field.h"
#include "input/entry_key.h"
#include "services/dos_services.h"
#include "services/keys.h"
#include "services/video.h"
#include "shellcore/events.h"
#include "shellcore/key_input.h"
#include "shellcore/screen_services.h"

namespace vorn::filemanager {

using namespace shellcore;
using namespace input;
namespace {

using namespace services::scan;
constexpr int kEnter = 13, kEscape = 27;
// The key text is upper-cased as a whole, its scan code too: Ctrl+End (117), Ctrl+PgDn
// (118) and Ctrl+Home (119) arrive as 85, 86 and 87.
constexpr int kUpperCtrlEnd = 85, kUpperCtrlPgDn = 86, kUpperCtrlHome = 87;

// What the key loop does after a key.
enum class Next {
  Click,        // back to its start: the key click (unless skipClick), then a key
  IdleMessage,  // the idle message line again (unless skipClick), then a key, no click
  NextKey,      // straight to the next key
};

bool InEntry() { return shellState().textIndex > 1000; }

void ToEntry(int textIndex, int row) {
  ShellState& s = shellState();
  s.fieldSlot = textIndex == kNameEntry ? 18 : 17;
  s.textIndex = textIndex;
  s.cursorRow = row;
  s.cursorColumn = 24;
}

void ToListing(int textIndex, int row) {
  ShellState& s = shellState();
  s.textIndex = textIndex;
  s.cursorRow = row;
  s.cursorColumn = 47;
}

void Tick() { services::Tone(37, 0.1); }

// It clicks by itself and therefore returns NextKey; Click would sound twice.
Next Refused() {
  KeyClick();
  return Next::NextKey;
}

// Up and Down walk path entry, name entry, the page's rows and the target entry.
Next MoveCursor(int key) {
  ShellState& s = shellState();
  const int first = kLinesPerPage * managerState().listPage - 10;
  const bool up = key == kUp;
  switch (s.textIndex) {
    case kPathEntry:
      if (up) return Refused();
      ToEntry(kNameEntry, 5);
      break;
    case kNameEntry:
      if (up)
        ToEntry(kPathEntry, 3);
      else
        ToListing(first, 9);
      break;
    case kTargetEntry:
      if (!up) return Refused();
      ToListing(first + 10, 19);
      break;
    default:
      if (up && s.cursorRow <= 9) {
        ToEntry(kNameEntry, 5);
      } else if (!up && s.cursorRow >= 19) {
        if (managerState().fileOperation == kDelete) return Refused();
        ToEntry(kTargetEntry, 23);
      } else {
        ToListing(s.textIndex + (up ? -1 : 1), s.cursorRow + (up ? -1 : 1));
      }
  }
  Tick();
  return Next::IdleMessage;
}

Next Page(int step) {
  ManagerState& m = managerState();
  m.listPage += step;
  if (m.listPage >= 1 && m.fileCount + 10 >= kLinesPerPage * m.listPage) {
    DrawPage();
  } else {
    ShowBlinkingMessage(kEndOfDirectory);
    KeyClick();
    m.listPage -= step;
    m.skipClick = 1;
  }
  Tick();
  return Next::IdleMessage;
}

void NextSort() {
  ShellState& s = shellState();
  s.sortKey = s.sortKey >= 5 ? 0 : s.sortKey + 1;
  managerState().sortActive = s.sortKey > 0 ? 1 : 0;
  DrawSortKey();
  InvalidateListing();
}

Next Edit() {
  ShellState& s = shellState();
  const int key = s.extendedKey;
  EditField();
  if (s.sharedStatus > 0) return Next::Click;
  if (s.entryChanged == 1) {
    InvalidateListing();
    const bool cursorOnly = key == kHome || key == kEnd || key == kLeft || key == kRight;
    if (managerState().treeBlanked == 0 && s.textIndex == kPathEntry && !cursorOnly) BlankTreeWindow();
  }
  return Next::IdleMessage;
}

// The keys acted on even before a blanked screen is woken.
bool IsImmediate(int key) {
  return key == kF1 || key == kF2 || key == kF3 || key == kCtrlPgUp || key == kUpperCtrlPgDn;
}

Next ImmediateKey(int key) {
  ShellState& s = shellState();
  switch (key) {
    case kF1:
      if (s.entryChanged != 0) return Refused();
      return TagOrUntag() ? Next::IdleMessage : Next::NextKey;
    case kF2: OldTree(); return Next::Click;
    case kF3: NewTree(); return Next::Click;
    default: MoveInTree(key == kUpperCtrlPgDn ? 1 : -1); return Next::NextKey;
  }
}

Next OtherKey() {
  ShellState& s = shellState();
  const int key = s.extendedKey;
  if (key == 0) {
    if (s.keyText[0] == kEnter) {
      if (s.entryChanged != 0) return Refused();
      ExecuteOperation();
      return Next::Click;
    }
    return InEntry() ? Edit() : Refused();
  }
  switch (key) {
    case kAltR:
      BlankListingArea();
      Reload();
      return Next::Click;
    case kAltS: NextSort(); return Next::NextKey;
    case kAltC: ChooseOperation(kCopy); return Next::Click;
    case kAltD: ChooseOperation(kDelete); return Next::Click;
    case kAltM: ChooseOperation(kMove); return Next::Click;
    case kAltB: ChooseOperation(kBackUp); return Next::Click;
    case kUp:
    case kDown: return MoveCursor(key);
    case kPgUp:
    case kPgDn:
      if (s.entryChanged == 0) return Page(key == kPgUp ? -1 : 1);
      break;
    case kUpperCtrlEnd:
      if (managerState().fileOperation == kDelete) break;
      ToEntry(kTargetEntry, 23);
      return Next::IdleMessage;
    case kUpperCtrlHome: ToEntry(kPathEntry, 3); return Next::IdleMessage;
    default: break;
  }
  return InEntry() ? Edit() : Refused();
}

// In an entry, an extended key other than Ins ends insert mode first.
void EndInsertMode() {
  ShellState& s = shellState();
  if (!InEntry() || s.extendedKey == 0 || s.extendedKey == kIns || s.insertMode == 0) return;
  s.insertMode = 0;
  std::string text = s.textTable[s.textIndex];
  text.resize(s.textIndex == kNameEntry ? 12 : 56, ' ');
  const int offset = s.cursorColumn - 24;
  services::SetColours(s.entryForeground, s.entryBackground);
  services::Locate(s.cursorRow, s.cursorColumn, false);
  services::Print(offset >= 0 && offset < static_cast<int>(text.size()) ? text.substr(offset, 1) : " ");
}

// Reads keys until one is for the file manager; false when Escape ends it.
bool KeyLoop() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  Next next = Next::Click;
  for (;;) {
    if (next == Next::Click && m.skipClick == 0) KeyClick();
    if (next == Next::IdleMessage && m.skipClick == 0) ShowIdleMessage();
    m.skipClick = 0;
    ReadEntryKey();
    s.keyText = UpperText(s.keyText);
    if (s.keyText.size() == 2) s.extendedKey = static_cast<unsigned char>(s.keyText[1]);
    if (s.keyText.empty()) {
      next = Next::NextKey;
      continue;
    }
    if (s.functionKeysOff == 0 && IsImmediate(s.extendedKey)) {
      next = ImmediateKey(s.extendedKey);
      continue;
    }
    if (!KeyForEntry()) {
      next = Next::NextKey;
      continue;
    }
    if (s.keyText.size() == 1 && s.keyText[0] == kEscape) return false;
    EndInsertMode();
    const bool inListing = !InEntry();
    const int key = s.extendedKey;
    if (inListing && (key == kHome || key == kEnd || key == kLeft || key == kRight || key == kIns || key == kDel)) {
      next = Refused();
      continue;
    }
    next = OtherKey();
  }
}

void Start() {
  ShellState& s = shellState();
  ManagerState& m = managerState();
  m = ManagerState{};
  s.fieldSlot = 17;
  s.reloadConfiguration = 1;
  s.textTable[kPathEntry] = s.defaultPath.substr(0, 56);
  s.textTable[kPathEntry].resize(56, ' ');
  s.textTable[kNameEntry] = "*.*" + std::string(9, ' ');
  services::SetTimer(false);
  s.idleSeconds = 0;
  ResetListing();
  s.textTable[kPathEntry] = s.defaultPath.substr(0, 56);
  s.textTable[kPathEntry].resize(56, ' ');
  s.textTable[kTargetEntry] = std::string(56, ' ');
  DrawManagerScreen();
  m.listingBlanked = 1;
  if (s.defaultPath.empty()) {
    s.entryChanged = 1;
    DrawAltR();
    RearmIdleTimer();
  } else {
    ReloadFromListing();
  }
}

void Leave() {
  ShellState& s = shellState();
  s.functionKeysOff = 0;
  s.blankingSuspended = 0;
  s.insertMode = 0;
  if (s.selectedItem >= 4 && s.homeDirectory.size() >= 2) {
    services::ChangeDrive(s.homeDirectory.substr(0, 1));
    services::ChangeDirectory(s.homeDirectory.size() > 2 ? s.homeDirectory.substr(2) : "\\");
  }
}

}  // namespace

ManagerState& managerState() {
  static ManagerState state;
  return state;
}

void InvalidateListing() {
  ManagerState& m = managerState();
  shellState().entryChanged = 1;
  if (m.listingBlanked == 0) {
    BlankListingArea();
    RemoveAllTags();
  }
  DrawAltR();
}

void FileManager() {
  Start();
  KeyLoop();
  Leave();
}

}  // namespace vorn::filemanager
