#pragma once
// The stages of the shell and who hands over to whom. Every stage is a procedure over the
// shell state that returns the stage to run next; RunStages loops over them, so that the
// hand-overs between menus, entries and exits never nest.
namespace vorn::shell {

enum class Stage {
  MainMenuDraw,
  MainMenuKeys,         // key loop from its start: click, then wait for a key
  MainMenuKeysNoClick,  // key loop without the click (after a failed launch)
  ActivityChosen,
  SubMenuDraw,
  SubMenuKeys,
  SubMenuKeysNoClick,
  ItemChosen,
  UtilitiesDispatch,
  TemporaryExit,
  ConfirmExit,
  ConfigurationReload,
  LoadUtilitiesModule,
  FileManagerEntry,  // item 4 or Alt B, C, D, M: the file manager, then its return
  DosCommandShellEntry,  // items 1 to 3: the DOS command shell, then its return
  EndProgram,  // the run is over; shellState().programToStart names a program to start, if any
};

// Start-up up to the main menu; EndProgram when there is no configuration.
Stage StartUp();

Stage DrawMainMenuStage();
Stage MainMenuKeyLoop(bool click);
Stage ActivityChosenStage();
Stage DrawSubMenuStage();
Stage SubMenuKeyLoop(bool click);
Stage ItemChosenStage();
Stage UtilitiesDispatchStage();
Stage TemporaryExitStage();
Stage ConfirmExitStage();
Stage ConfigurationReloadStage();
Stage LoadUtilitiesModuleStage();
Stage FileManagerEntryStage();
Stage DosCommandShellEntryStage();

Stage RunStage(Stage stage);
// Runs stages from `first` until EndProgram.
void RunStages(Stage first);

// The whole run: start-up and the stages. A DOS error in the shell's own file operations
// ends the run with the error's message and "Hit any key to return to system". Returns
// when the program is to end (main then starts shellState().programToStart, if any, and ends).
void RunShell();

}  // namespace vorn::shell
