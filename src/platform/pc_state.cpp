/*
 * Gives the process one PcState, mapped from an inherited memory file or kept private, and passes
 * typed keys through it. The first pcState() call chooses between the two and keeps the choice in
 * gState; CreateSharedState replaces it and puts the new descriptor's number in the environment
 * for programs started later. Keys go from the typed-ahead queue into the BIOS ring and leave
 * through PopKey. Other programs write to the same memory, so values are brought into range on
 * attaching and ring indices are reduced again at each use.
 */
#include "platform/pc_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/fd_io.h"
#include "platform/keyboard.h"

namespace vorn::platform {
namespace {

constexpr uint32_t kMagic = 0x4E524F56;  // "VORN"
// Raise this when PcState's layout changes: Attach accepts an equal version only, and
// RemoveOldStateFiles deletes lower ones only.
constexpr uint32_t kVersion = 4;
// F_SEAL_SEAL closes the set, so no holder can add a write seal later, which would make the
// writable mapping in Attach fail.
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

PcState* gState = nullptr;

// The state behind an inherited descriptor, if it is one of ours: a memory file of the
// state's size whose size is sealed, so that nobody can cut it under our feet.
PcState* Attach(const char* text) {
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  // "7x" leaves end on the 'x' and is refused. A number too long for a long comes back as LONG_MAX
  // and fails the upper bound, before the casts to int.
  if (end == text || *end != '\0' || fd < 0 || fd > 65535) return nullptr;
  struct stat st {};
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != static_cast<off_t>(sizeof(PcState)))
    return nullptr;
  const int seals = ::fcntl(static_cast<int>(fd), F_GET_SEALS);
  // A file without sealing support gives -1. Further seals beside the three are accepted.
  if (seals < 0 || (static_cast<unsigned>(seals) & kSeals) != kSeals) return nullptr;
  void* p = ::mmap(nullptr, sizeof(PcState), PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
  if (p == MAP_FAILED) return nullptr;
  auto* state = static_cast<PcState*>(p);
  // The size alone cannot tell apart two layouts that happen to be equally long.
  if (state->magic != kMagic || state->version != kVersion) {
    ::munmap(p, sizeof(PcState));
    return nullptr;
  }
  // The descriptor stays open, so that programs started from here inherit it under the same
  // number.
  return state;
}

template <typename T>
void Clamp(T& value, T low, T high) {
  if (value < low) value = low;
  if (value > high) value = high;
}

void SanitizeScreen(ScreenBuffer& screen) {
  Clamp<uint8_t>(screen.cursorRow, 0, kRows - 1);
  Clamp<uint8_t>(screen.cursorColumn, 0, kColumns - 1);
  screen.cursorVisible = screen.cursorVisible ? 1 : 0;
  screen.pendingWrap = screen.pendingWrap ? 1 : 0;
}

// Whether some running program has the file mapped (a PC of an older build still runs).
bool MappedByAProgram(const std::string& path) {
  std::error_code ec;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = process.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream maps(process.path() / "maps");
    // The path ends a line of maps, so comparing the line's tail is enough.
    for (std::string line; std::getline(maps, line);)
      if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
  }
  return false;
}

}  // namespace

void SanitizePcState(PcState& s) {
  SanitizeScreen(s.screen);
  SanitizeScreen(s.shown);
  if (s.currentDrive < 'A' || s.currentDrive > 'Z') s.currentDrive = 'C';
  // A directory left without a terminator now ends at index 67, inside its own array.
  for (auto& directory : s.currentDirectory) directory[kDosPathMax - 1] = '\0';
  s.keyBuffer.head %= kKeyBufferSlots;
  s.keyBuffer.tail %= kKeyBufferSlots;
  s.typedAhead.head %= kTypedAheadKeys;
  if (s.typedAhead.count > kTypedAheadKeys) s.typedAhead.count = kTypedAheadKeys;
  if (s.typedAhead.heldCount > kHeldByteRoom) s.typedAhead.heldCount = 0;
  s.typedAhead.heldContinues = s.typedAhead.heldContinues ? 1 : 0;
  s.shownValid = s.shownValid ? 1 : 0;
  if (s.titleCaps > 2) s.titleCaps = 0;
  s.breakChecking = s.breakChecking ? 1 : 0;
  s.verifyWrites = s.verifyWrites ? 1 : 0;
}

void ResetPcState(PcState& s) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.magic = kMagic;
  s.version = kVersion;
  s.screen.fill(Cell{' ', 0x07});
  s.screen.cursorVisible = 1;
  // Copied after the fill, so both pages are blank; shownValid is still 0 from the memset, so the
  // first flush repaints everything.
  s.shown = s.screen;
  s.currentDrive = 'C';
}

namespace {
PcState gPrivateState;
}  // namespace

// Asking through pcState() makes the choice first if nobody has yet.
bool PcStateShared() { return &pcState() != &gPrivateState; }

PcState& pcState() {
  if (gState) return *gState;
  if (const char* text = std::getenv(kStateVariable); text && *text) gState = Attach(text);
  if (gState) {
    SanitizePcState(*gState);
    return *gState;
  }
  ResetPcState(gPrivateState);
  gState = &gPrivateState;
  return *gState;
}

bool CreateSharedState() {
  // Not close-on-exec: the PC's programs inherit it.
  UniqueFd fd(::memfd_create("vorn-pc-state", MFD_ALLOW_SEALING));
  if (!fd) return false;
  void* p = MAP_FAILED;
  // The size must be set before sealing: F_SEAL_GROW would refuse to enlarge the empty file.
  if (::ftruncate(fd.get(), sizeof(PcState)) == 0 && ::fcntl(fd.get(), F_ADD_SEALS, kSeals) == 0)
    p = ::mmap(nullptr, sizeof(PcState), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return false;
  // References taken from pcState() earlier still point at the former state, and nothing is
  // carried over from it.
  gState = static_cast<PcState*>(p);
  ResetPcState(*gState);
  ::setenv(kStateVariable, std::to_string(fd.release()).c_str(), 1);  // open for good: inherited
  return true;
}

namespace {

bool RingEmpty(const PcState& s) { return s.keyBuffer.head % kKeyBufferSlots == s.keyBuffer.tail % kKeyBufferSlots; }

bool RingFull(const PcState& s) {
  // One slot stays free, or a full ring would look empty: with head 0 and tail 15, (15 + 1) % 16
  // is 0, so 15 keys fill it.
  return (s.keyBuffer.tail + 1) % kKeyBufferSlots == s.keyBuffer.head % kKeyBufferSlots;
}

// Callers have checked that the key has one or two bytes. "A" becomes {0x41, 0}; a two-byte key
// becomes {0, its second byte}, and PopKey tells them apart by that leading 0.
void StoreKey(uint8_t slot[2], const std::string& key) {
  const bool extended = key.size() == 2;
  slot[0] = extended ? 0 : static_cast<uint8_t>(key[0]);
  slot[1] = extended ? static_cast<uint8_t>(key[1]) : 0;
}

// Moves typed-ahead keys into the BIOS buffer while it has room.
void RefillRing(PcState& s) {
  TypedAhead& q = s.typedAhead;
  KeyBuffer& b = s.keyBuffer;
  while (q.count > 0 && !RingFull(s)) {
    const uint8_t* key = q.keys[q.head % kTypedAheadKeys];
    b.keys[b.tail % kKeyBufferSlots][0] = key[0];
    b.keys[b.tail % kKeyBufferSlots][1] = key[1];
    b.tail = static_cast<uint8_t>((b.tail + 1) % kKeyBufferSlots);
    q.head = static_cast<uint16_t>((q.head + 1) % kTypedAheadKeys);
    --q.count;
  }
}

}  // namespace

bool KeyBufferEmpty(const PcState& s) { return RingEmpty(s) && s.typedAhead.count == 0; }

int TypedAheadRoom(const PcState& s) { return kTypedAheadKeys - s.typedAhead.count; }

bool QueueTypedKey(PcState& s, const std::string& key) {
  if (key.empty() || key.size() > 2 || TypedAheadRoom(s) <= 0) return false;
  TypedAhead& q = s.typedAhead;
  // The free slot follows the oldest key by count: head 4090 and count 10 give 4100 % 4096 = 4.
  StoreKey(q.keys[(q.head + q.count) % kTypedAheadKeys], key);
  ++q.count;
  return true;
}

// Writes straight into the ring, so this key is read before those still waiting in the typed-ahead
// queue.
bool PushKey(PcState& s, const std::string& key) {
  if (key.empty() || key.size() > 2) return false;
  KeyBuffer& b = s.keyBuffer;
  if (RingFull(s)) return false;
  StoreKey(b.keys[b.tail % kKeyBufferSlots], key);
  b.tail = static_cast<uint8_t>((b.tail + 1) % kKeyBufferSlots);
  return true;
}

bool UnreadKey(PcState& s, const std::string& key) {
  if (key.empty() || key.size() > 2) return false;
  KeyBuffer& b = s.keyBuffer;
  // Adding 15 steps back one slot without going negative: head 0 gives 15.
  const uint8_t before = static_cast<uint8_t>((b.head + kKeyBufferSlots - 1) % kKeyBufferSlots);
  // Moving head onto tail would make a full ring read as empty and lose its keys.
  if (before == b.tail % kKeyBufferSlots) return false;
  StoreKey(b.keys[before], key);
  b.head = before;
  return true;
}

std::optional<std::string> PopKey(PcState& s) {
  // Refilling comes before the empty test, or keys waiting only in the queue would be missed.
  RefillRing(s);
  if (RingEmpty(s)) return std::nullopt;
  KeyBuffer& b = s.keyBuffer;
  const uint8_t* slot = b.keys[b.head % kKeyBufferSlots];
  b.head = static_cast<uint8_t>((b.head + 1) % kKeyBufferSlots);
  if (slot[0] == 0) return ExtendedKey(slot[1]);
  return std::string(1, static_cast<char>(slot[0]));
}

int RemoveOldStateFiles() {
  std::vector<std::filesystem::path> directories;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') directories.emplace_back(run);
  std::error_code ec;
  if (auto temp = std::filesystem::temp_directory_path(ec); !ec) directories.push_back(temp);
  int removed = 0;
  for (const auto& directory : directories) {
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
      const std::string name = entry.path().filename().string();
      // The prefix has 11 characters, which leaves 6 for the suffix.
      if (name.size() != 17 || name.rfind("vorn-state-", 0) != 0) continue;
      struct stat st {};
      // lstat does not follow a symbolic link, so a link fails the regular-file test.
      if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
      // One of ours: the state's magic, and a version older than this build's.
      uint32_t head[2] = {0, 0};
      UniqueFd fd(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (!fd || ::read(fd.get(), head, sizeof head) != static_cast<ssize_t>(sizeof head)) continue;
      if (head[0] != kMagic || head[1] >= kVersion) continue;
      // Tested last because it reads the maps of the running processes, far more work than the
      // checks above.
      if (MappedByAProgram(entry.path().string())) continue;
      if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
  }
  return removed;
}

}  // namespace vorn::platform
