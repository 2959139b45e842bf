// COPY, XCOPY, RESTORE and a redirection, each ended by a signal at several points of
// its write: the target's name shows the whole file or nothing, never a part of it,
// and no work file of the write is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

namespace vorn::interpreter::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InterruptedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    pc = fs::temp_directory_path() / ("vorn-interrupted-" + std::to_string(std::random_device{}()));
    fs::create_directories(pc / "c" / "SRC");
    fs::create_directories(pc / "a");
    std::ofstream(pc / "pc.ini") << "[drives]\nC = c\nA = a\n[removable]\nA = yes\n";
    std::ofstream(pc / "c" / "COMMAND.COM") << "#!" << VORN_BIN_DIR << "/vorn-command\n";
    fs::permissions(pc / "c" / "COMMAND.COM", fs::perms::owner_all, fs::perm_options::add);
    // Text, so that TYPE passes it through as it is; big enough to take a while.
    std::string line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn\r\n";
    for (int i = 0; i < 400000; ++i) whole += line;
    std::ofstream(pc / "c" / "SRC" / "BIG.TXT", std::ios::binary) << whole;
    std::ofstream(pc / "keys") << "yyyyyyyy";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(pc, ec);
  }
  pid_t start(const std::string& line) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("VORN_PC", pc.c_str(), 1);
      if (::chdir(pc.c_str()) != 0) ::_exit(126);
      std::freopen((pc / "keys").c_str(), "r", stdin);  // BACKUP and RESTORE ask for a key
      std::freopen("/dev/null", "w", stdout);
      const std::string program = std::string(VORN_BIN_DIR) + "/vorn-command";
      ::execl(program.c_str(), "vorn-command", "/C", line.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return child;
  }
  // Runs a line to its end (to prepare a case).
  void run(const std::string& line) {
    const pid_t child = start(line);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  static bool HoldsAnything(const fs::path& dir) { return fs::exists(dir) && !fs::is_empty(dir); }
  std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path pc;
  std::string whole;
};

TEST_F(InterruptedWrites, ATargetNameShowsTheWholeFileOrNothing) {
  run("BACKUP C:\\SRC\\BIG.TXT A:");
  ASSERT_TRUE(fs::exists(pc / "a" / "BACKUP.001")) << "the backup set to restore from";
  struct Case {
    const char* name;
    std::string line;
    fs::path directory, target;  // where the target goes (emptied first), the target
    bool holdsName = false;
  };
  const fs::path out = pc / "c" / "OUT", src = pc / "c" / "SRC";
  const Case cases[] = {
      {"COPY", "COPY C:\\SRC\\BIG.TXT C:\\OUT", out, out / "BIG.TXT"},
      {"XCOPY", "XCOPY C:\\SRC C:\\OUT", out, out / "BIG.TXT"},
      {"redirection", "TYPE C:\\SRC\\BIG.TXT > C:\\OUT\\BIG.TXT", out, out / "BIG.TXT", true},
      {"RESTORE", "RESTORE A: C:\\SRC\\BIG.TXT", src, src / "BIG.TXT"},
  };
  // When the signal comes: as soon as the target's directory holds anything (the write
  // has begun), or after a while.
  const std::chrono::milliseconds delays[] = {0ms, 30ms, 120ms};
  int caughtMidWrite = 0;
  for (const Case& c : cases) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
      for (auto delay : delays) {
        SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal) + " after " +
                     std::to_string(delay.count()) + " ms");
        fs::remove_all(c.directory);
        fs::create_directories(c.directory);
        const pid_t child = start(c.line);
        if (delay == 0ms) {
          for (int waited = 0; waited < 5000 && !HoldsAnything(c.directory); ++waited) std::this_thread::sleep_for(1ms);
        } else {
          std::this_thread::sleep_for(delay);
        }
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool ended = WIFSIGNALED(status);
        if (ended) ++caughtMidWrite;
        // A redirection holds a new name with an empty file meanwhile, as DOS shows a file
        // being written: only SIGKILL, which no clean-up outlives, leaves that behind.
        const bool emptyHeld = c.holdsName && signal == SIGKILL && fs::exists(c.target) && fs::file_size(c.target) == 0;
        if (fs::exists(c.target) && !emptyHeld) {
          EXPECT_EQ(fs::file_size(c.target), whole.size());
          EXPECT_TRUE(read(c.target) == whole);
        }
        // No work file either, but for SIGKILL, which leaves a hidden one for the next
        // write in the directory to clear.
        for (const auto& entry : fs::directory_iterator(c.directory)) {
          const std::string name = entry.path().filename().string();
          if (name == c.target.filename().string()) continue;
          if (c.directory == src && name != "BIG.TXT") continue;
          if (signal != SIGKILL || name[0] != '.') ADD_FAILURE() << "left behind: " << name;
        }
      }
    }
  }
  EXPECT_GT(caughtMidWrite, 0);  // some of the signals did end a write under way
}

}  // namespace
}  // namespace vorn::interpreter::testing
