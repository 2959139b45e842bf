// The built `vorn` program: making a PC, refusing to overwrite one, running one command
// line on it, and its argument handling.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/program_runs.h"
#include "services/text_fields.h"

namespace {

namespace fs = std::filesystem;

using namespace vorn::launcher::testing;

// Runs the built vorn with the arguments; standard output is captured (with standard
// error when asked), standard error otherwise goes to the test log.
ProgramRun Vorn(const std::vector<std::string>& args, bool withErrors = false) {
  // Each argument is quoted on its own, so "ECHO HELLO" stays one argument and the empty command
  // line in the bad-argument cases still arrives as an argument.
  std::string command = Quoted(std::string(VORN_BIN_DIR) + "/vorn");
  for (const std::string& arg : args) command += " " + Quoted(arg);
  // The redirection stands after the quoted words, so the shell acts on it and the program never
  // sees it as an argument.
  return RunShell(withErrors ? command + " 2>&1" : command);
}

// Gives each test a directory tree of its own; a test makes its PCs beneath root_, and the whole
// tree goes when the test ends, passed or failed.
class VornProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart, and the test name keeps the
    // tests of one process apart.
    root_ = fs::temp_directory_path() / ("vorn-launcher-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are used again, so a run that was killed may have left a tree of this name; a
    // missing one is no error for remove_all.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(VornProgram, InitMakesTheDemoPcWithItsConfiguration) {
  const fs::path pc = root_ / "pc";
  const ProgramRun run = Vorn({"--init", pc.string()});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(ReadFile(pc / "pc.ini").find("[drives]"), std::string::npos);
  EXPECT_NE(ReadFile(pc / "c" / "AUTOEXEC.BAT").find("PATH C:\\SYS\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(pc / "c" / "SYS" / "VORN.BAT"), "@ECHO OFF\r\nC:\r\nCD\\SHELL\r\nVN5-R000\r\n00\r\n");
  for (const char* dir : {"a", "b"}) EXPECT_TRUE(fs::is_directory(pc / dir)) << dir;

  // Stubs name the built programs.
  struct Stub { fs::path file; const char* program; };
  for (const Stub& stub : {Stub{pc / "c" / "COMMAND.COM", "vorn-command"}, Stub{pc / "c" / "SYS" / "VN5-R000.EXE", "vn5-r000"},
                           Stub{pc / "c" / "SYS" / "VN5-B010.EXE", "vn5-b010"}, Stub{pc / "c" / "SYS" / "VN5-R021.EXE", "vn5-r021"},
                           Stub{pc / "c" / "SHELL" / "VN5-B010.EXE", "vn5-b010"}}) {
    const std::string text = ReadFile(stub.file);
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // with "#!". It must hold before the path is cut out two characters in.
    ASSERT_EQ(text.rfind("#!", 0), 0u) << stub.file;
    // Takes what lies between "#!" and the first line end: in "#!/x/vorn\n" the newline is at 9,
    // so 9 - 2 = 7 characters, "/x/vorn". Comparing the files rather than the text lets the same
    // program be spelled by another path.
    EXPECT_TRUE(fs::equivalent(fs::path(text.substr(2, text.find('\n') - 2)), fs::path(VORN_BIN_DIR) / stub.program));
  }

  // The demo site is compiled into the home directory, for the owner only.
  const fs::path s001 = pc / "c" / "SHELL" / "VN5-S001";
  vorn::services::TextFieldReader reader(ReadFile(s001));
  EXPECT_EQ(reader.readText(), "DOS VORN Demonstration PC");
  struct stat st {};
  // Stops the test on failure, as st holds a mode worth checking only after stat has succeeded.
  ASSERT_EQ(::stat(s001.c_str(), &st), 0);
  // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::exists(pc / "c" / "SHELL" / "VN5-S002"));
  EXPECT_TRUE(fs::exists(pc / "c" / "SHELL" / "SITE.TOM"));
}

TEST_F(VornProgram, InitIntoAnEmptyDirectoryIsAllowed) {
  fs::create_directories(root_ / "empty");
  EXPECT_EQ(Vorn({"--init", (root_ / "empty").string()}).exitCode, 0);
  EXPECT_TRUE(fs::exists(root_ / "empty" / "pc.ini"));
}

TEST_F(VornProgram, InitNeverOverwritesAnExistingPc) {
  const fs::path pc = root_ / "pc";
  fs::create_directories(pc);
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
  // program starts.
  std::ofstream(pc / "pc.ini") << "[drives]\nC = mine\n";
  const ProgramRun run = Vorn({"--init", pc.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadFile(pc / "pc.ini"), "[drives]\nC = mine\n");
  // One entry means pc.ini alone: the refusal came before anything was added beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(pc), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(pc / "c"));
}

TEST_F(VornProgram, CommandRunsOneLineOnDriveCAndPrintsItsOutput) {
  const fs::path pc = root_ / "pc";
  ASSERT_EQ(Vorn({"--init", pc.string()}).exitCode, 0);
  const ProgramRun hello = Vorn({"--pc", pc.string(), "--command", "ECHO HELLO"});
  EXPECT_EQ(hello.exitCode, 0);
  EXPECT_NE(hello.out.find("HELLO"), std::string::npos) << hello.out;
  // No AUTOEXEC.BAT: the menu shell was not started; and the command starts in C:\.
  const ProgramRun dir = Vorn({"--pc", pc.string(), "--command", "DIR"});
  EXPECT_EQ(dir.exitCode, 0);
  EXPECT_NE(dir.out.find("Directory of  C:\\"), std::string::npos) << dir.out;
  EXPECT_NE(dir.out.find("AUTOEXEC"), std::string::npos) << dir.out;
}

TEST_F(VornProgram, BrokenPcConfigurationIsReportedAndNothingRuns) {
  const fs::path pc = root_ / "pc";
  fs::create_directories(pc);
  // The section's closing bracket is left out on purpose, to make the configuration unreadable.
  std::ofstream(pc / "pc.ini") << "[drives\nC = c\n";
  EXPECT_EQ(Vorn({"--pc", pc.string(), "--command", "ECHO HELLO"}).exitCode, 1);
  // A directory that does not exist ends with 1 as well; 2 is kept for arguments that are wrong in
  // themselves.
  EXPECT_EQ(Vorn({"--pc", (root_ / "missing").string(), "--command", "ECHO HELLO"}).exitCode, 1);
}

TEST_F(VornProgram, BadArgumentsSayWhatIsWrongThenGiveTheUsageAndExitCode2) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Case& c : {Case{{"--bogus"}, "vorn: unknown option '--bogus'\n"}, Case{{"--pc"}, "vorn: --pc needs a directory\n"},
                        Case{{"--init"}, "vorn: --init needs a directory\n"},
                        Case{{"--init", "x", "--pc", "y"}, "vorn: --init DIR stands alone\n"},
                        Case{{"--pc", "a", "--pc", "b"}, "vorn: --pc is given twice\n"},
                        Case{{"--command", ""}, "vorn: --command needs a command line\n"},
                        Case{{"stray"}, "vorn: unexpected argument 'stray'\n"},
                        Case{{"--version", "--pc", "x"}, "vorn: --version stands alone\n"}}) {
    const ProgramRun run = Vorn(c.args, true);
    EXPECT_EQ(run.exitCode, 2) << c.args[0];
    // The message has to open the output, with the usage somewhere after it.
    EXPECT_EQ(run.out.rfind(c.says, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("Usage: vorn"), std::string::npos) << run.out;
  }
  const ProgramRun version = Vorn({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.rfind("vorn (DOS VORN) ", 0) == 0 && version.out.find("Usage") == std::string::npos)
      << version.out;
  // Standard error is not captured here, so help that was asked for must come on standard output,
  // and with exit code 0.
  const ProgramRun help = Vorn({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* form : {"--init DIR", "--pc DIR", "--command LINE", "EXIT"})
    EXPECT_NE(help.out.find(form), std::string::npos) << form;
}

}  // namespace
