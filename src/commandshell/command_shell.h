#pragma once
// The DOS command shell: three screens of DOS commands picked with F1 to F9, their entry
// lines, and the keys that run, print, sort, help and leave. On entry utilityScreen
// names the screen and defaultPath the drive and directory to start in; on return
// extendedKey is 32, 46, 48 or 50 (Alt D, C, B, M) when the file manager is to take
// over, else 0 (Esc: the current drive and directory are homeDirectory again).
namespace vorn::commandshell {

void DosCommandShell();

}  // namespace vorn::commandshell
