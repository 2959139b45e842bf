// The interpreter's one table of commands: every internal command and every DOS utility,
// one row each, all with the same handler signature.
#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <new>

#include "interpreter/internal_commands.h"
#include "interpreter/utility_commands.h"
#include "platform/dos_error.h"
#include "platform/keyboard.h"

namespace vorn::interpreter {
namespace {

// A utility never throws out of its command: a failure it did not foresee ends it with
// DOS's message for it and ERRORLEVEL 4 (the "fatal error" level of DOS's own utilities).
// The end of a test's scripted keyboard is not a failure but the end of the run.
template <int (*Body)(CommandContext&)>
int Guarded(CommandRun& run) {
  try {
    return Body(run);
  } catch (const platform::ScriptEnded&) {
    throw;
  } catch (const platform::DosException& e) {
    run.printLine(platform::DosErrorMessage(e.error));
  } catch (const std::filesystem::filesystem_error& e) {
    run.printLine(platform::DosErrorMessage(platform::DosErrorFromErrno(e.code().value())));
  } catch (const std::bad_alloc&) {
    run.printLine(platform::DosErrorMessage(platform::DosError::InsufficientMemory));
  } catch (const std::exception&) {
    run.printLine(platform::DosErrorMessage(platform::DosError::GeneralFailure));
  }
  return 4;
}

constexpr CommandKind kInternal = CommandKind::Internal;
constexpr CommandKind kExternal = CommandKind::External;
using namespace utilities;

constexpr std::array kCommands{
    Command{"BREAK", kInternal, CommandBreak},
    Command{"CALL", kInternal, CommandCall},
    Command{"CD", kInternal, CommandCd},
    Command{"CHDIR", kInternal, CommandCd},
    Command{"CLS", kInternal, CommandCls},
    Command{"COPY", kInternal, CommandCopy},
    Command{"CTTY", kInternal, CommandCtty},
    Command{"DATE", kInternal, CommandDate},
    Command{"DEL", kInternal, CommandErase},
    Command{"DIR", kInternal, CommandDir},
    Command{"ECHO", kInternal, CommandEcho},
    Command{"ERASE", kInternal, CommandErase},
    Command{"EXIT", kInternal, CommandExit},
    Command{"FOR", kInternal, CommandFor},
    Command{"GOTO", kInternal, CommandGoto},
    Command{"IF", kInternal, CommandIf},
    Command{"MD", kInternal, CommandMd},
    Command{"MKDIR", kInternal, CommandMd},
    Command{"PATH", kInternal, CommandPath},
    Command{"PAUSE", kInternal, CommandPause},
    Command{"PROMPT", kInternal, CommandPrompt},
    Command{"RD", kInternal, CommandRd},
    Command{"REM", kInternal, CommandRem},
    Command{"REN", kInternal, CommandRename},
    Command{"RENAME", kInternal, CommandRename},
    Command{"RMDIR", kInternal, CommandRd},
    Command{"SET", kInternal, CommandSet},
    Command{"SHIFT", kInternal, CommandShift},
    Command{"TIME", kInternal, CommandTime},
    Command{"TYPE", kInternal, CommandType},
    Command{"VER", kInternal, CommandVer},
    Command{"VERIFY", kInternal, CommandVerify},
    Command{"VOL", kInternal, CommandVol},

    Command{"ATTRIB", kExternal, Guarded<RunAttrib>},
    Command{"BACKUP", kExternal, Guarded<RunBackup>},
    Command{"CHKDSK", kExternal, Guarded<RunChkdsk>},
    Command{"COMP", kExternal, Guarded<RunComp>},
    Command{"DISKCOMP", kExternal, Guarded<RunDiskcomp>},
    Command{"DISKCOPY", kExternal, Guarded<RunDiskcopy>},
    Command{"FIND", kExternal, Guarded<RunFind>},
    Command{"FORMAT", kExternal, Guarded<RunFormat>},
    Command{"LABEL", kExternal, Guarded<RunLabel>},
    Command{"MORE", kExternal, Guarded<RunMore>},
    Command{"PRINT", kExternal, Guarded<RunPrint>},
    Command{"RECOVER", kExternal, Guarded<RunRecover>},
    Command{"RESTORE", kExternal, Guarded<RunRestore>},
    Command{"SORT", kExternal, Guarded<RunSort>},
    Command{"TREE", kExternal, Guarded<RunTree>},
    Command{"XCOPY", kExternal, Guarded<RunXcopy>},
};

}  // namespace

const Command* FindCommand(std::string_view upperName) {
  auto row = std::find_if(kCommands.begin(), kCommands.end(),
                          [upperName](const Command& command) { return command.name == upperName; });
  return row == kCommands.end() ? nullptr : &*row;
}

bool IsInternalName(std::string_view upperName) {
  const Command* command = FindCommand(upperName);
  return command != nullptr && command->kind == CommandKind::Internal;
}

}  // namespace vorn::interpreter
