#include <string>

#include "input/entry_setup.h"
#include "platform/pc_processes.h"
#include "platform/pc_state.h"
#include "platform/site.h"
#include "services/keys.h"
#include "services/dos_services.h"
#include "services/video.h"
#include "shell/access.h"
#include "shell/configuration.h"
#include "shellcore/events.h"
#include "shell/numeric_value.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell {

using namespace shellcore;
using namespace input;

using namespace vorn::services;

namespace {

std::string Centred(const std::string& words, int width) {
  const int right = (width - static_cast<int>(words.size())) / 2;
  const int left = width - right - static_cast<int>(words.size());
  return std::string(left, ' ') + words + std::string(right, ' ');
}

void SetFixedTexts() {
  auto& s = shellState();
  s.blankLine = std::string(80, ' ');
  s.messageLineText = Centred("Message Line", 52);
  s.waitBanner = Centred("Stand By", 52);
}


// No configuration: hand over to the set-up program when it is in the current directory.
Stage StartSetupProgram() {
  auto& s = shellState();
  s.pauseSeconds = 1.5;
  Pause();
  SetColours(7, 0);
  ClearScreen();
  s.workFileName = "VN5-B010.EXE";
  int found = 0;
  FileExists(s.workFileName, found);
  s.sharedStatus = found;
  if (found != 0) s.programToStart = s.workFileName;
  return Stage::EndProgram;
}

}  // namespace

Stage StartUp() {
  auto& s = shellState();
  // The access screens need the slots of the password and identification entries before
  // the utilities load the whole table.
  LoadAccessFieldSlots();
  // The password scrambler's table is built into the scrambling service; the screen
  // rectangle of the whole-screen save is rows 1 to 25, columns 1 to 80 at every call.
  SetFixedTexts();
  TrapF10();
  SetBuiltInActivities();
  LoadConfiguration();
  if (s.optionTable[1].empty()) return StartSetupProgram();
  DeriveSettings();
  TitleScreen();
  ActivatePasswordsWhenConfigured();
  if (s.optionTable[7] == "Y") LogStartup();
  // Back from a program that ended the login (its DOS prompt sat past the logout time):
  // the start-up has logged the end of its period.
  if (platform::pcState().loginEnded) EndLoginAfter(s.optionTable[7] == "Y");
  // A hang-up ends the login from the key loop, logged; a site may end idle logins too.
  const platform::Site* site = platform::CurrentSite();
  platform::DeferHangUp();
  services::SetLoginEnd(site ? site->settings.lockdown.logoutMinutes : 0, EndLogin);
  s.idleMinutes = RoundedValue(s.optionTable[6]);
  if (s.idleMinutes > 0) StartIdleTimer();
  return Stage::MainMenuDraw;
}

}  // namespace vorn::shell
