#pragma once
// The interpreter's state and its engine: runs lines (pipes, redirection), internal
// commands, utilities, batch files and host programs. Internal to the interpreter.
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/command.h"
#include "interpreter/command_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_environment.h"
#include "platform/drives.h"

namespace vorn::interpreter {

class Session;

// A batch file being run: read line by line from its byte offset, as DOS reads it,
// so that a batch file may be rewritten while it runs. Its descriptor is kept while its
// name still stands for the same file; one replaced or removed is opened again. Lines
// come from a block read of it while the drive's stamp of the file stays the same.
struct BatchFrame {
  std::filesystem::path host;
  std::vector<std::string> parameters;  // %0 .. : [0] is the name as given
  uint64_t offset = 0;
  std::shared_ptr<const platform::UniqueFd> file{};  // shared by copies made to scan for labels
  struct stat opened {};                             // the status of `file` when opened
  std::string block{};                               // bytes of `file` from blockStart
  uint64_t blockStart = 0;
  std::optional<uint64_t> stamp{};  // the drive's stamp of the file when `block` was read
};

// What one command gets; internal commands reach the session through it.
class CommandRun : public CommandContext {
 public:
  CommandRun(Session& session, platform::ConsoleOutput& output, std::optional<CommandInput> input)
      : session(session), output_(output), input_(std::move(input)) {}

  platform::ConsoleOutput& out() override { return output_; }
  const std::optional<CommandInput>& input() override { return input_; }
  platform::DosEnvironment& environment() override;
  std::optional<std::string> readKey() override;
  std::optional<std::string> readLine(size_t maxLength = 127) override;
  bool breakPressed() override;
  bool breakShown() const override;
  char criticalError(std::string_view what, bool writing, char drive) override;

  // Prints the DOS message for an error and returns the ERRORLEVEL 1.
  int fail(std::string_view message) {
    printLine(message);
    return 1;
  }
  int fail(platform::DosError error) { return fail(platform::DosErrorMessage(error)); }

  Session& session;
  bool callMode = false;  // run by CALL: a batch file returns here

 private:
  platform::ConsoleOutput& output_;
  std::optional<CommandInput> input_;
};

// The console as the interpreter and its commands write to it: every write also looks
// for a Ctrl+C typed meanwhile, as DOS does on console output.
class BreakWatchingConsole : public platform::ConsoleOutput {
 public:
  BreakWatchingConsole(platform::ConsoleOutput& inner, Session& session) : inner_(inner), session_(session) {}
  void write(std::string_view cp437) override;
  bool ok() const override { return inner_.ok(); }
  platform::ConsoleOutput& inner() { return inner_; }

 private:
  platform::ConsoleOutput& inner_;
  Session& session_;
};

// The device behind an output: the screen, a stream or memory rather than the watcher.
platform::ConsoleOutput& Underlying(platform::ConsoleOutput& out);
bool IsScreen(platform::ConsoleOutput& out);

class Session {
 public:
  Session(platform::ConsoleOutput& console, platform::DosEnvironment environment);

  // A line typed or given with /C: run as typed (no %NAME% outside batch files).
  int runLine(std::string_view line);
  // A line already expanded: parsed and run with its pipes and redirections.
  int runExpanded(std::string_view line, bool callMode = false);
  // One command of a pipeline with its output and input already set up.
  int runCommand(std::string_view command, platform::ConsoleOutput& out, std::optional<CommandInput> input,
                 bool callMode);
  // Starts a batch file: pushed (CALL, or not inside a batch) or replacing the running one.
  int startBatch(const std::filesystem::path& host, std::vector<std::string> parameters, bool push);
  int runBatch(const std::string& dosName, const std::vector<std::string>& args);
  void runInteractive();

  // Reads the next key for a command: presents the screen first; "\x03" sets the break
  // flag. nullopt: break or no more keys.
  std::optional<std::string> readKey();
  std::optional<std::string> readLine(size_t maxLength, bool withHistory);
  void showScreen();
  // Looks for Ctrl+C / Ctrl+Break without waiting, as DOS does between batch lines and on
  // console output: only the next key is looked at, and a key that is no Ctrl+C stays
  // queued for the next read. True while a break is pending.
  bool pollBreak();

  std::string promptText();
  // The batch line being run belongs to this frame (GOTO, SHIFT); nullptr at the prompt.
  BatchFrame* currentBatch() { return batches.empty() ? nullptr : &batches.back(); }
  bool gotoLabel(std::string_view label);

  BreakWatchingConsole watchedConsole;  // wraps the console given: declared before `console`
  platform::ConsoleOutput& console;
  platform::DosEnvironment environment;
  int errorLevel = 0;
  bool echoOn = true;
  bool exitRequested = false;
  bool breakEchoed = false;  // "^C" shown for the break of breakRequested
  void clearBreak();         // the break is dealt with: breakRequested and breakEchoed 0
  bool batchReplaced = false;  // the running batch file chained to another one
  bool inFor = false;
  bool consoleIsNul = false;  // CTTY NUL: the console's output goes nowhere, no keys come
  std::vector<BatchFrame> batches;
  std::vector<std::string> history;
  std::string templateLine;  // the last line entered: F1 and F3 copy from it

 private:
  void runBatchFrames(size_t baseDepth);
  std::optional<std::string> nextBatchLine(BatchFrame& frame, bool& missing);
  bool askTerminateBatch();
  // Asks "Terminate batch job" when a break is pending; true when the batch files end.
  bool stopBatchOnBreak();
  int callDepth_ = 0;
  int readingKeys_ = 0;  // inside readKey / readLine: typed keys are not polled for
};

// A program file found the DOS way.
struct ProgramFile {
  std::filesystem::path host;
  std::string dosPath;
  std::string extension;  // "COM", "EXE" or "BAT"
};
// Looks a name up: current directory then each PATH directory, .COM, .EXE, .BAT in that
// order (an explicit extension or path narrows the search).
std::optional<ProgramFile> FindProgramFile(std::string_view name, const platform::DosEnvironment& environment);
// The host's own program of that lower-case name on the host PATH.
std::optional<std::filesystem::path> FindHostProgram(std::string_view name);
// Runs a program file or host program; output and input as the command's.
int RunProgram(CommandRun& run, const std::filesystem::path& program, bool translateArguments);

// Shared helpers of the file commands.
std::string DosTimeText(const platform::DosDateTime& t);
std::string DosDateText(const platform::DosDateTime& t);
const char* WeekdayName(int weekday);
bool HasWildcards(std::string_view text);
// A DOS device name ("PRN", "NUL:", "C:\NUL", "LPT1"), upper case without ':' and path.
std::optional<std::string> DeviceName(std::string_view path);
std::string VolumeLine(char drive);
// Checks a drive before using it: invalid drives give their message, a drive whose host
// directory is missing the critical-error prompt; false when the command should stop.
char DriveOf(std::string_view dosPath);

}  // namespace vorn::interpreter
