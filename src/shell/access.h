#pragma once
// Access control and the activity log: the title and access screens, identification,
// passwords and the log files. Procedures without arguments over the shell state.
#include <string>

namespace vorn::shell {

void TitleScreen();
void AccessScreen();
void EnterIdentification();
void LoadPasswords();
void DecodePasswords();
void DecodePassword(std::string& work);  // 8 characters, in place
void EnterPassword();
void LogStartup();
void WriteLog();

}  // namespace vorn::shell
