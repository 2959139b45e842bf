/*
 * Checks reading, writing, appending and touching files by DOS name, the two ways to tell whether
 * a copy arrived, and the DOS errors that failures throw. The functions under test get just names
 * and bytes; they find the files through the drives configured on the fixture's pc, so that setup
 * must come before any call. Results are then compared with the host files below base.
 */
#include "services/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "platform/machine.h"

namespace vorn::services {
namespace {

namespace fs = std::filesystem;
using platform::DosError;
using platform::DosException;

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vorn-files-XXXXXX").string();
    base = ::mkdtemp(t.data());
    fs::create_directories(base / "c/Home");
    std::ofstream(base / "c/Home/vn5-s001") << "config";
    pc.drives.configure({{'C', base / "c", false}});
    // Makes bare names such as VN5-S001 resolve in c/Home; the tests depend on it. The upper-case
    // name also has to find the host directory spelled "Home".
    EXPECT_EQ(pc.drives.changeDirectory("\\HOME"), DosError::None);
  }
  void TearDown() override { fs::remove_all(base); }
  // Turns a thrown DosException into its error code, and a normal return into None, so both can be
  // compared in one expression. An exception of another type passes through and fails the test.
  DosError errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const DosException& e) {
      return e.error;
    }
    return DosError::None;
  }
  fs::path base;
  platform::HeadlessPc pc;
};

TEST_F(DosFilesTest, ReadWriteAppendTouch) {
  EXPECT_EQ(ReadDosFile("VN5-S001"), "config");
  EXPECT_EQ(ReadDosFile("C:\\HOME\\vn5-s001"), "config");

  WriteDosFile("00.BAT", "CD \\\r\nVORN\r\n");
  EXPECT_EQ(ReadDosFile("00.bat"), "CD \\\r\nVORN\r\n");
  EXPECT_TRUE(fs::exists(base / "c/Home/00.BAT"));  // new files get upper-case host names
  WriteDosFile("vn5-s001", "new");                   // replaces the existing host file
  EXPECT_EQ(ReadDosFile("VN5-S001"), "new");
  EXPECT_FALSE(fs::exists(base / "c/Home/VN5-S001"));

  WriteDosFile("VN5-S002", "secret", true);
  struct stat st {};
  // Looks at the file through the host, because the third argument of WriteDosFile shows in the
  // permission bits: read and write for the owner, nothing for others. The mask 0777 drops the
  // file type that st_mode also holds.
  ASSERT_EQ(::stat((base / "c/Home/VN5-S002").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The first append creates the file and the second adds to its end.
  AppendDosFile("VNX-L002", "line 1\r\n");
  AppendDosFile("VNX-L002", "line 2\r\n");
  EXPECT_EQ(ReadDosFile("VNX-L002"), "line 1\r\nline 2\r\n");
  // Touching an existing file must leave its contents alone; touching a missing one, as below,
  // creates it empty.
  TouchDosFile("VNX-L002");
  EXPECT_EQ(ReadDosFile("VNX-L002"), "line 1\r\nline 2\r\n");
  TouchDosFile("VNX-L001");
  EXPECT_EQ(ReadDosFile("VNX-L001"), "");

  // No temporary file is left behind, and none is listed.
  int entries = 0;
  // rfind with position 0 can match only at the start of the name, so this is a prefix test; each
  // match adds 1 to the count.
  for (auto& e : fs::directory_iterator(base / "c/Home")) entries += e.path().filename().string().rfind(".vorn-write", 0) == 0;
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(HostPathOf("vnx-l001"), (base / "c/Home/VNX-L001").string());
  EXPECT_EQ(HostPathOf("\\NOPE\\X"), "");
}

// Whether a copy arrived: the byte comparison (before a move erases its original) and
// the look at size and date (a copy's report), on the same pairs.
TEST_F(DosFilesTest, CopiesArriveByBytesOrBySizeAndDate) {
  // One time in the past is set on the files explicitly, so equal dates come from the test and not
  // from files happening to be written in the same moment.
  const fs::file_time_type then = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  auto write = [&](const std::string& name, const std::string& bytes, fs::file_time_type when) {
    // The stream is a temporary and closes at the end of this statement. The date has to be set
    // after that, since a later flush would change it again.
    std::ofstream(base / "c/Home" / name) << bytes;
    fs::last_write_time(base / "c/Home" / name, when);
  };
  write("ORIG.TXT", "original", then);
  write("SAME.TXT", "original", then);
  write("OLDER.TXT", "original", then - std::chrono::hours(2));  // same bytes, another date
  write("SHORT.TXT", "origin", then);                            // cut short
  write("TWIN.TXT", "ORIGINAL", then);                           // same size and date, other bytes
  struct Case {
    const char* copy;
    bool byBytes, bySizeAndDate;
  };
  // OLDER.TXT and TWIN.TXT are where the two checks part: the first has the right bytes with
  // another date, the second has other bytes behind a matching size and date.
  const Case cases[] = {
      {"SAME.TXT", true, true},   {"OLDER.TXT", true, false}, {"SHORT.TXT", false, false},
      {"TWIN.TXT", false, true},  {"NONE.TXT", false, false}, {"ORIG.TXT", false, false},  // a file is no copy of itself
      {"\\NODIR\\X.TXT", false, false},
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Case& c : cases) pairs.emplace_back("ORIG.TXT", c.copy);
  const std::vector<bool> byBytes = CompleteCopies(pairs), bySizeAndDate = CopiesOfSameSizeAndDate(pairs);
  // Both functions return one result per pair in the order given, which lets the index i join
  // results and cases.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(byBytes[i], cases[i].byBytes) << cases[i].copy;
    EXPECT_EQ(bySizeAndDate[i], cases[i].bySizeAndDate) << cases[i].copy;
  }
}

TEST_F(DosFilesTest, ErrorsThrowTheDosError) {
  EXPECT_EQ(errorOf([] { ReadDosFile("MISSING"); }), DosError::FileNotFound);
  EXPECT_EQ(errorOf([] { ReadDosFile("\\NOPE\\X"); }), DosError::PathNotFound);
  EXPECT_EQ(errorOf([] { ReadDosFile("Q:\\X"); }), DosError::InvalidDrive);
  EXPECT_EQ(errorOf([] { ReadDosFile("C:\\HOME"); }), DosError::AccessDenied);
  EXPECT_EQ(errorOf([] { WriteDosFile("\\NOPE\\X", "x"); }), DosError::PathNotFound);
  EXPECT_EQ(errorOf([] { AppendDosFile("C:\\", "x"); }), DosError::AccessDenied);

  // A read-only file is not replaced, and keeps its contents.
  fs::permissions(base / "c/Home/vn5-s001", fs::perms::owner_read);
  EXPECT_EQ(errorOf([] { WriteDosFile("VN5-S001", "lost"); }), DosError::AccessDenied);
  EXPECT_EQ(ReadDosFile("VN5-S001"), "config");
}

TEST_F(DosFilesTest, NeverWritesThroughALinkThatLeavesTheDrive) {
  // The target lies beside c, outside the mapped drive, while the link itself is inside it.
  // Appending and replacing must both be refused.
  std::ofstream(base / "outside.txt") << "keep";
  fs::create_symlink(base / "outside.txt", base / "c/Home/LOG");
  EXPECT_EQ(errorOf([] { AppendDosFile("LOG", "x"); }), DosError::AccessDenied);
  EXPECT_EQ(errorOf([] { WriteDosFile("LOG", "x"); }), DosError::AccessDenied);
  // Reads the target directly on the host, past the DOS layer, to show that the refused calls
  // changed nothing.
  std::ifstream in(base / "outside.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace vorn::services
