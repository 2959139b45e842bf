#pragma once
// Runs a program in a pseudo-terminal of 80x25 and reads its screen back through a
// terminal emulator (libvterm), as a user would see it. Every wait has a timeout; the
// program is killed when the harness goes away.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vorn::e2e {

struct PtyCommand {
  PtyCommand(std::vector<std::string> argv_, std::map<std::string, std::string> environment_ = {},
             std::string directory_ = {})
      : argv(std::move(argv_)), environment(std::move(environment_)), directory(std::move(directory_)) {}
  std::vector<std::string> argv;                  // argv[0] is looked up in PATH
  // Added to (or replacing) ours; an empty value takes the variable away. TERM is
  // xterm-256color and LANG C.UTF-8 unless given here.
  std::map<std::string, std::string> environment;
  std::string directory;                           // empty: ours
  int rows = 25;
  int columns = 80;
};

class PtyScreen {
 public:
  explicit PtyScreen(const PtyCommand& command);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void sendKeys(const std::string& bytes);
  // Gives the terminal a new size, as a user dragging the window does: the program gets
  // SIGWINCH, and the screen read back has the new size.
  void resize(int rows, int columns);
  // Reads the program's output for up to ms milliseconds (returns early once it has
  // been quiet for quietMs after some output, when quietMs > 0).
  void pump(int ms, int quietMs = 0);
  bool waitForText(const std::string& utf8, int timeoutMs);
  bool waitUntil(const std::function<bool()>& predicate, int timeoutMs);
  // The exit code (128 + signal for a signal); nullopt when it did not end in time.
  std::optional<int> waitForExit(int timeoutMs);

  // 1-based row and column. The characters as CP437 bytes ('?' for a glyph CP437 has
  // not), or as UTF-8.
  std::string text(int row, int column, int length) const;
  std::string textUtf8(int row, int column, int length) const;
  std::string rowText(int row) const { return textUtf8(row, 1, columns_); }
  std::string screenText() const;  // all rows, joined with '\n'

  // PC colours of a cell: foreground 0-15 (bright from a bright colour or bold),
  // background 0-7, and the blink attribute.
  int foreground(int row, int column) const;
  int background(int row, int column) const;
  bool blinking(int row, int column) const;

  int cursorRow() const;  // 1-based
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }

  uint64_t bytesReceived() const { return bytesReceived_; }
  // Every byte the program sent to the terminal so far.
  const std::string& output() const { return output_; }
  // When output last arrived (steady clock), for timing a key to its screen update.
  std::chrono::steady_clock::time_point lastOutputAt() const { return lastOutputAt_; }
  bool exited() const { return exitCode_.has_value(); }

 private:
  void feed(const char* data, size_t size);
  bool readOnce(int timeoutMs);  // false: nothing came (or the program is gone)
  void reap(bool wait);

  pid_t pid_ = -1;
  std::string output_;
  int master_ = -1;
  int rows_, columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  uint64_t bytesReceived_ = 0;
  std::chrono::steady_clock::time_point lastOutputAt_{};
  std::optional<int> exitCode_;
};

}  // namespace vorn::e2e
