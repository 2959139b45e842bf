#pragma once
// What a command of the interpreter gets: its name and arguments, its output (the
// console, a file or the next stage of a pipe), its input (piped or redirected text, or
// the keyboard), the DOS environment, and the interpreter's helpers for DOS's prompts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/inputs.h"
#include "interpreter/messages.h"
#include "platform/console.h"
#include "platform/dos_environment.h"
#include "platform/dos_error.h"

namespace vorn::interpreter {

class CommandContext {
 public:
  virtual ~CommandContext() = default;

  std::string name;               // upper case, as typed without path ("SORT")
  std::string tail;               // everything after the name, as typed (switches glued)
  std::vector<std::string> args;  // the tail split at blanks, commas, semicolons, '=' and
                                  // before each '/' ("C:/F" gives "C:", "/F"), quotes kept

  // Where the command writes (already redirected as the line says).
  virtual platform::ConsoleOutput& out() = 0;
  // Standard input: piped or redirected text when there is some, else nullopt (then the
  // command reads the keyboard, as DOS filters do from the console).
  virtual const std::optional<CommandInput>& input() = 0;
  virtual platform::DosEnvironment& environment() = 0;

  // Waits for a key (DOS key text); nullopt when Ctrl+C / Ctrl+Break was pressed or no
  // key can come any more (the command should then stop: return 1 or the like).
  virtual std::optional<std::string> readKey() = 0;
  // Reads a line typed at the keyboard, echoed on the console (nullopt as for readKey).
  virtual std::optional<std::string> readLine(size_t maxLength = 127) = 0;
  // True once Ctrl+C / Ctrl+Break has been pressed while this command ran; long-running
  // commands look at it between steps and stop with "^C".
  virtual bool breakPressed() = 0;
  // True when the interpreter has already shown "^C" for that break.
  virtual bool breakShown() const { return false; }
  // DOS's critical-error prompt for a drive: shows "<what> error <reading|writing> drive X"
  // and "Abort, Retry, Fail?", returns the user's choice: 'A', 'R' or 'F'.
  virtual char criticalError(std::string_view what, bool writing, char drive) = 0;

  void print(std::string_view cp437) { out().write(cp437); }
  void printLine(std::string_view cp437 = {}) {
    std::string line(cp437);  // one write: a line reaches the screen whole
    line += "\r\n";
    out().write(line);
  }
};

// Whether a drive can be used: DOS's invalid-drive message for a letter that is no
// drive; for a drive that is not ready, DOS's critical-error prompt until the user stops
// retrying (false) or the drive is there (true).
bool CheckDrive(CommandContext& command, char drive, bool writing);

class CommandRun;  // session.h: the CommandContext the interpreter gives, with its session

// The interpreter's commands are one table (command_table.cpp), one row per name (upper
// case, without extension): its kind and its handler, which returns the ERRORLEVEL the
// command leaves. A command line's first word is looked up in this order:
//  1. "X:" alone changes the current drive;
//  2. an internal command (DIR, COPY, CD, ...) by its bare name: nothing replaces it;
//  3. a program or batch file of that name found the DOS way (current directory, then
//     PATH; .COM, .EXE, .BAT), so that one of the user's own comes before ...
//  4. an external command: DOS's utilities (SORT, XCOPY, ...), which are programs on DOS;
//     they answer to "SORT", "SORT.EXE" and "C:\DOS\SORT.COM" alike;
//  5. a host program of that name on the host's PATH; else "Bad command or file name".
enum class CommandKind { Internal, External };
using CommandHandler = int (*)(CommandRun&);
struct Command {
  std::string_view name;
  CommandKind kind;
  CommandHandler handler;
};

// The table's row of an upper-case name without path or extension, or nullptr.
const Command* FindCommand(std::string_view upperName);
bool IsInternalName(std::string_view upperName);

}  // namespace vorn::interpreter
