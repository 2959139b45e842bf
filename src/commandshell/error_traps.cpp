#include "commandshell/error_traps.h"

#include "commandshell/command_screen.h"
#include "services/dos_operations.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"

namespace vorn::commandshell {

using namespace shellcore;
namespace {

constexpr int kShownByTrap = 5;
constexpr int kSilenced = 2;

// The tail of the traps that choose a message: a screen-1 command learns of the failure
// through the status; the message is shown unless one was shown (or silenced) already.
void CommonTail(int message) {
  auto& t = commandShellState();
  t.trapMessageNumber = message;
  if (shellState().commandNumber < 9) shellState().sharedStatus = 1;
  if (t.trapMessageShown == kSilenced || t.trapMessageShown == kShownByTrap) return;
  ShowMessage(message);
  ErrorBeep();
  EntryColours();
  t.trapMessageShown = kShownByTrap;
}

}  // namespace

void SelectTrap(Trap trap) { commandShellState().trap = trap; }
void RemoveTrap() { commandShellState().trap = Trap::None; }

void TrapFailure(int dosError) {
  auto& s = shellState();
  auto& t = commandShellState();
  const bool device = services::IsDeviceError(dosError);
  switch (t.trap) {
    case Trap::Device: return CommonTail(5);
    case Trap::Silent:
      t.trapMessageShown = kSilenced;
      return CommonTail(11);
    case Trap::Drive: return CommonTail(11);
    case Trap::MissingFile: return CommonTail(2);
    case Trap::Printer: return CommonTail(4);
    case Trap::Date: t.trapMessageNumber = 16; return;
    case Trap::Time: t.trapMessageNumber = 17; return;
    case Trap::Path: s.sharedStatus = device ? 5 : 8; return;
    case Trap::MakeDirectory: s.sharedStatus = device ? 5 : 10; return;
    case Trap::RemoveDirectory: s.sharedStatus = device ? 5 : 15; return;
    case Trap::PrinterFeed: s.sharedStatus = 1; return;
    case Trap::Ignore:
    case Trap::None: return;
  }
}

}  // namespace vorn::commandshell
