// The built vorn-command program on a temporary PC: /C lines with their ERRORLEVEL as
// exit code, redirection and pipes, the prompt on piped input, COMSPEC calling itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace vorn::interpreter::testing {
namespace {

namespace fs = std::filesystem;

class CommandProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    pc = fs::temp_directory_path() / ("vorn-cmdprog-" + std::to_string(std::random_device{}()));
    fs::create_directories(pc / "c");
    std::ofstream(pc / "pc.ini") << "[drives]\nC = c\n";
    // COMMAND.COM as the PC has it: a stub naming our interpreter.
    std::ofstream(pc / "c" / "COMMAND.COM") << "#!" << VORN_BIN_DIR << "/vorn-command\n";
    fs::permissions(pc / "c" / "COMMAND.COM", fs::perms::owner_all, fs::perm_options::add);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(pc, ec);
  }

  struct Result {
    int exitCode;
    std::string output;  // standard output and standard error
  };
  // Runs vorn-command with the arguments (already quoted for sh) and standard input.
  Result runProgram(const std::string& arguments, const std::string& input = "", bool onPc = true) {
    std::ofstream(pc / "stdin.txt", std::ios::binary) << input;
    std::string command = "cd '" + pc.string() + "' && " + (onPc ? "VORN_PC='" + pc.string() + "' " : "") +
                          "'" + VORN_BIN_DIR + "/vorn-command' " + arguments + " < stdin.txt > stdout.txt 2>&1";
    if (!onPc) command = "unset VORN_PC; " + command;
    int status = std::system(command.c_str());
    std::ifstream out(pc / "stdout.txt", std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(out), {})};
  }
  std::string read(const std::string& relativeToC) {
    std::ifstream in(pc / "c" / relativeToC, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t entriesOfC() { return static_cast<size_t>(std::distance(fs::directory_iterator(pc / "c"), {})); }

  fs::path pc;
};

TEST_F(CommandProgram, RunsOneLineAndExitsWithItsErrorLevel) {
  std::ofstream(pc / "c" / "IN.TXT", std::ios::binary) << "pear\r\napple\r\nfig\r\n";
  const size_t before = entriesOfC();

  Result redirected = runProgram("/C 'ECHO one>OUT.TXT'");
  EXPECT_EQ(redirected.exitCode, 0);
  EXPECT_EQ(redirected.output, "");
  EXPECT_EQ(read("OUT.TXT"), "one\r\n");

  Result piped = runProgram("/C 'TYPE IN.TXT | SORT /R | MORE'");
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.output, "pear\r\nfig\r\napple\r\n");
  EXPECT_EQ(entriesOfC(), before + 1);  // OUT.TXT only: the pipe left no files behind

  Result missing = runProgram("/C TYPE NONE.TXT");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.output, "File not found\r\n");

  Result unknown = runProgram("/c NOSUCHPROGRAM");
  EXPECT_EQ(unknown.output, "Bad command or file name\r\n");
}

TEST_F(CommandProgram, ComspecRunsTheInterpreterAgain) {
  Result nested = runProgram("/C 'COMMAND /C ECHO nested > NEST.TXT'");
  EXPECT_EQ(nested.exitCode, 0) << nested.output;
  // The inner line is passed on as typed, so ECHO keeps the blank before '>' (as on DOS).
  EXPECT_EQ(read("NEST.TXT"), "nested \r\n");
}

TEST_F(CommandProgram, CommandSlashCPassesItsLineOnUnchanged) {
  struct Case {
    const char* line;    // as typed at the outer interpreter (quoted for sh)
    const char* output;  // what the inner one prints
  };
  for (const Case& c : {Case{"'COMMAND /C ECHO \"a  b\"  c'", "\"a  b\"  c\r\n"},
                        Case{"'COMMAND /CECHO x;y,z'", "x;y,z\r\n"},
                        Case{"'COMMAND /C IF \"\"==\"\" ECHO empty'", "empty\r\n"},
                        Case{"'COMMAND /C ECHO \"'\\''\"'", "\"'\"\r\n"}}) {
    SCOPED_TRACE(c.line);
    Result result = runProgram(std::string("/C ") + c.line);
    EXPECT_EQ(result.output, c.output);
  }
}

TEST_F(CommandProgram, ThePromptReadsPipedLinesUntilExit) {
  Result session = runProgram("", "MD NEW\r\nCD NEW\r\nCD\r\nEXIT\r\nMD NEVER\r\n");
  EXPECT_EQ(session.exitCode, 0);
  EXPECT_NE(session.output.find("C:\\NEW\r\n"), std::string::npos) << session.output;
  EXPECT_TRUE(fs::is_directory(pc / "c" / "NEW"));
  EXPECT_FALSE(fs::exists(pc / "c" / "NEVER"));

  Result ended = runProgram("", "MD LAST\r\n");  // the input ends without EXIT
  EXPECT_TRUE(fs::is_directory(pc / "c" / "LAST"));
  EXPECT_EQ(ended.exitCode, 0);
}

TEST_F(CommandProgram, RefusesToRunOffAPc) {
  Result off = runProgram("/C DIR", "", false);
  EXPECT_EQ(off.exitCode, 1);
  EXPECT_NE(off.output.find("VORN_PC"), std::string::npos);
}

}  // namespace
}  // namespace vorn::interpreter::testing
