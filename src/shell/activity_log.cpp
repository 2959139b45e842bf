// The activity log: the flag file VNX-L001 (one number, telling the next start whether an
// activity was left running) and the log file VNX-L002 (one line per launch, appended).
// DOS errors while reading or writing go through the shell's general error handling.
#include <climits>
#include <cmath>
#include <string>

#include "input/entry_key.h"
#include "platform/dos_error.h"
#include "platform/pc_state.h"
#include "services/command_interpreter.h"
#include "services/dos_files.h"
#include "services/site_files.h"
#include "services/text_fields.h"
#include "services/video.h"
#include "shell/access.h"
#include "shell/launch.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::shell {

using namespace shellcore;
using namespace input;
namespace {


std::string FlagFile() { return shellState().systemPath + "VNX-L001"; }
std::string LogFile() { return services::ActivityLogFile(shellState().systemPath); }

std::string Stamp() { return services::DateText() + services::TimeText(); }

// A record: its first two characters are the activity and the item ("**" a period end,
// "Z0" a shell start, "Y0" another activity).
void AppendLine(const std::string& line, const std::string& identification = {}) {
  services::AppendActivityRecord(LogFile(), line, line.substr(0, 1), line.substr(1, 1), identification);
}

void AppendPeriodEnd() { AppendLine("**" + Stamp()); }

// The flag as the shell writes a number: a blank (or the sign), the digits, a blank.
void RewriteFlagFile() { services::WriteDosFile(FlagFile(), services::IntegerText(shellState().logFlag) + "\r\n"); }

// The first number of the flag file; an empty file is 0, text that is no number too.
int ReadFlag() {
  services::TouchDosFile(FlagFile());
  services::TextFieldReader reader(services::ReadDosFile(FlagFile()));
  if (reader.atEnd()) return 0;
  const double value = reader.readNumber();
  if (!std::isfinite(value) || value > INT_MAX || value < INT_MIN) return INT_MIN;  // "any other flag"
  return static_cast<int>(std::lround(value));
}

bool IdentificationInUse() { return shellState().optionTable[9] == "1" || shellState().optionTable[9] == "2"; }

}  // namespace

void LogStartup() {
  ShellState& s = shellState();
  const bool expanded = s.optionTable[8] == "2";
  int flag = ReadFlag();
  bool shellStart = false;
  if (flag == 2) {
    flag = expanded ? 1 : 0;
  } else if (flag == 4) {
    shellStart = true;
  } else {
    if (flag != 0) {
      AppendPeriodEnd();
      flag = 0;
    }
    shellStart = expanded;
  }
  if (shellStart) {
    AppendLine("Z0" + Stamp() + "** DOS VORN **");
    flag = 1;
  }
  s.logFlag = flag;
  RewriteFlagFile();
  s.logRecordType = 0;
}

void WriteLog() {
  ShellState& s = shellState();
  // With the log switched off neither file is touched, whoever asks.
  if (s.optionTable[7] != "Y") return;
  const int type = s.logRecordType;
  if (type == 3) {
    s.logFlag = 2;
    return RewriteFlagFile();
  }
  if (s.optionTable[8] == "N" && s.mainMenuKey == "X") {
    s.logFlag = 0;
    return RewriteFlagFile();
  }
  if (s.optionTable[8] == "2") AppendPeriodEnd();

  std::string field = IdentificationInUse() ? s.textTable[kIdentificationText] : std::string();
  std::string record;
  if (type == 0) {
    record = s.mainMenuKey + s.subMenuKey + Stamp() + field;
  } else if (type == 1) {
    if (s.optionTable[11] == "Y" && IsBlank(field)) field = "OTHER ACTIVITY";
    record = "Y0" + Stamp() + field;
  }
  if (s.optionTable[11] == "N" && IsBlank(field)) return;  // unidentified: not logged
  if (type == 2) {
    s.logFlag = 0;
    return RewriteFlagFile();
  }
  AppendLine(record, field);
  s.logFlag = 1;
  RewriteFlagFile();
}

void EndLogin() { EndLoginAfter(false); }

void EndLoginAfter(bool periodLogged) {
  ShellState& s = shellState();
  try {
    if (s.optionTable[7] == "Y") {
      if (s.optionTable[8] == "2" && !periodLogged) AppendPeriodEnd();
      s.logFlag = 0;
      RewriteFlagFile();
    }
    services::WriteDosFile(kLaunchBatch, "");
  } catch (const platform::DosException&) {
    // The login ends all the same.
  }
  platform::pcState().loginEnded = 1;
  services::EndProgram(0);
}

}  // namespace vorn::shell
