/*
 * Maps the names of the internal commands to the functions that carry them out. The session asks
 * here before it looks for program files and utilities, so a name in the table wins over a program
 * of the same name.
 */
#include "interpreter/internal_commands.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vorn::interpreter {
namespace {

// Aliases such as DEL and ERASE share one function. The array size must grow with each entry
// added, or the initializer no longer compiles.
constexpr std::array<std::pair<std::string_view, InternalCommand>, 33> kInternalCommands{{
    {"BREAK", CommandBreak},   {"CTTY", CommandCtty},     {"VERIFY", CommandVerify},
    {"CALL", CommandCall},     {"CD", CommandCd},         {"CHDIR", CommandCd},     {"CLS", CommandCls},
    {"COPY", CommandCopy},     {"DATE", CommandDate},     {"DEL", CommandErase},    {"DIR", CommandDir},
    {"ECHO", CommandEcho},     {"ERASE", CommandErase},   {"EXIT", CommandExit},    {"FOR", CommandFor},
    {"GOTO", CommandGoto},     {"IF", CommandIf},         {"MD", CommandMd},        {"MKDIR", CommandMd},
    {"PATH", CommandPath},     {"PAUSE", CommandPause},   {"PROMPT", CommandPrompt}, {"RD", CommandRd},
    {"REM", CommandRem},       {"REN", CommandRename},    {"RENAME", CommandRename}, {"RMDIR", CommandRd},
    {"SET", CommandSet},       {"SHIFT", CommandShift},   {"TIME", CommandTime},    {"TYPE", CommandType},
    {"VER", CommandVer},       {"VOL", CommandVol},
}};

}  // namespace

// The comparison is exact, so the caller must upper-case the name first: "dir" finds nothing. Null
// means the name is not internal.
InternalCommand FindInternalCommand(std::string_view upperName) {
  for (const auto& [name, function] : kInternalCommands)
    if (name == upperName) return function;
  return nullptr;
}

bool IsInternalName(std::string_view upperName) { return FindInternalCommand(upperName) != nullptr; }

}  // namespace vorn::interpreter
