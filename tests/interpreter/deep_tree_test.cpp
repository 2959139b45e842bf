// Walks of trees deeper than the host lets a path be used (past 4,096 bytes, past 2,047
// levels): every directory and file is accounted for. And a directory that goes while a
// walk is under way is reported, and the walk goes on.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter/utilities/utility_support.h"
#include "interpreter_fixture.h"

namespace vorn::interpreter::testing {
namespace {

constexpr int kLevels = 5000;

// In memory where the host has it: some disks take seconds over a deep tree.
class InMemoryDrives : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
      fs::remove_all(root, ec);
      root = fs::path("/dev/shm") / root.filename();
      fs::create_directories(root / "c");
      fs::create_directories(root / "a");
      pc.drives.configure({{'C', root / "c", false}, {'A', root / "a", true}});
    }
  }
};

// C:\DEEP\D\D\... kLevels levels below DEEP, a directory D and a file F.TXT (one byte)
// on each level, made and removed through descriptors (no path would reach the bottom).
class DeepTree : public InMemoryDrives {
 protected:
  void SetUp() override {
    InMemoryDrives::SetUp();
    fs::create_directories(host("DEEP"));
    int fd = ::open(host("DEEP").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kLevels; ++level) {
      ASSERT_EQ(::mkdirat(fd, "D", 0755), 0);
      const int file = ::openat(fd, "F.TXT", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(file, 0);
      ASSERT_EQ(::write(file, "x", 1), 1);
      ::close(file);
      const int next = ::openat(fd, "D", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      ASSERT_GE(next, 0);
      fd = next;
    }
    ::close(fd);
  }
  void TearDown() override {
    RemoveDeep(host("DEEP"));
    RemoveDeep(host("COPY"));
    InterpreterTest::TearDown();
  }
  // Removes a chain of D directories (with whatever files they hold) from the bottom up.
  static void RemoveDeep(const fs::path& top) {
    std::vector<int> fds{::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fds.back() < 0) return;
    while (true) {
      const int next = ::openat(fds.back(), "D", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) break;
      fds.push_back(next);
    }
    for (size_t i = fds.size(); i-- > 0;) {
      for (const std::string& name : platform::EntryNamesAt(fds[i])) ::unlinkat(fds[i], name.c_str(), 0);
      if (i > 0) ::unlinkat(fds[i - 1], "D", AT_REMOVEDIR);
      ::close(fds[i]);
    }
  }
  // The path of the directory `levels` below DEEP.
  static std::string PathBelow(int levels) {
    std::string path = "\\DEEP";
    for (int i = 0; i < levels; ++i) path += "\\D";
    return path;
  }
  // Goes down the chain of D directories below `top`, each opened beneath the one before,
  // giving `visit` each level's descriptor; the number of levels below `top`.
  template <typename Visit>
  static int Descend(const fs::path& top, Visit&& visit) {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int levels = 0;
    while (fd >= 0) {
      visit(fd);
      const int next = ::openat(fd, "D", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(fd);
      fd = next;
      if (fd >= 0) ++levels;
    }
    return levels;
  }
  static std::string ReadAt(int directory, const char* name) {
    std::string text;
    const int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
    char buffer[64];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    if (fd >= 0) ::close(fd);
    return text;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
};

TEST_F(DeepTree, TreeChkdskXcopyAndAttribAccountForEveryLevel) {
  const std::string tree = run("TREE C: /F");
  EXPECT_EQ(interpreter->errorLevel(), 0);
  EXPECT_EQ(Count(tree, "Path: "), 1u + 1u + kLevels);  // the root, DEEP and every D
  EXPECT_EQ(Count(tree, "F.TXT"), static_cast<size_t>(kLevels));
  EXPECT_NE(tree.find("Path: " + PathBelow(kLevels) + "\r\n"), std::string::npos);

  const std::string chkdsk = run("CHKDSK C: /V");
  EXPECT_EQ(interpreter->errorLevel(), 0);
  EXPECT_NE(chkdsk.find("in " + std::to_string(kLevels + 1) + " directories"), std::string::npos);
  EXPECT_NE(chkdsk.find(std::to_string(kLevels) + " bytes in " + std::to_string(kLevels) + " user files"),
            std::string::npos);
  EXPECT_NE(chkdsk.find("C:" + PathBelow(kLevels - 1) + "\\F.TXT\r\n"), std::string::npos);

  // XCOPY /S: every directory and file copied, the deepest file as it is.
  int level = 0;
  Descend(host("DEEP"), [&](int fd) {
    if (++level != kLevels) return;
    const int file = ::openat(fd, "F.TXT", O_WRONLY | O_TRUNC | O_CLOEXEC);
    EXPECT_EQ(::write(file, "bottom", 6), 6);
    ::close(file);
  });
  const std::string xcopy = run("XCOPY C:\\DEEP C:\\COPY\\ /S");
  EXPECT_EQ(interpreter->errorLevel(), 0);
  EXPECT_NE(xcopy.find("C:\\DEEP" + PathBelow(kLevels - 1).substr(5) + "\\F.TXT\r\n"), std::string::npos);
  EXPECT_NE(xcopy.find(std::to_string(kLevels) + " File(s) copied"), std::string::npos);
  int files = 0;
  std::string deepest;
  const int levels = Descend(host("COPY"), [&](int fd) {
    if (::faccessat(fd, "F.TXT", F_OK, 0) != 0) return;
    ++files;
    deepest = ReadAt(fd, "F.TXT");
  });
  EXPECT_EQ(levels, kLevels - 1);  // the last D is empty: XCOPY /S makes no empty directory
  EXPECT_EQ(files, kLevels);
  EXPECT_EQ(deepest, "bottom");

  // ATTRIB +R /S reaches every file, past DOS's 64-character paths too.
  run("ATTRIB +R C:\\DEEP\\*.* /S");
  EXPECT_EQ(interpreter->errorLevel(), 0);
  int readOnly = 0;
  Descend(host("DEEP"), [&](int fd) {
    struct stat st {};
    if (::fstatat(fd, "F.TXT", &st, 0) == 0 && !(st.st_mode & S_IWUSR)) ++readOnly;
  });
  EXPECT_EQ(readOnly, kLevels);
}

// With few descriptors to hold (RLIMIT_NOFILE 128 in a child: 32 directories for each
// holder), a walk and XCOPY's chain 300 levels deep give back and open again their
// oldest directories: every directory and file is visited and copied.
TEST_F(InMemoryDrives, WalksAndCopiesPastTheDescriptorBudget) {
  constexpr int kDepth = 300;
  std::string below = "DEEP";
  for (int level = 0; level < kDepth; ++level) {
    write(below + "/F.TXT", std::to_string(level));
    below += "/D";
  }
  fs::create_directories(host(below));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    try {
      struct rlimit few {128, 128};
      if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(100);
      int directories = 0, files = 0;
      const bool completed = utilities::WalkTree(
          host("DEEP"), "\\DEEP",
          [&](const utilities::TreeEntry& t) {
            if (t.entry.attributes & platform::kAttrDirectory) return ++directories, true;
            platform::UniqueFd fd = platform::pcDrives().openWalked(*t.in, t.entry);
            char text[8] = {};
            if (fd && ::read(fd.get(), text, sizeof text - 1) > 0 && std::to_string(t.depth - 1) == text) ++files;
            return true;
          },
          {}, [&](const utilities::TreeEntry&, platform::DosError) { ++failures; });
      if (!completed || directories != kDepth || files != kDepth) failures |= 2;
      run("XCOPY C:\\DEEP C:\\COPY\\ /S");
      if (interpreter->errorLevel() != 0) failures |= 4;
      int copied = 0;
      std::string at = "COPY";
      for (int level = 0; level < kDepth; ++level, at += "/D")
        if (fs::exists(host(at + "/F.TXT")) && fs::file_size(host(at + "/F.TXT")) == std::to_string(level).size())
          ++copied;
      if (copied != kDepth) failures |= 8;
    } catch (...) {
      failures |= 16;
    }
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// BACKUP /S of the whole tree saves every file and clears each one's archive attribute;
// RESTORE /S into the emptied drive puts every directory and file back, the deepest file
// with its own bytes. (The empty directory at the bottom holds nothing to back up.)
TEST_F(DeepTree, BackupAndRestoreAccountForEveryLevel) {
  int level = 0;
  Descend(host("DEEP"), [&](int fd) {
    if (++level != kLevels) return;
    const int file = ::openat(fd, "F.TXT", O_WRONLY | O_TRUNC | O_CLOEXEC);
    EXPECT_EQ(::write(file, "deepest", 7), 7);
    ::close(file);
  });
  pc.keyboard.keys(" ");
  const std::string backup = run("BACKUP C:\\DEEP\\*.* A: /S");
  EXPECT_EQ(interpreter->errorLevel(), 0) << backup.substr(0, 2000);
  EXPECT_EQ(Count(backup, "F.TXT\r\n"), static_cast<size_t>(kLevels));
  EXPECT_NE(backup.find(PathBelow(kLevels - 1) + "\\F.TXT\r\n"), std::string::npos);
  int cleared = 0;  // files whose archive attribute BACKUP cleared
  Descend(host("DEEP"), [&](int fd) {
    char attributes[16] = {};
    const std::string file = "/proc/self/fd/" + std::to_string(fd) + "/F.TXT";
    if (::getxattr(file.c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1) > 0 &&
        !(std::strtol(attributes, nullptr, 16) & platform::kAttrArchive))
      ++cleared;
  });
  EXPECT_EQ(cleared, kLevels);

  RemoveDeep(host("DEEP"));
  ASSERT_TRUE(fs::remove(host("DEEP")));
  pc.keyboard.keys(" ");
  const std::string restore = run("RESTORE A: C:\\DEEP\\*.* /S");
  EXPECT_EQ(interpreter->errorLevel(), 0) << restore.substr(0, 2000);
  EXPECT_EQ(Count(restore, "F.TXT\r\n"), static_cast<size_t>(kLevels));
  int files = 0;
  std::string deepest;
  const int levels = Descend(host("DEEP"), [&](int fd) {
    if (::faccessat(fd, "F.TXT", F_OK, 0) != 0) return;
    ++files;
    deepest = ReadAt(fd, "F.TXT");
  });
  EXPECT_EQ(levels, kLevels - 1);
  EXPECT_EQ(files, kLevels);
  EXPECT_EQ(deepest, "deepest");
}

// A directory removed while the walk is in the one before it: its message, and the
// directories after it are still walked.
TEST_F(InterpreterTest, AWalkReportsADirectoryGoneMeanwhileAndGoesOn) {
  write("A/F.TXT", "a");
  write("B/F.TXT", "b");
  write("C/F.TXT", "c");
  std::vector<std::string> visited;
  std::vector<std::pair<std::string, platform::DosError>> unreadable;
  const bool completed = utilities::WalkTree(
      host(""), "\\",
      [&](const utilities::TreeEntry& t) {
        visited.push_back(t.dosPath);
        if (t.dosPath == "\\A\\F.TXT") fs::remove_all(host("B"));
        return true;
      },
      {}, [&](const utilities::TreeEntry& t, platform::DosError error) { unreadable.emplace_back(t.dosPath, error); });
  EXPECT_TRUE(completed);
  EXPECT_EQ(visited, (std::vector<std::string>{"\\A", "\\A\\F.TXT", "\\B", "\\C", "\\C\\F.TXT"}));
  EXPECT_EQ(unreadable, (std::vector<std::pair<std::string, platform::DosError>>{{"\\B", platform::DosError::PathNotFound}}));
}

}  // namespace
}  // namespace vorn::interpreter::testing
