#pragma once
// Screen services shared by every part of the menu shell: the key click, centring, the
// menu frame and the header clock, the error signal, the busy wait and waking a blanked
// screen. Procedures without arguments over the shell state (shellState()).

namespace vorn::shellcore {

// A tone of clickFrequency Hz for clickDuration ticks.
void KeyClick();
// Pads shellState().centredText to 40 x screenContext characters (extra blank to the left), then
// sets screenContext to 0.
void CentreText();
// Reads the time and redraws the main-menu clock when the second has changed.
void ClockTick();
// Draws the clock at row 2, column 71 of the main-menu header.
void DrawTime();
// Side bars and status row 25 of a menu screen, as screenContext says; screenContext = 0.
void DrawFrame();
// The "Stand By" screen shown before the utilities run and while the configuration reloads.
void ShowWaitScreen();
// The error signal; leaves entryForeground on entryBackground in force.
void ErrorBeep();
// Busy wait of pauseSeconds seconds that keeps taking trapped events.
void Pause();
// Called straight after a key was read: restores a blanked screen and empties the key.
void WakeScreen();

}  // namespace vorn::shellcore
