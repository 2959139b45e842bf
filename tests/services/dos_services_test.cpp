/*
 * Runs the DOS services on a small directory tree made under the host's temporary directory and
 * checks the numbers and text they write into the caller's variables. The services take no machine
 * argument: the drives, printer state and keyboard flags they act on are those of the fixture's
 * pc. Each test gets a fresh fixture and tree, so changes do not carry over between tests, but
 * within one test the steps and table rows build on each other.
 */
#include "services/dos_services.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>

#include "platform/machine.h"

namespace vorn::services {
namespace {

namespace fs = std::filesystem;
using platform::DosError;

// Drive C: with files, a directory, a hidden file; D: mapped to a missing directory.
class DosServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the Xs, so it needs a writable string.
    std::string t = (fs::temp_directory_path() / "vorn-services-XXXXXX").string();
    base = ::mkdtemp(t.data());
    fs::create_directories(base / "c/WORK");
    fs::create_directories(base / "c/OLDDIR");
    for (const char* f : {"A.TXT", "B.DAT", "README", "HIDDEN.TXT"}) std::ofstream(base / "c" / f) << "x";
    pc.drives.configure({{'C', base / "c", false}, {'D', base / "missing", true}});
    // The hidden attribute is written and then read back, because not every host file system keeps
    // it. Checks that depend on it run only when xattrs is true.
    xattrs = pc.drives.setAttributes(base / "c/HIDDEN.TXT", platform::kAttrHidden | platform::kAttrArchive) ==
                 DosError::None &&
             (pc.drives.attributes(base / "c/HIDDEN.TXT") & platform::kAttrHidden);
  }
  // Works even after a test has made A.TXT read-only: removing a file needs write permission on
  // its directory, not on the file.
  void TearDown() override { fs::remove_all(base); }
  fs::path base;
  platform::HeadlessPc pc;
  bool xattrs = false;
};

TEST_F(DosServicesTest, FileExists) {
  struct Case {
    const char* name;
    int found;
  } cases[] = {
      {"A.TXT", -1},   {"a.txt", -1},   {"C:\\B.DAT", -1}, {"*.DAT", -1}, {"?.TXT", -1},
      {"WORK", 0},     {"*.XYZ", 0},    {"", 0},           {"NONE", 0},   {"Q:\\A.TXT", 0},
      {"D:\\A.TXT", 0}, {"C:\\WORK\\*.*", 0},
  };
  for (const auto& k : cases) {
    // 99 is neither answer, so a service that left the variable alone would fail the check.
    int found = 99;
    FileExists(k.name, found);
    EXPECT_EQ(found, k.found) << k.name;
  }
  if (xattrs) {
    int found = 99;
    FileExists("HIDDEN.TXT", found);
    EXPECT_EQ(found, 0);
  }
}

TEST_F(DosServicesTest, Attributes) {
  int attr = 0;
  ReadAttributes("A.TXT", attr);
  EXPECT_EQ(attr, platform::kAttrArchive);
  ReadAttributes("WORK", attr);
  EXPECT_EQ(attr, platform::kAttrDirectory);
  ReadAttributes("MISSING.TXT", attr);
  EXPECT_EQ(attr, -1);

  attr = platform::kAttrReadOnly | platform::kAttrArchive;
  WriteAttributes("A.TXT", attr);
  EXPECT_EQ(attr, platform::kAttrReadOnly | platform::kAttrArchive);  // unchanged on success
  int back = 0;
  ReadAttributes("A.TXT", back);
  EXPECT_EQ(back, platform::kAttrReadOnly | platform::kAttrArchive);
  // The read-only attribute also shows on the host, as the owner's write permission taken away.
  EXPECT_EQ(fs::status(base / "c/A.TXT").permissions() & fs::perms::owner_write, fs::perms::none);

  attr = platform::kAttrArchive;
  WriteAttributes("MISSING.TXT", attr);
  EXPECT_EQ(attr, -1);
}

TEST_F(DosServicesTest, DiskFreeSpaceCountsInDosClusters) {
  struct Case {
    const char* drive;
    bool valid;
  } cases[] = {{"C", true}, {"c:", true}, {"", true}, {"Q", false}, {"D", false}, {"1", false}};
  for (const auto& k : cases) {
    int avail = -7, total = -7, bytes = -7, sectors = -7;
    DiskFreeSpace(k.drive, avail, total, bytes, sectors);
    SCOPED_TRACE(k.drive);
    // For a drive that cannot be measured only the sector count is checked; the other three values
    // are left open.
    if (!k.valid) {
      EXPECT_EQ(sectors, -1);
      continue;
    }
    EXPECT_EQ(bytes, 512);
    EXPECT_GE(sectors, 1);
    EXPECT_LE(sectors, 128);
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4.
    EXPECT_EQ(sectors & (sectors - 1), 0);  // a power of two
    EXPECT_GT(total, 0);
    EXPECT_LE(avail, total);
    // The drive's true size in clusters: at most 32767 of them up to 128 sectors, more
    // for a larger drive.
    platform::FreeSpace space = pc.drives.freeSpace('C');
    // With 8 sectors, for example, a cluster is 8 * 512 = 4096 bytes, and total must be the
    // drive's bytes divided by that, rounded down.
    uint64_t cluster = 512ull * sectors;
    EXPECT_EQ(static_cast<uint64_t>(total), space.totalBytes / cluster);
    if (sectors < 128) {
      EXPECT_LE(total, 32767);
    }
    // Free space is read a second time here and other programs may write in between, so the two
    // counts may differ by up to 4096 clusters.
    EXPECT_NEAR(static_cast<double>(avail), static_cast<double>(space.freeBytes / cluster), 4096.0);
  }
}

TEST_F(DosServicesTest, PrinterAndDriveReady) {
  int ready = 0;
  PrinterReady(1, ready);
  EXPECT_EQ(ready, -1);
  pc.printer.isReady = false;
  PrinterReady(1, ready);
  EXPECT_EQ(ready, 0);
  // Ready again before asking for printer 2, so that the 0 comes from the printer's number and not
  // from the state set above.
  pc.printer.isReady = true;
  PrinterReady(2, ready);  // there is only the first printer
  EXPECT_EQ(ready, 0);

  struct Case {
    const char* drive;
    int ready;
  } cases[] = {{"C", -1}, {"c:\\", -1}, {"D", 0}, {"Q", -1}};  // an unmapped letter raises no error
  for (const auto& k : cases) {
    ready = 99;
    DriveReady(k.drive, ready);
    EXPECT_EQ(ready, k.ready) << k.drive;
  }
}

TEST_F(DosServicesTest, CurrentDirectoryDriveAndChange) {
  // The caller supplies the 64 bytes and the service writes into them without changing the length.
  std::string path(64, ' ');
  CurrentDirectory("C", path);
  EXPECT_EQ(path[0], '\0');  // root: a zero byte first, the rest as it was
  EXPECT_EQ(path.substr(1), std::string(63, ' '));

  EXPECT_EQ(ChangeDirectory("work"), 0);
  CurrentDirectory("c", path);
  // The explicit length 5 keeps the zero byte in the expected string. The path comes back in upper
  // case without drive or leading backslash, and the 59 bytes after it stay blank.
  EXPECT_EQ(path.substr(0, 5), std::string("WORK\0", 5));
  EXPECT_EQ(path.substr(5), std::string(59, ' '));
  EXPECT_EQ(path.size(), 64u);

  std::string shortText(63, ' ');
  CurrentDirectory("C", shortText);
  EXPECT_EQ(shortText, std::string(63, ' '));  // shorter than 64: unchanged
  std::string other(64, '#');
  CurrentDirectory("Q", other);
  EXPECT_EQ(other, std::string(64, '#'));  // no such drive: unchanged

  EXPECT_EQ(ChangeDirectory("C:\\NOPE"), static_cast<int>(DosError::PathNotFound));
  EXPECT_EQ(ChangeDirectory("Q:\\"), static_cast<int>(DosError::InvalidDrive));

  int code = 0;
  CurrentDrive(code);
  // The drive comes back as the character code of its letter: 67 is C, 68 is D.
  EXPECT_EQ(code, 67);
  // An unmapped letter leaves the current drive as it was, whereas D is accepted below although
  // its directory is missing.
  ChangeDrive("Q");
  CurrentDrive(code);
  EXPECT_EQ(code, 67);
  ChangeDrive("d");
  CurrentDrive(code);
  EXPECT_EQ(code, 68);

  pc.state().keyboardFlags = 0x03;
  CapsLockOn();
  // Bit 0x40 is added and the bits already set stay: 0x03 | 0x40 = 0x43.
  EXPECT_EQ(pc.state().keyboardFlags, 0x43);
}

// The rows run in order on one tree: README becomes NOTES, then LONGERNA, and OLDDIR becomes
// NEWDIR. Later rows use those names, so moving a row changes its result.
TEST_F(DosServicesTest, RenameEntry) {
  struct Case {
    const char* from;
    const char* to;
    int status;
  } cases[] = {
      {"OLDDIR", "NEWDIR", 0},          // a directory
      {"readme", "notes", 0},           // any case; stored upper case
      {"NOTESXXXXX", "LONGERNAMEXYZ", -1},  // first 8: "NOTESXXX" does not exist
      {"NOTES", "LONGERNAMEXYZ", 0},    // "LONGERNA"
      {"A.TXT", "Z", -1},               // an extension
      {"NEWDIR", "C:X", -1},            {"NEWDIR", "X\\Y", -1}, {"NEWDIR", "*", -1},
      {"NEWDIR", "", -1},               {"MISSING", "X", -1},
      {"NEWDIR", "LONGERNA", -1},       // the new name exists
  };
  for (const auto& k : cases) {
    int status = 99;
    RenameEntry(k.from, k.to, status);
    EXPECT_EQ(status, k.status) << k.from << " -> " << k.to;
  }
  EXPECT_TRUE(fs::is_directory(base / "c/NEWDIR"));
  EXPECT_TRUE(fs::exists(base / "c/LONGERNA"));
  EXPECT_FALSE(fs::exists(base / "c/README"));
  EXPECT_TRUE(fs::exists(base / "c/A.TXT"));

  // Inside the current directory only.
  EXPECT_EQ(ChangeDirectory("\\WORK"), 0);
  int status = 99;
  // NEWDIR still exists, but in the root; from WORK a bare name does not reach it.
  RenameEntry("NEWDIR", "OTHER", status);
  EXPECT_EQ(status, -1);
}

}  // namespace
}  // namespace vorn::services
