#pragma once
// The trapped events of the shell: F10 blanks or restores the screen, F1 to F9 report
// themselves to the DOS command shell, and a one-second timer counts idle seconds and
// blanks the screen after the configured idle time.
namespace vorn::shellcore {

void ToggleBlank();              // F10
void FunctionKeyTrap(int key);   // F1 to F9, the key's number
void TimerTick();                // once a second while the timer is on
void RearmIdleTimer();           // timer on again when idleMinutes > 0; idleSeconds = 0

// Saves the whole screen and the cursor, and shows nothing: black cells, no cursor.
void BlankScreen();
// Puts back exactly what BlankScreen saved, cells and cursor.
void RestoreBlankedScreen();

// Traps F10 to ToggleBlank and switches the trap on (start-up, for the whole run).
void TrapF10();
// Traps the one-second timer to TimerTick and switches it on (start-up, idleMinutes > 0).
void StartIdleTimer();
// Traps F1 to F9 to FunctionKeyTrap without switching them on (first use of the utilities).
void SetUpFunctionKeyTraps();
// Switches the trap of F1 to F9 on or off (the DOS command shell).
void SetFunctionKeyTraps(bool on);

}  // namespace vorn::shellcore
