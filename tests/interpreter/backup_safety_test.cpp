// BACKUP and RESTORE with files closed to others, crafted sets and links of our own.
#include <sys/stat.h>

#include "interpreter/utilities/backup_set.h"
#include "interpreter/utility_commands.h"
#include "utilities_test_context.h"

namespace vorn::interpreter::testing {
namespace {

using namespace utilities;

class BackupSafety : public UtilityTest {
 protected:
  static mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
};

TEST_F(BackupSafety, PermissionBitsGoIntoTheSetAndComeBack) {
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case files[] = {{"SITE.TOM", 0600}, {"VN5-S002", 0600}, {"README.TXT", 0644}, {"GROUP.TXT", 0640}};
  for (const Case& f : files) {
    WriteFile(c() / "SHELL" / f.name, f.name);
    fs::permissions(c() / "SHELL" / f.name, static_cast<fs::perms>(f.mode));
  }
  WriteFile(a() / ".vorn-label", "BACKUPS\n");
  UtilityRun backup(RunBackup, "BACKUP C:\\SHELL\\*.* A:", {" "});
  ASSERT_EQ(backup.level, 0) << backup.text();
  // Owner-only files make an owner-only set; the removable drive keeps its label.
  EXPECT_EQ(ModeOf(a() / "BACKUP.001") & 077, 0);
  EXPECT_EQ(ModeOf(a() / "CONTROL.001") & 077, 0);
  EXPECT_EQ(pc.drives.label('A'), "BACKUPS");

  fs::remove_all(c() / "SHELL");
  UtilityRun restore(RunRestore, "RESTORE A: C:\\SHELL\\*.*", {" "});
  ASSERT_EQ(restore.level, 0) << restore.text();
  for (const Case& f : files) {
    EXPECT_EQ(ReadFile(c() / "SHELL" / f.name), f.name);
    EXPECT_EQ(ModeOf(c() / "SHELL" / f.name), f.mode) << f.name;
  }
}

// Records that name our own files, devices or other host names than their DOS names:
// no such host file is ever written.
TEST_F(BackupSafety, CraftedSetsChooseNoHostNames) {
  WriteFile(c() / ".vorn-label", "SYSTEM\n");
  WriteFile(c() / "WORK" / "KEEP.TXT", "keep");
  WriteFile(a() / "BACKUP.001", "XXXXXXXX");
  struct Case {
    const char* record;  // the FILE line's DOS path and host path
    const char* hostFile;  // what must not appear (relative to C:)
  };
  const Case cases[] = {
      {"\\.VORN-LA .vorn-label", ".vorn-label"},
      {"\\WORK\\X.TXT WORK/.vorn-aliases", "WORK/.vorn-aliases"},
      {"\\CON x", "x"},
      {"\\CON CON", "CON"},
      {"\\WORK\\NUL.TXT WORK/NUL.TXT", "WORK/NUL.TXT"},
      {"\\WORK\\Y.TXT WORK/other", "WORK/other"},
  };
  for (const Case& k : cases) {
    WriteFile(a() / "CONTROL.001", std::string("VORN-BACKUP 1\r\nDATE 0\r\nSOURCE C\r\nFILE 0 8 20 0 ") + k.record + "\r\n");
    UtilityRun restore(RunRestore, "RESTORE A: C:\\*.* /S", {" "});
    if (std::string(k.hostFile) == ".vorn-label") EXPECT_EQ(pc.drives.label('C'), "SYSTEM");
    else EXPECT_FALSE(fs::exists(fs::symlink_status(c() / k.hostFile))) << k.record;
  }
  EXPECT_EQ(pc.drives.label('C'), "SYSTEM");
  EXPECT_EQ(ReadFile(c() / "WORK" / "KEEP.TXT"), "keep");
}

// RESTORE's temporary is one of ours, made with O_EXCL: a link of the old temporary name
// leads nowhere, and the restored file is a file.
TEST_F(BackupSafety, RestoreWritesNoLinkItFinds) {
  WriteFile(base / "outside.txt", "secret");
  WriteFile(c() / "DATA" / "F.TXT", "restored");
  UtilityRun backup(RunBackup, "BACKUP C:\\DATA\\*.* A:", {" "});
  ASSERT_EQ(backup.level, 0);
  fs::remove(c() / "DATA" / "F.TXT");
  fs::create_symlink(base / "outside.txt", c() / "DATA" / "F.TXT.$$$");
  UtilityRun restore(RunRestore, "RESTORE A: C:\\DATA\\*.*", {" "});
  EXPECT_EQ(restore.level, 0) << restore.text();
  EXPECT_EQ(ReadFile(base / "outside.txt"), "secret");
  EXPECT_FALSE(fs::is_symlink(c() / "DATA" / "F.TXT"));
  EXPECT_EQ(ReadFile(c() / "DATA" / "F.TXT"), "restored");
}

}  // namespace
}  // namespace vorn::interpreter::testing
