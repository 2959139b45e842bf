// `vorn --pc DIR --command LINE`: one DOS command line on a PC, its output on standard
// output and its ERRORLEVEL as the exit code.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {

struct CommandResult {
  int exitCode;
  std::string output;
};

// Splits output for comparison by line. A CR before the newline is dropped, so "A\r\n\r\nB" gives
// "A", "" and "B"; a final newline adds no empty line at the end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// GoogleTest builds a new fixture for each test, so files written by one test are not seen by
// another. A failed assertion in SetUp keeps the test body from running.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pc_.ok()) << pc_.failure(); }

  // The line travels as a single argument with no host shell in between, so blanks, backslashes
  // and the | of a pipe reach vorn untouched. The output holds standard error as well, mixed in by
  // RunProgram.
  CommandResult run(const std::string& line) {
    CommandResult result{};
    result.exitCode = RunProgram({ProgramPath("vorn"), "--pc", pc_.root().string(), "--command", line}, {}, &result.output);
    return result;
  }

  DemoPc pc_;
};

TEST_F(CommandTest, HostFileWithBlanksAndNonAsciiCharactersShowsAsItsShortAlias) {
  ASSERT_TRUE(pc_.write("WORK/Café Menu.txt", "soup of the day\r\n"));
  const CommandResult dir = run("DIR C:\\WORK");
  EXPECT_EQ(dir.exitCode, 0) << dir.output;
  EXPECT_NE(dir.output.find(" Directory of  C:\\WORK"), std::string::npos) << dir.output;
  // The size is 15 characters of text plus CR LF, 17 bytes. The leading newline in the pattern
  // pins the alias to the start of a row.
  EXPECT_NE(dir.output.find("\nCAF_ME~1 TXT       17  "), std::string::npos) << dir.output;
  // The search is case-sensitive, so the alias CAF_ME~1 does not match "Caf".
  EXPECT_EQ(dir.output.find("Caf"), std::string::npos) << "the host name never shows: " << dir.output;
  EXPECT_NE(dir.output.find("NOTES    TXT"), std::string::npos) << dir.output;

  // The alias names the file for every command, and the host file keeps its name.
  const CommandResult type = run("TYPE C:\\WORK\\CAF_ME~1.TXT");
  EXPECT_EQ(type.exitCode, 0);
  // Exact equality also shows that CR LF passes through unchanged and that nothing else is printed
  // on either stream.
  EXPECT_EQ(type.output, "soup of the day\r\n");
  EXPECT_TRUE(fs::exists(pc_.c("WORK/Café Menu.txt")));
}

TEST_F(CommandTest, DirectoryListingPipedThroughSortBySizeColumn) {
  ASSERT_TRUE(pc_.write("WORK/ALPHA.DAT", std::string(300, 'a')));
  ASSERT_TRUE(pc_.write("WORK/BETA.DAT", std::string(7, 'b')));
  ASSERT_TRUE(pc_.write("WORK/GAMMA.DAT", std::string(45, 'c')));
  const CommandResult plain = run("DIR C:\\WORK");
  // A row starts with an 8-character name, a blank and a 3-character extension, 12 columns in all,
  // so a key from column 13 skips the name and starts before the size.
  const CommandResult sorted = run("DIR C:\\WORK|SORT /+13");
  ASSERT_EQ(sorted.exitCode, 0) << sorted.output;

  // The same lines, ordered from column 13 on: the right-aligned sizes.
  std::vector<std::string> plainLines = Lines(plain.output), sortedLines = Lines(sorted.output);
  ASSERT_GT(sortedLines.size(), 5u) << sorted.output;
  std::vector<std::string> bySize;
  // Only file rows count here; the header and summary lines are sorted among them. NOTES.TXT comes
  // with the demo PC, and its expected place lies between the 45 and 300 byte files.
  for (const std::string& line : sortedLines)
    if (line.find(" DAT ") != std::string::npos || line.rfind("NOTES", 0) == 0) bySize.push_back(line.substr(0, 8));
  EXPECT_EQ(bySize, (std::vector<std::string>{"BETA    ", "GAMMA   ", "NOTES   ", "ALPHA   "})) << sorted.output;
  // SORT compares without regard to case.
  auto keyFrom13 = [](const std::string& line) {
    // Column 13 is index 12. A line of 12 characters or fewer has an empty key and therefore
    // belongs before the longer ones.
    std::string key = line.size() > 12 ? line.substr(12) : std::string();
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  };
  EXPECT_TRUE(std::is_sorted(sortedLines.begin(), sortedLines.end(),
                             [&](const std::string& a, const std::string& b) { return keyFrom13(a) < keyFrom13(b); }))
      << sorted.output;
  // The free space is the host disk's, which others write to between the two runs.
  for (auto* lines : {&plainLines, &sortedLines})
    for (std::string& line : *lines)
      if (const size_t at = line.find(" bytes free"); at != std::string::npos) line = "free space";
  // Sorting both lists destroys the order, so this has to follow the order checks above. What
  // remains compares the lines as a multiset, where a lost or doubled line shows.
  std::sort(plainLines.begin(), plainLines.end());
  std::sort(sortedLines.begin(), sortedLines.end());
  EXPECT_EQ(sortedLines, plainLines) << "SORT keeps every line of the listing";
}

TEST_F(CommandTest, ErrorLevelOfAFailingHostProgramIsTheExitCode) {
  // The .EXE is a host shell script. A newly written file has no execute permission, hence the
  // chmod before it is run.
  ASSERT_TRUE(pc_.write("WORK/FAIL.EXE", "#!/bin/sh\nexit 3\n"));
  ASSERT_EQ(::chmod(pc_.c("WORK/FAIL.EXE").c_str(), 0755), 0);
  ASSERT_TRUE(pc_.write("WORK/PASS.EXE", "#!/bin/sh\necho passed\n"));
  ASSERT_EQ(::chmod(pc_.c("WORK/PASS.EXE").c_str(), 0755), 0);

  // Typed without its extension, the name must still find FAIL.EXE; the next call spells the
  // extension out.
  EXPECT_EQ(run("C:\\WORK\\FAIL").exitCode, 3);
  const CommandResult pass = run("C:\\WORK\\PASS.EXE");
  EXPECT_EQ(pass.exitCode, 0);
  EXPECT_NE(pass.output.find("passed"), std::string::npos) << pass.output;
}

TEST_F(CommandTest, TypeOfAMissingFileSaysFileNotFound) {
  const CommandResult type = run("TYPE C:\\WORK\\NOSUCH.TXT");
  EXPECT_NE(type.output.find("File not found"), std::string::npos) << type.output;
  EXPECT_FALSE(fs::exists(pc_.c("WORK/NOSUCH.TXT"))) << "reading creates nothing";
}

}  // namespace
}  // namespace vorn::e2e
