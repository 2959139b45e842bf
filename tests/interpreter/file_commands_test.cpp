// COPY, ERASE, RENAME, TYPE, MD, RD and CD on a temp drive.
#include "interpreter_fixture.h"

namespace vorn::interpreter::testing {
namespace {

using FileCommands = InterpreterTest;

TEST_F(FileCommands, CopyWithWildcardsIntoADirectoryKeepsNamesAndDates) {
  write("DATA/LETTER.TXT", "letter");
  write("DATA/NOTE.TXT", "note");
  write("DATA/PIC.BMP", "bmp");
  // An old date, so that the comparison below cannot pass just because both files were written at
  // about the same moment.
  touch("DATA/NOTE.TXT", 1991, 3, 4, 5, 6);
  fs::create_directory(host("BACK"));
  EXPECT_EQ(run("COPY C:\\DATA\\*.TXT \\BACK"),
            "C:\\DATA\\LETTER.TXT\r\nC:\\DATA\\NOTE.TXT\r\n        2 File(s) copied\r\n");
  EXPECT_EQ(read("BACK/LETTER.TXT"), "letter");
  EXPECT_EQ(read("BACK/NOTE.TXT"), "note");
  EXPECT_FALSE(fs::exists(host("BACK/PIC.BMP")));
  EXPECT_EQ(fs::last_write_time(host("BACK/NOTE.TXT")), fs::last_write_time(host("DATA/NOTE.TXT")));
  // To another drive's root, and with a wildcard target name.
  EXPECT_EQ(run("COPY C:\\DATA\\LETTER.TXT A:\\"), "        1 File(s) copied\r\n");
  // Host paths here start at the folder of C:, and the folder of A: lies beside it.
  EXPECT_EQ(read("../a/LETTER.TXT"), "letter");
  // The * in the target takes the base name of each source, so NOTE.TXT becomes NOTE.BAK.
  EXPECT_EQ(run("COPY DATA\\*.TXT DATA\\*.BAK"), "DATA\\LETTER.TXT\r\nDATA\\NOTE.TXT\r\n        2 File(s) copied\r\n");
  EXPECT_EQ(read("DATA/NOTE.BAK"), "note");
}

TEST_F(FileCommands, CopyConcatenatesTextAndRefusesToCopyOntoItself) {
  write("A.TXT", "one\r\n\x1a" "junk");
  write("B.TXT", "two\r\n");
  EXPECT_EQ(run("COPY A.TXT+B.TXT C.TXT"), "A.TXT\r\nB.TXT\r\n        1 File(s) copied\r\n");
  EXPECT_EQ(read("C.TXT"), "one\r\ntwo\r\n\x1a");  // joined files are text: each ends at Ctrl+Z
  EXPECT_EQ(run("COPY /B A.TXT + B.TXT D.TXT"), "A.TXT\r\nB.TXT\r\n        1 File(s) copied\r\n");
  EXPECT_EQ(read("D.TXT"), "one\r\n\x1ajunktwo\r\n");
  run("COPY B.TXT+A.TXT");  // without a target the first file gets the others appended
  EXPECT_EQ(read("B.TXT"), "two\r\none\r\n\x1a");
  // Joined into a directory: one file there, named after the first, with its Ctrl+Z.
  fs::create_directories(host("SUB"));
  write("A.A", "1234567");
  run("COPY A.A+NUL SUB\\");
  EXPECT_EQ(read("SUB/A.A"), "1234567\x1a");
  EXPECT_FALSE(fs::exists(host("SUB/NUL")));
  EXPECT_EQ(run("COPY C.TXT C:\\c.txt"), "File cannot be copied onto itself\r\n        0 File(s) copied\r\n");
  EXPECT_EQ(read("C.TXT"), "one\r\ntwo\r\n\x1a");
  EXPECT_EQ(run("COPY NONE.TXT X.TXT"), "File not found\r\n        0 File(s) copied\r\n");
  EXPECT_EQ(run("COPY A.TXT \\NODIR\\X.TXT"), "Invalid path\r\n        0 File(s) copied\r\n");
  EXPECT_EQ(run("COPY"), "Required parameter missing\r\n");
}

// A copy of many files makes them in the target directory it opened once: a file there
// is written over under its own host name, a name that is the source itself (by a
// wildcard, or as a second link to it) stops the copy with the file intact.
TEST_F(FileCommands, CopyOfManyFilesWritesOverTheTargetsAndRefusesTheSourceItself) {
  write("SRC/A.TXT", "a");
  write("SRC/B.TXT", "b");
  write("DST/b.txt", "old b");
  EXPECT_EQ(run("COPY SRC\\*.* DST"), "SRC\\A.TXT\r\nSRC\\B.TXT\r\n        2 File(s) copied\r\n");
  EXPECT_EQ(read("DST/A.TXT"), "a");
  EXPECT_EQ(read("DST/b.txt"), "b");
  EXPECT_FALSE(fs::exists(host("DST/B.TXT")));  // no second file under another spelling
  EXPECT_EQ(run("COPY SRC\\*.TXT SRC\\*.TXT"),
            "SRC\\A.TXT\r\nFile cannot be copied onto itself\r\n        0 File(s) copied\r\n");
  fs::remove(host("DST/b.txt"));
  fs::create_hard_link(host("SRC/B.TXT"), host("DST/B.TXT"));
  EXPECT_EQ(run("COPY SRC\\*.* DST"),
            "SRC\\A.TXT\r\nSRC\\B.TXT\r\nFile cannot be copied onto itself\r\n        1 File(s) copied\r\n");
  EXPECT_EQ(read("SRC/A.TXT"), "a");
  EXPECT_EQ(read("SRC/B.TXT"), "b");
}

TEST_F(FileCommands, CopyToDevicesAndFromTheKeyboard) {
  write("A.TXT", "to print\r\n");
  EXPECT_EQ(run("COPY A.TXT PRN"), "        1 File(s) copied\r\n");
  EXPECT_EQ(pc.printer.output, "to print\r\n");
  // The line with Ctrl+Z ends the input and adds nothing, so NEW.TXT holds just the first line and
  // no end mark.
  pc.keyboard.keys("hello\r").key("\x1a").keys("\r");
  run("COPY CON NEW.TXT");
  EXPECT_EQ(read("NEW.TXT"), "hello\r\n");
  // TYPE CON gives back each typed line (after its echo) until Ctrl+Z.
  pc.keyboard.keys("one\r").key("\x1a").keys("\r");
  // Position 0 means the output starts with the echo and then the line given back; what follows
  // the Ctrl+Z is left open.
  EXPECT_EQ(run("TYPE CON").find("one\r\none\r\n"), 0u);
}

TEST_F(FileCommands, CopyOverAReadOnlyFileIsRefusedAndKeepsIt) {
  write("A.TXT", "new");
  write("RO.TXT", "old");
  // Taking away the owner's write bit on the host is what makes the file read-only for COPY.
  fs::permissions(host("RO.TXT"), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(run("COPY A.TXT RO.TXT"), "Access denied\r\n        0 File(s) copied\r\n");
  EXPECT_EQ(read("RO.TXT"), "old");
}

// A copy that does not fit: an old target keeps its bytes, a new one is not left behind
// half written, and nothing but the finished files remains on the drive.
TEST_F(FileCommands, CopyOntoAFullDriveLeavesOldTargetsWholeAndNoHalfNewOnes) {
  if (!mountSmallDrive()) GTEST_SKIP() << "cannot mount a small drive here";
  // The sizes decide the test: one file of 40000 bytes fits, but 30000 + 40000 or 40000 + 40000
  // does not. A small drive of another size must keep to these limits.
  write("ONE.BIN", std::string(40000, '1'));
  write("TWO.BIN", std::string(40000, '2'));
  std::ofstream(small() / "OLD.BIN") << std::string(30000, 'o');
  const std::string outOver = run("COPY TWO.BIN B:\\OLD.BIN");  // the new bytes cannot sit beside the old
  // Read and counted before OLD.BIN is removed below, which makes room for the second copy.
  const std::string oldAfter = read("../small/OLD.BIN");
  const auto filesAfterOver = std::distance(fs::directory_iterator(small()), fs::directory_iterator());
  fs::remove(small() / "OLD.BIN");
  const std::string outNew = run("COPY *.BIN B:\\");
  const std::vector<std::string> left = smallDriveFiles();
  EXPECT_EQ(outOver, "Insufficient disk space\r\n        0 File(s) copied\r\n");
  EXPECT_EQ(oldAfter, std::string(30000, 'o'));
  // Counted in the host folder, where a temporary file would show even if DIR hid it.
  EXPECT_EQ(filesAfterOver, 1);
  // A name is listed before its bytes are copied, so TWO.BIN appears although it fails; the count
  // covers finished files only.
  EXPECT_EQ(outNew, "ONE.BIN\r\nTWO.BIN\r\nInsufficient disk space\r\n        1 File(s) copied\r\n");
  EXPECT_EQ(left, std::vector<std::string>{"ONE.BIN"});
}

TEST_F(FileCommands, EraseAsksBeforeEmptyingADirectory) {
  write("W/A.TMP", "");
  write("W/B.TMP", "");
  write("W/KEEP.DOC", "");
  EXPECT_EQ(run("DEL W\\*.TMP"), "");
  EXPECT_FALSE(fs::exists(host("W/A.TMP")));
  EXPECT_TRUE(fs::exists(host("W/KEEP.DOC")));
  // The answer must be queued before the command runs, because ERASE reads it while running. The
  // narrower *.TMP above asks nothing.
  pc.keyboard.keys("n\r");
  EXPECT_EQ(run("ERASE W\\*.*"), "Are you sure (Y/N)?n\r\n");
  EXPECT_TRUE(fs::exists(host("W/KEEP.DOC")));
  pc.keyboard.keys("Y\r");
  run("ERASE W");  // a directory named alone means all its files
  EXPECT_FALSE(fs::exists(host("W/KEEP.DOC")));
  // Emptying a directory by its name leaves the directory itself in place.
  EXPECT_TRUE(fs::is_directory(host("W")));
  EXPECT_EQ(run("DEL W\\*.TMP"), "File not found\r\n");
  EXPECT_EQ(run("DEL"), "Required parameter missing\r\n");
}

TEST_F(FileCommands, RenameWithWildcardsAndDuplicates) {
  write("VNX-S004", "sorted");
  EXPECT_EQ(run("RENAME VNX-S004 VNX-S003"), "");
  EXPECT_EQ(read("VNX-S003"), "sorted");
  write("A.TXT", "a");
  write("B.TXT", "b");
  write("B.BAK", "old b");
  // Each file is renamed on its own: A.TXT becomes A.BAK, B.TXT stops at the existing B.BAK, and
  // the rename already done is not undone.
  EXPECT_EQ(run("REN *.TXT *.BAK"), "Duplicate file name or File not found\r\n");
  EXPECT_EQ(read("A.BAK"), "a");
  EXPECT_EQ(read("B.BAK"), "old b");  // never overwritten
  EXPECT_EQ(read("B.TXT"), "b");
  EXPECT_EQ(run("REN NONE.TXT X.TXT"), "Duplicate file name or File not found\r\n");
  // The new name may not carry a path, so REN cannot move a file to another directory.
  EXPECT_EQ(run("REN A.BAK \\SUB\\A.TXT"), "Invalid parameter\r\n");
  EXPECT_EQ(run("REN A.BAK"), "Invalid number of parameters\r\n");
}

TEST_F(FileCommands, TypeStopsAtCtrlZ) {
  // The literal is split because the a and f of "after" are hex digits and would otherwise be
  // taken into the \x1a escape.
  write("T.TXT", "line 1\r\nline 2\r\n\x1a" "after");
  EXPECT_EQ(run("TYPE T.TXT"), "line 1\r\nline 2\r\n");
  EXPECT_EQ(run("TYPE NONE.TXT"), "File not found\r\n");
  EXPECT_EQ(run("TYPE"), "Required parameter missing\r\n");
}

TEST_F(FileCommands, DirectoriesAreMadeChangedAndRemoved) {
  EXPECT_EQ(run("MD WORK"), "");
  EXPECT_TRUE(fs::is_directory(host("WORK")));
  EXPECT_EQ(run("MD WORK"), "Unable to create directory\r\n");
  EXPECT_EQ(run("MKDIR \\NO\\SUB"), "Unable to create directory\r\n");
  // No blank is needed between CD and a path that starts with a backslash; CD.. below works the
  // same way.
  EXPECT_EQ(run("CD\\WORK"), "");
  EXPECT_EQ(run("CD"), "C:\\WORK\r\n");
  // WORK is empty at this point, so being the current directory is the sole reason for the
  // refusal. CD.. must come first before the next RD can meet the other message.
  EXPECT_EQ(run("RD \\WORK"), "Attempt to remove current directory - C:\\WORK\r\n");
  EXPECT_EQ(run("CD.."), "");
  write("WORK/F", "");
  EXPECT_EQ(run("RD WORK"), "Invalid path, not directory,\r\nor directory not empty\r\n");
  // Removed on the host, so that the same directory refused a moment ago can now go.
  fs::remove(host("WORK/F"));
  EXPECT_EQ(run("RMDIR WORK"), "");
  EXPECT_FALSE(fs::exists(host("WORK")));
  EXPECT_EQ(run("CD \\NOPE"), "Invalid directory\r\n");
  EXPECT_EQ(run("CD Q:\\"), "Invalid drive specification\r\n");
}

}  // namespace
}  // namespace vorn::interpreter::testing
