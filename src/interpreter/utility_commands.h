#pragma once
// The bodies of the DOS utilities (in utilities/), the external commands of
// command_table.cpp: declared beside the table, so that the interpreter never includes a
// header of the folder above it. Each returns the ERRORLEVEL DOS's own program leaves.
#include "interpreter/command.h"

namespace vorn::interpreter::utilities {

int RunSort(CommandContext& ctx);
int RunMore(CommandContext& ctx);
int RunTree(CommandContext& ctx);
int RunChkdsk(CommandContext& ctx);
int RunLabel(CommandContext& ctx);
int RunFormat(CommandContext& ctx);
int RunDiskcopy(CommandContext& ctx);
int RunDiskcomp(CommandContext& ctx);
int RunComp(CommandContext& ctx);
int RunBackup(CommandContext& ctx);
int RunRestore(CommandContext& ctx);
int RunRecover(CommandContext& ctx);
int RunFind(CommandContext& ctx);
int RunAttrib(CommandContext& ctx);
int RunXcopy(CommandContext& ctx);
int RunPrint(CommandContext& ctx);

}  // namespace vorn::interpreter::utilities
