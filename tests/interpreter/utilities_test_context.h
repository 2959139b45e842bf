#pragma once
// A command context for testing the DOS utilities on their own: output into memory,
// scripted keys and typed lines, a critical-error prompt that records what it was asked,
// and a headless PC with a fixed drive C: and removable drives A: and B: in temp folders.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "interpreter/command.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace vorn::interpreter::testing {

namespace fs = std::filesystem;

class TestContext : public CommandContext {
 public:
  // "SORT /R/+10" gives name "SORT" and the arguments as the interpreter splits them.
  explicit TestContext(const std::string& line) {
    size_t blank = line.find_first_of(" /");
    name = line.substr(0, blank);
    tail = blank == std::string::npos ? "" : line.substr(blank);
    std::string current;
    auto flush = [&] {
      if (!current.empty()) args.push_back(current);
      current.clear();
    };
    for (char c : tail) {
      if (c == ' ' || c == ',' || c == ';' || c == '=') {
        flush();
      } else {
        if (c == '/') flush();
        current += c;
      }
    }
    flush();
  }

  platform::ConsoleOutput& out() override { return console; }
  // The text of stdinText, as the interpreter gives a redirected file: read in blocks.
  const std::optional<CommandInput>& input() override {
    if (stdinText && !given) given = CommandInput::OfText(*stdinText);
    return given;
  }
  platform::DosEnvironment& environment() override { return env; }
  std::optional<std::string> readKey() override {
    if (keys.empty()) return std::nullopt;
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<std::string> readLine(size_t maxLength) override {
    if (lines.empty()) return std::nullopt;
    std::string l = lines.front().substr(0, maxLength);
    lines.pop_front();
    console.write(l + "\r\n");  // echoed as the interpreter does, with its line end
    return l;
  }
  bool breakPressed() override {
    if (onBreakCheck) onBreakCheck(hookChecks++);
    return breakAfter >= 0 && breakChecks++ >= breakAfter;
  }
  char criticalError(std::string_view what, bool writing, char drive) override {
    std::string text = std::string(what) + " error " + (writing ? "writing" : "reading") + " drive " + drive;
    criticalErrors.push_back(text);
    console.write(text + "\r\nAbort, Retry, Fail?");
    return onCriticalError ? onCriticalError() : 'F';
  }

  const std::string& text() const { return console.text; }

  platform::MemoryConsole console;
  std::optional<std::string> stdinText;
  std::optional<CommandInput> given;
  platform::DosEnvironment env;
  std::deque<std::string> keys;
  std::deque<std::string> lines;
  std::vector<std::string> criticalErrors;
  std::function<char()> onCriticalError;
  int breakAfter = -1;  // >= 0: breakPressed() turns true after that many questions
  // Runs at each breakPressed() with the number of the question (a test's way to change
  // the drives while a command is at work).
  std::function<void(int)> onBreakCheck;
  int hookChecks = 0;
  int breakChecks = 0;
};

// Runs a utility on a command line with keys and typed lines; returns the context.
struct UtilityRun {
  UtilityRun(int (*body)(CommandContext&), const std::string& line, std::deque<std::string> keys = {},
      std::deque<std::string> lines = {})
      : ctx(line) {
    ctx.keys = std::move(keys);
    ctx.lines = std::move(lines);
    level = body(ctx);
  }
  TestContext ctx;
  int level = 0;
  const std::string& text() const { return ctx.text(); }
};

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A headless PC whose drives are fresh temp folders: C: fixed, A: and B: removable.
class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    base = fs::temp_directory_path() / ("vorn-utilities-" + std::to_string(rd()) + std::to_string(rd()));
    for (auto d : {"c", "a", "b"}) fs::create_directories(base / d);
    pc.drives.configure({{'C', base / "c", false}, {'A', base / "a", true}, {'B', base / "b", true}});
    pc.drives.setCurrentDrive('C');
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  fs::path c() const { return base / "c"; }
  fs::path a() const { return base / "a"; }
  fs::path b() const { return base / "b"; }

  platform::HeadlessPc pc;
  fs::path base;
};

}  // namespace vorn::interpreter::testing
