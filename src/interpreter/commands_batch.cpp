// The batch file commands: GOTO, IF, FOR, SHIFT and CALL.
#include <cstdint>
#include <optional>
#include <system_error>

#include "interpreter/internal_commands.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter {
namespace {

// The separators of DOS's batch language: blanks, tabs, ',', ';' and '='.
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

// Before an operand of "==" an '=' is no separator: it may begin the "==".
bool IsOperandSeparator(char c) { return IsSeparator(c) && c != '='; }

void SkipSeparators(std::string_view& rest, bool (*isSeparator)(char) = IsSeparator) {
  while (!rest.empty() && isSeparator(rest.front())) rest.remove_prefix(1);
}

// Reads the next word of `rest` after any separators, up to a separator or one of
// `stops`; leaves the text after it.
std::string NextWord(std::string_view& rest, std::string_view stops = {}) {
  SkipSeparators(rest);
  size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end]) && stops.find(rest[end]) == std::string_view::npos) ++end;
  std::string word(rest.substr(0, end));
  rest.remove_prefix(end);
  return word;
}

// The number of IF ERRORLEVEL as DOS converts it: every character up to a separator
// counts as a digit (its code less '0'), in a byte, so "256" is 0 and "1A" is 27.
int ErrorLevelNumber(std::string_view text) {
  uint8_t value = 0;
  for (char c : text) value = static_cast<uint8_t>(value * 10 + (static_cast<uint8_t>(c) - '0'));
  return value;
}

// The operands of IF's string==string as DOS splits them: the first operand is the first
// word (separators before it skipped); whatever stands between it and the next "==" is
// passed over ("IF a garbage== a" compares a with a); the second operand is the first word
// after the "==". Quotes do not group, so in IF "1 2"=="1 2" X the words compared are "1
// and "1, and the command is 2" X. A missing operand or "==" is DOS's Syntax error
// (nullopt).
std::optional<bool> CompareStrings(std::string_view& rest) {
  auto operand = [&rest] {
    SkipSeparators(rest, IsOperandSeparator);
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string word(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
  };
  std::string left = operand();
  const size_t equals = rest.find("==");
  if (left.empty() || equals == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(equals + 2);
  std::string right = operand();
  if (right.empty()) return std::nullopt;
  return left == right;
}

// DOS's IF EXIST: a file (wildcards allowed), or the NUL device of an existing directory.
bool FileExists(const std::string& name) {
  platform::Drives& drives = platform::pcDrives();
  if (DeviceName(name)) {
    size_t slash = name.find_last_of("\\:");
    if (slash == std::string::npos) return true;
    platform::ResolvedPath dir = drives.resolve(name.substr(0, slash + 1));
    return dir.error == platform::DosError::None && dir.exists;
  }
  // Names are all it needs: the resolve knows a directory already, a search by name the rest.
  if (HasWildcards(name)) return !drives.findNames(name, 0).empty();
  platform::ResolvedPath path = drives.resolve(name);
  return path.error == platform::DosError::None && path.exists && !path.directory;
}

}  // namespace

int CommandGoto(CommandRun& run) {
  if (run.session.currentBatch() == nullptr) return run.session.errorLevel;  // no effect at the prompt
  std::string_view rest = run.tail;
  SkipSeparators(rest);
  while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  std::string label = NextWord(rest);
  if (label.empty() || !run.session.gotoLabel(label)) {
    run.printLine(Message(Msg::LabelNotFound));
    run.session.batches.pop_back();
    return 1;
  }
  return run.session.errorLevel;
}

int CommandIf(CommandRun& run) {
  const std::string syntaxError = platform::DosErrorMessage(platform::DosError::SyntaxError);
  std::string_view rest = run.tail;
  std::string_view beforeWord = rest;
  std::string word = NextWord(rest);
  bool negate = false;
  if (ToUpper(word) == "NOT") {
    negate = true;
    beforeWord = rest;
    word = NextWord(rest);
  }
  bool condition = false;
  const std::string keyword = ToUpper(word);
  if (keyword == "EXIST") {
    std::string name = NextWord(rest);
    if (name.empty()) return run.fail(syntaxError);
    condition = FileExists(name);
  } else if (keyword == "ERRORLEVEL") {
    std::string number = NextWord(rest);
    if (number.empty()) return run.fail(syntaxError);
    condition = (run.session.errorLevel & 0xFF) >= ErrorLevelNumber(number);
  } else {
    rest = beforeWord;
    std::optional<bool> equal = CompareStrings(rest);
    if (!equal) return run.fail(syntaxError);
    condition = *equal;
  }
  SkipSeparators(rest);
  std::string command = Trim(rest);
  if (command.empty()) return run.fail(syntaxError);
  if (condition == negate) return run.session.errorLevel;
  return run.session.runCommand(command, run.out(), run.input(), run.callMode);
}

int CommandFor(CommandRun& run) {
  const std::string syntaxError = platform::DosErrorMessage(platform::DosError::SyntaxError);
  Session& session = run.session;
  if (session.inFor) return run.fail(Message(Msg::ForCannotBeNested));
  // Keywords may be apart by any of DOS's separators: "FOR,%%A;IN=(X Y),DO ECHO %%A".
  std::string_view rest = run.tail;
  std::string variable = NextWord(rest);
  if (variable.size() != 2 || variable[0] != '%' || std::isdigit(static_cast<unsigned char>(variable[1])) ||
      variable[1] == '%')
    return run.fail(syntaxError);
  std::string in = NextWord(rest, "(");
  SkipSeparators(rest);
  if (ToUpper(in) != "IN" || rest.empty() || rest.front() != '(') return run.fail(syntaxError);
  size_t close = rest.find(')');
  if (close == std::string_view::npos) return run.fail(syntaxError);
  std::vector<std::string> set = SplitBatchParameters(rest.substr(1, close - 1));
  rest = rest.substr(close + 1);
  std::string doWord = NextWord(rest);
  SkipSeparators(rest);
  std::string command = Trim(rest);
  if (ToUpper(doWord) != "DO" || command.empty()) return run.fail(syntaxError);

  std::vector<std::string> values;
  for (const std::string& item : set) {
    if (!HasWildcards(item)) {
      values.push_back(item);
      continue;
    }
    size_t slash = item.find_last_of("\\:");
    std::string prefix = slash == std::string::npos ? "" : item.substr(0, slash + 1);
    // FOR needs the names only: no file's status is read for them.
    for (const std::string& name : platform::pcDrives().findNames(item, 0)) values.push_back(prefix + name);
  }

  session.inFor = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{session.inFor};
  int level = session.errorLevel;
  for (const std::string& value : values) {
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) {
      if (command.compare(i, 2, variable) == 0) {
        line += value;
        ++i;
      } else {
        line += command[i];
      }
    }
    level = session.errorLevel = session.runCommand(line, run.out(), run.input(), run.callMode);
    if (session.exitRequested || session.batchReplaced || session.pollBreak()) break;
  }
  return level;
}

int CommandShift(CommandRun& run) {
  if (BatchFrame* frame = run.session.currentBatch(); frame && !frame->parameters.empty())
    frame->parameters.erase(frame->parameters.begin());
  return run.session.errorLevel;
}

int CommandCall(CommandRun& run) {
  std::string command = Trim(run.tail);
  if (command.empty()) return run.session.errorLevel;
  return run.session.runCommand(command, run.out(), run.input(), true);
}

}  // namespace vorn::interpreter
