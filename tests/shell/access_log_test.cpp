/*
 * Checks the activity log through its two files: a flag file holding one number and a text log
 * that grows by whole lines. LogStartup reads the flag left from before, turns it into closing or
 * starting lines and writes a new flag; WriteLog adds the line due for the current record type and
 * updates the flag. Two tables of cases run these paths, and the single tests cover appending, a
 * log switched off and DOS errors. The settings reach the code through the shared shell state, so
 * they are filled in before the call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/dos_error.h"
#include "shell/access.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {
namespace {

// The fixture's clock stands at 03-14-2026 10:30:00.
const std::string kStamp = "03-14-202610:30:00";
// Globals of one source file are initialised in the order they are written, so kStamp must stay
// above the lines built from it, and those above the case tables that copy them.
const std::string kPeriodEnd = "**" + kStamp + "\r\n";
const std::string kShellStart = "Z0" + kStamp + "** DOS VORN **\r\n";

class ActivityLogTest : public ShellTest {
 protected:
  ActivityLogTest() {
    shellState().systemPath = "C:\\SYS\\";
    shellState().optionTable[7] = "Y";
  }
  fs::path flagFile() const { return root / "SYS" / "VNX-L001"; }
  fs::path logFile() const { return root / "SYS" / "VNX-L002"; }
  // A missing file gives nullopt, which is unequal to any expected text, even an empty one, so the
  // comparison fails without trying to read it.
  std::optional<std::string> readIfThere(const fs::path& p) const {
    if (!fs::exists(p)) return std::nullopt;
    return readHostFile(p);
  }
};

struct StartupCase {
  const char* name;
  std::optional<std::string> flagBefore;  // nullopt: no flag file
  std::string option8;
  std::string logAfter;  // "" = no log file
  std::string flagAfter;
  int logFlag;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then print the case name.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class LogStartupTest : public ActivityLogTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(LogStartupTest, TurnsFlagIntoLinesAndNewFlag) {
  const StartupCase& c = GetParam();
  // nullopt leaves no file at all, while an empty string creates an empty one; the table expects
  // the same result from both.
  if (c.flagBefore) writeHostFile(flagFile(), *c.flagBefore);
  shellState().optionTable[8] = c.option8;
  // A leftover type makes the reset to 0 visible.
  shellState().logRecordType = 3;

  LogStartup();

  EXPECT_EQ(readIfThere(flagFile()), c.flagAfter);
  if (c.logAfter.empty())
    EXPECT_FALSE(fs::exists(logFile()));
  else
    EXPECT_EQ(readIfThere(logFile()), c.logAfter);
  EXPECT_EQ(shellState().logFlag, c.logFlag);
  EXPECT_EQ(shellState().logRecordType, 0);
}

// The old flag picks the lines. Missing, empty or non-numeric text counts as 0 and gives the start
// line when option 8 is "2"; 2 adds no line; 4 gives the start line even with option 8 at "N"; 1,
// 3 and the huge number close the period first. So 1 with option 8 at "2" gives the closing line,
// then the start line, and flag 1. The huge number does not fit in 32 bits, yet must not end up as
// 0.
const StartupCase kStartupCases[] = {
    {"FirstStartExpanded", std::nullopt, "2", kShellStart, " 1 \r\n", 1},
    {"FirstStartPlain", std::nullopt, "1", "", " 0 \r\n", 0},
    {"EmptyFlagFile", "", "2", kShellStart, " 1 \r\n", 1},
    {"AfterLaunchPlain", " 1 \r\n", "1", kPeriodEnd, " 0 \r\n", 0},
    {"AfterLaunchExpanded", " 1 \r\n", "2", kPeriodEnd + kShellStart, " 1 \r\n", 1},
    {"BackFromUtilitiesExpanded", " 2 \r\n", "2", "", " 1 \r\n", 1},
    {"BackFromUtilitiesPlain", " 2 \r\n", "N", "", " 0 \r\n", 0},
    {"ForcedShellStart", " 4 \r\n", "N", kShellStart, " 1 \r\n", 1},
    {"OtherFlagEndsPeriod", " 3 \r\n", "N", kPeriodEnd, " 0 \r\n", 0},
    {"GarbageReadsAsZero", "HELLO\r\n", "2", kShellStart, " 1 \r\n", 1},
    {"HugeNumberEndsPeriod", " 99999999999 \r\n", "1", kPeriodEnd, " 0 \r\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Flags, LogStartupTest, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RecordCase {
  const char* name;
  // In the cases below, 0 logs the chosen activity, 1 logs under Y0 instead of the menu keys, 2
  // closes the period at most, and 3 only sets the flag to 2.
  int type;
  std::string option8, option9, option11;
  std::string menuKey, itemKey, identification;
  std::string logAfter;  // "" = no log file
  std::string flagAfter;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class WriteLogTest : public ActivityLogTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(WriteLogTest, AppendsRecordAndRewritesFlag) {
  const RecordCase& c = GetParam();
  // No case has 7 written as a new flag, so finding it afterwards shows that the file was left
  // alone.
  writeHostFile(flagFile(), " 7 \r\n");
  auto& s = shellState();
  s.logRecordType = c.type;
  s.logFlag = c.type == 0 ? 1 : 7;
  s.optionTable[8] = c.option8;
  s.optionTable[9] = c.option9;
  s.optionTable[11] = c.option11;
  s.mainMenuKey = c.menuKey;
  s.subMenuKey = c.itemKey;
  s.textTable[891] = c.identification;

  WriteLog();

  EXPECT_EQ(readIfThere(flagFile()), c.flagAfter);
  if (c.logAfter.empty())
    EXPECT_FALSE(fs::exists(logFile()));
  else
    EXPECT_EQ(readIfThere(logFile()), c.logAfter);
}

const std::string k14Blanks(14, ' ');

// Option 9 at "N" drops the identification even if slot 891 holds text. A blank code is logged as
// 14 spaces for type 0, but type 1 puts OTHER ACTIVITY there, which is also 14 characters.
const RecordCase kRecordCases[] = {
    // B, item 3, five letters of identification: 34 characters with nothing between the parts.
    {"ActivityLine", 0, "1", "2", "N", "B", "3", "SMITH" + std::string(9, ' '),
     "B3" + kStamp + "SMITH         \r\n", " 1 \r\n"},
    {"ExpandedEndsPeriodFirst", 0, "2", "2", "N", "B", "3", "SMITH" + std::string(9, ' '),
     kPeriodEnd + "B3" + kStamp + "SMITH         \r\n", " 1 \r\n"},
    {"BlankOptionalCodeLogged", 0, "1", "1", "Y", "C", "0", k14Blanks, "C0" + kStamp + k14Blanks + "\r\n", " 1 \r\n"},
    {"NoIdentificationField", 0, "1", "N", "Y", "C", "0", "IGNORED       ", "C0" + kStamp + "\r\n", " 1 \r\n"},
    {"OtherActivityNamed", 1, "1", "1", "Y", "X", "6", k14Blanks, "Y0" + kStamp + "OTHER ACTIVITY\r\n", " 1 \r\n"},
    {"OtherActivityWithCode", 1, "1", "1", "Y", "X", "6", "JONES         ",
     "Y0" + kStamp + "JONES         \r\n", " 1 \r\n"},
    {"UnidentifiedNotLogged", 0, "1", "N", "N", "A", "0", "", "", " 7 \r\n"},
    {"UtilitiesWithoutExpandedLog", 1, "N", "1", "Y", "X", "6", k14Blanks, "", " 0 \r\n"},
    {"PowerOffClosesFlag", 2, "1", "1", "Y", "X", "7", k14Blanks, "", " 0 \r\n"},
    {"PowerOffExpandedEndsPeriod", 2, "2", "1", "Y", "X", "7", k14Blanks, kPeriodEnd, " 0 \r\n"},
    {"UtilitiesModuleLoaded", 3, "2", "1", "Y", "W", "0", k14Blanks, "", " 2 \r\n"},
};

INSTANTIATE_TEST_SUITE_P(Records, WriteLogTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityLogTest, LinesAreAppendedToEarlierLog) {
  writeHostFile(logFile(), "Z0OLDER LINE\r\n");
  shellState().optionTable[9] = "2";
  shellState().optionTable[8] = "1";
  shellState().mainMenuKey = "A";
  shellState().subMenuKey = "0";
  shellState().textTable[891] = "AB            ";
  shellState().logFlag = 1;
  WriteLog();
  // The second call must add to the file, and with option 8 at "1" no closing line may come
  // between the two.
  WriteLog();
  const std::string line = "A0" + kStamp + "AB            \r\n";
  EXPECT_EQ(readHostFile(logFile()), "Z0OLDER LINE\r\n" + line + line);
}

TEST_F(ActivityLogTest, LogSwitchedOffTouchesNoFile) {
  shellState().optionTable[7] = "N";
  shellState().optionTable[8] = "2";
  // Option 7 has to stop every record type, even with option 8 at "2", which would otherwise bring
  // closing lines.
  for (int type = 0; type <= 3; ++type) {
    shellState().logRecordType = type;
    WriteLog();
  }
  EXPECT_FALSE(fs::exists(flagFile()));
  EXPECT_FALSE(fs::exists(logFile()));
}

TEST_F(ActivityLogTest, MissingSystemDirectoryIsDosError) {
  shellState().systemPath = "C:\\NOWHERE\\";
  shellState().optionTable[8] = "2";
  EXPECT_THROW(LogStartup(), platform::DosException);
  shellState().logRecordType = 3;
  EXPECT_THROW(WriteLog(), platform::DosException);
}

TEST_F(ActivityLogTest, FlagFileThatIsADirectoryIsDosError) {
  // A directory under the flag's name exists but cannot be read as a file; it must not pass for a
  // first start.
  fs::create_directories(flagFile());
  EXPECT_THROW(LogStartup(), platform::DosException);
}

}  // namespace
}  // namespace vorn::shell::testing
