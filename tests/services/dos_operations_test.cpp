// The DOS functions the utilities do themselves: directories, deleting by a wildcard
// name, the clock statements and the printer.
#include "services/dos_operations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/machine.h"
#include "services/video.h"

namespace vorn::services {
namespace {

namespace fs = std::filesystem;
using platform::DosError;

// The operations return 0 or a DOS error number as an int, so expected errors are brought into the
// same form.
int Code(DosError e) { return static_cast<int>(e); }

class DosOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vorn-operations-XXXXXX").string();
    base = ::mkdtemp(t.data());
    fs::create_directories(base / "c/FULL");
    std::ofstream(base / "c/FULL/KEEP.TXT") << "k";
    for (const char* f : {"A1.BAK", "A2.BAK", "RO.BAK", "B1.BAK"}) std::ofstream(base / "c" / f) << "x";
    // D leads to a missing directory, which makes operations on it answer NotReady, a device
    // error, unlike the plain file errors on C.
    pc.drives.configure({{'C', base / "c", false}, {'D', base / "missing", true}});
    pc.drives.setCurrentDrive('C');
    pc.drives.setAttributes(base / "c/RO.BAK", platform::kAttrReadOnly);
  }
  void TearDown() override {
    // This overload throws if the file is missing, so RO.BAK must still exist when a test ends: no
    // test may delete or rename it.
    fs::permissions(base / "c/RO.BAK", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(base);
  }
  fs::path base;
  platform::HeadlessPc pc;
};

TEST_F(DosOperationsTest, Directories) {
  EXPECT_EQ(MakeDirectory("C:\\NEW"), 0);
  EXPECT_TRUE(fs::is_directory(base / "c/NEW"));
  EXPECT_EQ(MakeDirectory("C:\\NEW"), Code(DosError::AccessDenied));
  EXPECT_EQ(MakeDirectory("D:\\NEW"), Code(DosError::NotReady));
  // FULL holds KEEP.TXT, and a directory that is not empty is refused.
  EXPECT_EQ(RemoveDirectory("C:\\FULL"), Code(DosError::AccessDenied));
  EXPECT_EQ(RemoveDirectory("C:\\NONE"), Code(DosError::PathNotFound));
  // The current directory cannot be removed either; the same removal works once the root is
  // current again.
  pc.drives.changeDirectory("C:\\NEW");
  EXPECT_EQ(RemoveDirectory("C:\\NEW"), Code(DosError::CurrentDirectory));
  pc.drives.changeDirectory("C:\\");
  EXPECT_EQ(RemoveDirectory("NEW"), 0);
  EXPECT_FALSE(fs::exists(base / "c/NEW"));
  EXPECT_TRUE(IsDeviceError(Code(DosError::NotReady)));
  EXPECT_FALSE(IsDeviceError(Code(DosError::AccessDenied)));
}

TEST_F(DosOperationsTest, DeleteFilesByWildcardKeepsReadOnlyFiles) {
  int deleted = 0;
  // The ? stands for one character, so this takes A1.BAK and A2.BAK and leaves B1.BAK and RO.BAK
  // for the next call.
  EXPECT_EQ(DeleteFiles("C:\\A?.BAK", deleted), 0);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(DeleteFiles("*.BAK", deleted), Code(DosError::AccessDenied));
  // The count is set afresh by each call: B1.BAK makes it 1, not 3. The read-only file causes the
  // error but does not stop the other match from being deleted.
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(fs::exists(base / "c/RO.BAK"));
  EXPECT_EQ(DeleteFiles("X*.BAK", deleted), Code(DosError::FileNotFound));
  EXPECT_EQ(DeleteFiles("D:X.BAK", deleted), Code(DosError::NotReady));
  EXPECT_TRUE(fs::exists(base / "c/FULL/KEEP.TXT"));
}

TEST_F(DosOperationsTest, ClockStatements) {
  struct Case {
    bool date;
    const char* text;
    bool taken;
  };
  // February 29 is taken for 2024 and refused for 2023, so the day is checked against the year.
  // The seconds may be left out of a time, but the year may not be left out of a date.
  const Case cases[] = {
      {true, "05-01-91", true},  {true, "05/01/1991", true}, {true, "02-29-24", true}, {true, "02-29-23", false},
      {true, "13-01-91", false}, {true, " 1-05-91", false},  {true, "05-01", false},   {true, "05-01-79", true},
      {false, "13:30:00", true}, {false, "23:59", true},     {false, "24:00:00", false}, {false, "12:60:00", false},
      {false, "  :  :  ", false}, {false, "1:2:3:4", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ((c.date ? SetDateText(c.text) : SetTimeText(c.text)) == 0, c.taken) << c.text;
  // The two-digit year 79 is read as 2079, not 1979.
  SetDateText("05-01-79");
  EXPECT_EQ(DateText(), "05-01-2079");
  SetTimeText("13:30:00");
  // Compares hh:mm:ss and ignores whatever TimeText puts after these eight characters.
  EXPECT_EQ(TimeText().substr(0, 8), "13:30:00");
}

TEST_F(DosOperationsTest, PrinterTakesBytesOrIsNotReady) {
  EXPECT_EQ(PrintOnPrinter(1, "line\r\n"), 0);
  EXPECT_EQ(pc.printer.output, "line\r\n");
  // Printer 2 does not exist here, and that gives the same error as printer 1 when it is switched
  // to not ready below.
  EXPECT_EQ(PrintOnPrinter(2, "x"), Code(DosError::NotReady));
  pc.printer.isReady = false;
  EXPECT_EQ(PrintOnPrinter(1, "x"), Code(DosError::NotReady));
}

}  // namespace
}  // namespace vorn::services
