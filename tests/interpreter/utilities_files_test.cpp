// COMP's report, and a BACKUP -> RESTORE round trip with /S, /M and /A.
#include "interpreter/utilities/backup_set.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/clock.h"
#include "utilities_test_context.h"

namespace vorn::interpreter::testing {
namespace {

using namespace utilities;

class FileTools : public UtilityTest {};

TEST_F(FileTools, CompReportsMismatchesInHex) {
  // The differing byte follows 26 equal ones, so its zero-based offset is 26, printed as 1A. 'A'
  // and 'B' are 41 and 42 in hex. Both files are 32 bytes long, so the sizes agree and the bytes
  // get compared.
  WriteFile(c() / "A.TXT", std::string(26, '.') + "A" + std::string(5, '.'));
  WriteFile(c() / "B.TXT", std::string(26, '.') + "B" + std::string(5, '.'));
  UtilityRun run(RunComp, "COMP C:\\A.TXT C:\\B.TXT", {"n"});
  EXPECT_EQ(run.level, 1);
  EXPECT_NE(run.text().find("C:\\A.TXT and C:\\B.TXT\r\n"), std::string::npos);
  EXPECT_NE(run.text().find("Compare error at OFFSET 1A\r\nfile1 = 41\r\nfile2 = 42\r\n"), std::string::npos);
  EXPECT_NE(run.text().find("Compare more files (Y/N)? N"), std::string::npos);
  EXPECT_EQ(run.text().find("Files compare OK"), std::string::npos);

  // Every byte differs here, so the report has to stop by itself. Ten errors cover offsets 0 to 9,
  // which is why offset 9 must appear and offset A must not.
  WriteFile(c() / "C.TXT", std::string(32, 'x'));
  WriteFile(c() / "D.TXT", std::string(32, 'y'));
  WriteFile(c() / "E.TXT", "short");
  // The key "y" asks for another comparison, whose two names come from the typed lines, and "n"
  // then ends the run. The second pair is 32 bytes against 5, which gives the message about sizes.
  UtilityRun many(RunComp, "COMP C.TXT D.TXT", {"y", "n"}, {"C.TXT", "E.TXT"});
  size_t errors = 0;
  // Restarting at the position after the last match finds the next one; searching from the same
  // position would return that match for ever.
  for (size_t at = many.text().find("Compare error at"); at != std::string::npos;
       at = many.text().find("Compare error at", at + 1))
    ++errors;
  EXPECT_EQ(errors, 10u);
  EXPECT_NE(many.text().find("Compare error at OFFSET 9\r\n"), std::string::npos);
  EXPECT_EQ(many.text().find("Compare error at OFFSET A\r\n"), std::string::npos);
  EXPECT_NE(many.text().find("10 Mismatches - ending compare"), std::string::npos);
  EXPECT_NE(many.text().find("Enter primary file name"), std::string::npos);
  EXPECT_NE(many.text().find("Files are different sizes"), std::string::npos);
}

TEST_F(FileTools, CompMatchesWildcardsAndDrives) {
  WriteFile(c() / "ONE.TXT", "same");
  WriteFile(c() / "TWO.TXT", "same");
  WriteFile(c() / "ONE.BAK", "same");
  WriteFile(a() / "ONE.TXT", "same");
  // The first pattern picks the files and the second gives the name of each partner. ONE.TXT finds
  // ONE.BAK, but TWO.TXT has no TWO.BAK, and that one missing partner is enough for level 1
  // although the other pair compares OK.
  UtilityRun mapped(RunComp, "COMP C:\\*.TXT C:\\*.BAK", {"n"});
  EXPECT_NE(mapped.text().find("C:\\ONE.TXT and C:\\ONE.BAK\r\n\r\nFiles compare OK"), std::string::npos);
  EXPECT_NE(mapped.text().find("C:\\TWO.TXT and C:\\TWO.BAK\r\n\r\nC:\\TWO.BAK - File not found"),
            std::string::npos);
  EXPECT_EQ(mapped.level, 1);

  // A bare drive as the second parameter takes the file name from the first, so the partner is
  // A:\ONE.TXT.
  UtilityRun drive(RunComp, "COMP C:\\ONE.TXT A:", {"n"});
  EXPECT_EQ(drive.level, 0);
  EXPECT_NE(drive.text().find("C:\\ONE.TXT and A:\\ONE.TXT\r\n\r\nFiles compare OK"), std::string::npos);

  UtilityRun none(RunComp, "COMP C:\\NONE.* A:", {"n"});
  EXPECT_NE(none.text().find("File not found"), std::string::npos);
  EXPECT_EQ(none.level, 1);
}

uint8_t Attributes(platform::Drives& d, const fs::path& p) { return d.attributes(p); }

TEST_F(FileTools, BackupAndRestoreRoundTrip) {
  WriteFile(c() / "DATA" / "LETTER.TXT", "dear sir");
  WriteFile(c() / "DATA" / "Long Name.txt", "long");
  // At 70000 bytes this file is longer than a 16-bit length can express (65535), so a truncated
  // size would show up when the content is compared after the restore.
  WriteFile(c() / "DATA" / "SUB" / "DEEP.DOC", std::string(70000, 'd'));
  WriteFile(c() / "OTHER.TXT", "not in the set");
  // The archive bit is set by hand so that the backup can be seen to clear it, and the hidden bit
  // so that the restore can be seen to bring it back.
  ASSERT_EQ(pc.drives.setAttributes(c() / "DATA" / "LETTER.TXT", platform::kAttrArchive | platform::kAttrHidden),
            platform::DosError::None);
  ASSERT_EQ(pc.drives.setAttributes(c() / "DATA" / "SUB" / "DEEP.DOC", platform::kAttrArchive | platform::kAttrReadOnly),
            platform::DosError::None);
  // A time far from that of the test run, so that a restore which left the new file's own time in
  // place would fail the check at the end.
  SetHostModifiedMs(c() / "DATA" / "LETTER.TXT", 567993600000);  // 01-01-1988
  WriteFile(a() / "OLD.DAT", "erased by a new set");

  // The single key answers the prompt to insert the diskette.
  UtilityRun backup(RunBackup, "BACKUP C:\\DATA\\*.* A: /S", {" "});
  EXPECT_EQ(backup.level, 0);
  const std::string& out = backup.text();
  EXPECT_NE(out.find("Insert backup diskette 01 in drive A:"), std::string::npos);
  EXPECT_NE(out.find("Warning! Files in the target drive A:\\ root directory will be erased"), std::string::npos);
  EXPECT_NE(out.find("*** Backing up files to drive A: ***\r\nDiskette Number: 01"), std::string::npos);
  EXPECT_NE(out.find("\\DATA\\LETTER.TXT\r\n"), std::string::npos);
  EXPECT_NE(out.find("\\DATA\\SUB\\DEEP.DOC\r\n"), std::string::npos);
  // OTHER.TXT lies in the root, outside \DATA, so it is neither listed here nor loses its archive
  // bit below.
  EXPECT_EQ(out.find("OTHER.TXT"), std::string::npos);
  EXPECT_FALSE(fs::exists(a() / "OLD.DAT"));
  EXPECT_TRUE(fs::exists(a() / "BACKUP.001"));
  EXPECT_TRUE(fs::exists(a() / "CONTROL.001"));
  EXPECT_EQ(Attributes(pc.drives, c() / "DATA" / "LETTER.TXT") & platform::kAttrArchive, 0);
  EXPECT_EQ(Attributes(pc.drives, c() / "DATA" / "SUB" / "DEEP.DOC") & platform::kAttrArchive, 0);
  EXPECT_NE(Attributes(pc.drives, c() / "OTHER.TXT") & platform::kAttrArchive, 0);

  // Nothing changed since: /M finds nothing and leaves the set alone.
  UtilityRun nothing(RunBackup, "BACKUP C:\\DATA A: /S/M/A", {" "});
  EXPECT_EQ(nothing.level, 1);
  EXPECT_NE(nothing.text().find("Warning! No files were found to back up"), std::string::npos);

  // A changed file and a new one are added to the set with /A.
  WriteFile(c() / "DATA" / "NEW.TXT", "new");
  WriteFile(c() / "DATA" / "Long Name.txt", "longer now");
  // The first backup cleared this bit, and the file is rewritten directly on the host, so the bit
  // is set again explicitly for /M to pick the file up.
  ASSERT_EQ(pc.drives.setAttributes(c() / "DATA" / "Long Name.txt", platform::kAttrArchive), platform::DosError::None);
  UtilityRun added(RunBackup, "BACKUP C:\\DATA\\*.* A: /S/M/A", {" "});
  EXPECT_EQ(added.level, 0);
  EXPECT_NE(added.text().find("Insert last backup diskette in drive A:"), std::string::npos);
  // With /A the target is extended, so the warning about erasing the root directory must not
  // appear.
  EXPECT_EQ(added.text().find("will be erased"), std::string::npos);
  EXPECT_NE(added.text().find("\\DATA\\NEW.TXT"), std::string::npos);
  // LETTER.TXT lost its archive bit in the first backup and has not changed since, so /M passes
  // over it.
  EXPECT_EQ(added.text().find("LETTER.TXT"), std::string::npos);

  // With the whole tree gone, each file and the SUB directory can only come back from the set.
  fs::remove_all(c() / "DATA");
  UtilityRun restore(RunRestore, "RESTORE A: C:\\DATA\\*.* /S", {" "});
  EXPECT_EQ(restore.level, 0);
  EXPECT_NE(restore.text().find("*** Files were backed up " + DosDateLong(platform::DosEpochMs()) + " ***"),
            std::string::npos);
  EXPECT_NE(restore.text().find("*** Restoring files from drive A: ***"), std::string::npos);
  // This file was stored by the first backup only, so its return shows that the /A run kept the
  // earlier records.
  EXPECT_EQ(ReadFile(c() / "DATA" / "LETTER.TXT"), "dear sir");
  // The first backup stored "long" and the /A run "longer now"; the later content has to win.
  EXPECT_EQ(ReadFile(c() / "DATA" / "Long Name.txt"), "longer now");
  EXPECT_EQ(ReadFile(c() / "DATA" / "NEW.TXT"), "new");
  EXPECT_EQ(ReadFile(c() / "DATA" / "SUB" / "DEEP.DOC"), std::string(70000, 'd'));
  // Masking with the one bit keeps the check independent of the others, such as the archive bit.
  EXPECT_EQ(Attributes(pc.drives, c() / "DATA" / "LETTER.TXT") & platform::kAttrHidden, platform::kAttrHidden);
  EXPECT_EQ(Attributes(pc.drives, c() / "DATA" / "SUB" / "DEEP.DOC") & platform::kAttrReadOnly,
            platform::kAttrReadOnly);
  EXPECT_EQ(HostModifiedMs(c() / "DATA" / "LETTER.TXT"), 567993600000);
  EXPECT_EQ(ReadFile(c() / "OTHER.TXT"), "not in the set");

  // Without /S only the directory named; a name that matches nothing says so.
  fs::remove_all(c() / "DATA");
  UtilityRun flat(RunRestore, "RESTORE A: C:\\DATA", {" "});
  EXPECT_TRUE(fs::exists(c() / "DATA" / "NEW.TXT"));
  EXPECT_FALSE(fs::exists(c() / "DATA" / "SUB"));
  UtilityRun none(RunRestore, "RESTORE A: C:\\DATA\\*.XYZ", {" "});
  EXPECT_EQ(none.level, 1);
  EXPECT_NE(none.text().find("Warning! No files were found to restore"), std::string::npos);
}

// What goes between the choice and the copying is named, not saved, and the rest of the
// set is whole: a directory removed after BACKUP chose its files. RESTORE names the file
// whose directory a plain file stands in the way of, and puts the others back.
TEST_F(FileTools, BackupAndRestoreNameWhatTheyCannotReach) {
  WriteFile(c() / "A" / "ONE.TXT", "one");
  WriteFile(c() / "A" / "TWO.TXT", "two");
  WriteFile(c() / "B" / "THREE.TXT", "three");
  TestContext ctx("BACKUP C:\\*.* A: /S");
  ctx.keys = {" "};
  ctx.onBreakCheck = [&](int) {
    if (ctx.text().find("\\A\\ONE.TXT") != std::string::npos) fs::remove_all(c() / "B");
  };
  EXPECT_EQ(RunBackup(ctx), 2);
  EXPECT_NE(ctx.text().find("\\B\\THREE.TXT - Path not found\r\n"), std::string::npos) << ctx.text();
  EXPECT_EQ(Attributes(pc.drives, c() / "A" / "TWO.TXT") & platform::kAttrArchive, 0);
  const auto set = DecodeControl(ReadFile(a() / "CONTROL.001"));
  ASSERT_TRUE(set);
  ASSERT_EQ(set->records.size(), 2u);
  EXPECT_EQ(set->records[1].dosPath, "\\A\\TWO.TXT");

  WriteFile(c() / "B" / "THREE.TXT", "three");
  UtilityRun again(RunBackup, "BACKUP C:\\*.* A: /S", {" "});
  ASSERT_EQ(again.level, 0) << again.text();
  fs::remove_all(c() / "A");
  fs::remove_all(c() / "B");
  WriteFile(c() / "A", "a file where the directory was");
  UtilityRun restore(RunRestore, "RESTORE A: C:\\*.* /S", {" "});
  EXPECT_EQ(restore.level, 4);
  EXPECT_NE(restore.text().find("\\A\\ONE.TXT - Access denied\r\n"), std::string::npos) << restore.text();
  EXPECT_EQ(ReadFile(c() / "A"), "a file where the directory was");
  EXPECT_EQ(ReadFile(c() / "B" / "THREE.TXT"), "three");
}

TEST_F(FileTools, RestorePromptsWithPAndRefusesDamagedSets) {
  WriteFile(c() / "KEEP.TXT", "original");
  UtilityRun backup(RunBackup, "BACKUP C:\\KEEP.TXT A:", {" "});
  ASSERT_EQ(backup.level, 0);
  WriteFile(c() / "KEEP.TXT", "edited later");
  SetHostModifiedMs(c() / "KEEP.TXT", HostModifiedMs(c() / "KEEP.TXT") + 60000);
  UtilityRun kept(RunRestore, "RESTORE A: C:\\KEEP.TXT /P", {" ", "n"});
  EXPECT_NE(kept.text().find("Warning! File KEEP.TXT\r\nwas changed after it was backed up\r\nReplace the file (Y/N)? N"),
            std::string::npos);
  EXPECT_EQ(ReadFile(c() / "KEEP.TXT"), "edited later");
  UtilityRun replaced(RunRestore, "RESTORE A: C:\\KEEP.TXT /P", {" ", "y"});
  EXPECT_EQ(ReadFile(c() / "KEEP.TXT"), "original");

  // A record naming a path out of the drive is refused and named; nothing else is there.
  WriteFile(a() / "CONTROL.001",
            "VORN-BACKUP 1\r\nDATE 0\r\nSOURCE C\r\nFILE 0 8 20 0 \\..\\..\\ESCAPE.TXT ../../escape.txt\r\n");
  UtilityRun damaged(RunRestore, "RESTORE A: C:\\*.* /S", {" "});
  EXPECT_EQ(damaged.level, 1);
  EXPECT_NE(damaged.text().find("\\..\\..\\ESCAPE.TXT - Bad entry in backup set, not restored\r\n"
                                "Warning! No files were found to restore"),
            std::string::npos)
      << damaged.text();
  EXPECT_FALSE(fs::exists(base / "escape.txt"));
  // A file that is no control file of ours is no backup set.
  WriteFile(a() / "CONTROL.001", "NOT A SET\r\n");
  UtilityRun foreign(RunRestore, "RESTORE A: C:\\*.* /S", {" "});
  EXPECT_EQ(foreign.level, 1);
  EXPECT_NE(foreign.text().find("Source does not contain backup files"), std::string::npos);
}

// A drive whose directory goes away while XCOPY works is an error, never "copied": the
// first big file is written before the third is read (XCOPY writes what it has read
// every 32 MB), then the drive's directory is moved away, or replaced by an empty one.
TEST_F(FileTools, XcopyFailsWhenItsDriveGoesAwayMidway) {
  for (bool replaced : {false, true}) {
    fs::remove_all(c());
    fs::remove_all(base / "moved");
    for (const char* name : {"A.BIN", "B.BIN"}) {
      WriteFile(c() / "SRC" / name, "");
      fs::resize_file(c() / "SRC" / name, 20u << 20);
    }
    WriteFile(c() / "SRC" / "C.TXT", "small");
    fs::create_directories(c() / "OUT");
    TestContext ctx("XCOPY C:\\SRC C:\\OUT\\");
    ctx.onBreakCheck = [&](int question) {
      if (question != 2) return;
      fs::rename(c(), base / "moved");
      if (replaced) fs::create_directory(c());
    };
    const int level = RunXcopy(ctx);
    EXPECT_NE(level, 0) << replaced;
    EXPECT_NE(ctx.text().find("C.TXT\r\nNot ready error writing drive C\r\n        1 File(s) copied"), std::string::npos)
        << replaced << ctx.text();
    EXPECT_TRUE(fs::exists(base / "moved" / "OUT" / "A.BIN"));
    EXPECT_FALSE(fs::exists(base / "moved" / "OUT" / "B.BIN")) << replaced;
    EXPECT_FALSE(fs::exists(c() / "OUT")) << replaced;
  }
}

// A directory that goes while XCOPY /S or ATTRIB /S is at work in the one before it is
// named with DOS's message, the rest of the tree is still done, and ERRORLEVEL says so.
TEST_F(FileTools, XcopyAndAttribReportADirectoryTheyCannotEnterAndGoOn) {
  struct Case {
    int (*body)(CommandContext&);
    const char* line;
    int level;
  } cases[] = {{RunXcopy, "XCOPY C:\\SRC C:\\OUT\\ /S", 5}, {RunAttrib, "ATTRIB +R C:\\SRC\\*.* /S", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    for (const char* dir : {"A", "B", "C"}) WriteFile(c() / "SRC" / dir / "F.TXT", dir);
    TestContext ctx(k.line);
    // The first question comes before the walk reaches B.
    ctx.onBreakCheck = [&](int question) {
      if (question == 0) fs::remove_all(c() / "SRC" / "B");
    };
    EXPECT_EQ(k.body(ctx), k.level);
    EXPECT_NE(ctx.text().find("Path not found - C:\\SRC\\B\r\n"), std::string::npos) << ctx.text();
    if (k.body == RunXcopy) {
      EXPECT_EQ(ReadFile(c() / "OUT" / "C" / "F.TXT"), "C");
      EXPECT_NE(ctx.text().find("2 File(s) copied"), std::string::npos);
    } else {
      EXPECT_EQ(fs::status(c() / "SRC" / "C" / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
    }
    fs::remove_all(c() / "SRC");
    fs::remove_all(c() / "OUT");
  }
}

TEST(BackupSet, ControlFileRoundTripsOddHostNames) {
  BackupSet set;
  set.dateMs = 1234567;
  set.sourceDrive = 'D';
  set.records.push_back({10, 20, 0x23, 99, "\\DATA\\MY~1.TXT", "data/my file%1.txt"});
  auto back = DecodeControl(EncodeControl(set));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dateMs, 1234567);
  EXPECT_EQ(back->sourceDrive, 'D');
  ASSERT_EQ(back->records.size(), 1u);
  EXPECT_EQ(back->records[0].hostPath, "data/my file%1.txt");
  EXPECT_EQ(back->records[0].attributes, 0x23);
  EXPECT_EQ(back->records[0].offset, 10u);
  for (std::string broken : {"", "VORN-BACKUP 2\r\n", "VORN-BACKUP 1\r\nDATE x\r\n", "VORN-BACKUP 1\r\nODD 1\r\n"})
    EXPECT_FALSE(DecodeControl(broken)) << broken;
  // A bad FILE line is left out on its own, named by its DOS path as recorded.
  const std::string good = "FILE 0 1 20 0 \\OK.TXT ok.txt\r\n";
  for (std::string bad : {"FILE 1 2\r\n", "FILE 0 1 20 0 \\A%G1 a\r\n", "FILE 0 1 20 0 \\..\\X x\r\n"}) {
    auto partly = DecodeControl("VORN-BACKUP 1\r\n" + bad + good);
    ASSERT_TRUE(partly) << bad;
    EXPECT_EQ(partly->skipped.size(), 1u) << bad;
    ASSERT_EQ(partly->records.size(), 1u) << bad;
    EXPECT_EQ(partly->records[0].dosPath, "\\OK.TXT");
  }
  // Directories keep their permission bits; a device name recorded by an older BACKUP
  // is read as the alias the drive shows.
  set.directories.push_back({"\\DATA", "data", 0700});
  set.records.push_back({0, 1, 0x20, 0, "\\DATA\\AUX.TXT", "data/aux.txt"});
  back = DecodeControl(EncodeControl(set));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->directories.size(), 1u);
  EXPECT_EQ(back->directories[0].mode, 0700u);
  EXPECT_EQ(back->directories[0].hostPath, "data");
  ASSERT_EQ(back->records.size(), 2u);
  EXPECT_EQ(back->records[1].dosPath, "\\DATA\\AUX~1.TXT");
}

// Paths one after another that begin alike as text but not as names, a bad one between
// them, device names on the way and case: each is taken on its own merits.
TEST(BackupSet, PathsThatBeginAlikeAreEachTakenWhole) {
  struct Line {
    const char* dos;
    const char* taken;  // nullptr: skipped
  } lines[] = {
      {"\\A\\B\\X.TXT", "\\A\\B\\X.TXT"},   {"\\A\\B\\..\\..\\Y", nullptr},
      {"\\A\\BC\\Z.TXT", "\\A\\BC\\Z.TXT"}, {"\\A\\AUX\\W.TXT", "\\A\\AUX~1\\W.TXT"},
      {"\\A\\AUX\\V.TXT", "\\A\\AUX~1\\V.TXT"}, {"\\A\\AUXX\\V.TXT", "\\A\\AUXX\\V.TXT"},
      {"\\A\\B\\", nullptr},                 {"\\a\\b\\x2.txt", "\\A\\B\\X2.TXT"},
      {"\\A\\B", "\\A\\B"},                 {"\\A\\B\\LONGNAME9.TXT", nullptr},
  };
  std::string text = "VORN-BACKUP 1\r\n";
  for (const Line& l : lines) text += std::string("FILE 0 1 20 0 ") + l.dos + " x\r\n";
  auto set = DecodeControl(text);
  ASSERT_TRUE(set);
  std::vector<std::string> taken, expected;
  for (const auto& r : set->records) taken.push_back(r.dosPath);
  for (const Line& l : lines)
    if (l.taken) expected.push_back(l.taken);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(set->skipped.size(), 3u);
}

}  // namespace
}  // namespace vorn::interpreter::testing
