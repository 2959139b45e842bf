#pragma once
// The bodies of the internal commands (rows of command_table.cpp), each returning the
// ERRORLEVEL it leaves.
#include "interpreter/session.h"

namespace vorn::interpreter {

// The result overwrites the session's errorLevel, so a command meant to leave it alone must return
// the present value.
int CommandEcho(CommandRun& run);
int CommandCls(CommandRun& run);
int CommandPause(CommandRun& run);
int CommandRem(CommandRun& run);
int CommandExit(CommandRun& run);
int CommandVer(CommandRun& run);
int CommandPath(CommandRun& run);
int CommandSet(CommandRun& run);
int CommandPrompt(CommandRun& run);
int CommandCd(CommandRun& run);
int CommandMd(CommandRun& run);
int CommandRd(CommandRun& run);
int CommandVol(CommandRun& run);
int CommandDir(CommandRun& run);
int CommandCopy(CommandRun& run);
int CommandErase(CommandRun& run);
int CommandRename(CommandRun& run);
int CommandType(CommandRun& run);
int CommandDate(CommandRun& run);
int CommandTime(CommandRun& run);
int CommandGoto(CommandRun& run);
int CommandIf(CommandRun& run);
int CommandFor(CommandRun& run);
int CommandShift(CommandRun& run);
int CommandCall(CommandRun& run);
int CommandBreak(CommandRun& run);
int CommandVerify(CommandRun& run);
int CommandCtty(CommandRun& run);

// Changes the current drive ("A:" typed alone).
int ChangeDrive(CommandRun& run, char drive);

}  // namespace vorn::interpreter
