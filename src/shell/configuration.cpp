#include "shell/configuration.h"

#include <string>

#include "services/dos_files.h"
#include "services/dos_services.h"
#include "services/password_hash.h"
#include "services/site_files.h"
#include "services/text_fields.h"
#include "services/video.h"
#include "shell/access.h"
#include "shell/numeric_value.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

using namespace shellcore;

using namespace vorn::services;

namespace {

constexpr int kConfiguredActivities = 22;  // A to V
const std::string kEightBlanks(8, ' ');

}  // namespace

void LoadConfiguration() {
  auto& s = shellState();
  // A site's configuration is read as it stands in the generation in force; a PC's own
  // is made (empty) when missing.
  TakeCurrentSiteGeneration();
  if (!OnSite()) TouchDosFile(kConfigurationFile);
  TextFieldReader file(ReadDosFile(ConfigurationFile(kConfigurationFile)));
  if (!file.atEnd()) {
    s.textTable[kTitleText] = file.readText();
    for (int r = 0; r < kConfiguredActivities; ++r) {
      const int k = kRecordLength * r + 1;
      for (int i = 0; i < 4; ++i) s.textTable[k + i] = file.readText();
      for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= 3; ++i) s.textTable[k + 4 * j + i] = file.readText();
    }
    s.textTable[kReservedText] = file.readText();
    for (int i = 1; i <= 22; ++i) s.optionTable[i] = file.readText();
    s.clickFrequency = static_cast<float>(file.readNumber());
    s.clickDuration = static_cast<float>(file.readNumber());
    s.colourDisplay = RoundedValue(file.readNumber());
    s.displayFlag = RoundedValue(file.readNumber());
    s.printerBlankLines = RoundedValue(file.readNumber());
    s.alternateDriveSet = RoundedValue(file.readNumber());
    s.systemPath = file.readText();
    s.homeDirectory = file.readText();
    s.alternatePath = file.readText();
    s.masterPassword = file.readText();
  }
  // A site keeps the system password as a one-way hash: it is set, and that is all the
  // shell needs of it.
  if (services::IsPasswordHash(s.masterPassword)) return;
  s.masterPassword = (s.masterPassword + std::string(80, ' ')).substr(0, 8);
  if (s.masterPassword != kEightBlanks) DecodePassword(s.masterPassword);
}

bool PasswordsConfigured() {
  const std::string& password = shellState().masterPassword;
  return password != kEightBlanks && !password.starts_with("*");
}

void ActivatePasswordsWhenConfigured() {
  if (!PasswordsConfigured()) return;
  shellState().passwordsActive = 1;
  LoadPasswords();
  DecodePasswords();
}

void DeriveSettings() {
  auto& s = shellState();
  int* colours[] = {&s.headerForeground, &s.headerBackground, &s.accentForeground, &s.textForeground,
                    &s.screenBackground};
  for (int i = 1; i <= 5; ++i) *colours[i - 1] = RoundedValue(s.optionTable[i]);

  if (s.optionTable[12] == "N") {
    s.soundOn = 0;
    s.clickFrequency = 0;
    s.clickDuration = 0;
  } else {
    s.soundOn = 1;
  }
  s.printerBlankLines = RoundedValue(s.optionTable[14]);

  const std::string& drive = s.optionTable[15];
  if (!drive.empty() && drive != " ") {
    s.alternateDriveSet = 1;
    s.alternatePath = drive + (s.systemPath.empty() ? std::string() : s.systemPath.substr(1));
  } else {
    s.alternateDriveSet = 0;
    s.alternateShellPresent = 0;
    s.alternatePath.clear();
  }
  if (s.alternateDriveSet == 1) {
    int found = 0;
    FileExists(s.alternatePath + "VN5-R000.EXE", found);
    if (found != 0) {
      s.alternateShellPresent = 1;
      s.sharedStatus = 0;
    } else {
      s.alternateShellPresent = 0;
    }
  }
  // A display without colours is a monochrome one, whatever the site says.
  s.colourDisplay = s.optionTable[16] == "C" && !services::MonochromeDisplay() ? 1 : 0;

  const int bg = s.screenBackground;
  if (bg == 0 || bg == 1 || bg == 4 || bg == 5) {
    s.entryForeground = 0;
    s.entryBackground = 7;
  } else {
    s.entryForeground = 7;
    s.entryBackground = 0;
  }
  if (s.colourDisplay == 1) {
    s.entryForeground = s.headerForeground;
    s.entryBackground = s.headerBackground;
  }
  s.accentBackground = s.accentForeground < 8 ? s.accentForeground : s.accentForeground - 8;
}

}  // namespace vorn::shell
