// Placeholder bodies until identification, passwords and the activity log are in; the
// developer who writes them deletes this file.
#include "input/edit_field.h"
#include "shell/access.h"

namespace vorn::shell {

void AccessScreen() {}
void EnterIdentification() {}
void LoadPasswords() {}
void DecodePasswords() {}
void DecodePassword(std::string&) {}
void EnterPassword() {}
void LogStartup() {}
void WriteLog() {}
void EditField() {}

}  // namespace vorn::shell
