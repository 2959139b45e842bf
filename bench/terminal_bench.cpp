// Figures of the terminal front end, measured through a pseudo-terminal: CPU used and
// wake-ups of the idle program (on the main menu and at the DOS prompt), time from a key to the finished screen update, bytes per clock update
// and per full menu draw. Not a test: it prints numbers and fails on none.
//
//   bench_terminal_bench                      the built vorn on a fresh demo PC
//   bench_terminal_bench [options] -- CMD...  any program
//   options: --ready TEXT (wait for it first), --idle SECONDS (10), --rounds N (20),
//            --keys A,B (keys sent in turn; default "x" and Esc; \e for Esc),
//            --prelude A,B (keys sent once after the first screen, to reach the screen
//            measured; e.g. --prelude x,2 for the DOS command shell's second screen)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The harness is shared with the end-to-end tests.
#include "bench_support.h"
#include "e2e/pty_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct ProcessFigures {
  pid_t parent = 0;
  long long ticks = 0;     // utime stime cutime cstime
  long long runNs = -1;    // time on a CPU, exact (schedstat); -1: not known
  long long wakeUps = 0;   // voluntary context switches: each is a wait that ended
};

bool ReadProcess(pid_t pid, ProcessFigures& figures) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream in(base + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 2));
  std::string f[15];
  for (auto& x : f) fields >> x;
  figures.parent = static_cast<pid_t>(std::atol(f[1].c_str()));  // field 4
  figures.ticks = std::atoll(f[11].c_str()) + std::atoll(f[12].c_str()) + std::atoll(f[13].c_str()) +
                  std::atoll(f[14].c_str());
  std::ifstream schedstat(base + "/schedstat");
  if (long long ns = 0; schedstat >> ns) figures.runNs = ns;
  std::ifstream status(base + "/status");
  for (std::string row; std::getline(status, row);)
    if (row.rfind("voluntary_ctxt_switches:", 0) == 0) figures.wakeUps = std::atoll(row.c_str() + 24);
  return true;
}

struct TreeFigures {
  double cpuSeconds = 0;
  long long wakeUps = 0;
};

// CPU seconds and wake-ups so far of the program and every process below it.
TreeFigures Tree(pid_t root) {
  std::vector<std::pair<pid_t, ProcessFigures>> all;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    pid_t pid = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
    ProcessFigures figures;
    if (pid > 0 && ReadProcess(pid, figures)) all.push_back({pid, figures});
  }
  TreeFigures total;
  for (const auto& [pid, figures] : all) {
    pid_t p = pid;
    for (int depth = 0; depth < 64 && p > 1; ++depth) {
      if (p == root) {
        // Clock ticks only sample who runs at a tick, which a program that wakes on the
        // timer often is: the scheduler's own account is exact where there is one.
        total.cpuSeconds += figures.runNs >= 0 ? static_cast<double>(figures.runNs) / 1e9
                                               : static_cast<double>(figures.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
        total.wakeUps += figures.wakeUps;
        break;
      }
      auto it = std::find_if(all.begin(), all.end(), [&](auto& e) { return e.first == p; });
      if (it == all.end()) break;
      p = it->second.parent;
    }
  }
  return total;
}

std::string Unescape(std::string key) {
  for (size_t at; (at = key.find("\\e")) != std::string::npos;) key.replace(at, 2, "\x1b");
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> command;
  std::string ready;
  int idleSeconds = 10, rounds = 20;
  std::vector<std::string> keys = {"x", "\x1b"};
  std::vector<std::string> prelude;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      command.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) break;
    if (a == "--ready") ready = argv[++i];
    else if (a == "--idle") idleSeconds = std::atoi(argv[++i]);
    else if (a == "--rounds") rounds = std::atoi(argv[++i]);
    else if (a == "--keys" || a == "--prelude") {
      std::vector<std::string>& target = a == "--keys" ? keys : prelude;
      target.clear();
      std::istringstream list(argv[++i]);
      for (std::string k; std::getline(list, k, ',');) target.push_back(Unescape(k));
    }
  }
  fs::path scratch;
  if (command.empty()) {
    const std::string vorn = std::string(VORN_BIN_DIR) + "/vorn";
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    if (!mkdtemp(pattern)) return std::perror("mkdtemp"), 1;
    scratch = pattern;
    const std::string pc = (scratch / "pc").string();
    if (vorn::bench::RunAndWait({vorn, "--init", pc}) != 0) {
      std::fprintf(stderr, "%s --init %s failed\n", vorn.c_str(), pc.c_str());
      fs::remove_all(scratch);
      return 1;
    }
    command = {vorn, "--pc", pc};
    if (ready.empty()) ready = "DOS VORN (TM)";
  }

  int status = 0;
  {
    vorn::e2e::PtyScreen screen{vorn::e2e::PtyCommand(command)};
    if (!screen.started()) return std::perror("forkpty"), 1;
    const auto start = Clock::now();
    if (!ready.empty() && !screen.waitForText(ready, 15000)) {
      std::fprintf(stderr, "no \"%s\" within 15 s; the screen shows:\n%s\n", ready.c_str(), screen.screenText().c_str());
      status = 1;
    } else {
      screen.pump(2000, 300);
      for (const std::string& key : prelude) {
        screen.sendKeys(key);
        screen.pump(3000, 300);
      }
      const double startMs = std::chrono::duration<double, std::milli>(screen.lastOutputAt() - start).count();
      std::printf("first screen: %llu bytes, finished after %.1f ms\n",
                  static_cast<unsigned long long>(screen.bytesReceived()), startMs);

      // Idle: CPU and wake-ups of the whole process tree, and the output bursts (clock
      // updates).
      auto measureIdle = [&](const char* where) {
        const TreeFigures before = Tree(screen.pid());
        const auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
        std::vector<uint64_t> bursts;
        uint64_t mark = screen.bytesReceived();
        while (Clock::now() < idleEnd) {
          screen.pump(static_cast<int>(std::min<long long>(
                          200, std::chrono::duration_cast<std::chrono::milliseconds>(idleEnd - Clock::now()).count())),
                      100);
          if (screen.bytesReceived() > mark) bursts.push_back(screen.bytesReceived() - mark);
          mark = screen.bytesReceived();
        }
        const TreeFigures after = Tree(screen.pid());
        const double cpu = after.cpuSeconds - before.cpuSeconds;
        std::sort(bursts.begin(), bursts.end());
        std::printf("idle %d s %s: CPU %.3f s (%.2f %%), %.1f wake-ups a second, %zu updates, median update %llu bytes\n",
                    idleSeconds, where, cpu, 100.0 * cpu / idleSeconds,
                    static_cast<double>(after.wakeUps - before.wakeUps) / idleSeconds, bursts.size(),
                    static_cast<unsigned long long>(bursts.empty() ? 0 : bursts[bursts.size() / 2]));
      };
      measureIdle(scratch.empty() ? "" : "on the main menu");

      // Key to finished update: the last output byte after a key, once the screen is quiet.
      std::vector<double> latencies;
      std::vector<uint64_t> keyBytes;
      for (int r = 0; r < rounds && !screen.exited(); ++r) {
        const std::string& key = keys[r % keys.size()];
        const uint64_t before = screen.bytesReceived();
        const auto sent = Clock::now();
        screen.sendKeys(key);
        screen.pump(3000, 60);
        if (screen.bytesReceived() == before) continue;  // the key changed nothing
        latencies.push_back(std::chrono::duration<double, std::milli>(screen.lastOutputAt() - sent).count());
        keyBytes.push_back(screen.bytesReceived() - before);
      }
      if (latencies.empty()) {
        std::printf("keys: no screen update seen\n");
      } else {
        std::vector<double> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        std::printf("key to finished update over %zu keys: median %.2f ms, worst %.2f ms\n", sorted.size(),
                    sorted[sorted.size() / 2], sorted.back());
        for (size_t k = 0; k < keys.size() && k < keyBytes.size(); ++k) {
          // Per key, because a lone Esc is only known to be one after the Esc delay.
          std::vector<double> own;
          for (size_t i = k; i < latencies.size(); i += keys.size()) own.push_back(latencies[i]);
          std::sort(own.begin(), own.end());
          std::printf("  key %zu (%s): %llu bytes, median %.2f ms, worst %.2f ms\n", k + 1,
                      keys[k] == "\x1b" ? "Esc" : keys[k].c_str(), static_cast<unsigned long long>(keyBytes[k]),
                      own[own.size() / 2], own.back());
        }
      }
      // The demo PC's DOS prompt (the temporary exit), from the main menu.
      if (!scratch.empty() && !screen.exited()) {
        screen.sendKeys("\x1b");
        screen.pump(500, 100);
        screen.sendKeys("x5");
        if (screen.waitForText("C:\\SHELL>", 15000)) {
          screen.pump(1000, 300);
          measureIdle("at the DOS prompt");
        } else {
          std::printf("no DOS prompt after x5:\n%s\n", screen.screenText().c_str());
        }
      }
    }
  }
  if (!scratch.empty()) fs::remove_all(scratch);
  return status;
}
