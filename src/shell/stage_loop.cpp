#include <string>

#include "platform/diagnostic_text.h"
#include "platform/dos_error.h"
#include "services/keys.h"
#include "services/video.h"
#include "shellcore/key_input.h"
#include "shell/stages.h"

namespace vorn::shell {

using namespace shellcore;

Stage RunStage(Stage stage) {
  switch (stage) {
    case Stage::MainMenuDraw: return DrawMainMenuStage();
    case Stage::MainMenuKeys: return MainMenuKeyLoop(true);
    case Stage::MainMenuKeysNoClick: return MainMenuKeyLoop(false);
    case Stage::ActivityChosen: return ActivityChosenStage();
    case Stage::SubMenuDraw: return DrawSubMenuStage();
    case Stage::SubMenuKeys: return SubMenuKeyLoop(true);
    case Stage::SubMenuKeysNoClick: return SubMenuKeyLoop(false);
    case Stage::ItemChosen: return ItemChosenStage();
    case Stage::UtilitiesDispatch: return UtilitiesDispatchStage();
    case Stage::TemporaryExit: return TemporaryExitStage();
    case Stage::ConfirmExit: return ConfirmExitStage();
    case Stage::ConfigurationReload: return ConfigurationReloadStage();
    case Stage::LoadUtilitiesModule: return LoadUtilitiesModuleStage();
    case Stage::FileManagerEntry: return FileManagerEntryStage();
    case Stage::DosCommandShellEntry: return DosCommandShellEntryStage();
    case Stage::EndProgram: break;
  }
  return Stage::EndProgram;
}

void RunStages(Stage first) {
  for (Stage stage = first; stage != Stage::EndProgram;) stage = RunStage(stage);
}

namespace {

// The run-time wording of the errors that end the shell; other DOS errors keep DOS's own.
std::string EndMessage(const platform::DosException& error) {
  switch (error.error) {
    case platform::DosError::AccessDenied:
    case platform::DosError::WriteProtect: return "Permission denied";
    case platform::DosError::NotReady: return "Disk not ready";
    case platform::DosError::DiskFull: return "Disk full";
    case platform::DosError::TooManyOpenFiles: return "Too many files";
    default: return error.what();
  }
}

// The end of a run after a DOS error: the error's message and a key to go. No trapped
// event may blank this screen any more; after the key the cursor stands at the start of
// a new line, where the DOS prompt that follows begins.
void EndWithDosError(const platform::DosException& error) {
  using namespace vorn::services;
  SetTimer(false);
  Traps().f10On = false;
  Traps().functionKeysOn = false;
  SetColours(7, 0);
  ClearScreen();
  // The file it happened to, and what stands under its name when that is no file.
  std::string text = EndMessage(error);
  if (!error.file.empty()) text += ": " + platform::EscapeControlBytes(error.file);
  if (!error.file.empty() && !error.standing.empty()) text += " is " + error.standing + ", not a file";
  PrintLine(text);
  Print("Hit any key to return to system");
  try {
    while (ReadShellKey().empty()) {
    }
  } catch (const KeyboardEnded&) {
  }
  PrintLine();
}

}  // namespace

void RunShell() {
  try {
    RunStages(StartUp());
  } catch (const platform::DosException& error) {
    EndWithDosError(error);
  } catch (const KeyboardEnded&) {
  }
}

}  // namespace vorn::shell
