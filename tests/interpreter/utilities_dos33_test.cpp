// FIND, ATTRIB, XCOPY and PRINT as DOS 3.3 has them, run through the interpreter.
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <functional>

#include "interpreter_fixture.h"
#include "platform/keyboard.h"
#include "services/dos_services.h"

namespace vorn::interpreter::testing {
namespace {

using Dos33Utilities = InterpreterTest;

// Runs whole command lines through the interpreter and compares what they print, byte for byte,
// with the text expected. A LineCase pairs one command line with its output, and ExpectPrinted
// works through a table of them. The cases of a table share one drive and run in order, so a later
// one may depend on what an earlier one changed, as with ATTRIB +R and the listing after it.
// Effects that are not printed are checked on the host files, the attribute service and the
// printer's output. Answers to prompts are put on the keyboard before the command runs.
struct LineCase {
  const char* line;
  std::string printed;
};

// Cases run in the order given with nothing reset between them. A mismatch does not stop the
// table, and the trace names the command line that failed.
void ExpectPrinted(const std::function<std::string(const std::string&)>& run, std::initializer_list<LineCase> cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.printed);
  }
}

// Makes a host file or directory immutable (as a file the host will not let us change);
// false where the file system or our rights do not allow it.
bool SetImmutable(const fs::path& path, bool on) {
  // Read-only access is enough because the flags are changed by ioctl, and it lets a directory be
  // opened too, as the XCOPY test needs.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags just read are kept and only the immutable bit changes. If reading them failed, ok is
  // false and the write below is skipped, so a made-up value is never stored.
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST_F(Dos33Utilities, FindSwitchesStringsFilesAndFilter) {
  write("POEM.TXT", "Roses are red\r\nviolets are blue\r\nRED alert\r\nred \"quoted\" line\r\n");
  // Bare line feeds here, against CR LF in POEM.TXT: both must count as line ends.
  write("OTHER.TXT", "no match\nred\n");
  auto runLine = [this](const std::string& line) { return run(line); };
  ExpectPrinted(runLine,
                {
                    {"FIND \"red\" POEM.TXT", "\r\n---------- POEM.TXT\r\nRoses are red\r\nred \"quoted\" line\r\n"},
                    {"FIND /V \"red\" POEM.TXT", "\r\n---------- POEM.TXT\r\nviolets are blue\r\nRED alert\r\n"},
                    {"FIND /C \"red\" POEM.TXT other.txt",
                     "\r\n---------- POEM.TXT: 2\r\n\r\n---------- OTHER.TXT: 1\r\n"},
                    {"FIND /N \"are\" POEM.TXT", "\r\n---------- POEM.TXT\r\n[1]Roses are red\r\n[2]violets are blue\r\n"},
                    {"FIND \"are\" /N /V POEM.TXT", "\r\n---------- POEM.TXT\r\n[3]RED alert\r\n[4]red \"quoted\" line\r\n"},
                    {"FIND \"\"\"quoted\"\"\" POEM.TXT", "\r\n---------- POEM.TXT\r\nred \"quoted\" line\r\n"},
                    {"TYPE POEM.TXT | FIND \"RED\"", "RED alert\r\n"},
                    {"FIND /C \"e\" <POEM.TXT", "4\r\n"},
                    {"FIND \"x\" NONE.TXT POEM.TXT", "FIND: File not found NONE.TXT\r\n\r\n---------- POEM.TXT\r\n"},
                    {"FIND red POEM.TXT", "FIND: Syntax error\r\n"},
                    {"FIND \"red POEM.TXT", "FIND: Syntax error\r\n"},
                    {"FIND", "FIND: Invalid number of parameters\r\n"},
                    {"FIND /X \"a\" POEM.TXT", "FIND: Invalid Parameter /X\r\n"},
                });
  // A binary file: its lines are shown as they are, up to its Ctrl+Z.
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal; as a plain C string it would end at its leading
  // zero byte.
  write("BIN.DAT", "\x00\x01red\xff\n\x1a" "red after the end"s);
  EXPECT_EQ(run("FIND \"red\" BIN.DAT"), "\r\n---------- BIN.DAT\r\n\x00\x01red\xff\r\n"s);
}

// A file read in blocks: lines the blocks cut (some right inside the string), one line
// longer than a block, and no line end at the end; every count is known by construction.
TEST_F(Dos33Utilities, FindReadsLargeFilesInBlocksWithoutLosingCutLines) {
  std::string text, firstFound;
  int lines = 0, holding = 0;
  for (int i = 1; i <= 20000; ++i) {
    // Multiples of 7 up to 20000 give 2857 lines. 9999 and 20000 are not among them, so 2859 lines
    // hold the string and 17141 do not.
    const bool holds = i % 7 == 0 || i == 9999 || i == 20000;
    // The run of 0 to 36 letters shifts the string's place from line to line. The other lines have
    // a digit after "needl", so they come close without matching.
    std::string line = std::string(i % 37, 'a') + (holds ? "needle" : "needl") + std::to_string(i);
    if (i == 9999) line = std::string(100000, 'b') + "needle";
    if (holds && ++holding <= 3) firstFound += "[" + std::to_string(i) + "]" + line + "\r\n";
    text += line + (i % 2 ? "\r\n" : "\n");
    ++lines;
  }
  text.resize(text.size() - 1);  // the last line ends without its line feed
  write("BIG.TXT", text);
  const std::string heading = "\r\n---------- BIG.TXT";
  EXPECT_EQ(run("FIND /C \"needle\" BIG.TXT"), heading + ": " + std::to_string(holding) + "\r\n");
  EXPECT_EQ(run("FIND /C /V \"needle\" BIG.TXT"), heading + ": " + std::to_string(lines - holding) + "\r\n");
  const std::string found = run("FIND \"needle\" BIG.TXT");
  // The two extra line feeds belong to the heading: one before the dashes, one after the file
  // name.
  EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), holding + 2);
  EXPECT_NE(found.find(std::string(100000, 'b') + "needle\r\n"), std::string::npos);
  // 20000 % 37 is 20, so the last line is 20 letters, then "needle20000". It must be found and
  // given a line end although the file has none there.
  const std::string last = std::string(20000 % 37, 'a') + "needle20000\r\n";
  EXPECT_EQ(found.substr(found.size() - last.size()), last);
  const std::string numbered = run("FIND /N \"needle\" BIG.TXT");
  EXPECT_EQ(numbered.substr(0, heading.size() + 2 + firstFound.size()), heading + "\r\n" + firstFound);
}

TEST_F(Dos33Utilities, AttribListsAndChangesReadOnlyAndArchive) {
  write("A.TXT", "a");
  write("B.TXT", "b");
  write("SUB/C.TXT", "c");
  auto runLine = [this](const std::string& line) { return run(line); };
  // The order matters: the listings show what the +R -A and -R +A lines before them did. A
  // directory name alone lists the files in it.
  ExpectPrinted(runLine,
                {
                    {"ATTRIB *.TXT", "  A        C:\\A.TXT\r\n  A        C:\\B.TXT\r\n"},
                    {"ATTRIB +R -A A.TXT", ""},
                    {"ATTRIB A.TXT", "       R   C:\\A.TXT\r\n"},
                    {"ATTRIB /S *.TXT", "       R   C:\\A.TXT\r\n  A        C:\\B.TXT\r\n  A        C:\\SUB\\C.TXT\r\n"},
                    {"ATTRIB SUB", "  A        C:\\SUB\\C.TXT\r\n"},
                    {"ATTRIB -R +A A.TXT", ""},
                    {"ATTRIB A.TXT", "  A        C:\\A.TXT\r\n"},
                    {"ATTRIB NONE.TXT", "File not found\r\n"},
                    {"ATTRIB \\NODIR\\*.*", "Path not found\r\n"},
                    {"ATTRIB", "Invalid number of parameters\r\n"},
                    {"ATTRIB A.TXT B.TXT", "Invalid number of parameters\r\n"},
                    {"ATTRIB +H A.TXT", "Invalid parameter\r\n"},
                });
  // The attributes are the drive's own: the shell's attribute service reads them back.
  run("ATTRIB +R B.TXT");
  int attributes = 0;
  services::ReadAttributes("C:\\B.TXT", attributes);
  EXPECT_EQ(attributes & platform::kAttrReadOnly, platform::kAttrReadOnly);
  // Read-only is held on the host as a missing owner write permission, not merely remembered by
  // the interpreter.
  EXPECT_EQ(fs::status(host("B.TXT")).permissions() & fs::perms::owner_write, fs::perms::none);
  // Takes the bit off again, so that the R in the last listing can only come from the wildcard
  // run.
  run("ATTRIB -R B.TXT");

  // A file the host will not let us change: its message, and the others go on.
  if (!SetImmutable(host("A.TXT"), true)) GTEST_SKIP() << "no immutable files here";
  std::string out = run("ATTRIB +R *.TXT");
  // Cleared before the checks, since an immutable file can be neither changed nor deleted
  // afterwards.
  SetImmutable(host("A.TXT"), false);
  EXPECT_EQ(out, "Access denied - C:\\A.TXT\r\n");
  EXPECT_EQ(run("ATTRIB B.TXT"), "  A    R   C:\\B.TXT\r\n");
}

TEST_F(Dos33Utilities, XcopyCopiesATreeIntoANewOne) {
  write("SRC/A.TXT", "a");
  write("SRC/SUB/B.TXT", "bb");
  write("SRC/SUB/DEEP/C.TXT", "ccc");
  fs::create_directories(host("SRC/EMPTY"));
  // An old date makes sure that the equal times checked below come from XCOPY carrying the date
  // over, not from both files being written at the same moment.
  touch("SRC/SUB/B.TXT", 1991, 5, 6, 7, 8);
  // The trailing backslash marks NEW as a directory, so no question is asked although it does not
  // exist yet.
  EXPECT_EQ(run("XCOPY SRC NEW\\ /S /E"),
            "Reading source file(s)...\r\nSRC\\A.TXT\r\nSRC\\SUB\\B.TXT\r\nSRC\\SUB\\DEEP\\C.TXT\r\n"
            "        3 File(s) copied\r\n");
  EXPECT_EQ(read("NEW/A.TXT"), "a");
  EXPECT_EQ(read("NEW/SUB/B.TXT"), "bb");
  EXPECT_EQ(read("NEW/SUB/DEEP/C.TXT"), "ccc");
  EXPECT_TRUE(fs::is_directory(host("NEW/EMPTY")));
  EXPECT_EQ(fs::last_write_time(host("NEW/SUB/B.TXT")), fs::last_write_time(host("SRC/SUB/B.TXT")));

  // Without /E empty directories stay behind; a target that is not there is asked about.
  pc.keyboard.keys("d");
  EXPECT_EQ(run("XCOPY SRC\\*.TXT OTHER /S"),
            "Does OTHER specify a file name\r\nor directory name on the target\r\n(F = file, D = directory)?D\r\n"
            "Reading source file(s)...\r\nSRC\\A.TXT\r\nSRC\\SUB\\B.TXT\r\nSRC\\SUB\\DEEP\\C.TXT\r\n"
            "        3 File(s) copied\r\n");
  EXPECT_TRUE(fs::exists(host("OTHER/SUB/DEEP/C.TXT")));
  EXPECT_FALSE(fs::exists(host("OTHER/EMPTY")));
  // Answering "f" makes ONE.TXT a file holding the copy, not a directory with A.TXT in it.
  pc.keyboard.keys("f");
  run("XCOPY SRC\\A.TXT ONE.TXT");
  EXPECT_EQ(read("ONE.TXT"), "a");
}

TEST_F(Dos33Utilities, XcopySwitchesAndRefusals) {
  write("SRC/NEW.TXT", "new");
  write("SRC/OLD.TXT", "old");
  // Puts OLD.TXT before the /D date of 06-01-1995, while NEW.TXT keeps the time it was just
  // written.
  touch("SRC/OLD.TXT", 1990, 1, 1, 0, 0);
  auto runLine = [this](const std::string& line) { return run(line); };
  ExpectPrinted(runLine,
                {
                    {"XCOPY SRC\\*.* DATED\\ /D:06-01-1995",
                     "Reading source file(s)...\r\nSRC\\NEW.TXT\r\n        1 File(s) copied\r\n"},
                    {"XCOPY SRC\\*.* ARCH\\ /M",
                     "Reading source file(s)...\r\nSRC\\NEW.TXT\r\nSRC\\OLD.TXT\r\n        2 File(s) copied\r\n"},
                    {"XCOPY SRC\\*.* ARCH2\\ /A",  // /M took the archive bits off
                     "Reading source file(s)...\r\nFile not found - SRC\\*.*\r\n        0 File(s) copied\r\n"},
                    {"XCOPY SRC SRC\\INNER\\ /S", "Cannot perform a cyclic copy\r\n"},
                    {"XCOPY SRC\\NEW.TXT SRC\\", "Reading source file(s)...\r\nSRC\\NEW.TXT\r\n"
                                                 "File cannot be copied onto itself\r\n        0 File(s) copied\r\n"},
                    {"XCOPY NONE.* X\\", "Reading source file(s)...\r\nFile not found - NONE.*\r\n        0 File(s) copied\r\n"},
                    {"XCOPY", "Invalid number of parameters\r\n"},
                    {"XCOPY A B C", "Invalid number of parameters\r\n"},
                    {"XCOPY SRC X\\ /Q", "Invalid parameter\r\n"},
                    {"XCOPY SRC PRN", "Cannot XCOPY to a reserved device\r\n"},
                });
  EXPECT_FALSE(fs::exists(host("DATED/OLD.TXT")));
  // The cyclic copy is refused before anything is made: not even the target directory appears.
  EXPECT_FALSE(fs::exists(host("SRC/INNER")));
  int attributes = 0;
  services::ReadAttributes("C:\\SRC\\NEW.TXT", attributes);
  EXPECT_EQ(attributes & platform::kAttrArchive, 0);

  // One key for each file, in the order the files are listed; the answers are echoed in upper
  // case.
  pc.keyboard.keys("yn");
  EXPECT_EQ(run("XCOPY SRC ASKED\\ /P"), "Reading source file(s)...\r\nSRC\\NEW.TXT (Y/N)?Y\r\nSRC\\OLD.TXT (Y/N)?N\r\n"
                                          "        1 File(s) copied\r\n");
  EXPECT_TRUE(fs::exists(host("ASKED/NEW.TXT")));
  EXPECT_FALSE(fs::exists(host("ASKED/OLD.TXT")));
}

TEST_F(Dos33Utilities, TreesWithALinkBackUpAreWalkedOnce) {
  write("TOP/A.TXT", "a");
  fs::create_directory_symlink(".", host("TOP/UP"));  // TOP\UP is TOP again
  EXPECT_EQ(run("ATTRIB /S TOP\\*.TXT"), "  A        C:\\TOP\\A.TXT\r\n");
  EXPECT_EQ(run("XCOPY TOP OUT\\ /S"), "Reading source file(s)...\r\nTOP\\A.TXT\r\n        1 File(s) copied\r\n");
}

TEST_F(Dos33Utilities, XcopyOntoADriveThatRefusesWritesLeavesNoHalfWrittenTarget) {
  write("SRC/A.TXT", "fresh");
  write("SRC/B.TXT", "fresh");
  write("OUT/A.TXT", "old");
  // An immutable directory allows no entry to be added, removed or renamed, yet files already in
  // it can still be written.
  if (!SetImmutable(host("OUT"), true)) GTEST_SKIP() << "no immutable directories here";
  std::string out = run("XCOPY SRC OUT\\");
  SetImmutable(host("OUT"), false);
  // Both names come before the error because the sources are read and listed first and written
  // afterwards.
  EXPECT_EQ(out, "Reading source file(s)...\r\nSRC\\A.TXT\r\nSRC\\B.TXT\r\nAccess denied\r\n        0 File(s) copied\r\n");
  // Writing straight into the existing file would have been possible here, so the old text shows
  // that the target was not overwritten in place.
  EXPECT_EQ(read("OUT/A.TXT"), "old");
  // One entry, the old A.TXT: no temporary or partial file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(host("OUT")), fs::directory_iterator()), 1);
}

TEST_F(Dos33Utilities, XcopyOntoAFullDriveLeavesNoHalfWrittenTarget) {
  if (!mountSmallDrive()) GTEST_SKIP() << "cannot mount a small drive here";
  // The sizes are chosen so that one file fits on the small drive and both together do not.
  write("SRC/ONE.BIN", std::string(40000, '1'));
  write("SRC/TWO.BIN", std::string(40000, '2'));
  std::string out = run("XCOPY SRC B:\\");
  const std::vector<std::string> left = smallDriveFiles();
  EXPECT_EQ(out, "Reading source file(s)...\r\nSRC\\ONE.BIN\r\nSRC\\TWO.BIN\r\nInsufficient disk space\r\n"
                 "        1 File(s) copied\r\n");
  // The file that ran out of space is gone altogether, while the one completed before it stays and
  // is counted.
  EXPECT_EQ(left, std::vector<std::string>{"ONE.BIN"});
}

TEST_F(Dos33Utilities, PrintSendsFilesToThePrinterAtOnce) {
  // The literal is split because a hex escape takes as many hex digits as follow: the "a" and "f"
  // of "after" would become part of it.
  write("A.TXT", "a\tb\r\n\x1a" "after");
  write("B.TXT", "b\r\n");
  EXPECT_EQ(run("PRINT A.TXT"), "    C:\\A.TXT is currently being printed\r\nPRINT queue is empty\r\n");
  // The tab is filled up to column 8, which is seven spaces after "a". Printing stops at Ctrl+Z,
  // and a form feed ends the file.
  EXPECT_EQ(pc.printer.output, "a       b\r\n\f");
  // Emptied so that the check after the table can show that none of those commands sent anything
  // to the printer.
  pc.printer.output.clear();
  auto runLine = [this](const std::string& line) { return run(line); };
  ExpectPrinted(runLine,
                {
                    {"PRINT", "PRINT queue is empty\r\n"},
                    {"PRINT /T", "PRINT queue is empty\r\n"},
                    {"PRINT /C A.TXT", "PRINT queue is empty\r\n"},
                    {"PRINT /D:LPT2 A.TXT", "Invalid device\r\n"},
                    {"PRINT /X", "Invalid parameter\r\n"},
                    {"PRINT NONE.TXT", "File not found - NONE.TXT\r\nPRINT queue is empty\r\n"},
                });
  EXPECT_EQ(pc.printer.output, "");
  EXPECT_EQ(run("PRINT /D:PRN *.TXT"),
            "    C:\\A.TXT is currently being printed\r\n    C:\\B.TXT is currently being printed\r\n"
            "PRINT queue is empty\r\n");
  // Each file of the wildcard gets its own form feed, so the second starts on a new page.
  EXPECT_EQ(pc.printer.output, "a       b\r\n\fb\r\n\f");
  pc.printer.isReady = false;
  EXPECT_EQ(run("PRINT B.TXT"), "Errors on list device indicate that it\r\nmay be off-line. Please check it.\r\n");
}

}  // namespace
}  // namespace vorn::interpreter::testing
