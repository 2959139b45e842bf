// Many users on one host: N users (each a Unix user of their own where this runs as root
// and may make them, else each with a PC directory of their own), each in a pseudo-
// terminal of their own, boot their PCs of one site and launch activities for a while.
// It reports the activity records expected and found in the site's one log, torn or
// interleaved records, the resident memory of each user's menu shell, the CPU an idle
// user costs, and the time from start to the first frame for first and later boots.
// Not a test: it prints numbers and fails on none.
//
//   bench_site_users_bench [users] [seconds]     (default 100 users, 60 seconds)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "e2e/pty_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kMenuReady = "Enter Activity Code";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// Every process below `root` (by parent), with `root` itself.
std::vector<pid_t> Descendants(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
    if (pid <= 0) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    parents.emplace_back(pid, parent);
  }
  std::vector<pid_t> out{root};
  for (size_t i = 0; i < out.size(); ++i)
    for (const auto& [pid, parent] : parents)
      if (parent == out[i]) out.push_back(pid);
  return out;
}

std::string Executable(pid_t pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string row; std::getline(status, row);)
    if (row.rfind("VmRSS:", 0) == 0) return std::atol(row.c_str() + 6);
  return -1;
}

// CPU time (user and system) of the processes, in clock ticks.
long long CpuTicks(const std::vector<pid_t>& pids) {
  long long ticks = 0;
  for (pid_t pid : pids) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f[13];
    for (auto& x : f) fields >> x;
    ticks += std::atoll(f[11].c_str()) + std::atoll(f[12].c_str());
  }
  return ticks;
}

struct User {
  std::string name;  // a Unix user, or empty: this one with a PC directory of its own
  fs::path data;     // their XDG_DATA_HOME
  std::unique_ptr<vorn::e2e::PtyScreen> screen;
  double bootMs = -1;
  int launches = 0;
};

vorn::e2e::PtyCommand Boot(const std::string& vorn, const fs::path& site, const User& user) {
  std::vector<std::string> argv;
  if (!user.name.empty()) {
    const struct passwd* pw = ::getpwnam(user.name.c_str());
    argv = {"setpriv", "--reuid=" + user.name, "--regid=" + std::to_string(pw ? pw->pw_gid : 0), "--init-groups"};
  }
  argv.insert(argv.end(), {vorn, "--site", site.string()});
  return vorn::e2e::PtyCommand(argv, {{"XDG_DATA_HOME", user.data.string()}, {"HOME", user.data.string()},
                                      {"VORN_CONF", "/nonexistent"}, {"TERM", "xterm-256color"}},
                               "/");
}

// Boots every user's PC, one login after the other while the others run (as users
// arrive), and gives the time from each start to its first frame (the title screen,
// which stays a second before the main menu); then waits for every main menu.
void BootAll(const std::string& vorn, const fs::path& site, std::vector<User>& users) {
  for (User& user : users) {
    const auto started = Clock::now();
    user.screen = std::make_unique<vorn::e2e::PtyScreen>(Boot(vorn, site, user));
    user.bootMs = -1;
    if (user.screen->waitForText("DOS VORN", 30000)) user.bootMs = Ms(user.screen->lastOutputAt() - started);
  }
  for (User& user : users) user.screen->waitForText(kMenuReady, 30000);
}

void EndAll(std::vector<User>& users) {
  for (User& user : users) user.screen.reset();  // the terminal hangs up: the login ends
  ::sleep(2);
}

void Report(const char* what, std::vector<double> values, const char* unit) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
  if (values.empty()) return (void)std::printf("%-34s none measured\n", what);
  std::sort(values.begin(), values.end());
  std::printf("%-34s min %8.1f  median %8.1f  max %8.1f %s  (%zu)\n", what, values.front(), values[values.size() / 2],
              values.back(), unit, values.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;
  const std::string vorn = std::string(VORN_BIN_DIR) + "/vorn";
  const fs::path root = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") / ("vorn-site-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  ::chmod(root.c_str(), 0755);
  const fs::path site = root / "site";

  // Unix users of their own where this can make them.
  const bool asRoot = ::geteuid() == 0 && vorn::bench::RunAndWait({"sh", "-c", "command -v useradd >/dev/null"}) == 0;
  const std::string group = "vbench" + std::to_string(::getpid() % 10000);
  bool ownUsers = asRoot && vorn::bench::RunAndWait({"groupadd", group}) == 0;
  if (vorn::bench::RunAndWait({vorn, "--init-site", site.string(), "--group", ownUsers ? group : ""}) != 0 &&
      vorn::bench::RunAndWait({vorn, "--init-site", site.string()}) != 0) {
    std::fprintf(stderr, "vorn --init-site failed\n");
    return 1;
  }
  // An activity that runs and comes back: F runs VER through 00.BAT.
  std::string text = ReadFile(site / "site.toml");
  text.insert(text.find("[activity.A]"), "[activity.F]\ntitle = \"Version\"\ndirectory = 'C:\\'\ncommand = \"VER\"\n\n");
  std::ofstream(site / "site.toml") << text;
  if (vorn::bench::RunAndWait({vorn, "--site", site.string(), "--compile"}) != 0) return 1;
  for (fs::path dir = fs::path(VORN_BIN_DIR); dir != dir.root_path(); dir = dir.parent_path()) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) ::chmod(dir.c_str(), (st.st_mode & 07777) | 0005);
  }

  std::vector<User> users(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    User& user = users[static_cast<size_t>(i)];
    user.data = root / ("user" + std::to_string(i));
    fs::create_directories(user.data);
    if (ownUsers) {
      user.name = group + "u" + std::to_string(i);
      if (vorn::bench::RunAndWait({"useradd", "-M", "-N", "-g", group, user.name}) != 0) ownUsers = false;
      else vorn::bench::RunAndWait({"chown", user.name, user.data.string()});
    }
  }
  if (!ownUsers)
    for (User& user : users) user.name.clear();
  std::printf("%d users (%s), one site on %s, %d seconds of launches\n", count,
              ownUsers ? "each a Unix user of their own" : "each a PC directory of their own", root.c_str(), seconds);

  BootAll(vorn, site, users);
  std::printf("booted\n");
  std::vector<double> firstBoots;
  for (const User& user : users) firstBoots.push_back(user.bootMs);

  // Launches, all users at once: each presses F on the main menu, and a launch counts
  // once the menu has gone (the shell ended, 00.BAT ran) and come back.
  enum Phase { OnMenu, Pressed, Away };
  std::vector<Phase> phase(users.size(), OnMenu);
  std::vector<Clock::time_point> pressedAt(users.size());
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  for (bool pressing = true;;) {
    pressing = Clock::now() < end;
    bool busy = false;
    for (size_t i = 0; i < users.size(); ++i) {
      User& user = users[i];
      user.screen->pump(2, 0);
      const bool menu = user.screen->screenText().find(kMenuReady) != std::string::npos;
      if (phase[i] == OnMenu && menu && pressing) {
        user.screen->sendKeys("f");
        phase[i] = Pressed;
        pressedAt[i] = Clock::now();
      } else if (phase[i] == Pressed && !menu) {
        phase[i] = Away;
      } else if (phase[i] == Pressed && Clock::now() - pressedAt[i] > std::chrono::seconds(20)) {
        phase[i] = OnMenu;  // the key was lost: not counted
      } else if (phase[i] == Away && menu) {
        ++user.launches;
        phase[i] = OnMenu;
      }
      busy = busy || phase[i] != OnMenu;
    }
    if (!pressing && (!busy || Clock::now() > end + std::chrono::seconds(60))) break;
  }

  // Idle: the menu shells' memory, and the CPU of ten quiet seconds.
  std::vector<double> residentKb;
  std::vector<pid_t> all;
  for (const User& user : users)
    for (pid_t pid : Descendants(user.screen->pid())) {
      all.push_back(pid);
      if (Executable(pid) == "vn5-r000") residentKb.push_back(static_cast<double>(ResidentKb(pid)));
    }
  const long long before = CpuTicks(all);
  const auto idleStart = Clock::now();
  for (User& user : users) user.screen->pump(1, 0);
  ::sleep(10);
  for (User& user : users) user.screen->pump(1, 0);
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double idlePercent = 100.0 * static_cast<double>(CpuTicks(all) - before) / static_cast<double>(::sysconf(_SC_CLK_TCK)) /
                             idleSeconds / count;

  EndAll(users);
  BootAll(vorn, site, users);
  std::vector<double> laterBoots;
  for (const User& user : users) laterBoots.push_back(user.bootMs);
  EndAll(users);

  // The log: a record a launch ("F0", the date, the time; no identification), and a
  // period end ("**") at each start of the shell after one; every line whole.
  int expected = 0;
  for (const User& user : users) expected += user.launches;
  std::istringstream log(ReadFile(site / "VNX-L002"));
  int found = 0, periodEnds = 0, torn = 0;
  for (std::string line; std::getline(log, line);) {
    const bool whole = line.size() == 21 && line.back() == '\r' && line[4] == '-' && line[7] == '-' && line[14] == ':' &&
                       line[17] == ':';
    if (whole && line.rfind("F0", 0) == 0) ++found;
    else if (whole && line.rfind("**", 0) == 0) ++periodEnds;
    else ++torn;
  }
  std::printf("launch records expected %d, found %d (and %d period ends); torn or interleaved %d (goal 0)\n", expected,
              found, periodEnds, torn);
  Report("menu shell resident memory", [&] {
    std::vector<double> mb;
    for (double kb : residentKb) mb.push_back(kb / 1024.0);
    return mb;
  }(), "MB (goal <= 5)");
  std::printf("%-34s %.4f %% of a core per user (goal <= 0.01)\n", "idle CPU", idlePercent);
  Report("first boot, start to first frame", firstBoots, "ms (goal <= 200)");
  Report("later boot, start to first frame", laterBoots, "ms (goal <= 50)");

  if (ownUsers) {
    for (const User& user : users) vorn::bench::RunAndWait({"userdel", user.name});
    vorn::bench::RunAndWait({"groupdel", group});
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
