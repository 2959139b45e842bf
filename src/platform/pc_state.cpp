#include "platform/pc_state.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vorn::platform {
namespace {

constexpr uint32_t kMagic = 0x4E524F56;  // "VORN"
constexpr uint32_t kVersion = 2;

PcState* MapFile(const char* path, bool create) {
  int fd = ::open(path, create ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDWR, 0600);
  if (fd < 0) return nullptr;
  if (create && ::ftruncate(fd, sizeof(PcState)) != 0) {
    ::close(fd);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(PcState))) {
    ::close(fd);
    return nullptr;
  }
  void* p = ::mmap(nullptr, sizeof(PcState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return nullptr;
  return static_cast<PcState*>(p);
}

PcState* gState = nullptr;
// The created file's path in a fixed buffer, so that a signal handler can remove it.
char gOwnedFile[4096] = "";

void RemoveOwnedFile() { RemoveOwnedStateFile(); }

void RemoveAndRaise(int signal) {
  RemoveOwnedStateFile();
  ::raise(signal);  // the handler was reset on entry: the default action follows
}

// Until a terminal session takes these signals over (its handler removes the file too),
// a PC ended by one removes its state file first.
void CatchEndingSignals() {
  for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void RemoveOwnedStateFile() {
  if (gOwnedFile[0] != '\0') ::unlink(gOwnedFile);
}

void ResetPcState(PcState& s) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.magic = kMagic;
  s.version = kVersion;
  s.screen.fill(Cell{' ', 0x07});
  s.screen.cursorVisible = 1;
  s.shown = s.screen;
  s.currentDrive = 'C';
}

PcState& pcState() {
  if (gState) return *gState;
  if (const char* path = std::getenv(kStateVariable); path && *path) {
    PcState* mapped = MapFile(path, false);
    if (mapped && mapped->magic == kMagic && mapped->version == kVersion) {
      gState = mapped;
      return *gState;
    }
    if (mapped) ::munmap(mapped, sizeof(PcState));
  }
  static PcState privateState;
  ResetPcState(privateState);
  gState = &privateState;
  return *gState;
}

std::string CreateStateFile() {
  std::string dir;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && std::filesystem::is_directory(run))
    dir = run;
  else
    dir = std::filesystem::temp_directory_path().string();
  std::string path = dir + "/vorn-state-XXXXXX";
  if (path.size() >= sizeof gOwnedFile) return {};
  int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  PcState* mapped = MapFile(path.c_str(), true);
  if (!mapped) {
    ::unlink(path.c_str());
    return {};
  }
  ResetPcState(*mapped);
  if (gOwnedFile[0] == '\0') {
    std::atexit(RemoveOwnedFile);
    CatchEndingSignals();
  }
  std::memcpy(gOwnedFile, path.c_str(), path.size() + 1);
  gState = mapped;
  ::setenv(kStateVariable, path.c_str(), 1);
  return path;
}

}  // namespace vorn::platform
