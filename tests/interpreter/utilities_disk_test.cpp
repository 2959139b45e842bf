// FORMAT, DISKCOPY and DISKCOMP on mapped drives: what they refuse and what they do.
#include "interpreter/utility_commands.h"
#include "utilities_test_context.h"

namespace vorn::interpreter::testing {
namespace {

using namespace utilities;

// Runs the disk commands on host directories mapped as drives, then checks the exit level, the
// printed text and what is left on the host. A UtilityRun takes the command body, the whole
// command line, the keys to strike and, where needed, typed lines, and its results can be read as
// soon as it is built. Runs within one test share the drives, so a later run sees the files and
// the mapping that earlier steps left. Level 4 stands for a refusal here, 3 for a break at a
// prompt and 1 for a difference found.
class DiskTools : public UtilityTest {};

TEST_F(DiskTools, FormatRefusesDrivesThatAreNotRemovable) {
  WriteFile(c() / "KEEP.TXT", "precious");
  // The keys a real format would ask for are supplied, so a refusal cannot be confused with a run
  // that stopped for want of input.
  UtilityRun run(RunFormat, "FORMAT C:", {"\r", "n"});
  EXPECT_EQ(run.level, 4);
  EXPECT_EQ(run.text(), "FORMAT refuses drive C: it is not a removable drive\r\n");
  EXPECT_EQ(ReadFile(c() / "KEEP.TXT"), "precious");
  EXPECT_EQ(run.ctx.keys.size(), 2u);  // nothing was asked

  // A removable drive whose folder holds another drive's folder is refused as well.
  pc.drives.configure({{'C', a() / "inner", false}, {'A', a(), true}});
  // C: now lies inside A:, so erasing the removable drive would take the fixed drive's files with
  // it.
  fs::create_directories(a() / "inner");
  WriteFile(a() / "inner" / "KEEP.TXT", "precious");
  UtilityRun nested(RunFormat, "FORMAT A:", {"\r", "n"});
  EXPECT_EQ(nested.level, 4);
  EXPECT_EQ(nested.text(), "FORMAT refuses drive A: it holds drive C:\r\n");
  EXPECT_EQ(ReadFile(a() / "inner" / "KEEP.TXT"), "precious");

  // No drive, an unmapped letter and an unknown switch share the refusal's level 4; only the level
  // is checked, not the wording.
  for (std::string line : {"FORMAT", "FORMAT Q:", "FORMAT A:/X"}) {
    UtilityRun bad(RunFormat, line);
    EXPECT_EQ(bad.level, 4) << line;
  }
}

TEST_F(DiskTools, FormatErasesARemovableDriveAndTransfersTheSystem) {
  WriteFile(a() / "OLD.TXT", "old");
  WriteFile(a() / "DIR" / "SUB" / "DEEP.TXT", "deep");
  ASSERT_EQ(pc.drives.setLabel('A', "OLDLABEL"), platform::DosError::None);
  WriteFile(c() / "COMMAND.COM", "the interpreter");
  // Links out of the drive go; what they name stays.
  WriteFile(c() / "KEEP" / "KEPT.TXT", "kept");
  // A recursive erase that followed this link would delete KEPT.TXT on C:, which is checked
  // further down.
  fs::create_directory_symlink(c() / "KEEP", a() / "DIR" / "OUT");
  fs::create_symlink(c() / "KEEP" / "KEPT.TXT", a() / "LINK.TXT");

  // Keys before Enter are ignored; the label is asked with /V.
  UtilityRun run(RunFormat, "FORMAT A:/S/V/4", {"x", "\r", "n"}, {"new disk"});
  EXPECT_EQ(run.level, 0);
  const std::string& out = run.text();
  EXPECT_NE(out.find("Insert new diskette for drive A:\r\nand strike ENTER when ready"), std::string::npos);
  // The positions are compared to pin the order of the steps: format, system transfer, label
  // prompt, then the question about another disk.
  size_t complete = out.find("Format complete\r\n");
  size_t system = out.find("System transferred\r\n");
  size_t label = out.find("Volume label (11 characters, ENTER for none)? ");
  size_t another = out.find("Format another (Y/N)?N");
  ASSERT_NE(complete, std::string::npos);
  EXPECT_LT(complete, system);
  EXPECT_LT(system, label);
  EXPECT_LT(label, another);
  // 15 is the length of "the interpreter", the text written as COMMAND.COM, right-aligned in nine
  // columns.
  EXPECT_NE(out.find("       15 bytes used by system\r\n"), std::string::npos);
  EXPECT_NE(out.find(" bytes available on disk\r\n"), std::string::npos);

  EXPECT_FALSE(fs::exists(a() / "OLD.TXT"));
  EXPECT_FALSE(fs::exists(a() / "DIR"));
  // symlink_status looks at the link itself. A plain exists would follow it and call a leftover
  // link absent if its target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(a() / "LINK.TXT")));
  EXPECT_EQ(ReadFile(c() / "KEEP" / "KEPT.TXT"), "kept");
  EXPECT_EQ(ReadFile(a() / "COMMAND.COM"), "the interpreter");
  // The label was typed in lower case and is stored in upper case, replacing OLDLABEL.
  EXPECT_EQ(pc.drives.label('A'), "NEW DISK");
  EXPECT_EQ(ReadFile(c() / "COMMAND.COM"), "the interpreter");
}

TEST_F(DiskTools, FormatWithoutASystemToCopyWritesACommandStubAndCanFormatAnother) {
  pc.drives.setCurrentDrive('A');
  WriteFile(a() / "X.TXT", "x");
  // Two rounds: Enter starts the first format, "y" asks for another, Enter starts that one and "n"
  // ends the run.
  UtilityRun run(RunFormat, "FORMAT A:/S", {"\r", "y", "\r", "n"});
  EXPECT_EQ(run.level, 0);
  size_t first = run.text().find("Format complete");
  // Searching from first + 1 finds the second round's message. If there were no first one, npos +
  // 1 wraps to 0 and the check still fails.
  EXPECT_NE(run.text().find("Format complete", first + 1), std::string::npos);
  std::string stub = ReadFile(a() / "COMMAND.COM");
  // Must stop the test on failure, since stub[0] and back() below need a non-empty string.
  ASSERT_GE(stub.size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>(stub[0]), 0xB4);  // mov ah, 9: a runnable .COM
  // DOS function 9 prints up to a '$', so the stub's message has to end with one.
  EXPECT_EQ(stub.back(), '$');
  EXPECT_FALSE(fs::exists(a() / "X.TXT"));

  UtilityRun stopped(RunFormat, "FORMAT A:");  // Ctrl+C at the first prompt
  EXPECT_EQ(stopped.level, 3);
  // The stub from the run before is still there: nothing is erased until Enter is struck.
  EXPECT_TRUE(fs::exists(a() / "COMMAND.COM"));
}

TEST_F(DiskTools, DiskcopyMakesTheTargetACopyThatDiskcompFindsEqual) {
  WriteFile(a() / "README.TXT", "read me");
  WriteFile(a() / "Long File Name.txt", "long");
  WriteFile(a() / "DOS" / "TOOL.COM", std::string(5000, 't'));
  ASSERT_EQ(pc.drives.setAttributes(a() / "README.TXT", platform::kAttrHidden), platform::DosError::None);
  ASSERT_EQ(pc.drives.setLabel('A', "MASTER"), platform::DosError::None);
  // A file only the target has must vanish, which shows that the copy replaces the contents and
  // does not merge into them.
  WriteFile(b() / "STALE.TXT", "stale");

  UtilityRun copy(RunDiskcopy, "DISKCOPY A: B:", {" ", "n"});
  EXPECT_EQ(copy.level, 0);
  EXPECT_NE(copy.text().find("Insert SOURCE diskette in drive A:"), std::string::npos);
  EXPECT_NE(copy.text().find("Insert TARGET diskette in drive B:"), std::string::npos);
  EXPECT_NE(copy.text().find("Strike any key when ready . . . "), std::string::npos);
  EXPECT_NE(copy.text().find("Copy another diskette (Y/N)? N"), std::string::npos);
  EXPECT_FALSE(fs::exists(b() / "STALE.TXT"));
  EXPECT_EQ(ReadFile(b() / "Long File Name.txt"), "long");
  EXPECT_EQ(ReadFile(b() / "DOS" / "TOOL.COM"), std::string(5000, 't'));
  EXPECT_EQ(pc.drives.attributes(b() / "README.TXT") & platform::kAttrHidden, platform::kAttrHidden);
  EXPECT_EQ(pc.drives.label('B'), "MASTER");

  UtilityRun same(RunDiskcomp, "DISKCOMP A: B:", {" ", "n"});
  EXPECT_EQ(same.level, 0);
  EXPECT_NE(same.text().find("Compare OK"), std::string::npos);
  EXPECT_NE(same.text().find("Compare another diskette (Y/N) ?N"), std::string::npos);

  // One changed byte: the same place is reported every time. The file keeps its date, so
  // that only its contents differ, however the rewrite falls on DOS's 2-second clock.
  const fs::file_time_type copied = fs::last_write_time(b() / "DOS" / "TOOL.COM");
  // 4999 + 1 bytes keep the size at 5000, so neither size nor date gives the change away and the
  // contents have to be read.
  WriteFile(b() / "DOS" / "TOOL.COM", std::string(4999, 't') + "u");
  fs::last_write_time(b() / "DOS" / "TOOL.COM", copied);
  // Two compares in one run, so that the two reports can be held against each other.
  UtilityRun differ(RunDiskcomp, "DISKCOMP A: B:", {" ", "y", " ", "n"});
  EXPECT_EQ(differ.level, 1);
  size_t first = differ.text().find("Compare error on side ");
  ASSERT_NE(first, std::string::npos);
  // Cuts one round's report, from its first error to the blank line after it; finding the same
  // text again proves that side and track are repeatable.
  std::string report = differ.text().substr(first, differ.text().find("\r\n\r\n", first) - first);
  EXPECT_NE(report.find("\\DOS\\TOOL.COM: contents differ"), std::string::npos);
  EXPECT_NE(differ.text().find(report, first + 1), std::string::npos);
  EXPECT_EQ(differ.text().find("Compare OK"), std::string::npos);
}

TEST_F(DiskTools, DiskcompReportsMissingFilesAndLabels) {
  WriteFile(a() / "ONLY.TXT", "a");
  ASSERT_EQ(pc.drives.setLabel('A', "ONE"), platform::DosError::None);
  UtilityRun run(RunDiskcomp, "DISKCOMP A: B:", {" ", "n"});
  EXPECT_EQ(run.level, 1);
  // The label difference is placed on side 0, track 0, and the missing file on side 1.
  EXPECT_NE(run.text().find("Compare error on side 0, track 0\r\n  Volume label: volume labels differ"),
            std::string::npos);
  EXPECT_NE(run.text().find("Compare error on side 1, track 0\r\n  \\ONLY.TXT: missing on drive B:"),
            std::string::npos);
}

TEST_F(DiskTools, DiskcopyRefusesFixedOrOverlappingTargets) {
  WriteFile(c() / "KEEP.TXT", "keep");
  UtilityRun fixed(RunDiskcopy, "DISKCOPY A: C:", {" ", "n"});
  EXPECT_EQ(fixed.level, 4);
  EXPECT_NE(fixed.text().find("or is non-removable"), std::string::npos);
  EXPECT_TRUE(fs::exists(c() / "KEEP.TXT"));

  pc.drives.configure({{'C', c(), false}, {'A', a(), true}, {'B', a() / "sub", true}});
  fs::create_directories(a() / "sub");
  WriteFile(a() / "KEEP.TXT", "keep");
  // B: is a folder inside A:, so clearing the target would destroy the source before it was
  // copied.
  UtilityRun overlap(RunDiskcopy, "DISKCOPY B: A:", {" ", "n"});
  EXPECT_EQ(overlap.level, 4);
  EXPECT_TRUE(fs::exists(a() / "KEEP.TXT"));
  UtilityRun same(RunDiskcopy, "DISKCOPY A: A:", {" ", "n"});
  EXPECT_EQ(same.level, 4);
  EXPECT_TRUE(fs::exists(a() / "KEEP.TXT"));
}

}  // namespace
}  // namespace vorn::interpreter::testing
