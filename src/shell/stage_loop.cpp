#include <string>

#include "platform/dos_error.h"
#include "services/video.h"
#include "shell/key_input.h"
#include "shell/stages.h"

namespace vorn::shell {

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
    case Stage::EndProgram: break;
  }
  return Stage::EndProgram;
}

void RunStages(Stage first) {
  for (Stage stage = first; stage != Stage::EndProgram;) stage = RunStage(stage);
}

namespace {

// The end of a run after a DOS error: the error's message and a key to go.
void EndWithDosError(const platform::DosException& error) {
  using namespace vorn::services;
  SetColours(7, 0);
  ClearScreen();
  PrintLine(error.what());
  Print("Hit any key to return to system");
  while (ReadShellKey().empty()) {
  }
}

}  // namespace

void RunShell() {
  try {
    RunStages(StartUp());
  } catch (const platform::DosException& error) {
    try {
      EndWithDosError(error);
    } catch (const KeyboardEnded&) {
    }
  } catch (const KeyboardEnded&) {
  }
}

}  // namespace vorn::shell
