#pragma once
// What the programs of one PC share, as DOS keeps it in memory common to all programs:
// the screen, the current drive and directories, the DOS clock and the keyboard flags.
// It lives in a small memory-mapped file whose path child programs find in VORN_STATE.
#include <termios.h>

#include <cstdint>
#include <string>

#include "platform/screen_buffer.h"

namespace vorn::platform {

inline constexpr const char* kStateVariable = "VORN_STATE";    // path of the state file
inline constexpr const char* kPcVariable = "VORN_PC";          // the PC directory
inline constexpr const char* kDosEnvironmentVariable = "VORN_DOSENV";  // DOS environment
inline constexpr int kDosPathMax = 68;

struct PcState {
  uint32_t magic;
  uint32_t version;
  ScreenBuffer screen;  // the text page programs draw on
  ScreenBuffer shown;   // the frame last flushed to the terminal, so that every program
                        // of the PC continues the same incremental update
  uint8_t shownValid;   // 0: the terminal content is unknown, next flush repaints all
  uint8_t terminalShared;  // 1 while a program of the PC has set up the terminal
  char currentDrive;       // 'A' to 'Z'
  char currentDirectory[26][kDosPathMax];  // per drive: upper case, no drive, no leading '\'
  int64_t clockOffsetMs;   // DOS clock = host clock + offset (DATE and TIME change it)
  uint8_t keyboardFlags;   // BIOS keyboard flags byte 0040:0017 (bit 6 Caps Lock)
  uint8_t breakRequested;  // Ctrl+C / Ctrl+Break seen while a command ran
  uint8_t userTerminalValid;        // the terminal settings below were saved
  struct termios userTerminal;      // the user's own terminal settings, restored for
                                    // foreign programs and at the end
  int32_t terminalOwnerPid;         // the program that set the terminal up (restores it)
  uint8_t breakChecking;            // BREAK ON: Ctrl+C is looked for at every disk step too
  uint8_t verifyWrites;             // VERIFY ON: written files are read back and compared
};

// The state of this process's PC: the file named by VORN_STATE when set (and valid),
// else a private state of this process. Never fails: a broken file gives a private state.
PcState& pcState();
// Creates a fresh state file for a new boot of a PC and makes it this process's state;
// returns its path (for VORN_STATE). The file is removed when the process ends normally.
std::string CreateStateFile();
// Removes the state file this process created (if any); safe inside a signal handler,
// which is how a PC ended by a signal leaves nothing behind.
void RemoveOwnedStateFile();
// Resets this process's state to the power-on values (tests, a new boot).
void ResetPcState(PcState& state);

}  // namespace vorn::platform
