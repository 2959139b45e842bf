#pragma once
// What the programs of one PC share, as DOS keeps it in memory common to all programs:
// the screen, the current drive and directories, the DOS clock and the keyboard flags.
// It lives in a sealed memory file (memfd) that cannot shrink or grow; the PC's programs
// inherit its descriptor, whose number they find in VORN_STATE. Nothing else can reach it
// by a path, and it goes with the last program of the PC.
#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/screen_buffer.h"

namespace vorn::platform {

inline constexpr const char* kStateVariable = "VORN_STATE";    // descriptor of the state
inline constexpr const char* kPcVariable = "VORN_PC";          // the PC directory
inline constexpr const char* kDosEnvironmentVariable = "VORN_DOSENV";  // DOS environment
inline constexpr int kDosPathMax = 68;

// The BIOS keyboard buffer: a ring of 16 slots of which 15 hold keys; keys typed while
// one program of the PC hands over to the next wait here.
inline constexpr int kKeyBufferSlots = 16;
struct KeyBuffer {
  uint8_t head;  // next slot to read
  uint8_t tail;  // next slot to write
  uint8_t keys[kKeyBufferSlots][2];  // character, scan code (character 0: extended key)
};

// What the terminal sent beyond the 15 keys: a larger queue, in order, from which the BIOS
// buffer is refilled as programs take keys, so that a burst or a paste arrives whole even
// across a hand-over. The bytes of an unfinished sequence the keyboard holds wait here too,
// so that the next program completes it rather than reading its tail as typed text.
inline constexpr int kTypedAheadKeys = 4096;
inline constexpr int kHeldByteRoom = 64;
struct TypedAhead {
  uint16_t head;   // oldest key
  uint16_t count;  // keys waiting
  uint8_t keys[kTypedAheadKeys][2];
  uint8_t heldCount;       // bytes of an unfinished sequence
  uint8_t heldContinues;   // 1: the rest of it is still with the terminal
  uint8_t held[kHeldByteRoom];
  int64_t heldSinceMs;     // when its last byte came (the lone-Esc delay runs from there)
};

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
  uint8_t keyboardFlags;   // BIOS keyboard flags byte 0040:0017 (kCapsLockFlag)
  uint8_t breakRequested;  // Ctrl+C / Ctrl+Break seen while a command ran
  uint8_t userTerminalValid;        // the terminal settings below were saved
  struct termios userTerminal;      // the user's own terminal settings, restored for
                                    // foreign programs and at the end
  int32_t terminalOwnerPid;         // the program that set the terminal up (restores it)
  uint8_t titleCaps;                // what the terminal's title shows: 0 not ours, 1 Caps
                                    // Lock off, 2 on
  uint8_t breakChecking;            // BREAK ON: Ctrl+C is looked for at every disk step too
  uint8_t verifyWrites;             // VERIFY ON: written files are read back and compared
  KeyBuffer keyBuffer;
  uint8_t loginEnded;               // the shell ended the login (logout, hang-up): no DOS prompt
  TypedAhead typedAhead;
};

// Keys in the PC's keyboard buffer. PushKey drops the key when the buffer is full (as the
// BIOS does); UnreadKey puts a key back in front. PopKey first refills the buffer from the
// typed-ahead queue, so keys come out in the order the terminal sent them.
bool PushKey(PcState& state, const std::string& key);
bool UnreadKey(PcState& state, const std::string& key);
std::optional<std::string> PopKey(PcState& state);
// True when neither the buffer nor the typed-ahead queue holds a key.
bool KeyBufferEmpty(const PcState& state);
// The typed-ahead queue: QueueTypedKey is false (and keeps nothing) when it is full.
bool QueueTypedKey(PcState& state, const std::string& key);
int TypedAheadRoom(const PcState& state);

// The state of this process's PC: the sealed memory file named by VORN_STATE when set
// (and valid), else a private state of this process. Never fails: anything else gives a
// private state. Every value is brought into its range on attaching.
PcState& pcState();
// Creates a fresh shared state for a new boot of a PC, makes it this process's state and
// names it in VORN_STATE for the PC's programs. False when the host has no memfd (the
// state stays private to this process).
bool CreateSharedState();
// True when this process's state is the PC's shared one (not a private state).
bool PcStateShared();

// Older builds kept the state in a file "vorn-state-XXXXXX" in $XDG_RUNTIME_DIR or the
// temporary directory, and a PC killed outright left it there. Removes those files of
// this user that hold such a state and that no running program has mapped; gives how
// many went.
int RemoveOldStateFiles();
// Resets this process's state to the power-on values (tests, a new boot).
void ResetPcState(PcState& state);
// Brings every value another program could have left out of range back into it (the
// cursor, the drive, the directories, the key buffer), so that no reader can be led
// outside the buffers.
void SanitizePcState(PcState& state);

}  // namespace vorn::platform
