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
// Ends the login (the site's logout time without a key, or the terminal hung up): with
// the expanded log a period-end line, the flag back to 0, and an empty 00.BAT, so that
// neither the shell nor the DOS prompt comes back. Does not return.
void EndLogin();
// The same when the end of the period is logged already (the start-up after a program
// whose DOS prompt sat past the site's logout time).
[[noreturn]] void EndLoginAfter(bool periodLogged);

}  // namespace vorn::shell
