/*
 * Makes a throwaway PC on the host's file system and drives the built programs against it. The
 * constructor creates a temporary directory and has vorn fill its "pc" subdirectory, with a "run"
 * directory beside it for runtime files; the destructor removes the common parent. One-shot
 * programs go through RunProgram, which captures their output and bounds a silent wait, while boot
 * hands an interactive session to a PtyScreen. Processes belonging to the PC are recognised by a
 * variable in their environment, not by parentage.
 */
#include "e2e/demo_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vorn::e2e {
namespace {

// Long enough for a loaded machine running many tests at once; a hung program is
// killed after it.
constexpr auto kProgramTimeout = std::chrono::seconds(60);

// mkdtemp replaces the XXXXXX in place, so it needs a writable string, and that same string is
// then the path made. An empty path means failure.
fs::path MakeTemporaryDirectory() {
  std::string pattern = (fs::temp_directory_path() / "vorn-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

std::string ProgramPath(const std::string& name) { return std::string(VORN_BIN_DIR) + "/" + name; }

// Output and errors share one pipe, which keeps them in the order written. In the child a failed
// chdir ends as exit code 126 and a failed exec as 127; -1 stands for a failed pipe or fork, or an
// end by signal.
int RunProgram(const std::vector<std::string>& argv, const fs::path& directory, std::string* output) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // With /dev/null as standard input, a program that reads gets end of file at once and does not
    // wait on the test's own input.
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    std::vector<char*> pointers;
    // execvp takes pointers to mutable characters, ended by a null pointer. The copy provides them
    // and must not change once its addresses are taken.
    std::vector<std::string> copy = argv;
    for (std::string& a : copy) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    ::execvp(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string collected;
  const auto deadline = std::chrono::steady_clock::now() + kProgramTimeout;
  // End of output arrives only when every write end of the pipe is closed, which is why the parent
  // closes its own before reading.
  for (;;) {
    struct pollfd p {pipeFds[0], POLLIN, 0};
    // Waiting in slices of 100 ms lets the deadline be checked while the program prints nothing.
    if (::poll(&p, 1, 100) > 0) {
      char buffer[4096];
      ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
      if (got > 0) {
        collected.append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      break;  // end of output
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Reaping the child leaves no zombie, also after a kill; a wait interrupted by a signal is
  // repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (output) *output = collected;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Failures are recorded in failure_ and ok_ stays false, since a constructor cannot return a
// result and the tests want the message.
DemoPc::DemoPc() {
  const fs::path parent = MakeTemporaryDirectory();
  if (parent.empty()) {
    failure_ = "no temporary directory";
    return;
  }
  // Set before vorn runs, so that the destructor also clears up after a failed --init.
  root_ = parent / "pc";
  std::string output;
  const int code = RunProgram({ProgramPath("vorn"), "--init", root_.string()}, {}, &output);
  std::error_code ec;
  fs::create_directory(runtimeDirectory(), ec);
  ok_ = code == 0 && fs::is_regular_file(root_ / "pc.ini") && !ec;
  if (!ok_) failure_ = "vorn --init failed (" + std::to_string(code) + "): " + output;
}

// An empty root_ means no directory was made. The error code overload keeps a failed removal from
// throwing out of the destructor.
DemoPc::~DemoPc() {
  if (root_.empty()) return;
  std::error_code ec;
  fs::remove_all(root_.parent_path(), ec);
}

// A file that cannot be opened gives nullopt, while an empty file gives an empty string; tests
// rely on this to check that a file is absent.
std::optional<std::string> DemoPc::read(const std::string& relativeToC) const {
  std::ifstream in(c(relativeToC), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An error in creating the parent directories is not reported by itself: the file then fails to
// open, and the result is false.
bool DemoPc::write(const std::string& relativeToC, const std::string& content) const {
  std::error_code ec;
  fs::create_directories(c(relativeToC).parent_path(), ec);
  std::ofstream out(c(relativeToC), std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

// The compiler is started in C:\SHELL because SITE.TOM is passed as a relative name; the file must
// be written first.
std::string DemoPc::setSite(const std::string& toml) const {
  if (!write("SHELL/SITE.TOM", toml)) return "the site file could not be written";
  std::string output;
  const int code = RunProgram({ProgramPath("vn5-b010"), "--compile", "SITE.TOM"}, c("SHELL"), &output);
  return code == 0 ? std::string() : "vn5-b010 --compile failed (" + std::to_string(code) + "): " + output;
}

std::unique_ptr<PtyScreen> DemoPc::boot(int rows, int columns, const std::map<std::string, std::string>& environment,
                                        const std::vector<std::string>& options) const {
  // Whatever the programs keep in the runtime directory goes with the test's directory.
  std::map<std::string, std::string> variables = environment;
  // Assigned after the copy, so it overrides any value the caller gave.
  variables["XDG_RUNTIME_DIR"] = runtimeDirectory().string();
  std::vector<std::string> argv{ProgramPath("vorn"), "--pc", root_.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  PtyCommand command(argv, variables);
  command.rows = rows;
  command.columns = columns;
  return std::make_unique<PtyScreen>(command);
}

// Each environ file holds NUL-separated NAME=value entries as they were when the program was
// started. The whole entry must match, so /tmp/x/pc does not also find /tmp/x/pc2. A process that
// has gone or may not be read yields no entries and is passed over.
std::vector<pid_t> DemoPc::processes() const {
  const std::string marker = std::string("VORN_PC=") + fs::absolute(root_).string();
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    for (std::string variable; std::getline(in, variable, '\0');)
      if (variable == marker) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
  }
  return found;
}

bool DemoPc::waitUntilNoProcesses(int ms) const {
  // The steady clock keeps the limit right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!processes().empty()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Each argument lands at the end of a table: systemExtra in [system], options in [options].
// Activities must therefore open with a table header of its own, or its keys would fall into
// [options]. Repeating a key already set here, such as sound, would be invalid TOML. The paths use
// single quotes because TOML takes backslashes literally there.
std::string SiteText(const std::string& systemExtra, const std::string& options, const std::string& activities) {
  return "[system]\n"
         "title = \"DOS VORN Demonstration PC\"\n"
         "system_path = 'C:\\SYS\\'\n"
         "home_directory = 'C:\\SHELL'\n" +
         systemExtra +
         "\n[colours]\n"
         "header_foreground = 15\n"
         "header_background = 1\n"
         "accent_foreground = 14\n"
         "text_foreground = 7\n"
         "screen_background = 0\n"
         "colour_display = true\n"
         "\n[options]\n"
         "idle_minutes = 0\n"
         "sound = false\n" +
         options + "\n" + activities;
}

}  // namespace vorn::e2e
