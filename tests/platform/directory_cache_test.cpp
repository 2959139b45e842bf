#include "platform/directory_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vorn::platform {
namespace {

enum class Watching { None, UntilTheEnd, InACacheGoneBefore };

// Runs a program that makes a cache (watching a directory or not, the cache lasting to
// the end or not) and ends through exit(), with this process as the reaper of its
// orphans; returns how many processes it left behind, each of which must have ended by
// itself once the program had gone.
int ProcessesLeftBehind(Watching watching) {
  EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t program = ::fork();
  if (program == 0) {
    static auto* cache = new DirectoryCache;
    if (watching != Watching::None) {
      const int fd = ::open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY);
      const int wd = cache->watch(fd);
      if (wd < 0) ::_exit(3);
      cache->keep("C:", wd, CachedDirectory{});
    }
    if (watching == Watching::InACacheGoneBefore) delete cache;
    std::exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int left = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const pid_t orphan = ::waitpid(-1, &status, WNOHANG);
    if (orphan > 0) {
      ++left;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      continue;
    }
    if (orphan < 0 && errno == ECHILD) break;
    if (std::chrono::steady_clock::now() > giveUp) {
      ADD_FAILURE() << "a process the program left behind never ended";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  return left;
}

// A program ending with watches, or whose cache with watches went before it ended,
// hands them to one child that ends after it (closing an inotify instance with watches
// waits on the kernel); one without watches leaves none.
TEST(DirectoryCacheAtExit, WatchesGoToAChildThatEndsAfterTheProgram) {
  EXPECT_EQ(ProcessesLeftBehind(Watching::UntilTheEnd), 1);
  EXPECT_EQ(ProcessesLeftBehind(Watching::InACacheGoneBefore), 1);
  EXPECT_EQ(ProcessesLeftBehind(Watching::None), 0);
}

}  // namespace
}  // namespace vorn::platform
