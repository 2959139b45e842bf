// Placeholder until the DOS command shell is in: its module defines LoadCommandShellTables
// with the entry-line codes, note lines and option lines, and deletes this file.
#include "shell/utilities.h"

namespace vorn::shell {

void LoadCommandShellTables() {}

}  // namespace vorn::shell
