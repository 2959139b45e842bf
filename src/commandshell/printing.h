#pragma once
// The printer keys of the DOS command shell, the sort key, the printed and sorted forms
// of its listing commands, and the typewriter of Type - Keyboard.
#include <string>

namespace vorn::commandshell {

void TogglePrinterEcho();  // Alt P
void PrinterFormFeed();    // Alt F
void FeedPrinterLines();   // Alt L
void CycleSortKey();       // Alt S
// A form feed to the printer (errors ignored).
void FormFeed();

// Directory - Display of `listing` (the directory or pattern to list) in the form that
// sortKey and printerEcho select.
void DirectoryListing(const std::string& listing);
// The line of Type - Keyboard to the printer; false when the printer is not ready.
bool PrintTypedLine();
// After a sorted listing: the shell screen back, work files left behind removed.
void PipeFileCleanUp();

}  // namespace vorn::commandshell
