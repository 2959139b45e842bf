// Redirection, pipes, devices, host programs and the DOS messages for errors.
#include <sys/mount.h>

#include <cstdlib>

#include "interpreter_fixture.h"

namespace vorn::interpreter::testing {
namespace {

class HostAndRedirection : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    fs::create_directories(root / "tmp");
    const char* old = std::getenv("TMPDIR");
    oldTmp = old ? old : "";
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", oldTmp.c_str(), 1);
    InterpreterTest::TearDown();
  }
  size_t tempFiles() { return static_cast<size_t>(std::distance(fs::directory_iterator(root / "tmp"), {})); }
  std::string oldTmp;
};

TEST_F(HostAndRedirection, RedirectsIntoFilesDevicesAndOutOfFiles) {
  EXPECT_EQ(run("ECHO first>OUT.TXT"), "");
  run("ECHO second >> out.txt");
  EXPECT_EQ(read("OUT.TXT"), "first\r\nsecond \r\n");  // the blank before ">>" is ECHO's text
  EXPECT_EQ(run("ECHO gone > NUL"), "");
  EXPECT_EQ(run("ECHO gone >C:\\NUL"), "");
  EXPECT_EQ(run("ECHO gone >NUL:"), "");
  EXPECT_FALSE(fs::exists(host("NUL")));
  run("ECHO printed>PRN");  // glued: no blank is printed
  EXPECT_EQ(pc.printer.output, "printed\r\n");
  write("LIST.TXT", "b\r\na\r\n");
  EXPECT_EQ(run("TYPE LIST.TXT|SORT /+1>PRN"), "");
  EXPECT_EQ(pc.printer.output, "printed\r\na\r\nb\r\n");
  EXPECT_EQ(run("SORT < LIST.TXT"), "a\r\nb\r\n");
  EXPECT_EQ(run("SORT < NONE.TXT"), "File not found\r\n");
  fs::create_directories(host("ADIR"));
  EXPECT_EQ(run("SORT < ADIR"), "File not found\r\n");  // a directory is no input
  EXPECT_EQ(run("ECHO x > \\NODIR\\F.TXT"), "File creation error\r\n");
  // A DIR into a file lists the file itself, as the file manager expects.
  run("DIR > VNX-D003");
  EXPECT_NE(read("VNX-D003").find("VNX-D003" + std::string(12, ' ') + "0  "), std::string::npos);
}

TEST_F(HostAndRedirection, ErrorMessagesAndRefusedLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"NOSUCH", "Bad command or file name\r\n"},
      {"DIR >", "Syntax error\r\n"},
      {"|SORT", "Syntax error\r\n"},
      {"Q:", "Invalid drive specification\r\n"},
      {"MD", "Required parameter missing\r\n"},
      {"CD \\A \\B", "Invalid number of parameters\r\n"},
      {"SET NOEQUALS", "Syntax error\r\n"},
      {"IF EXIST", "Syntax error\r\n"},
      {"FOR X IN (A) DO ECHO", "Syntax error\r\n"},
      {"DATE 13-45-99", "Invalid date\r\nEnter new date (mm-dd-yy): \r\n"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    if (std::string(line).rfind("DATE", 0) == 0) pc.keyboard.keys("\r");
    EXPECT_EQ(run(line), message);
  }
  EXPECT_EQ(run(std::string(128, 'A')), "Syntax error\r\n");
  // A drive whose folder is missing is not ready: DOS's critical-error prompt.
  fs::remove_all(root / "a");
  pc.keyboard.keys("xf");
  EXPECT_EQ(run("A:"), "Not ready error reading drive A\r\nAbort, Retry, Fail?\r\nAbort, Retry, Fail?F\r\n");
  EXPECT_EQ(pc.drives.currentDrive(), 'C');
}

TEST_F(HostAndRedirection, DriveChangesAndTheEnvironment) {
  EXPECT_EQ(run("a:"), "");
  EXPECT_EQ(pc.drives.currentDrive(), 'A');
  run("C:");
  run("SET Greeting=Hello World");
  EXPECT_EQ(run("ECHO %GREETING%!"), "%GREETING%!\r\n");  // at the prompt, as typed
  write("GREET.BAT", "@ECHO %GREETING%!\r\n");
  EXPECT_EQ(run("GREET"), "Hello World!\r\n");  // in a batch file, the value
  run("PROMPT $P$G");
  run("CD\\");
  EXPECT_EQ(run("SET"), "GREETING=Hello World\r\nPROMPT=$P$G\r\n");
  run("SET GREETING=");
  EXPECT_EQ(interpreter->environment().get("GREETING"), std::nullopt);
}

TEST_F(HostAndRedirection, DateAndTimeSetTheDosClockOnly) {
  run("DATE 12-24-99");
  run("TIME 23:59:30");
  platform::DosDateTime now = platform::DosNow();
  EXPECT_EQ(now.year, 1999);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 24);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_EQ(pc.clock.hostEpochMs(), 1700000000000);  // the host clock is never changed
  pc.keyboard.keys("\r");
  EXPECT_EQ(run("DATE"), "Current date is Fri 12-24-1999\r\nEnter new date (mm-dd-yy): \r\n");
}

TEST_F(HostAndRedirection, HostProgramsGetHostPathsAndGiveTheirExitCode) {
  write("WORK/LETTER.TXT", "Dear Sir\n");
  run("CD \\WORK");
  // cat gets the host path of C:\WORK\LETTER.TXT; its output goes into a DOS file.
  EXPECT_EQ(run("cat C:\\WORK\\letter.txt > COPY.TXT"), "");
  EXPECT_EQ(read("WORK/COPY.TXT"), "Dear Sir\n");
  EXPECT_EQ(interpreter->errorLevel(), 0);
  EXPECT_EQ(run("cat letter.txt|SORT"), "Dear Sir\r\n");
  EXPECT_EQ(run("pwd"), (root / "c" / "WORK").string() + "\n");  // runs in the DOS directory
  run("false");
  EXPECT_EQ(interpreter->errorLevel(), 1);
  EXPECT_EQ(run("IF ERRORLEVEL 1 ECHO failed"), "failed\r\n");
  // Arguments that name nothing on a drive reach the program unchanged.
  EXPECT_EQ(run("basename plain,word"), "plain,word\n");
  EXPECT_EQ(tempFiles(), 0u);  // pipes leave nothing behind
}

TEST_F(HostAndRedirection, ProgramFilesMustBeRunnable) {
  write("DOSPROG.EXE", "MZ\x90\x00 a real DOS program");
  EXPECT_EQ(run("DOSPROG"), "EXEC failure\r\n");
  write("TOOLS/HELLO.COM", "#!/bin/sh\necho hello from a COM file\n");
  fs::permissions(host("TOOLS/HELLO.COM"), fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_EQ(run("C:\\TOOLS\\HELLO | SORT"), "hello from a COM file\r\n");
  EXPECT_EQ(run("\\TOOLS\\HELLO.BAT"), "Bad command or file name\r\n");
}

}  // namespace
}  // namespace vorn::interpreter::testing

namespace vorn::interpreter::testing {
namespace {

// A text bigger than the blocks input is read in: lines of many lengths (so that block
// boundaries cut them), one line longer than a block, each line keyed by a number of its
// own (so that SORT's order is the numbers' order), every third holding an "x".
std::string BigText(bool endsWithLineEnd) {
  std::string text;
  unsigned state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 8) % 997; };
  for (int i = 0; text.size() < 300'000; ++i) {
    const size_t length = i == 700 ? 100'000 : next() % 300;
    char key[16];
    std::snprintf(key, sizeof key, "%07d ", (i * 7919) % 1'000'003);
    text += key + std::string(length, static_cast<char>('a' + i % 23)) + (i % 3 == 0 ? " x" : "") + "\r\n";
  }
  if (!endsWithLineEnd) text += "0999999 last x";
  return text;
}

// What a text file holds for a filter: up to its first Ctrl+Z, as lines without their ends.
std::vector<std::string> TextLines(const std::string& file) {
  const std::string text = file.substr(0, file.find('\x1a'));
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST_F(HostAndRedirection, FiltersReadBigRedirectedAndPipedInputWhole) {
  const std::pair<const char*, std::string> cases[] = {
      {"line ends throughout", BigText(true)},
      {"no line end at the end", BigText(false)},
      {"Ctrl+Z in the middle", BigText(true).insert(150'001, "cut\x1a" "0000001 after x\r\n")},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    write("BIG.TXT", file);
    const std::vector<std::string> lines = TextLines(file);
    std::vector<std::string> found, others, sorted = lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find('x') != std::string::npos) found.push_back(lines[i]);
      else others.push_back("[" + std::to_string(i + 1) + "]" + lines[i]);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      return a.substr(0, 7) < b.substr(0, 7);
    });
    for (const std::string& from : {std::string("%s <BIG.TXT"), std::string("TYPE BIG.TXT | %s")}) {
      auto line = [&](const std::string& command) {
        std::string text = from;
        return text.replace(text.find("%s"), 2, command);
      };
      SCOPED_TRACE(from);
      EXPECT_EQ(run(line("FIND \"x\"")), Joined(found));
      EXPECT_EQ(run(line("FIND /C \"x\"")), std::to_string(found.size()) + "\r\n");
      EXPECT_EQ(run(line("FIND /V /N \"x\"")), Joined(others));
      EXPECT_EQ(run(line("SORT")), Joined(sorted));

      // MORE shows the text as it is, with a prompt before each further screenful of 24
      // rows: a line starts a row at its start and at each 80 columns after it.
      const std::string text = file.substr(0, file.find('\x1a'));
      std::vector<size_t> rowStarts;
      for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        for (size_t at = start; at == start || at < end; at += 80) rowStarts.push_back(at);
        start = std::min(text.find('\n', end), text.size()) + 1;
      }
      std::string paged = text;
      size_t prompts = 0;
      for (size_t row = (rowStarts.size() - 1) / 24 * 24; row > 0; row -= 24, ++prompts)
        paged.insert(rowStarts[row], "-- More --\r\n");
      pc.keyboard.keys(std::string(prompts, ' '));
      EXPECT_EQ(run(line("MORE")), paged);
      EXPECT_TRUE(pc.keyboard.empty());
    }
  }
  EXPECT_EQ(tempFiles(), 0u);  // the pipe's text leaves nothing behind
}

TEST_F(HostAndRedirection, EachCommandOfALineGetsTheWholeInputAndNoneReadsItsOwnOutput) {
  write("T.TXT", "b x\r\nc\r\na x\x1a" "after x\r\n");
  // FOR gives every command it runs the input from its start.
  EXPECT_EQ(run("FOR %A IN (1 2) DO FIND /C \"x\" <T.TXT"), "2\r\n2\r\n");
  // A host program reads the file itself, all of it, Ctrl+Z and what follows included.
  run("cat <T.TXT >COPY.TXT");
  EXPECT_EQ(read("COPY.TXT"), read("T.TXT"));
  EXPECT_EQ(run("TYPE T.TXT | cat"), "b x\r\nc\r\na x");
  // What is appended to the file being read is not read back: the command ends.
  run("FIND \"x\" <T.TXT >>T.TXT");
  EXPECT_EQ(read("T.TXT"), "b x\r\nc\r\na x\x1a" "after x\r\nb x\r\na x\r\n");
  // A host program's UTF-8 reaches the next command whole where blocks cut a character.
  write("TOOLS/WIDE.COM", "#!/bin/sh\nhead -c 65535 /dev/zero | tr '\\0' a; printf '\\303\\251\\n'\n"
                          "head -c 65533 /dev/zero | tr '\\0' b; printf '\\342\\224\\202\\n'\n");
  fs::permissions(host("TOOLS/WIDE.COM"), fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_EQ(run("C:\\TOOLS\\WIDE | SORT"), std::string(65535, 'a') + "\x82\r\n" + std::string(65533, 'b') + "\xB3\r\n");
  // Text between commands that cannot be kept whole stops the line: the next command
  // never works on a part of it.
  ::setenv("TMPDIR", (root / "none").c_str(), 1);
  EXPECT_EQ(run("TYPE T.TXT | SORT"), "Intermediate file error during pipe\r\n");
  ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  if (::mount("tmpfs", (root / "tmp").c_str(), "tmpfs", 0, "size=64k") == 0) {
    write("BIG.TXT", std::string(200'000, 'x'));
    EXPECT_EQ(run("TYPE BIG.TXT | FIND /C \"x\""), "Intermediate file error during pipe\r\n");
    ::umount((root / "tmp").c_str());
  }
  EXPECT_EQ(run("SORT <NUL"), "");
  EXPECT_EQ(run("ECHO x >NUL | FIND /C \"x\""), "0\r\n");  // output to a file leaves the pipe empty
}

}  // namespace
}  // namespace vorn::interpreter::testing
