// Batch files: parameters, echo, GOTO, IF, FOR, SHIFT, CALL, chaining, Ctrl+C, odd files.
#include <sys/xattr.h>

#include "interpreter_fixture.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"

namespace vorn::interpreter::testing {
namespace {

using Batch = InterpreterTest;

TEST_F(Batch, ControlFlowWithEchoOff) {
  write("A.TXT", "");
  write("B.TXT", "");
  // With one argument %2 is empty, so the IF compares "" with "" and jumps. GOTO noarg finds
  // :NOARG because case does not matter, and GOTO end finds its label although more words follow
  // it.
  write("FLOW.BAT",
        "@ECHO OFF\r\n"
        "ECHO start %1\r\n"
        "IF \"%2\"==\"\" GOTO noarg\r\n"
        "ECHO never\r\n"
        ":NOARG\r\n"
        "IF EXIST A.TXT ECHO have A\r\n"
        "IF NOT EXIST Z.TXT ECHO no Z\r\n"
        "IF EXIST \\NUL ECHO root exists\r\n"
        "TYPE MISSING.TXT\r\n"
        "IF ERRORLEVEL 1 ECHO failed\r\n"
        "IF NOT ERRORLEVEL 1 ECHO never\r\n"
        "FOR %%F IN (*.TXT X) DO ECHO item %%F\r\n"
        "SHIFT\r\n"
        "ECHO now %0\r\n"
        "GOTO end\r\n"
        "ECHO never\r\n"
        ":end extra words\r\n"
        "ECHO done\r\n");
  // TYPE of the missing file leaves ERRORLEVEL 1, so only the first of the two ERRORLEVEL lines
  // prints. FOR replaces *.TXT by the matching files but passes X on as it stands, having no
  // wildcard. SHIFT moves the parameters down, which makes %0 the former %1, "one".
  EXPECT_EQ(run("FLOW one"),
            "start one\r\nhave A\r\nno Z\r\nroot exists\r\nFile not found\r\nfailed\r\n"
            "item A.TXT\r\nitem B.TXT\r\nitem X\r\nnow one\r\ndone\r\n");
  EXPECT_EQ(run("FLOW x y"), "start x\r\nnever\r\nhave A\r\nno Z\r\nroot exists\r\nFile not found\r\nfailed\r\n"
                             "item A.TXT\r\nitem B.TXT\r\nitem X\r\nnow x\r\ndone\r\n")
      << "with a second argument GOTO noarg is not taken";
}

// Each line is read from the file as it stands then: lines added while it runs are run,
// a file put in its place or rewritten in place by a host program is read on from the
// same offset, one removed ends the run.
TEST_F(Batch, ABatchFileChangedWhileItRunsIsReadAsItStandsNow) {
  struct Case {
    const char* what;
    std::string batch;
    std::string expected;
  };
  const std::string head = "@ECHO OFF\r\n";  // 11 bytes
  const Case cases[] = {
      {"appended to", head + "ECHO ECHO added>>SELF.BAT\r\n", "added\r\n"},
      // NEXT.BAT's second line starts where SELF.BAT's third does.
      {"replaced", head + "COPY NEXT.BAT SELF.BAT>NUL\r\nECHO never\r\n", "next\r\n"},
      {"removed", head + "DEL SELF.BAT\r\nECHO never\r\n", "Batch file missing\r\n"},
      {"rewritten in place", head + "cp NEXT.BAT SELF.BAT      \r\nECHO never\r\n", "next\r\n"},
  };
  for (const Case& c : cases) {
    write("SELF.BAT", c.batch);
    write("NEXT.BAT", head + std::string(26, ' ') + "\r\nECHO next\r\n");
    EXPECT_EQ(run("SELF"), c.expected) << c.what;
  }
}

// FOR reads no file's status for its names, yet finds what DOS's search for plain files
// finds: no hidden, system or directory entry, long host names by their aliases, and the
// attributes as they stand now, changed by ATTRIB or by a host program meanwhile.
TEST_F(Batch, ForFindsThePlainFilesByTheirDosNames) {
  for (const char* name : {"A.TXT", "HIDDEN.TXT", "SYSTEM.TXT", "READONLY.TXT", "long name file.txt", "lower.txt"})
    write(name, "x");
  fs::create_directories(host("DIR.TXT"));
  if (pc.drives.setAttributes(host("HIDDEN.TXT"), platform::kAttrHidden) != platform::DosError::None ||
      pc.drives.setAttributes(host("SYSTEM.TXT"), platform::kAttrSystem) != platform::DosError::None ||
      pc.drives.setAttributes(host("READONLY.TXT"), platform::kAttrReadOnly) != platform::DosError::None)
    GTEST_SKIP() << "the temp file system keeps no DOS attributes";
  write("NAMES.BAT", "@FOR %%F IN (*.TXT) DO ECHO %%F\r\n");
  EXPECT_EQ(run("NAMES"), "A.TXT\r\nLONGNA~1.TXT\r\nLOWER.TXT\r\nREADONLY.TXT\r\n");
  // Hidden by a host program after FOR has looked: the next FOR sees it so.
  ASSERT_EQ(::setxattr(host("lower.txt").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  const std::string plain = "A.TXT\r\nLONGNA~1.TXT\r\nREADONLY.TXT\r\n";
  EXPECT_EQ(run("NAMES"), plain);
  EXPECT_EQ(run("DIR *.TXT").find("HIDDEN"), std::string::npos);  // DIR reads every status
  EXPECT_EQ(run("NAMES"), plain) << "the same after the status is read";
  run("ATTRIB -R READONLY.TXT");
  ASSERT_EQ(::setxattr(host("HIDDEN.TXT").c_str(), "user.DOSATTRIB", "0x20", 4, 0), 0);
  EXPECT_EQ(run("NAMES"), "A.TXT\r\nHIDDEN.TXT\r\nLONGNA~1.TXT\r\nREADONLY.TXT\r\n");
}

// IF EXIST goes by names alone too: a file is there, a directory is not, and a
// wildcard finds what a search for plain files finds.
TEST_F(Batch, IfExistFindsFilesOnly) {
  write("PLAIN.TXT", "x");
  write("SECRET.DAT", "x");
  fs::create_directories(host("FOLDER.TXT"));
  if (pc.drives.setAttributes(host("SECRET.DAT"), platform::kAttrHidden) != platform::DosError::None)
    GTEST_SKIP() << "the temp file system keeps no DOS attributes";
  const std::pair<const char*, bool> cases[] = {
      {"PLAIN.TXT", true}, {"FOLDER.TXT", false}, {"*.TXT", true},       {"FOLDER.*", false},
      {"*.DAT", false},    {"SECRET.DAT", true},  {"FOLDER.TXT\\NUL", true}, {"NONE\\NUL", false},
  };
  for (const auto& [name, there] : cases)
    EXPECT_EQ(run(std::string("IF EXIST ") + name + " ECHO yes"), there ? "yes\r\n" : "") << name;
}

TEST_F(Batch, EchoOnShowsEachLineWithThePrompt) {
  write("SHOW.BAT", "ECHO hi\r\n@ECHO quiet\r\nECHO OFF\r\nECHO off now\r\n");
  // ECHO OFF is itself still shown, because a line is printed before it runs.
  EXPECT_EQ(run("SHOW"), "\r\nC>ECHO hi\r\nhi\r\nquiet\r\n\r\nC>ECHO OFF\r\noff now\r\n");
  EXPECT_EQ(run("ECHO"), "ECHO is on\r\n");  // back at the prompt the echo is on again
}

TEST_F(Batch, CallReturnsAndChainingDoesNot) {
  write("MAIN.BAT", "@ECHO OFF\r\nCALL SUB.BAT a\r\nECHO back in main\r\nOTHER b\r\nECHO never\r\n");
  write("SUB.BAT", "ECHO in sub %1\r\n");
  write("OTHER.BAT", "ECHO in other %1\r\n");
  // CALL comes back to MAIN.BAT, but OTHER without CALL takes its place, so the last line is not
  // reached. SUB.BAT and OTHER.BAT inherit the echo off, which is why their own lines do not show.
  EXPECT_EQ(run("MAIN"), "in sub a\r\nback in main\r\nin other b\r\n");
  EXPECT_EQ(run("CALL SUB x"), "\r\nC>ECHO in sub x\r\nin sub x\r\n");
}

TEST_F(Batch, EndlessChainingDoesNotGrowTheStack) {
  // The launcher cycle: VORN.BAT runs 00.BAT, whose last line runs VORN.BAT again.
  write("VORN.BAT", "@ECHO OFF\r\nPAUSE\r\n00\r\n");
  write("00.BAT", "@ECHO OFF\r\nVORN\r\nECHO never\r\n");
  const int rounds = 10000;
  // A round uses one key, at its PAUSE. The 10001st PAUSE prints its message, finds no key left
  // and ends the run with ScriptEnded, hence rounds + 1 below.
  for (int i = 0; i < rounds; ++i) pc.keyboard.keys(" ");
  console.text.clear();
  EXPECT_THROW(interpreter->runLine("VORN"), platform::ScriptEnded);
  size_t pauses = 0;
  for (size_t at = 0; (at = console.text.find("Strike a key", at)) != std::string::npos; ++at) ++pauses;
  EXPECT_EQ(pauses, static_cast<size_t>(rounds + 1));
  EXPECT_EQ(console.text.find("never"), std::string::npos);
}

TEST_F(Batch, OddFilesNeverHangOrCrash) {
  std::string overlong = "ECHO " + std::string(300, 'x') + "\r\n";
  // The length is given because the first byte is NUL, where a plain C string would end.
  std::string binary("\x00\x01\xff\xfe\r\n\x7f\x1b[2J\n", 12);
  // The literal is split after \x1a because the E of ECHO is a hex digit and would be read into
  // the escape. That byte ends the batch file, so the text behind it is not run.
  write("ODD.BAT", "@ECHO OFF\rECHO cr only\nECHO lf only\r\n" + overlong + binary + "ECHO last\x1a" "ECHO after eof\r\n");
  std::string out = run("ODD");
  EXPECT_NE(out.find("cr only\r\nlf only\r\n"), std::string::npos);
  EXPECT_NE(out.find(std::string(122, 'x') + "\r\n"), std::string::npos);  // cut at 127 characters
  EXPECT_EQ(out.find(std::string(123, 'x')), std::string::npos);
  EXPECT_NE(out.find("last\r\n"), std::string::npos);
  EXPECT_EQ(out.find("after eof"), std::string::npos);
}

TEST_F(Batch, CtrlCAsksToTerminate) {
  write("LONG.BAT", "@ECHO OFF\r\nPAUSE\r\nECHO after pause\r\nPAUSE\r\nECHO end\r\n");
  // Each Ctrl+C comes while PAUSE waits, not before the batch file gets there.
  pc.keyboard.wait(100).key("\x03").keys("n").wait(100).key("\x03").keys("y");
  // N goes on with the line after the interrupted PAUSE; Y drops the rest, so ECHO end prints
  // nothing.
  EXPECT_EQ(run("LONG"),
            "Strike a key when ready . . . ^C\r\nTerminate batch job (Y/N)? N\r\nafter pause\r\n"
            "Strike a key when ready . . . ^C\r\nTerminate batch job (Y/N)? Y\r\n");
  EXPECT_EQ(platform::pcState().breakRequested, 0);
}

TEST_F(Batch, RunBatchTakesArgumentsAndMissingLabelsEndIt) {
  write("SYS/ARGS.BAT", "@ECHO %0 %1 %2\r\n@GOTO nowhere\r\n@ECHO never\r\n");
  console.text.clear();
  interpreter->runBatch("C:\\SYS\\ARGS.BAT", {"one", "two"});
  EXPECT_EQ(console.text, "C:\\SYS\\ARGS.BAT one two\r\nLabel not found\r\n");
  console.text.clear();
  interpreter->runBatch("C:\\SYS\\NONE.BAT", {});
  EXPECT_EQ(console.text, "Bad command or file name\r\n");
}

TEST_F(Batch, ABatchFileFoundOnThePath) {
  write("TOOLS/HELLO.BAT", "@ECHO hello from tools\r\n");
  run("PATH C:\\TOOLS");
  EXPECT_EQ(run("hello"), "hello from tools\r\n");
  EXPECT_EQ(run("PATH"), "PATH=C:\\TOOLS\r\n");
  // A lone semicolon empties the path, so the same name is no longer found.
  run("PATH ;");
  EXPECT_EQ(run("hello"), "Bad command or file name\r\n");
}

}  // namespace
}  // namespace vorn::interpreter::testing
