#pragma once
// A site's configuration as the set-up program holds it between the readable site file
// and the shell's files VN5-S001 (configuration) and VN5-S002 (passwords). Texts are CP437
// bytes, as the shell reads them. Passwords are kept only in scrambled form (8 bytes, or
// empty for none), so that no plain password outlives the moment it is read.
#include <array>
#include <string>

#include "platform/site.h"

namespace vorn::setup {

inline constexpr int kConfiguredActivities = 22;  // A to V
inline constexpr int kActivities = 24;            // A to X (W and X are built in)
inline constexpr int kItems = 8;
inline constexpr int kOptions = 22;
inline constexpr int kPasswordLength = 8;

// What fits on the screens that show these texts.
inline constexpr size_t kSystemTitleMax = 40;
inline constexpr size_t kActivityTitleMax = 23;
inline constexpr size_t kItemTitleMax = 73;  // columns 7 to 79 of the sub menu
inline constexpr size_t kIdentificationMax = 14;

// The options of VN5-S001 by number.
enum Option : int {
  kHeaderForeground = 1,
  kHeaderBackground = 2,
  kAccentForeground = 3,
  kTextForeground = 4,
  kScreenBackground = 5,
  kIdleMinutes = 6,
  kActivityLog = 7,
  kExpandedLog = 8,
  kIdentification = 9,
  kDefaultIdentification = 10,
  kLogNonIdentified = 11,
  kSound = 12,
  kPrinterBlankLines = 14,
  kAlternateDrive = 15,
  kDisplay = 16,
};

struct MenuEntry {
  std::string title;
  std::string directory;
  std::string command;
  std::string password;  // scrambled, exactly 8 bytes, or a site's hash; empty: none
};

struct Activity {
  MenuEntry entry;
  bool subMenu = false;
  std::array<MenuEntry, kItems> items;
};

struct SiteConfig {
  std::string title;
  std::array<Activity, kActivities> activities;  // W and X hold only passwords
  std::string reserved;                         // the unused text after the activities
  std::array<std::string, kOptions + 1> options;  // 1 to 22
  double clickFrequency = 0;
  double clickDuration = 0;
  int displayFlag = 0;  // unused by the shell; kept as found
  std::string systemPath;     // C:\SYS\ (with the final backslash)
  std::string homeDirectory;  // C:\SHELL
  std::string masterPassword; // scrambled (or a site's hash), or empty: passwords not in force
  platform::SiteSettings shared;  // what a site shared by many users sets: [site], [log], [lockdown]

  // The values the file derives from the options.
  bool colourDisplay() const { return options[kDisplay] == "C"; }
  bool alternateDriveSet() const;
  std::string alternatePath() const;
  bool holdsPasswords() const;
};

// Letter of activity index 0..23.
inline char ActivityLetter(int index) { return static_cast<char>('A' + index); }

}  // namespace vorn::setup
