/*
 * Opens the same paths beneath a root directory with OpenBeneath and with OpenBeneathByWalk and
 * expects the same outcome from both. A temporary tree supplies the links, some ending below the
 * root and some outside it, and all cases share one descriptor and one canonical path for that
 * root. A last step creates a file through a link whose target does not exist yet.
 */
#include "platform/beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vorn::platform {
namespace {

namespace fs = std::filesystem;

// Both ways of opening beneath a directory, on the same links: those that stay below
// it are followed, those that leave it are refused, whatever form they take.
TEST(Beneath, LinksAreFollowedOnlyWhileTheyStayBelow) {
  // mkdtemp replaces the X characters in place, so it needs a string of its own that may be
  // changed.
  std::string t = (fs::temp_directory_path() / "vorn-beneath-XXXXXX").string();
  const fs::path base = ::mkdtemp(t.data());
  const fs::path root = base / "root";
  fs::create_directories(root / "dir" / "sub");
  std::ofstream(root / "dir" / "file.txt") << "inside";
  std::ofstream(base / "outside.txt") << "outside";
  fs::create_symlink("dir/file.txt", root / "relative");
  fs::create_symlink(root / "dir" / "file.txt", root / "absolute");
  // Two steps up from dir/sub is the root itself, so this link climbs without leaving it.
  fs::create_symlink("../../dir/file.txt", root / "dir" / "sub" / "up");
  fs::create_symlink("../outside.txt", root / "escape");
  fs::create_symlink(base / "outside.txt", root / "escapeAbsolute");
  fs::create_symlink("/etc", root / "etc");
  fs::create_symlink("dir/new.txt", root / "dangling");
  const std::string rootText = fs::canonical(root).string();
  // O_PATH gives a descriptor that serves as a starting point for lookups but cannot be read from.
  UniqueFd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

  struct Case {
    const char* path;
    int flags;
    bool opens;
  };
  const Case cases[] = {
      {"dir/file.txt", O_RDONLY, true},   {"relative", O_RDONLY, true},   {"absolute", O_RDONLY, true},
      {"dir/sub/up", O_RDONLY, true},     {"dir/../dir/file.txt", O_RDONLY, true},
      {"escape", O_RDONLY, false},        {"escapeAbsolute", O_RDONLY, false},
      {"etc/passwd", O_RDONLY, false},    {"../outside.txt", O_RDONLY, false},
      {"dir/../../outside.txt", O_RDONLY, false},
      {"relative", O_RDONLY | O_NOFOLLOW, false},
  };
  for (const Case& c : cases) {
    for (bool walk : {false, true}) {
      UniqueFd fd = walk ? OpenBeneathByWalk(rootFd.get(), rootText, c.path, c.flags)
                         : OpenBeneath(rootFd.get(), rootText, c.path, c.flags);
      EXPECT_EQ(static_cast<bool>(fd), c.opens) << c.path << (walk ? " (walk)" : "");
      if (fd) {
        // The buffer starts as zeros, so the 6 bytes read are already a terminated string.
        char buf[16] = {};
        EXPECT_EQ(::read(fd.get(), buf, sizeof buf), 6) << c.path;
        EXPECT_STREQ(buf, "inside") << c.path;
      }
    }
  }
  // A dangling link that stays below is created where it points.
  UniqueFd made = OpenBeneathByWalk(rootFd.get(), rootText, "dangling", O_WRONLY | O_CREAT, 0600);
  EXPECT_TRUE(made);
  EXPECT_TRUE(fs::is_regular_file(root / "dir" / "new.txt"));
  fs::remove_all(base);
}

}  // namespace
}  // namespace vorn::platform
