// One PC is one machine: its programs end together with vorn, it boots once at a time,
// its shared state cannot be broken from outside, keys typed ahead survive a hand-over
// from one program to the next, and the site's stubs stay as the site left them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>

#include "e2e/demo_pc.h"
#include "platform/pc_state.h"

namespace vorn::e2e {
namespace {


std::string ProcessName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// The value of one variable in a process's environment.
std::string EnvironmentOf(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string variable; std::getline(in, variable, '\0');)
    if (variable.rfind(name + "=", 0) == 0) return variable.substr(name.size() + 1);
  return {};
}

class PcLifeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pc_.ok()) << pc_.failure(); }
  void TearDown() override { pc_.waitUntilNoProcesses(kStepMs); }

  std::unique_ptr<PtyScreen> bootToMainMenu(int rows = 25, int columns = 80) {
    auto screen = pc_.boot(rows, columns);
    EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
    return screen;
  }
  // From the main menu to the DOS prompt of the temporary exit.
  void toDosPrompt(PtyScreen& screen) {
    screen.sendKeys("x5");
    ASSERT_TRUE(screen.waitForText("C:\\SHELL>", kStepMs)) << screen.screenText();
  }

  DemoPc pc_;
};

// The first child of a process.
pid_t ChildOf(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  long pid = 0;
  in >> pid;
  return static_cast<pid_t>(pid);
}

// SIGTERM, SIGHUP or SIGINT sent to vorn alone, on the main menu or while a host program (the
// pager of activity A) runs: every program of the PC ends and the terminal is restored.
// vorn runs under a shell, as in a terminal window, so that its end hangs nothing up.
TEST_F(PcLifeTest, EndingSignalsToVornEndEveryProgramOfThePc) {
  struct Case {
    int signal;
    bool inHostProgram;
  };
  // SIGKILL leaves vorn no way to restore the terminal, but its programs still end.
  for (const Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, false}, Case{SIGTERM, true},
                       Case{SIGHUP, true}, Case{SIGKILL, false}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.inHostProgram ? " in a host program" : " on the main menu"));
    PtyCommand command({"/bin/sh", "-c", "\"$0\" --pc \"$1\"; sleep 30", ProgramPath("vorn"), pc_.root().string()},
                       {{"XDG_RUNTIME_DIR", pc_.runtimeDirectory().string()}});
    PtyScreen screen(command);
    ASSERT_TRUE(screen.waitUntil([&] { return MainMenuShown(screen); }, kBootMs)) << screen.screenText();
    const pid_t vorn = ChildOf(screen.pid());
    ASSERT_GT(vorn, 0);
    ASSERT_FALSE(pc_.processes().empty()) << "the shell runs";
    if (c.inHostProgram) {
      screen.sendKeys("a");
      ASSERT_TRUE(screen.waitUntil(
          [&] {
            for (pid_t pid : pc_.processes())
              if (ProcessName(pid) == "less") return true;
            return false;
          },
          kStepMs));
      screen.pump(300, 100);
    }
    ASSERT_EQ(::kill(vorn, c.signal), 0);
    EXPECT_TRUE(pc_.waitUntilNoProcesses(kStepMs)) << pc_.processes().size() << " programs of the PC left";
    screen.pump(300, 100);
    if (c.signal != SIGKILL) {
      EXPECT_TRUE(screen.cursorVisible()) << "the terminal is given back";
    }
    EXPECT_FALSE(screen.exited()) << "the shell the PC ran under goes on";
  }
}

// A batch file that starts COMMAND /C of itself runs out of memory at a fixed depth, as
// DOS did, and everything it started ends.
TEST_F(PcLifeTest, SelfCallingCommandInterpreterIsBounded) {
  ASSERT_TRUE(pc_.write("SELF.BAT", "COMMAND /C SELF\r\n"));
  std::string output;
  const int code = RunProgram({ProgramPath("vorn"), "--pc", pc_.root().string(), "--command", "SELF"}, {}, &output);
  EXPECT_NE(code, -1);
  EXPECT_NE(output.find("Insufficient memory"), std::string::npos) << output;
  EXPECT_TRUE(pc_.waitUntilNoProcesses(kStepMs));
}

// A running PC is not booted a second time, nor run a command on; inside a PC, vorn
// without --pc boots no PC at all.
TEST_F(PcLifeTest, ARunningPcIsNotBootedTwice) {
  auto screen = bootToMainMenu();
  ASSERT_TRUE(MainMenuShown(*screen));
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{ProgramPath("vorn"), "--pc", pc_.root().string()},
        std::vector<std::string>{ProgramPath("vorn"), "--pc", pc_.root().string(), "--command", "VER"}}) {
    std::string output;
    EXPECT_EQ(RunProgram(argv, {}, &output), 1) << argv.size();
    EXPECT_NE(output.find("is running already"), std::string::npos) << output;
  }
  EXPECT_TRUE(MainMenuShown(*screen)) << "the running PC goes on";

  ::setenv(platform::kPcVariable, pc_.root().c_str(), 1);
  std::string output;
  const int code = RunProgram({ProgramPath("vorn")}, {}, &output);
  ::unsetenv(platform::kPcVariable);
  EXPECT_EQ(code, 1);
  EXPECT_NE(output.find("already a DOS VORN PC"), std::string::npos) << output;

  // Once the PC has ended, it boots again.
  ASSERT_EQ(::kill(screen->pid(), SIGTERM), 0);
  ASSERT_TRUE(screen->waitForExit(kStepMs).has_value());
  ASSERT_TRUE(pc_.waitUntilNoProcesses(kStepMs));
  EXPECT_EQ(RunProgram({ProgramPath("vorn"), "--pc", pc_.root().string(), "--command", "VER"}, {}, &output), 0)
      << output;
}

// The shared state is a sealed memory file: it cannot be cut from outside, and values
// written into it from outside are brought back into range by the next program.
TEST_F(PcLifeTest, StateCannotBeTruncatedAndBadValuesAreRepaired) {
  auto screen = bootToMainMenu();
  ASSERT_TRUE(MainMenuShown(*screen));
  // The shell inherited the state from vorn.
  const std::vector<pid_t> programs = pc_.processes();
  ASSERT_FALSE(programs.empty());
  const std::string stateFd = EnvironmentOf(programs.front(), platform::kStateVariable);
  ASSERT_FALSE(stateFd.empty());
  const std::string path = "/proc/" + std::to_string(programs.front()) + "/fd/" + stateFd;
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0) << path;
  EXPECT_NE(::ftruncate(fd, 0), 0) << "the state can be cut";
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, static_cast<off_t>(sizeof(platform::PcState)));

  // A cursor far below the screen, a drive that does not exist, a wild key buffer.
  const uint8_t row = 250, column = 200, drive = 0, head = 200;
  ASSERT_EQ(::pwrite(fd, &row, 1, offsetof(platform::PcState, screen) + offsetof(platform::ScreenBuffer, cursorRow)), 1);
  ASSERT_EQ(::pwrite(fd, &column, 1,
                     offsetof(platform::PcState, screen) + offsetof(platform::ScreenBuffer, cursorColumn)), 1);
  ASSERT_EQ(::pwrite(fd, &drive, 1, offsetof(platform::PcState, currentDrive)), 1);
  ASSERT_EQ(::pwrite(fd, &head, 1, offsetof(platform::PcState, keyBuffer) + offsetof(platform::KeyBuffer, head)), 1);
  ::close(fd);

  toDosPrompt(*screen);
  screen->sendKeys("VER\r");
  ASSERT_TRUE(screen->waitForText("Version", kStepMs)) << screen->screenText();
  EXPECT_FALSE(screen->exited());
}

// Keys typed quickly while the shell hands over to the command interpreter stay in the
// PC's keyboard buffer, in order.
TEST_F(PcLifeTest, KeysTypedAheadSurviveTheHandOver) {
  auto screen = bootToMainMenu();
  ASSERT_TRUE(MainMenuShown(*screen));
  screen->sendKeys("x5VOL\r");
  EXPECT_TRUE(screen->waitForText("Volume in drive C", kStepMs)) << screen->screenText();

  // A host program (the pager of activity A) gets the keys typed ahead as its input: "q"
  // typed with "a" ends it, and the main menu comes back.
  screen->sendKeys("exit\r");
  ASSERT_TRUE(screen->waitUntil([&] { return screen->text(3, 36, 10) == "Sub Menu X"; }, kStepMs))
      << screen->screenText();
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs)) << screen->screenText();
  screen->sendKeys("aq");
  screen->pump(1500, 0);
  EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs)) << screen->screenText();
  for (pid_t pid : pc_.processes()) EXPECT_NE(ProcessName(pid), "less");
}

// A resize at the DOS prompt is acted on at once: the notice comes and goes without a
// key, and a command typed behind the notice runs once the screen can be seen.
TEST_F(PcLifeTest, ResizeAtTheDosPromptIsShownAtOnce) {
  auto screen = bootToMainMenu();
  ASSERT_TRUE(MainMenuShown(*screen));
  toDosPrompt(*screen);
  screen->resize(20, 60);
  ASSERT_TRUE(screen->waitForText("needs a terminal of at least 80 columns", kStepMs)) << screen->screenText();
  screen->sendKeys("VOL\r");
  screen->pump(500, 0);
  EXPECT_EQ(screen->screenText().find("Volume in drive"), std::string::npos) << "a key acted behind the notice";
  screen->resize(25, 80);
  ASSERT_TRUE(screen->waitForText("Volume in drive C", kStepMs)) << screen->screenText();
  EXPECT_EQ(screen->screenText().find("needs a terminal"), std::string::npos) << screen->screenText();
}

// With a terminal on standard input, --command's one-key prompts take one key.
TEST_F(PcLifeTest, OneKeyPromptsUnderCommandTakeOneKey) {
  PtyCommand command(
      {ProgramPath("vorn"), "--pc", pc_.root().string(), "--command", "COMP WORK\\NOTES.TXT WORK\\NOTES.TXT"});
  PtyScreen screen(command);
  ASSERT_TRUE(screen.waitForText("Compare more files (Y/N)?", kStepMs)) << screen.screenText();
  screen.sendKeys("n");
  EXPECT_EQ(screen.waitForExit(kStepMs), 0) << "the prompt waits for Enter";
}

// A boot points the stubs that stand at this build and brings back none the site
// removed.
TEST_F(PcLifeTest, BootRefreshesStandingStubsOnly) {
  ASSERT_TRUE(fs::remove(pc_.c("SYS/VN5-B010.EXE")));
  ASSERT_TRUE(fs::remove(pc_.c("SHELL/VN5-B010.EXE")));
  { std::ofstream(pc_.c("SYS/VN5-R000.EXE"), std::ios::trunc) << "#!/gone/build/bin/vn5-r000\n"; }
  std::string output;
  ASSERT_EQ(RunProgram({ProgramPath("vorn"), "--pc", pc_.root().string(), "--command", "VER"}, {}, &output), 0)
      << output;
  EXPECT_FALSE(fs::exists(pc_.c("SYS/VN5-B010.EXE")));
  EXPECT_FALSE(fs::exists(pc_.c("SHELL/VN5-B010.EXE")));
  EXPECT_EQ(pc_.read("SYS/VN5-R000.EXE"), "#!" + fs::canonical(ProgramPath("vn5-r000")).string() + "\n");
}

}  // namespace
}  // namespace vorn::e2e
