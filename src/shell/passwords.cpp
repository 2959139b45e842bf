// The passwords of the activities and their items: the password file VN5-S002, its
// unscrambling and the masked password entry. A password is never shown in clear.
#include <functional>
#include <string>

#include "input/edit_field.h"
#include "input/entry_key.h"
#include "services/dos_files.h"
#include "services/password_hash.h"
#include "services/password_scrambler.h"
#include "services/site_files.h"
#include "services/text_fields.h"
#include "services/video.h"
#include "shell/access.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

using namespace shellcore;
using namespace input;
namespace {

constexpr int kPasswordWidth = 8;
const char* const kPasswordFile = "VN5-S002";

// Calls visit with each of the 216 password slots of textTable: for each activity its own
// password, then those of its items 1 to 8.
void ForEachPasswordSlot(const std::function<void(std::string&)>& visit) {
  int k = 0;
  for (int activity = 1; activity <= 24; ++activity)
    for (int item = 0; item <= 8; ++item) {
      k += item == 0 ? 5 : 4;
      visit(shellState().textTable[k]);
    }
}

std::string& PasswordEntry() { return shellState().textTable[kPasswordText]; }

void EndEntry() {
  ShellState& s = shellState();
  s.entryMode = 0;
  s.insertMode = 0;
  PasswordEntry() = std::string(kPasswordWidth, ' ');
}

}  // namespace

void LoadPasswords() {
  if (!services::OnSite()) services::TouchDosFile(kPasswordFile);
  services::TextFieldReader reader(services::ReadDosFile(services::ConfigurationFile(kPasswordFile)));
  ForEachPasswordSlot([&](std::string& slot) {
    if (!reader.atEnd()) slot = reader.readText();
    if (!services::IsPasswordHash(slot)) FitToWidth(slot, kPasswordWidth);
  });
  shellState().passwordsLoaded = 1;
}

void DecodePasswords() {
  ForEachPasswordSlot([](std::string& slot) {
    if (IsBlank(slot) || services::IsPasswordHash(slot)) return;  // none, or a site's hash
    std::string work = slot;
    DecodePassword(work);
    slot = work;
  });
}

void DecodePassword(std::string& work) { work = services::UnscramblePassword(work); }

void EnterPassword() {
  ShellState& s = shellState();
  services::SetColours(s.entryForeground, s.entryBackground);
  const int storedIndex = s.activityBase + 4 * s.selectedItem + 4;
  if (storedIndex < 1 || storedIndex > 888 || IsBlank(s.textTable[storedIndex])) {
    s.entryMode = 0;
    return;
  }
  std::string stored = s.textTable[storedIndex];
  const bool hashed = services::IsPasswordHash(stored);
  if (!hashed) FitToWidth(stored, kPasswordWidth);

  s.fieldSlot = 11;
  s.textIndex = kPasswordText;
  s.geometrySlot = 11;
  AccessScreen();
  s.cursorRow = 3;
  s.cursorColumn = 40;

  bool click = true;
  for (;;) {
    if (click) KeyClick();
    click = false;
    ReadEntryKey();
    if (!KeyForEntry()) continue;

    if (s.keyText == "\r") {
      std::string typed = PasswordEntry();
      FitToWidth(typed, kPasswordWidth);
      if (hashed ? services::PasswordMatchesHash(typed, stored) : typed == stored) return EndEntry();
      services::SetColours(s.entryForeground + 16, s.entryBackground);
      services::Locate(3, 49, false);
      services::Print("        Password Error         ");
      ErrorBeep();
      continue;
    }
    if (s.keyText == "\x1b") {
      s.entryCancelled = 1;
      return EndEntry();
    }
    EditField();
    click = s.sharedStatus > 0;
  }
}

}  // namespace vorn::shell
