// Figures of the file manager on a fresh demo PC in a pseudo-terminal, each beside the
// host's own tool: Alt+R on a directory of 500 files sorted by date, from the key to the
// finished listing; and copying the 500 files, tagged, with Enter, from the "Y" that
// confirms it to the restored screen, against cp of the same files. Not a test: it
// prints numbers and fails on none.
//   bench_file_manager_bench [rounds]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "e2e/pty_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr int kFiles = 500;

double Ms(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool ListingDone(const vorn::e2e::PtyScreen& s) {
  return s.text(1, 77, 3) == "001" && !s.blinking(25, 2) && s.text(21, 39, 10) == "Enter DRIV";
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string vorn = std::string(VORN_BIN_DIR) + "/vorn";
  char pattern[] = "/tmp/vorn-fm-bench-XXXXXX";
  if (!mkdtemp(pattern)) return std::perror("mkdtemp"), 1;
  const fs::path scratch = pattern, pc = scratch / "pc", big = pc / "c" / "BIG";
  if (vorn::bench::RunAndWait({vorn, "--init", pc.string()}) != 0) return std::fprintf(stderr, "vorn --init failed\n"), 1;
  fs::create_directories(big);
  fs::create_directories(pc / "c" / "DEST");
  const std::string bytes(4096, 'v');
  for (int i = 0; i < kFiles; ++i) {
    std::ofstream(big / ("F" + std::to_string(i) + ".DAT"), std::ios::binary) << bytes;
    // Spread over dates, so that the date order has work to do.
    const fs::file_time_type when = fs::file_time_type::clock::now() - std::chrono::hours(24 * ((i * 37) % 400));
    fs::last_write_time(big / ("F" + std::to_string(i) + ".DAT"), when);
  }

  int status = 0;
  {
    vorn::e2e::PtyScreen screen{vorn::e2e::PtyCommand({vorn, "--pc", pc.string()})};
    auto fail = [&](const char* what) {
      std::fprintf(stderr, "%s; the screen shows:\n%s\n", what, screen.screenText().c_str());
      status = 1;
    };
    if (!screen.waitForText("DOS VORN (TM)", 15000)) fail("no main menu");
    screen.sendKeys("x");
    if (status == 0 && !screen.waitForText("Sub Menu X", 5000)) fail("no sub menu X");
    screen.sendKeys("4");
    if (status == 0 && !screen.waitForText("Default DRIVE:PATH", 5000)) fail("no file manager");
    screen.sendKeys("C:\\BIG");
    for (int i = 0; i < 4; ++i) screen.sendKeys("\x1bs");  // Alt+S to the date order
    if (status == 0 && !screen.waitForText(" Date ", 5000)) fail("no date order");

    std::vector<double> reloads;
    for (int r = 0; r < rounds && status == 0; ++r) {
      screen.pump(300, 100);
      const auto sent = Clock::now();
      screen.sendKeys("\x1br");  // Alt+R
      if (!screen.waitUntil([&] { return screen.text(1, 77, 3) == "000"; }, 5000)) fail("Alt+R blanked nothing");
      if (!screen.waitUntil([&] { return ListingDone(screen); }, 20000)) fail("no listing");
      reloads.push_back(Ms(sent, screen.lastOutputAt()));
    }

    std::vector<double> copies;
    screen.sendKeys("\x1b[A\x1b[A\x1bOP");  // up to the path entry; F1 tags every line
    screen.sendKeys("\x1b" "c");          // Alt+C: copy
    if (status == 0 && !screen.waitForText("FILE - COPY", 5000)) fail("no copy operation");
    screen.sendKeys("\x1b[1;5F" "C:\\DEST");  // Ctrl+End: the target entry
    for (int r = 0; r < rounds && status == 0; ++r) {
      screen.pump(300, 100);
      screen.sendKeys("\r");
      if (!screen.waitForText("Are You Sure", 5000)) fail("no confirmation");
      screen.pump(100, 50);
      const auto sent = Clock::now();
      screen.sendKeys("y");
      if (!screen.waitForText("Strike a key when ready", 60000)) fail("no PAUSE after the copies");
      const double work = Ms(sent, screen.lastOutputAt());
      const auto key = Clock::now();
      screen.sendKeys(" ");
      if (!screen.waitUntil([&] { return screen.text(25, 2, 5) == "ALT R" && screen.text(1, 77, 3) == "001"; }, 5000))
        fail("no file manager screen after PAUSE");
      copies.push_back(work + Ms(key, screen.lastOutputAt()));
      size_t copied = 0;
      for (const auto& e : fs::directory_iterator(pc / "c" / "DEST")) copied += e.is_regular_file() ? 1 : 0;
      if (copied != kFiles) fail("not every file arrived");
      fs::remove_all(pc / "c" / "DEST");
      fs::create_directories(pc / "c" / "DEST");
      // The copy keeps the tags and the target: the next Enter copies them again.
      screen.sendKeys("\x1b[1;5F");
    }

    std::vector<double> cps;
    for (int r = 0; r < rounds; ++r) {
      const fs::path out = scratch / ("cp" + std::to_string(r));
      fs::create_directories(out);
      const auto start = Clock::now();
      vorn::bench::RunAndWait({"sh", "-c", "cp '" + big.string() + "'/* '" + out.string() + "'/"});
      cps.push_back(Ms(start, Clock::now()));
    }
    if (status == 0) {
      std::printf("Alt+R, %d files sorted by date, key to finished listing: median %.1f ms over %d rounds\n", kFiles,
                  Median(reloads), rounds);
      std::printf("  (of which 400 ms is the pause that holds \"Loading Directory Files\" on the screen)\n");
      std::printf("Enter on %d tagged files, copy: \"Y\" to the restored screen: median %.1f ms over %d rounds\n", kFiles,
                  Median(copies), rounds);
      std::printf("sh -c 'cp BIG/* OUT/' of the same files:                 median %.1f ms over %d rounds\n",
                  Median(cps), rounds);
    }
  }
  fs::remove_all(scratch);
  return status;
}
