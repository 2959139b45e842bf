// The corners of DOS's batch language and internal commands that old batch files rely
// on: SET as typed, IF's operands, ERRORLEVEL's digits, FOR's separators, the echo state
// across CALL, drive changes, BREAK, VERIFY, CTTY, the lookup order of the utilities,
// COPY's joining rules, and the template keys of the prompt.
#include "interpreter_fixture.h"
#include "platform/keyboard.h"
#include "platform/pc_state.h"

namespace vorn::interpreter::testing {
namespace {

using DosLanguage = InterpreterTest;

TEST_F(DosLanguage, SetKeepsNamesAndValuesAsTyped) {
  struct Case {
    const char* line;
    const char* printed;
  };
  for (const Case& c : {
           Case{"SET A B =x  \t", ""},
           Case{"ECHO [%A B %]", "[x  \t]\r\n"},  // the name with its blank finds the value
           Case{"SET lower=  v  ", ""},
           Case{"ECHO [%LOWER%]", "[  v  ]\r\n"},
           Case{"SET", "A B =x  \t\r\nLOWER=  v  \r\n"},  // in the environment's order
           Case{"SET A B =", ""},                          // an empty value removes it
           Case{"SET", "LOWER=  v  \r\n"},
           Case{"SET NOEQUALS", "Syntax error\r\n"},
           Case{"SET =value", "Syntax error\r\n"},
       }) {
    SCOPED_TRACE(c.line);
    // The values show through a batch file: DOS expands %NAME% there only.
    const std::string line = c.line;
    if (line.rfind("ECHO", 0) == 0) {
      write("SHOW.BAT", "@" + line + "\r\n");
      EXPECT_EQ(run("SHOW"), c.printed);
    } else {
      EXPECT_EQ(run(c.line), c.printed);
    }
  }
}

TEST_F(DosLanguage, IfSplitsItsOperandsAsDosDoes) {
  struct Case {
    const char* line;
    const char* printed;
  };
  for (const Case& c : {
           Case{"IF a==a ECHO y", "y\r\n"},
           Case{"IF a == a ECHO y", "y\r\n"},
           Case{"IF ,a==a, ECHO y", "y\r\n"},
           Case{"IF ;a==;a ECHO y", "y\r\n"},
           Case{"IF a==ab ECHO y", ""},
           Case{"IF NOT a==b ECHO y", "y\r\n"},
           Case{"IF \"\"==\"\" ECHO empty", "empty\r\n"},
           Case{"IF ==a ECHO y", "Syntax error\r\n"},  // an empty %1, say
           Case{"IF a==", "Syntax error\r\n"},
           Case{"IF a==a", "Syntax error\r\n"},
           Case{"IF a b ECHO y", "Syntax error\r\n"},  // no "==" at all
           // Quotes do not group: "1 and "1 are compared, and 2 3" ECHO y is the command.
           Case{"IF \"1 2 3\"==\"1 2 3\" ECHO y", "Bad command or file name\r\n"},
           Case{"IF NOT \"1 2 3\"==\"1 2 3\" ECHO y", ""},
           Case{"IF NOT 1==\"1\" ECHO y", "y\r\n"},
           // Between the first word and "==" anything is passed over.
           Case{"IF \"a==\"a ECHO y", "y\r\n"},
           Case{"IF \"a == \"a ECHO y", "y\r\n"},
           Case{"IF a \"== a ECHO y", "y\r\n"},
           Case{"IF a garbage== a ECHO y", "y\r\n"},
           Case{"IF a garbage==garbage a ECHO y", ""},
           Case{"IF a b==a b ECHO y", "Bad command or file name\r\n"},
           Case{"IF .a == .a ECHO y", "y\r\n"},
           Case{"IF \" a==\" a ECHO y", "Bad command or file name\r\n"},  // " equals ", then runs a
           Case{"IF \" ECHO==\" ECHO y", "y\r\n"},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.printed);
  }
}

TEST_F(DosLanguage, ErrorLevelNumbersConvertDigitByDigitInAByte) {
  // TYPE of a missing file leaves ERRORLEVEL 1.
  write("LEVEL.BAT", "@ECHO OFF\r\nTYPE NONE.TXT >NUL\r\nIF ERRORLEVEL %1 ECHO yes\r\n");
  struct Case {
    const char* number;
    bool taken;
  };
  for (const Case& c : {Case{"1", true}, Case{"2", false}, Case{"01", true}, Case{"0", true},
                        Case{"256", true},   // 256 is 0 in a byte
                        Case{"257", true},   // and 257 is 1
                        Case{"1A", false},   // 'A' counts as digit 17: 27
                        Case{":", false}}) {  // ':' is digit 10
    SCOPED_TRACE(c.number);
    std::string out = run(std::string("LEVEL ") + c.number);
    EXPECT_EQ(out.find("yes") != std::string::npos, c.taken) << out;
    EXPECT_EQ(out.find("Syntax error"), std::string::npos);
  }
}

TEST_F(DosLanguage, ForTakesDosSeparatorsBetweenItsKeywords) {
  for (const char* line : {"FOR %A IN (x y) DO ECHO %A", "FOR,%A;IN=(x,y),DO ECHO %A", "FOR %A IN(x;y) DO ECHO %A",
                           "FOR\t%A\tIN\t(x y)\tDO\tECHO %A"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run(line), "x\r\ny\r\n");
  }
  EXPECT_EQ(run("FOR %A IN x y DO ECHO %A"), "Syntax error\r\n");
}

TEST_F(DosLanguage, TheCallersEchoStateComesBackAfterCall) {
  write("LOUD.BAT", "CALL QUIET\r\nECHO back\r\n");
  write("QUIET.BAT", "@ECHO OFF\r\nECHO in quiet\r\n");
  EXPECT_EQ(run("LOUD"), "\r\nC>CALL QUIET\r\nin quiet\r\n\r\nC>ECHO back\r\nback\r\n");

  write("SILENT.BAT", "@ECHO OFF\r\nCALL NOISY\r\nECHO back\r\n");
  write("NOISY.BAT", "ECHO ON\r\nECHO in noisy\r\n");
  EXPECT_EQ(run("SILENT"), "\r\nC>ECHO in noisy\r\nin noisy\r\nback\r\n");
}

TEST_F(DosLanguage, ADriveWithWordsAfterItChangesTheDrive) {
  EXPECT_EQ(run("A: garbage here"), "");
  EXPECT_EQ(run("CD"), "A:\\\r\n");
  EXPECT_EQ(run("C:,x"), "");
  EXPECT_EQ(run("CD"), "C:\\\r\n");
}

TEST_F(DosLanguage, BreakVerifyAndCtty) {
  struct Case {
    const char* line;
    const char* printed;
  };
  for (const Case& c : {
           Case{"BREAK", "BREAK is off\r\n"}, Case{"BREAK ON", ""}, Case{"BREAK", "BREAK is on\r\n"},
           Case{"BREAK=OFF", ""}, Case{"BREAK", "BREAK is off\r\n"}, Case{"BREAK maybe", "Must specify ON or OFF\r\n"},
           Case{"VERIFY", "VERIFY is off\r\n"}, Case{"VERIFY ON", ""}, Case{"VERIFY", "VERIFY is on\r\n"},
           Case{"VERIFY 1", "Must specify ON or OFF\r\n"}, Case{"CTTY PRN", "Invalid device\r\n"},
           Case{"CTTY COM1", "Invalid device\r\n"}, Case{"CTTY FILE.TXT", "Invalid device\r\n"},
           Case{"CTTY CON", ""},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.printed);
  }
  // CTTY NUL: nothing shows and no key is waited for, until CTTY CON.
  write("HUSH.BAT", "@ECHO OFF\r\nCTTY NUL\r\nECHO hidden\r\nDIR\r\nPAUSE\r\nCTTY CON\r\nECHO shown\r\n");
  EXPECT_EQ(run("HUSH"), "shown\r\n");
}

TEST_F(DosLanguage, BreakOnStopsCommandsWhoseOutputIsNotTheConsole) {
  for (int i = 0; i < 200; ++i) write("MANY/F" + std::to_string(i) + ".TXT", "x");
  auto copiedWith = [&](const char* breakSetting) {
    fs::remove_all(host("OUT"));
    fs::create_directories(host("OUT"));
    run(breakSetting);
    pc.keyboard.wait(5).key("\x03");
    run("COPY MANY\\*.* OUT >NUL");
    platform::pcState().breakRequested = 0;
    while (!pc.keyboard.empty()) pc.keyboard.readKey(0);
    return std::distance(fs::directory_iterator(host("OUT")), fs::directory_iterator());
  };
  EXPECT_EQ(copiedWith("BREAK OFF"), 200);  // only console output looks for Ctrl+C
  EXPECT_LT(copiedWith("BREAK ON"), 200);
}

TEST_F(DosLanguage, ABatchFileOrProgramNamedLikeAUtilityComesFirst) {
  write("IN.TXT", "b\r\na\r\n");
  EXPECT_EQ(run("SORT <IN.TXT"), "a\r\nb\r\n");
  write("SORT.BAT", "@ECHO my sort %1\r\n");
  EXPECT_EQ(run("SORT /R"), "my sort /R\r\n");
  fs::remove(host("SORT.BAT"));
  write("BIN/TREE.BAT", "@ECHO my tree\r\n");
  run("PATH C:\\BIN");
  EXPECT_EQ(run("TREE"), "my tree\r\n");
  EXPECT_EQ(run("FIND.EXE"), "FIND: Invalid number of parameters\r\n");  // no such file: the utility
  EXPECT_EQ(run("SORT <IN.TXT"), "a\r\nb\r\n");
}

TEST_F(DosLanguage, NoFileReplacesAnInternalCommandAndAUtilityAnswersToItsPath) {
  write("IN.TXT", "b\r\na\r\n");
  write("TYPE.BAT", "@ECHO my type\r\n");
  write("VER.COM", "#!/bin/sh\necho my ver\n");
  EXPECT_EQ(run("TYPE IN.TXT"), "b\r\na\r\n");
  EXPECT_EQ(run("VER").find("my ver"), std::string::npos);
  EXPECT_EQ(run("C:\\DOS\\SORT.COM <IN.TXT"), "a\r\nb\r\n");  // no such file: the utility
  EXPECT_EQ(run("SORT.BAT <IN.TXT"), "Bad command or file name\r\n");
}

TEST_F(DosLanguage, CopyJoinsAsDos33Does) {
  write("A.TXT", "one\r\n");
  write("B.TXT", "two\r\n\x1a" "junk");
  write("C.TXT", "three\r\n");
  write("SUB/X.TXT", "ex\r\n");
  struct Case {
    const char* line;
    const char* printed;
    const char* file;     // the file written
    std::string content;  // what it holds
  };
  for (const Case& c : {
           Case{"COPY A.TXT+B.TXT AB.TXT", "A.TXT\r\nB.TXT\r\n        1 File(s) copied\r\n", "AB.TXT",
                "one\r\ntwo\r\n\x1a"},
           Case{"COPY /B A.TXT+B.TXT AB2.TXT", "A.TXT\r\nB.TXT\r\n        1 File(s) copied\r\n", "AB2.TXT",
                "one\r\ntwo\r\n\x1ajunk"},
           Case{"COPY A.TXT LONGERNAME.TEXT", "        1 File(s) copied\r\n", "LONGERNA.TEX", "one\r\n"},
           Case{"COPY SUB\\X.TXT+A.TXT", "SUB\\X.TXT\r\nA.TXT\r\n        1 File(s) copied\r\n", "X.TXT",
                "ex\r\none\r\n\x1a"},
           Case{"COPY A.TXT+B.TXT+C.TXT B.TXT",
                "A.TXT\r\nB.TXT\r\nContent of destination lost before copy\r\nC.TXT\r\n        1 File(s) copied\r\n",
                "B.TXT", "one\r\nthree\r\n\x1a"},
           Case{"COPY C.TXT+A.TXT C.TXT", "C.TXT\r\nA.TXT\r\n        1 File(s) copied\r\n", "C.TXT",
                "three\r\none\r\n\x1a"},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.printed);
    EXPECT_EQ(read(c.file), c.content);
  }
  EXPECT_EQ(read("SUB/X.TXT"), "ex\r\n");  // the first source of a join without target stays
}

TEST_F(DosLanguage, TemplateKeysOfThePrompt) {
  const std::string f1 = platform::ExtendedKey(59), f2 = platform::ExtendedKey(60), f3 = platform::ExtendedKey(61),
                    f4 = platform::ExtendedKey(62), f5 = platform::ExtendedKey(63), ins = platform::ExtendedKey(82),
                    del = platform::ExtendedKey(83);
  const std::string echo = f1 + f1 + f1 + f1 + f1;  // "ECHO " from the template
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // extended keys and typed text
    std::string shown;              // the line as it is echoed and what it prints
  };
  for (const Case& c : {
           Case{"F2 copies up to a character", {f2, "d", "X", f3}, "ECHO abcXef\r\nabcXef\r\n"},
           Case{"F2 to a missing character copies nothing", {f2, "z", f3}, "ECHO abcdef\r\nabcdef\r\n"},
           Case{"F4 skips up to a character", {echo, f4, "d", f3}, "ECHO def\r\ndef\r\n"},
           Case{"Del skips one", {echo, del, del, f3}, "ECHO cdef\r\ncdef\r\n"},
           Case{"Ins inserts", {echo, ins, "XY", f3}, "ECHO XYabcdef\r\nXYabcdef\r\n"},
           Case{"Ins again overwrites", {echo, ins, "X", ins, "Y", f3}, "ECHO XYbcdef\r\nXYbcdef\r\n"},
           Case{"F5 makes the line the template", {"ECHO new", f5, f3}, "ECHO new@\r\nECHO new\r\nnew\r\n"},
       }) {
    SCOPED_TRACE(c.what);
    console.text.clear();
    pc.keyboard.keys("ECHO abcdef\r");
    for (const std::string& k : c.keys) {
      if (!k.empty() && k[0] == '\0') {
        for (size_t i = 0; i < k.size(); i += 2) pc.keyboard.key(k.substr(i, 2));
      } else {
        pc.keyboard.keys(k);
      }
    }
    pc.keyboard.keys("\rEXIT\r");
    Interpreter prompt(console);
    prompt.runInteractive();
    EXPECT_EQ(console.text, "C>ECHO abcdef\r\nabcdef\r\n\r\nC>" + c.shown + "\r\nC>EXIT\r\n");
  }
}

TEST_F(DosLanguage, LinesLongerThanDosTakesAreCutOrRefused) {
  // In a batch file a long line is cut where DOS reads no further; one that grows past
  // the limit as its variables are put in is refused.
  run("SET LONG=" + std::string(100, 'z'));
  write("LONG.BAT", "@ECHO OFF\r\nECHO " + std::string(400, 'x') + "\r\nECHO %LONG%%LONG%\r\nECHO still here\r\n");
  EXPECT_EQ(run("LONG"), std::string(122, 'x') + "\r\nSyntax error\r\nstill here\r\n");
  // Typed: the line editor takes 127 characters and beeps at the others.
  console.text.clear();
  pc.keyboard.keys("ECHO " + std::string(122, 'x') + std::string(80, 'y') + "\rEXIT\r");
  interpreter->runInteractive();
  EXPECT_NE(console.text.find("\r\n" + std::string(122, 'x') + "\r\n"), std::string::npos);
  EXPECT_EQ(console.text.find('y'), std::string::npos);
  EXPECT_EQ(pc.speaker.errorSignals, 80);
}

TEST_F(DosLanguage, CtrlCAtMoreShowsItOnce) {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  write("LONG.TXT", lines);
  pc.keyboard.wait(50).key("\x03");  // pressed while MORE waits
  std::string out = run("TYPE LONG.TXT | MORE");
  EXPECT_NE(out.find("line 24\r\n-- More --^C\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("^C"), out.rfind("^C"));
  EXPECT_EQ(out.find("line 25"), std::string::npos);
}

}  // namespace
}  // namespace vorn::interpreter::testing
