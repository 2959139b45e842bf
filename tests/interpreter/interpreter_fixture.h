#pragma once
// A headless PC with drive C: (and a removable A:) in a fresh temp folder, and an
// interpreter writing into memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace vorn::interpreter::testing {

namespace fs = std::filesystem;

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vorn-interp-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "c");
    fs::create_directories(root / "a");
    pc.drives.configure({{'C', root / "c", false}, {'A', root / "a", true}});
    interpreter = std::make_unique<Interpreter>(console);
  }
  void TearDown() override {
    interpreter.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Drive B: as a file system of 64 KB of its own (a diskette when `removable`), for
  // copies that do not fit; false
  // where none can be mounted here. smallDriveFiles() unmounts it again.
  bool mountSmallDrive(bool removable = false) {
    fs::create_directories(small());
    if (::mount("tmpfs", small().c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    pc.drives.configure({{'C', root / "c", false}, {'B', small(), removable}});
    return true;
  }
  fs::path small() const { return root / "small"; }
  // The names left on the small drive, which is unmounted.
  std::vector<std::string> smallDriveFiles() {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(small())) left.push_back(entry.path().filename().string());
    ::umount(small().c_str());
    return left;
  }

  // Runs a line and gives what it printed.
  std::string run(const std::string& line) {
    console.text.clear();
    interpreter->runLine(line);
    return console.text;
  }

  fs::path host(const std::string& relativeToC) { return root / "c" / relativeToC; }
  void write(const std::string& relativeToC, const std::string& content) {
    fs::create_directories(host(relativeToC).parent_path());
    std::ofstream(host(relativeToC), std::ios::binary) << content;
  }
  std::string read(const std::string& relativeToC) {
    std::ifstream in(host(relativeToC), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sets a file's modification time to a UTC calendar moment (tests run with TZ=UTC).
  void touch(const std::string& relativeToC, int year, int month, int day, int hour, int minute) {
    platform::DosDateTime t{year, month, day, hour, minute, 0, 0, 0};
    int64_t ms = platform::LocalEpochMs(t);
    struct timespec times[2] = {{ms / 1000, 0}, {ms / 1000, 0}};
    ::utimensat(AT_FDCWD, host(relativeToC).c_str(), times, 0);
  }

  platform::HeadlessPc pc{1700000000000};
  fs::path root;
  platform::MemoryConsole console;
  std::unique_ptr<Interpreter> interpreter;
};

}  // namespace vorn::interpreter::testing
