// The PC's keyboard: Caps Lock as the BIOS applies it, the 15-key buffer the PC's
// programs share, and keys that wait there across a hand-over from one program to the
// next.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/keyboard.h"
#include "platform/pc_state.h"
#include "platform/terminal_keyboard.h"

namespace vorn::platform {
namespace {

constexpr uint8_t kCaps = 0x40;

TEST(CapsLock, ChangesTheCaseOfLettersAndIsSwitchedByItsKeys) {
  struct Case {
    const char* what;
    uint8_t flags;
    std::string key;
    std::optional<std::string> result;
    uint8_t flagsAfter;
  };
  const Case cases[] = {
      {"plain, off", 0, "a", "a", 0},
      {"shifted, off", 0, "A", "A", 0},
      {"plain, on", kCaps, "a", "A", kCaps},
      {"shifted (or the host's Caps Lock), on", kCaps, "Z", "z", kCaps},
      {"digit, on", kCaps, "5", "5", kCaps},
      {"punctuation, on", kCaps, "[", "[", kCaps},
      {"extended key, on", kCaps, ExtendedKey(scan::kF1), ExtendedKey(scan::kF1), kCaps},
      {"F12 switches it on", 0, ExtendedKey(scan::kF12), std::nullopt, kCaps},
      {"F12 switches it off", kCaps, ExtendedKey(scan::kF12), std::nullopt, 0},
      {"the Caps Lock key switches it", kCaps | 0x01, ExtendedKey(scan::kCapsLock), std::nullopt, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t flags = c.flags;
    EXPECT_EQ(TerminalKeyboard::ApplyFlags(c.key, flags), c.result);
    EXPECT_EQ(flags, c.flagsAfter);
  }
}

TEST(KeyBuffer, HoldsFifteenKeysInOrderAndTakesOneBack) {
  PcState& state = pcState();
  ResetPcState(state);
  for (int i = 0; i < 20; ++i) PushKey(state, std::string(1, static_cast<char>('a' + i)));
  PushKey(state, ExtendedKey(scan::kF1));  // dropped: the buffer is full
  std::string read;
  while (auto key = PopKey(state)) read += *key;
  EXPECT_EQ(read, "abcdefghijklmno");

  PushKey(state, "x");
  PushKey(state, ExtendedKey(scan::kUp));
  ASSERT_EQ(PopKey(state), "x");
  EXPECT_TRUE(UnreadKey(state, "x"));
  EXPECT_EQ(PopKey(state), "x");
  EXPECT_EQ(PopKey(state), ExtendedKey(scan::kUp));
  EXPECT_EQ(PopKey(state), std::nullopt);
}

// The first program reads one key of several typed at once and ends; the next program
// finds the others in the PC's buffer, then those still with the terminal.
TEST(KeyBuffer, KeysTypedAheadWaitForTheNextProgram) {
  PcState& state = pcState();
  ResetPcState(state);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "x5VOL\r", 6), 6);
  {
    TerminalKeyboard shell(pipeFds[0]);
    EXPECT_EQ(shell.readKey(0), "x");
  }
  ASSERT_EQ(::write(pipeFds[1], "\x1b[A", 3), 3);
  TerminalKeyboard interpreter(pipeFds[0]);
  std::string read;
  for (int i = 0; i < 6; ++i) read += interpreter.readKey(1000).value_or("?");
  EXPECT_EQ(read, "5VOL\r" + ExtendedKey(scan::kUp));
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// Caps Lock switched while a program waits for a key ends a timed wait at once, so that
// its indicator can follow; a wait without a limit goes on to the next key.
TEST(KeyBuffer, CapsLockSwitchedEndsATimedWait) {
  ResetPcState(pcState());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "\x1b[24~", 5), 5);  // F12
  TerminalKeyboard keyboard(pipeFds[0]);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keyboard.readKey(60000), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));  // not the timeout
  EXPECT_EQ(pcState().keyboardFlags & kCaps, kCaps);
  ASSERT_EQ(::write(pipeFds[1], "\x1b[24~b", 6), 6);
  EXPECT_EQ(keyboard.readKey(kWaitForever), "b");
  EXPECT_EQ(pcState().keyboardFlags & kCaps, 0);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// A burst far beyond the 15 keys, sequences and text mixed, arrives whole and in order,
// none of it as Esc, through the same keyboard and across a hand-over to the next one.
TEST(KeyBuffer, ABurstArrivesWholeAndInOrder) {
  ResetPcState(pcState());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::string burst;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    burst += i % 3 == 0 ? "\x1b[6~" : i % 3 == 1 ? "\x1b[6;5~" : std::string(1, static_cast<char>('a' + i % 26));
    expected.push_back(i % 3 == 0 ? ExtendedKey(scan::kPgDn)
                       : i % 3 == 1 ? ExtendedKey(scan::kCtrlPgDn)
                                    : std::string(1, static_cast<char>('a' + i % 26)));
  }
  ASSERT_EQ(::write(pipeFds[1], burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  std::vector<std::string> read;
  {
    TerminalKeyboard first(pipeFds[0]);
    for (int i = 0; i < 100; ++i) read.push_back(first.readKey(1000).value_or("?"));
  }
  TerminalKeyboard next(pipeFds[0]);
  while (read.size() < expected.size()) read.push_back(next.readKey(1000).value_or("?"));
  EXPECT_EQ(read, expected);
  EXPECT_EQ(next.readKey(50), std::nullopt);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// A paste longer than the typed-ahead queue: the first program reads up to the start of
// a sequence and ends; the next one, however much later, completes that sequence from
// what the terminal still has, rather than taking its first byte for Esc.
TEST(KeyBuffer, ASequenceCutByAFullQueueIsCompletedByTheNextProgram) {
  ResetPcState(pcState());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::string paste = std::string(kTypedAheadKeys - 1, 'a') + "\x1b[6~b";
  ASSERT_EQ(::write(pipeFds[1], paste.data(), paste.size()), static_cast<ssize_t>(paste.size()));
  {
    TerminalKeyboard first(pipeFds[0]);
    EXPECT_EQ(first.readKey(0), "a");
  }
  ::usleep(50 * 1000);  // far beyond the Esc delay
  TerminalKeyboard next(pipeFds[0]);
  std::string letters;
  std::optional<std::string> key;
  while ((key = next.readKey(1000)) == "a") letters += *key;
  EXPECT_EQ(letters.size(), static_cast<size_t>(kTypedAheadKeys - 2));
  EXPECT_EQ(key, ExtendedKey(scan::kPgDn));
  EXPECT_EQ(next.readKey(1000), "b");
  EXPECT_EQ(next.readKey(50), std::nullopt);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// Keys wait while the screen cannot be seen (the too-small notice); a timed read then
// gives none. Ctrl+C there is the notice's way out, and no key.
TEST(KeyBuffer, KeysWaitWhileTheScreenCannotBeSeen) {
  ResetPcState(pcState());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "a\x03" "b", 3), 3);
  bool visible = false;
  int leaves = 0;
  TerminalKeyboard keyboard(pipeFds[0], [&] { return visible; }, [&] { ++leaves; });
  EXPECT_EQ(keyboard.readKey(50), std::nullopt);
  EXPECT_EQ(leaves, 1);
  visible = true;
  EXPECT_EQ(keyboard.readKey(50), "a");
  EXPECT_EQ(keyboard.readKey(50), "b");
  EXPECT_EQ(leaves, 1);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// State files that older builds left behind go at boot; anything else of that name, a
// newer state and one that a running program still maps stay.
TEST(PcStateFiles, OldOnesThatNoProgramUsesAreRemoved) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vorn-old-state-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto make = [&](const std::string& name, uint32_t magic, uint32_t version) {
    std::string bytes(4096, '\0');
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &version, 4);
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  const uint32_t kMagic = 0x4E524F56;
  make("vorn-state-OLD001", kMagic, 1);
  make("vorn-state-MAPPED", kMagic, 1);
  make("vorn-state-NEWER1", kMagic, 99);
  make("vorn-state-OTHER1", 0x12345678, 1);
  make("vorn-state-OLD001.txt", kMagic, 1);
  const int fd = ::open((dir / "vorn-state-MAPPED").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  const std::string tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtime = run ? run : "";
  ::setenv("TMPDIR", dir.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_EQ(RemoveOldStateFiles(), 1);
  if (tmpdir.empty()) ::unsetenv("TMPDIR"); else ::setenv("TMPDIR", tmpdir.c_str(), 1);
  if (!run) ::unsetenv("XDG_RUNTIME_DIR"); else ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_FALSE(fs::exists(dir / "vorn-state-OLD001"));
  for (const char* kept : {"vorn-state-MAPPED", "vorn-state-NEWER1", "vorn-state-OTHER1", "vorn-state-OLD001.txt"})
    EXPECT_TRUE(fs::exists(dir / kept)) << kept;
  ::munmap(mapped, 4096);
  ::close(fd);
  fs::remove_all(dir);
}

TEST(PcStateValues, AreBroughtIntoRange) {
  PcState state;
  ResetPcState(state);
  state.screen.cursorRow = 250;
  state.screen.cursorColumn = 200;
  state.shown.cursorRow = 99;
  state.currentDrive = 0;
  std::memset(state.currentDirectory[2], 'X', kDosPathMax);
  state.keyBuffer.head = 200;
  state.keyBuffer.tail = 17;
  SanitizePcState(state);
  EXPECT_EQ(state.screen.cursorRow, kRows - 1);
  EXPECT_EQ(state.screen.cursorColumn, kColumns - 1);
  EXPECT_EQ(state.shown.cursorRow, kRows - 1);
  EXPECT_EQ(state.currentDrive, 'C');
  EXPECT_EQ(std::strlen(state.currentDirectory[2]), static_cast<size_t>(kDosPathMax - 1));
  EXPECT_LT(state.keyBuffer.head, kKeyBufferSlots);
  EXPECT_LT(state.keyBuffer.tail, kKeyBufferSlots);
}

}  // namespace
}  // namespace vorn::platform
