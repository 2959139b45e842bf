// The batch file commands: GOTO, IF, FOR, SHIFT and CALL.
#include <system_error>

#include "interpreter/internal_commands.h"
#include "platform/machine.h"

namespace vorn::interpreter {
namespace {

// Reads the next blank-separated word of `rest`, leaving the text after it.
std::string NextWord(std::string_view& rest) {
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  size_t end = rest.find_first_of(" \t", start);
  std::string word(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return word;
}

// DOS's IF EXIST: a file (wildcards allowed), or the NUL device of an existing directory.
bool FileExists(const std::string& name) {
  platform::Drives& drives = *platform::machine().drives;
  if (DeviceName(name)) {
    size_t slash = name.find_last_of("\\:");
    if (slash == std::string::npos) return true;
    platform::ResolvedPath dir = drives.resolve(name.substr(0, slash + 1));
    return dir.error == platform::DosError::None && dir.exists;
  }
  if (HasWildcards(name)) {
    platform::DosError error = platform::DosError::None;
    return !drives.find(name, 0, &error).empty();
  }
  platform::ResolvedPath path = drives.resolve(name);
  std::error_code ec;
  return path.error == platform::DosError::None && path.exists && !std::filesystem::is_directory(path.host, ec);
}

}  // namespace

int CommandGoto(CommandRun& run) {
  if (run.session.currentBatch() == nullptr) return run.session.errorLevel;  // no effect at the prompt
  std::string_view rest = run.tail;
  std::string label = NextWord(rest);
  while (!label.empty() && label[0] == ':') label.erase(0, 1);
  if (label.empty() || !run.session.gotoLabel(label)) {
    run.printLine("Label not found");
    run.session.batches.pop_back();
    return 1;
  }
  return run.session.errorLevel;
}

int CommandIf(CommandRun& run) {
  std::string_view rest = run.tail;
  std::string word = NextWord(rest);
  bool negate = false;
  if (ToUpper(word) == "NOT") {
    negate = true;
    word = NextWord(rest);
  }
  bool condition = false;
  const std::string keyword = ToUpper(word);
  if (keyword == "EXIST") {
    std::string name = NextWord(rest);
    if (name.empty()) return run.fail(msg::kSyntaxError);
    condition = FileExists(name);
  } else if (keyword == "ERRORLEVEL") {
    std::string number = NextWord(rest);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
      return run.fail(msg::kSyntaxError);
    condition = run.session.errorLevel >= std::stoi(number);
  } else {
    // string==string: the words may touch the "==" or not.
    std::string_view all = run.tail;
    size_t start = all.find_first_not_of(" \t");
    if (negate) start = all.find_first_not_of(" \t", all.find_first_of(" \t", start));
    size_t equals = all.find("==", start);
    if (start == std::string_view::npos || equals == std::string_view::npos) return run.fail(msg::kSyntaxError);
    std::string left = Trim(all.substr(start, equals - start));
    rest = all.substr(equals + 2);
    std::string right = NextWord(rest);
    if (left.empty() || right.empty() || left.find_first_of(" \t") != std::string::npos)
      return run.fail(msg::kSyntaxError);
    condition = left == right;
  }
  std::string command = Trim(rest);
  if (command.empty()) return run.fail(msg::kSyntaxError);
  if (condition == negate) return run.session.errorLevel;
  return run.session.runCommand(command, run.out(), run.input(), run.callMode);
}

int CommandFor(CommandRun& run) {
  Session& session = run.session;
  if (session.inFor) return run.fail("FOR cannot be nested");
  std::string_view rest = run.tail;
  std::string variable = NextWord(rest);
  if (variable.size() != 2 || variable[0] != '%' || std::isdigit(static_cast<unsigned char>(variable[1])) ||
      variable[1] == '%')
    return run.fail(msg::kSyntaxError);
  std::string in = NextWord(rest);
  size_t open = rest.find_first_not_of(" \t");
  if (ToUpper(in) != "IN" || open == std::string_view::npos || rest[open] != '(') return run.fail(msg::kSyntaxError);
  size_t close = rest.find(')', open);
  if (close == std::string_view::npos) return run.fail(msg::kSyntaxError);
  std::vector<std::string> set = SplitBatchParameters(rest.substr(open + 1, close - open - 1));
  rest = rest.substr(close + 1);
  std::string doWord = NextWord(rest);
  std::string command = Trim(rest);
  if (ToUpper(doWord) != "DO" || command.empty()) return run.fail(msg::kSyntaxError);

  std::vector<std::string> values;
  for (const std::string& item : set) {
    if (!HasWildcards(item)) {
      values.push_back(item);
      continue;
    }
    size_t slash = item.find_last_of("\\:");
    std::string prefix = slash == std::string::npos ? "" : item.substr(0, slash + 1);
    platform::DosError error = platform::DosError::None;
    for (const platform::DosDirEntry& entry : platform::machine().drives->find(item, 0, &error))
      values.push_back(prefix + entry.name);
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
