// A site's shared files through the DOS services: the one activity log many programs
// append to at once, a log disk that fills up, the configuration generation a reader
// takes while the site compiles new ones, and the login that ends without a key.
#include "services/site_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/dos_error.h"
#include "platform/fd_io.h"
#include "platform/machine.h"
#include "platform/site.h"
#include "services/dos_files.h"
#include "services/keys.h"

namespace vorn::services {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// Drive C: of the user and the site's directory as S:, the site installed.
class SiteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vorn-site-files-XXXXXX").string();
    base = ::mkdtemp(t.data());
    fs::create_directories(base / "c" / "SYS");
    fs::create_directories(base / "site");
    pc.drives.configure({{'C', base / "c", false}, {platform::kSiteDrive, base / "site", false}});
    platform::Site site;
    site.directory = base / "site";
    site.generation = "G0000001";
    platform::InstallSite(site);
  }
  void TearDown() override {
    platform::InstallSite(std::nullopt);
    ::umount2((base / "site").c_str(), MNT_DETACH);
    fs::remove_all(base);
  }
  fs::path base;
  platform::HeadlessPc pc;
};

TEST_F(SiteFilesTest, ManyProgramsAppendWholeRecordsToTheOneLog) {
  const std::string log = ActivityLogFile("C:\\SYS\\");
  EXPECT_EQ(log, "S:\\VNX-L002");
  std::ofstream(base / "site" / "VNX-L002");  // a site's log is there from the start
  constexpr int kWriters = 50, kRecords = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        for (int r = 0; r < kRecords; ++r) {
          char record[64];
          std::snprintf(record, sizeof record, "A1%02d-%03d record of writer %02d padded to a length", w, r, w);
          AppendActivityRecord(log, record, "A", "1", "");
        }
      } catch (const std::exception& e) {
        // Reported here: the child must never go back into the test (its tear-down would
        // remove the drives under the other writers).
        std::fprintf(stderr, "writer %d: %s\n", w, e.what());
        ::_exit(2);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream lines(ReadFile(base / "site" / "VNX-L002"));
  std::set<std::string> seen;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.size(), std::string("A100-000 record of writer 00 padded to a length\r").size())
        << "a torn or interleaved record: " << line;
    EXPECT_EQ(line.back(), '\r');
    EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
  }
  EXPECT_EQ(count, kWriters * kRecords);
}

TEST_F(SiteFilesTest, ALogDiskThatFillsUpKeepsWholeRecordsOnly) {
  if (::mount("tmpfs", (base / "site").c_str(), "tmpfs", 0, "size=8k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string record(100, 'R');
  int written = 0;
  for (; written < 1000; ++written) {
    try {
      AppendActivityRecord(ActivityLogFile("C:\\SYS\\"), record, "A", "0", "");
    } catch (const platform::DosException& e) {
      EXPECT_EQ(e.error, platform::DosError::DiskFull);
      break;
    }
  }
  ASSERT_LT(written, 1000) << "the small disk never filled";
  const std::string text = ReadFile(base / "site" / "VNX-L002");
  EXPECT_EQ(text.size() % (record.size() + 2), 0u) << "a record was cut at the full disk";
  EXPECT_EQ(text.size() / (record.size() + 2), static_cast<size_t>(written));
}

TEST_F(SiteFilesTest, AReaderTakesOneGenerationWholeWhileTheSiteCompilesNewOnes) {
  // Each generation's two files name the generation; CURRENT moves on underneath.
  const platform::UniqueFd site(::open((base / "site").c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(site);
  auto makeGeneration = [&](unsigned n) {
    const std::string name = platform::GenerationName(n);
    fs::create_directories(base / "site" / name);
    std::ofstream(base / "site" / name / "VN5-S001") << name;
    std::ofstream(base / "site" / name / "VN5-S002") << name;
    ASSERT_EQ(platform::ReplaceFileAt(site.get(), "CURRENT", name + "\n", 0644), 0);
    if (n > 2) fs::remove_all(base / "site" / platform::GenerationName(n - 2));
  };
  makeGeneration(1);
  const pid_t writer = ::fork();
  if (writer == 0) {
    for (unsigned n = 2; n < 400; ++n) makeGeneration(n);
    ::_exit(0);
  }
  int mixed = 0, reads = 0;
  for (int i = 0; i < 400; ++i) {
    TakeCurrentSiteGeneration();
    try {
      const std::string configuration = ReadDosFile(ConfigurationFile("VN5-S001"));
      const std::string passwords = ReadDosFile(ConfigurationFile("VN5-S002"));
      ++reads;
      if (configuration != passwords) ++mixed;
    } catch (const platform::DosException&) {
      // A generation two behind may be gone by now; the next load takes the newest.
    }
  }
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(reads, 0);
}

TEST_F(SiteFilesTest, ALoginEndsAfterTheSitesTimeWithoutAKey) {
  struct LoginEnded {};
  SetLoginEnd(2, [] { throw LoginEnded{}; });
  // Reads until the login ends, or the script runs out; the keys read on the way.
  auto readAll = [&] {
    std::string keys;
    try {
      for (;;) keys += ReadKeyNoWait();
    } catch (const LoginEnded&) {
      return keys + "|ended";
    } catch (const platform::ScriptEnded&) {
    }
    return keys;
  };
  // A key within each two minutes keeps the login; two minutes without one end it.
  pc.keyboard.key("a").wait(119 * 1000).key("b").wait(119 * 1000).key("c");
  EXPECT_EQ(readAll(), "abc");
  pc.keyboard.wait(121 * 1000).key("d");
  EXPECT_EQ(readAll(), "|ended");
  SetLoginEnd(0, {});
}

}  // namespace
}  // namespace vorn::services
