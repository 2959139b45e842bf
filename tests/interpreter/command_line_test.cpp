/*
 * Checks the text functions that take a typed or batch line apart, mostly with tables of input and
 * expected result. ParseCommandLine cuts a line into piped stages and lifts out the redirections,
 * SplitCommandName cuts a stage into name and tail, and the argument splitters cut a tail into
 * words, each by its own separators. ExpandVariables fills in the percent signs. The tests use no
 * fixture and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "interpreter/command_line.h"
#include "interpreter/session.h"

namespace vorn::interpreter {
namespace {

// The input is compared with the first stage, the output and append flag with the last. A row with
// an error expects no stages at all.
struct StageCase {
  const char* line;
  std::vector<std::string> commands;  // trimmed stage commands
  const char* input;                  // "" none
  const char* output;                 // of the last stage, "" none
  bool append;
  const char* error;
};

// The words of a stage with runs of blanks made one: where a redirection stood does not matter.
std::string Words(std::string_view text) {
  std::string out;
  // The test of out.back() relies on Trim having removed leading blanks; a blank as first
  // character would read the back of an empty string. "SORT <IN.TXT >OUT.TXT /R" may leave several
  // blanks in the middle and still compares as "SORT /R".
  for (char c : Trim(text))
    if (c != ' ' || out.back() != ' ') out += c;
  return out;
}

TEST(CommandLine, SplitsPipesAndRedirections) {
  const StageCase cases[] = {
      {"DIR \\DOS|SORT/+10|MORE", {"DIR \\DOS", "SORT/+10", "MORE"}, "", "", false, ""},
      {"TYPE VNX-S003|SORT /+39>PRN", {"TYPE VNX-S003", "SORT /+39"}, "", "PRN", false, ""},
      {"DIR>VNX-D003", {"DIR"}, "", "VNX-D003", false, ""},
      {"ECHO X >> LOG.TXT", {"ECHO X"}, "", "LOG.TXT", true, ""},
      {"SORT <IN.TXT >OUT.TXT /R", {"SORT /R"}, "IN.TXT", "OUT.TXT", false, ""},
      {"ECHO \"a|b\"", {"ECHO \"a", "b\""}, "", "", false, ""},  // quotes do not group
      {"DIR >", {}, "", "", false, "Syntax error"},
      {"DIR >>   ", {}, "", "", false, "Syntax error"},
      {"|SORT", {}, "", "", false, "Syntax error"},
      {"DIR|", {}, "", "", false, "Syntax error"},
      {"DIR||MORE", {}, "", "", false, "Syntax error"},
      {"SORT <", {}, "", "", false, "Syntax error"},
      {"   ", {}, "", "", false, ""},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.line);
    ParsedLine parsed = ParseCommandLine(c.line);
    EXPECT_EQ(parsed.error, c.error);
    // ASSERT rather than EXPECT, because the loop below indexes both lists by the same number.
    ASSERT_EQ(parsed.stages.size(), c.commands.size());
    for (size_t i = 0; i < c.commands.size(); ++i) EXPECT_EQ(Words(parsed.stages[i].command), c.commands[i]);
    // Blank and refused lines have no stages, so there is no first or last one to look at.
    if (parsed.stages.empty()) continue;
    EXPECT_EQ(parsed.stages[0].redirections.input.value_or(""), c.input);
    EXPECT_EQ(parsed.stages.back().redirections.output.value_or(""), c.output);
    EXPECT_EQ(parsed.stages.back().redirections.append, c.append);
  }
}

TEST(CommandLine, RefusesOverlongAndBinaryLines) {
  EXPECT_EQ(ParseCommandLine(std::string(127, 'A')).error, "");
  EXPECT_EQ(ParseCommandLine(std::string(128, 'A')).error, "Syntax error");
  // The explicit length of 5 carries the NUL and the X into the string; without it the line would
  // be a plain DIR.
  EXPECT_EQ(ParseCommandLine(std::string("DIR\0X", 5)).error, "Bad command or file name");
  EXPECT_EQ(ParseCommandLine("DIR\x01\x02").error, "Bad command or file name");
  EXPECT_TRUE(ParseCommandLine(std::string("DIR\0X", 5)).stages.empty());
}

TEST(CommandLine, SplitsTheNameFromGluedSwitchesAndPaths) {
  struct {
    const char* command;
    const char* name;
    const char* tail;
  } cases[] = {
      {"DIR \\/P", "DIR", " \\/P"},
      {"CD\\WORK", "CD", "\\WORK"},
      {"cd..", "cd", ".."},
      {"ECHO.", "ECHO", "."},
      {"SORT/+10", "SORT", "/+10"},
      {"C:\\SYS\\VN5-R021/C", "C:\\SYS\\VN5-R021", "/C"},
      {"TREE C:/F", "TREE", " C:/F"},
      {"  ,;=DIR", "DIR", ""},
      {"VN5-R000.EXE", "VN5-R000.EXE", ""},  // not an internal command: the dot stays
      {"A:", "A:", ""},
      {"COPY A+B C", "COPY", " A+B C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The predicate decides whether a backslash or dot ends the name: CD\WORK splits because CD is
    // internal, while C:\SYS\VN5-R021/C keeps its backslashes and splits at the slash. The tail
    // keeps its leading blank.
    CommandWords words = SplitCommandName(c.command, IsInternalName);
    EXPECT_EQ(words.name, c.name);
    EXPECT_EQ(words.tail, c.tail);
  }
}

TEST(CommandLine, SplitsArguments) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitArguments(" C:/F"), (V{"C:", "/F"}));
  EXPECT_EQ(SplitArguments(" C:\\DATA\\*.* A:/A"), (V{"C:\\DATA\\*.*", "A:", "/A"}));
  // A slash starts a new word and stays with it, while comma, semicolon, equals sign and tab only
  // separate and are dropped.
  EXPECT_EQ(SplitArguments(" VNX-S004,VNX-S003;X=Y\t/R/+3"), (V{"VNX-S004", "VNX-S003", "X", "Y", "/R", "/+3"}));
  EXPECT_EQ(SplitArguments(" \"a b\""), (V{"\"a", "b\""}));
  // Batch parameters split at the comma but not at a slash, so A/B stays whole.
  EXPECT_EQ(SplitBatchParameters(" A/B, C"), (V{"A/B", "C"}));
  EXPECT_EQ(SplitHostArguments(" -c  x,y"), (V{"-c", "x,y"}));
  // Here quotes do group and are removed: x"y z" becomes one word, "" stays as an empty argument,
  // and an unclosed quote runs to the end of the line.
  EXPECT_EQ(SplitHostArguments(" \"a b\"  x\"y z\" \"\" \"open"), (V{"a b", "xy z", "", "open"}));
}

TEST(CommandLine, ExpandsVariables) {
  platform::DosEnvironment env;
  env.set("HOME", "C:\\SHELL");
  std::vector<std::string> params{"RUN.BAT", "one", "two"};
  struct {
    const char* line;
    bool batch;
    const char* expanded;
  } cases[] = {
      {"CD %HOME%", false, "CD C:\\SHELL"},
      {"cd %home%\\X", false, "cd C:\\SHELL\\X"},
      {"ECHO %NOPE% 50%", false, "ECHO %NOPE% 50%"},  // the prompt leaves the unknown as typed
      {"ECHO %NOPE%!", true, "ECHO !"},
      {"ECHO %0 %1 %2 %3.", true, "ECHO RUN.BAT one two ."},
      {"FOR %%F IN (*.*) DO TYPE %%F", true, "FOR %F IN (*.*) DO TYPE %F"},
      {"ECHO 100%", true, "ECHO 100"},
      {"ECHO %HOME%%1", true, "ECHO C:\\SHELLone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A null parameter list means the prompt, where unknown names stay as typed. With a list,
    // unknown names and missing parameters become empty, %% becomes % and a lone % at the end
    // goes. In %HOME%%1 the first % after HOME closes the name, so the second begins %1.
    EXPECT_EQ(ExpandVariables(c.line, env, c.batch ? &params : nullptr), c.expanded);
  }
}

}  // namespace
}  // namespace vorn::interpreter
