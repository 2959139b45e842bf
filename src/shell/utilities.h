#pragma once
// What the shell prepares for the DOS command shell and the file manager.
namespace vorn::shell {

// First use of the utilities: the wait screen, then PrepareUtilities.
void PrepareUtilitiesWithWaitScreen();
// Once per run: the whole field slot table, the sort key names, the status banners and
// captions, the DOS command shell's number tables, and the traps of F1 to F9 (set up, not
// switched on). Later calls return at once.
void PrepareUtilities();

}  // namespace vorn::shell
