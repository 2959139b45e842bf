/*
 * Starts real host programs and checks what comes back: exit codes, errno, redirected output, and
 * whether the terminal was handed over. The HostProcess fixture gives each test its own directory
 * and installs a Machine whose display counts releases and reclaims. Stubs are small files naming
 * this very test program, which acts as the child when an environment variable is set. Printers
 * are checked here too, as they write to host files or feed host commands.
 */
#include "platform/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/printer.h"

namespace vorn::platform {
namespace {

namespace fs = std::filesystem;

// Started as a child by the tests below (through a stub naming this test program): it
// records its arguments and working directory, says hello on stdout and exits with 7.
const bool kRunAsChild = [] {
  // Runs during static initialisation, before main, so a child exits without starting a test.
  // Without the variable it does nothing and the tests run as usual.
  const char* report = std::getenv("VORN_HOST_TEST_CHILD");
  if (!report) return false;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string args((std::istreambuf_iterator<char>(cmdline)), {});
  std::ofstream out(report);
  out << args << "|cwd=" << fs::current_path().string();
  // Closed by hand because _exit runs no destructors, and text still in the buffer would be lost.
  out.close();
  // Exit code 7 also proves that all five bytes went out; a short or failed write gives 8.
  ssize_t n = ::write(1, "hello", 5);
  ::_exit(n == 5 ? 7 : 8);
  return true;
}();

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class CountingDisplay : public Display {
 public:
  void present(PcState&) override {}
  void releaseTerminal() override { ++releases; }
  void reclaimTerminal() override { ++reclaims; }
  int releases = 0, reclaims = 0;
};

class HostProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("vorn-host-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    Machine m = machine();
    // Saved before the display is replaced. TearDown puts it back while display_ still exists, so
    // the installed machine never points at a destroyed display.
    saved_ = m;
    m.display = &display_;
    InstallMachine(m);
  }
  void TearDown() override {
    InstallMachine(saved_);
    fs::remove_all(dir_);
  }
  fs::path self() const { return fs::read_symlink("/proc/self/exe"); }

  fs::path dir_;
  CountingDisplay display_;
  Machine saved_;
};

TEST_F(HostProcess, StubsResolveToOwnProgramsOnly) {
  const fs::path stub = dir_ / "VN5-R000.EXE";
  ASSERT_TRUE(WriteProgramStub(stub, self()));
  EXPECT_EQ(ReadFile(stub), "#!" + self().string() + "\n");
  EXPECT_EQ(fs::status(stub).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  // A stub resolves to the program its "#!" line names, because that is one of our own.
  EXPECT_EQ(ResolveProgram(stub), self());
  EXPECT_TRUE(IsOwnProgram(self()));
  EXPECT_EQ(OwnProgramDirectory(), self().parent_path());

  // Rewriting replaces the stub in place and leaves nothing beside it.
  ASSERT_TRUE(WriteProgramStub(stub, self()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // A host script's "#!" names its interpreter, not a program to run instead.
  const fs::path script = dir_ / "RUN.SH";
  std::ofstream(script) << "#!/bin/sh\necho hi\n";
  EXPECT_EQ(ResolveProgram(script), script);
  EXPECT_FALSE(IsOwnProgram("/bin/sh"));
  EXPECT_FALSE(IsOwnProgram(dir_ / "missing"));
  EXPECT_FALSE(WriteProgramStub(dir_ / "no-such-dir" / "X.EXE", self()));
}

TEST_F(HostProcess, StubRunsItsTargetWithArgumentsDirectoryAndRedirection) {
  const fs::path stub = dir_ / "PROG.EXE";
  ASSERT_TRUE(WriteProgramStub(stub, self()));
  const fs::path report = dir_ / "report.txt";
  const fs::path work = dir_ / "work";
  fs::create_directory(work);
  int out = ::open((dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  ::setenv("VORN_HOST_TEST_CHILD", report.c_str(), 1);
  // The variable is set only around this call, as any start of this binary with it would act as
  // the child.
  int code = RunHostProgram(HostCommand{stub, {"C", "two words"}, work, -1, out});
  ::unsetenv("VORN_HOST_TEST_CHILD");
  ::close(out);
  EXPECT_EQ(code, 7);
  // The length 13 keeps the null bytes that end each argument. The first argument is the target,
  // and the stub's path is absent; the kernel would have added it when running a "#!" file.
  EXPECT_EQ(ReadFile(report), self().string() + std::string("\0C\0two words\0", 13) + "|cwd=" + work.string());
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "hello");
  EXPECT_EQ(display_.releases, 0) << "our own programs share the terminal as it is";
}

TEST_F(HostProcess, ForeignProgramsGetTheTerminalAndExitCodesComeBack) {
  struct Case {
    const char* script;
    int code;
  } cases[] = {{"exit 3", 3}, {"exit 0", 0}, {"kill -TERM $$", 128 + SIGTERM}};
  // Death by a signal is reported as 128 plus its number, so SIGTERM (15) gives 143.
  for (const Case& c : cases) {
    EXPECT_EQ(RunHostProgram(HostCommand{"/bin/sh", {"-c", c.script}, dir_}), c.code) << c.script;
  }
  EXPECT_EQ(display_.releases, 3);
  EXPECT_EQ(display_.reclaims, 3);

  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  // Five bytes fit into the pipe without a reader. The write end is closed before cat starts;
  // otherwise cat would never see the end of its input.
  ASSERT_EQ(::write(in[1], "typed", 5), 5);
  ::close(in[1]);
  int out = ::open((dir_ / "cat.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(RunHostProgram(HostCommand{"/bin/cat", {}, dir_, in[0], out}), 0);
  ::close(in[0]);
  ::close(out);
  EXPECT_EQ(ReadFile(dir_ / "cat.txt"), "typed");
}

TEST_F(HostProcess, ProgramsThatCannotStartReportWhy) {
  const fs::path plain = dir_ / "DATA.TXT";
  std::ofstream(plain) << "not a program";
  struct Case {
    HostCommand command;
    int error;
  } cases[] = {
      {HostCommand{dir_ / "missing", {}, dir_}, ENOENT},
      {HostCommand{plain, {}, dir_}, EACCES},
      {HostCommand{"/bin/true", {}, dir_ / "no-such-dir"}, ENOENT},
  };
  for (const Case& c : cases) {
    // Cleared so that a value left by the previous case cannot pass for the expected one.
    errno = 0;
    EXPECT_EQ(RunHostProgram(c.command), -1) << c.command.program;
    EXPECT_EQ(errno, c.error) << c.command.program;
  }
  EXPECT_EQ(display_.releases, display_.reclaims) << "the terminal always comes back";
}

// Both signals end a process by default, so this test process surviving is itself the proof that
// they were ignored. Exit code 5 shows that the wait was not cut short.
TEST_F(HostProcess, WaitingParentIgnoresInterruptsAndRestoresItsHandlers) {
  // The child interrupts its parent, as Ctrl+C in a cooked terminal would.
  EXPECT_EQ(RunHostProgram(HostCommand{"/bin/sh", {"-c", "kill -INT $PPID; kill -QUIT $PPID; exit 5"}, dir_}), 5);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGQUIT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(HostProcess, PrintersAppendToAFileOrFeedACommand) {
  FilePrinter file((dir_ / "PRN.TXT").string());
  EXPECT_TRUE(file.ready());
  EXPECT_TRUE(file.print("one\r\n"));
  EXPECT_TRUE(file.print("two\f"));
  // Read while the printer object still exists, so print() must have written its text out before
  // returning.
  EXPECT_EQ(ReadFile(dir_ / "PRN.TXT"), "one\r\ntwo\f");
  FilePrinter nowhere((dir_ / "missing" / "PRN.TXT").string());
  EXPECT_FALSE(nowhere.ready());
  EXPECT_FALSE(nowhere.print("x"));

  CommandPrinter command("cat >> '" + (dir_ / "LP.TXT").string() + "'");
  EXPECT_TRUE(command.ready());
  EXPECT_TRUE(command.print("job 1\n"));
  EXPECT_TRUE(command.print("job 2\n"));
  // The text is complete at this point only if print() waited for the command to finish.
  EXPECT_EQ(ReadFile(dir_ / "LP.TXT"), "job 1\njob 2\n");
  EXPECT_FALSE(CommandPrinter("false").print("lost")) << "a failing command is no success";
  // One megabyte is more than a pipe normally holds, so the write breaks off when the command
  // ends. print() must report that, and the broken pipe must not kill the process.
  EXPECT_FALSE(CommandPrinter("true").print(std::string(1 << 20, 'x'))) << "a command that reads nothing";
  EXPECT_FALSE(CommandPrinter("no-such-printer-command -P x").ready());
  EXPECT_FALSE(NoPrinter().ready());
}

}  // namespace
}  // namespace vorn::platform
