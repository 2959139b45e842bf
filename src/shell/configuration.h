#pragma once
// The configuration file VN5-S001 (written by the set-up program, only read here) and the
// working settings derived from its options.
namespace vorn::shell {

inline constexpr const char* kConfigurationFile = "VN5-S001";

// Reads VN5-S001 from the current directory into the shell state; creates it empty when
// it is missing. An empty file leaves everything as it was. A file that ends early
// throws DosException(InputPastEnd); DOS errors throw as well.
void LoadConfiguration();
// Colours, sound, display and alternate-drive settings from the options (start-up only).
void DeriveSettings();
// The system password is set: not 8 blanks and not beginning with "*".
bool PasswordsConfigured();
// With a system password set: passwords in force, the password file read and unscrambled
// (at start-up and after the configuration is read again).
void ActivatePasswordsWhenConfigured();
// The built-in records of W ("Utilities") and X ("Disk Operating System").
void SetBuiltInActivities();

}  // namespace vorn::shell
