// Host files DOS cannot take as they stand: names of DOS devices, which reach the files
// only by aliases, and files with other hard links, which DOS changes as files of their
// own, through the commands that list, read, write, copy, back up and restore.
#include <sys/stat.h>

#include "interpreter_fixture.h"

namespace vorn::interpreter::testing {
namespace {

class HostNames : public InterpreterTest {
 protected:
  // Host names of devices, each with the alias it must show as; a plain file on each side.
  struct Named {
    const char* host;
    const char* alias;
  };
  static constexpr Named kDeviceNamed[] = {
      {"con.txt", "CON~1.TXT"}, {"aux.txt", "AUX~1.TXT"}, {"nul", "NUL~1"},       {"PRN", "PRN~1"},
      {"com1.bat", "COM1~1.BAT"}, {"lpt1", "LPT1~1"},     {"clock$", "CLOCK$~1"},
  };
  void writeDeviceNamed(const std::string& directory) {
    write(directory + "/aaa.txt", "first");
    for (const Named& n : kDeviceNamed) write(directory + "/" + n.host, std::string("file ") + n.host);
    write(directory + "/zzz.txt", "last");
  }
  static constexpr size_t kFileCount = std::size(kDeviceNamed) + 2;
  static std::string Copied(size_t n) {
    std::string count = std::to_string(n);
    return std::string(9 - count.size(), ' ') + count + " File(s) copied\r\n";
  }
};

TEST_F(HostNames, DeviceNamedFilesShowUnderAliasesAndTheDevicesStayDevices) {
  writeDeviceNamed("N");
  const std::string dir = run("DIR C:\\N");
  for (const Named& n : kDeviceNamed) {
    std::string alias = n.alias;
    size_t dot = alias.find('.');
    std::string base = alias.substr(0, dot), ext = dot == std::string::npos ? "" : alias.substr(dot + 1);
    EXPECT_NE(dir.find("\r\n" + base + std::string(9 - base.size(), ' ') + ext), std::string::npos) << n.host << dir;
    // The file is read by its alias; its device name reaches the device.
    EXPECT_EQ(run(std::string("TYPE C:\\N\\") + n.alias), std::string("file ") + n.host) << n.host;
  }
  EXPECT_EQ(dir.find("CON      TXT"), std::string::npos) << dir;
  EXPECT_EQ(run("TYPE C:\\N\\AUX.TXT"), "");
  EXPECT_EQ(run("TYPE C:\\N\\NUL"), "");
  // One made while the directory is known is named the same way.
  write("N/lpt2.txt", "new");
  EXPECT_EQ(run("TYPE C:\\N\\LPT2~1.TXT"), "new");
}

TEST_F(HostNames, CopyAndXcopyTakeEveryDeviceNamedFile) {
  writeDeviceNamed("N");
  run("MD C:\\OUT");
  const std::string copy = run("COPY C:\\N\\*.* C:\\OUT");
  EXPECT_NE(copy.find(Copied(kFileCount)), std::string::npos) << copy;
  const std::string xcopy = run("XCOPY C:\\N C:\\X\\");
  EXPECT_NE(xcopy.find(Copied(kFileCount)), std::string::npos) << xcopy;
  for (const char* target : {"OUT", "X"})
    for (const Named& n : kDeviceNamed) EXPECT_EQ(read(std::string(target) + "/" + n.alias), std::string("file ") + n.host);
  EXPECT_EQ(read("OUT/ZZZ.TXT"), "last");
  EXPECT_EQ(read("X/ZZZ.TXT"), "last");
}

// A backup of device-named files restores them under their aliases, its directories with
// their permission bits; a bad record is named and left out, the others still restored.
TEST_F(HostNames, BackupAndRestoreCarryDeviceNamedFilesAndDirectoryModes) {
  writeDeviceNamed("M2");
  write("M2/SECRET/IN.TXT", "inside");
  fs::permissions(host("M2/SECRET"), fs::perms(0700));
  pc.keyboard.keys(" ");
  const std::string backup = run("BACKUP C:\\M2\\*.* A: /S");
  EXPECT_NE(backup.find("\\M2\\CON~1.TXT\r\n"), std::string::npos) << backup;
  std::ofstream(root / "a" / "CONTROL.001", std::ios::binary | std::ios::app)
      << "FILE 0 1 20 0 \\M2\\..\\..\\OUT.TXT out.txt\r\n";
  fs::remove_all(host("M2"));

  pc.keyboard.keys(" ");
  const std::string restore = run("RESTORE A: C:\\M2\\*.* /S");
  EXPECT_NE(restore.find("\\M2\\..\\..\\OUT.TXT - Bad entry in backup set, not restored\r\n"), std::string::npos)
      << restore;
  EXPECT_EQ(interpreter->errorLevel(), 2);  // some files not restored
  for (const Named& n : kDeviceNamed)
    EXPECT_EQ(run(std::string("TYPE C:\\M2\\") + n.alias), std::string("file ") + n.host) << restore;
  EXPECT_EQ(read("M2/aaa.txt"), "first");  // the host names the set recorded
  EXPECT_EQ(read("M2/SECRET/IN.TXT"), "inside");
  EXPECT_EQ(fs::status(host("M2/SECRET")).permissions(), fs::perms(0700));
  EXPECT_FALSE(fs::exists(root / "OUT.TXT"));
}

// A backup that does not fit on the diskette leaves the diskette as it was: its files
// not erased, no data file without its control file, a set added to still whole.
TEST_F(HostNames, BackupOntoAFullDisketteLeavesItAsItWas) {
  if (!mountSmallDrive(true)) GTEST_SKIP() << "cannot mount a small drive here";
  std::ofstream(small() / "OLD.TXT") << "keep me";
  write("BIG/ONE.BIN", std::string(40000, '1'));
  write("BIG/TWO.BIN", std::string(40000, '2'));
  write("FIT/SMALL.TXT", "small");
  pc.keyboard.keys(" ");
  const std::string refused = run("BACKUP C:\\BIG\\*.* B:");
  EXPECT_NE(refused.find("Insufficient disk space"), std::string::npos) << refused;
  EXPECT_EQ(interpreter->errorLevel(), 4);
  EXPECT_EQ(fs::directory_iterator(small())->path().filename(), "OLD.TXT");
  EXPECT_EQ(std::distance(fs::directory_iterator(small()), fs::directory_iterator()), 1);

  // A set that fits goes on; adding what does not fit leaves it whole and restorable.
  pc.keyboard.keys(" ");
  run("BACKUP C:\\FIT\\*.* B:");
  ASSERT_EQ(interpreter->errorLevel(), 0);
  const std::string control = [&] {
    std::ifstream in(small() / "CONTROL.001", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const auto dataSize = fs::file_size(small() / "BACKUP.001");
  pc.keyboard.keys(" ");
  const std::string added = run("BACKUP C:\\BIG\\*.* B: /A");
  EXPECT_NE(added.find("Insufficient disk space"), std::string::npos) << added;
  EXPECT_EQ(fs::file_size(small() / "BACKUP.001"), dataSize);
  std::ifstream in(small() / "CONTROL.001", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), control);
  fs::remove_all(host("FIT"));
  pc.keyboard.keys(" ");
  run("RESTORE B: C:\\FIT\\*.*");
  EXPECT_EQ(read("FIT/SMALL.TXT"), "small");
  smallDriveFiles();
}

// Each change of a file with a second hard link (outside the drive) leaves that link's
// file, bytes and mode, as it was.
TEST_F(HostNames, ChangesOfAHardLinkedFileLeaveTheOtherLinkAlone) {
  write("NEW.TXT", "new");
  write("SRC/HARD.TXT", "new");
  const struct {
    const char* line;
    const char* after;  // HARD.TXT's bytes afterwards
    bool readOnly;
  } cases[] = {
      {"ECHO x> C:\\HARD.TXT", "x\r\n", false},
      {"ECHO x>> C:\\HARD.TXT", "oldx\r\n", false},
      {"ATTRIB +R C:\\HARD.TXT", "old", true},
      {"COPY C:\\NEW.TXT C:\\HARD.TXT", "new", false},
      {"XCOPY C:\\SRC\\HARD.TXT C:\\", "new", false},
  };
  const fs::path other = root / "other.txt";
  for (const auto& c : cases) {
    fs::remove(host("HARD.TXT"));
    fs::remove(other);
    std::ofstream(other, std::ios::binary) << "old";
    fs::permissions(other, fs::perms(0644));
    fs::create_hard_link(other, host("HARD.TXT"));
    run(c.line);
    EXPECT_EQ(read("HARD.TXT"), c.after) << c.line;
    EXPECT_EQ(fs::hard_link_count(host("HARD.TXT")), 1u) << c.line;
    EXPECT_EQ((fs::status(host("HARD.TXT")).permissions() & fs::perms::owner_write) == fs::perms::none, c.readOnly)
        << c.line;
    std::ifstream in(other, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << c.line;
    EXPECT_EQ(fs::status(other).permissions(), fs::perms(0644)) << c.line;
  }
}

}  // namespace
}  // namespace vorn::interpreter::testing
