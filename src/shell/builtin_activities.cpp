#include "shell/configuration.h"
#include "shellcore/shell_state.h"

namespace vorn::shell {

using namespace shellcore;

// W starts the set-up program; X is the utilities menu. Only these texts are set: the
// other texts of both records stay as they are (empty), X has no item 8.
void SetBuiltInActivities() {
  auto& t = shellState().textTable;
  t[815] = "Utilities";
  t[816] = "Y";
  t[852] = "Disk Operating System";
  t[853] = "Y";
  t[857] = "DOS Command Shell - Disk/System        ";
  t[861] = "DOS Command Shell - Directory/Path/Type";
  t[865] = "DOS Command Shell - File               ";
  t[869] = "DOS Command Shell - File Manager";
  t[873] = "Exit to DOS - Temporary";
  t[877] = "Exit to DOS - Other Activity   - Set Flag = 1 and Log On";
  t[881] = "Exit to DOS - System/Power Off - Set Flag = 0 and Log Off";
}

}  // namespace vorn::shell
