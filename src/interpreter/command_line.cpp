/*
 * Breaks command text into pieces by scanning it from left to right, keeping no state between
 * calls and returning copies, so results do not depend on the caller's buffer. ParseCommandLine
 * cuts a line into pipe stages; a stage's command text suits SplitCommandName, whose tail suits
 * the argument splitters. ExpandVariables is separate: nothing here calls it, so a line must be
 * expanded before it is parsed if its variables are to count. Double quotes group text only in
 * SplitHostArguments; elsewhere they do not shield '|', '<' or '>'.
 */
#include "interpreter/command_line.h"

#include <cctype>

#include "platform/dos_error.h"

namespace vorn::interpreter {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string ToUpper(std::string_view text) {
  std::string out(text);
  // The cast matters for CP437 letters above 0x7F: a negative char passed to toupper is undefined
  // behaviour.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

namespace {

// Bytes that cannot be part of a typed command: they come from binary files.
bool IsControlByte(unsigned char c) {
  // Tab, bell (0x07) and escape (0x1b) may pass. The parameter is unsigned so that bytes from 0x80
  // up do not compare as below 0x20.
  return c < 0x20 && c != '\t' && c != 0x07 && c != 0x1b;
}

bool EndsRedirectionName(char c) { return IsBlank(c) || c == '<' || c == '>' || c == '|'; }

// Takes the redirections out of one pipe stage; false when one has no file name.
bool ParseStage(std::string_view text, PipeStage& stage) {
  // "SORT<IN>>OUT" leaves "SORT" with input "IN", output "OUT" and append set. Text after a file
  // name returns to the command, and a repeated redirection in the same direction replaces the
  // earlier one.
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '<' && c != '>') {
      stage.command += c;
      ++i;
      continue;
    }
    bool append = false;
    ++i;
    if (c == '>' && i < text.size() && text[i] == '>') {
      append = true;
      ++i;
    }
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !EndsRedirectionName(text[i])) ++i;
    // Also rejects "<<", since the second '<' ends the name before it starts.
    if (i == start) return false;
    std::string name(text.substr(start, i - start));
    if (c == '<') {
      stage.redirections.input = name;
    } else {
      stage.redirections.output = name;
      stage.redirections.append = append;
    }
  }
  return true;
}

}  // namespace

ParsedLine ParseCommandLine(std::string_view line) {
  ParsedLine parsed;
  if (line.size() > kMaxLineLength) {
    parsed.error = platform::DosErrorMessage(platform::DosError::SyntaxError);
    return parsed;
  }
  for (char c : line) {
    if (IsControlByte(static_cast<unsigned char>(c))) {
      parsed.error = platform::DosErrorMessage(platform::DosError::BadCommand);
      return parsed;
    }
  }
  // A blank line is no error: both stages and error stay empty.
  if (Trim(line).empty()) return parsed;

  std::vector<PipeStage> stages;
  size_t start = 0;
  while (true) {
    size_t bar = line.find('|', start);
    std::string_view piece = line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    PipeStage stage;
    if (!ParseStage(piece, stage) || Trim(stage.command).empty()) {
      parsed.error = platform::DosErrorMessage(platform::DosError::SyntaxError);
      return parsed;
    }
    stages.push_back(std::move(stage));
    if (bar == std::string_view::npos) break;
    // After a trailing '|' this equals the line's length, so the next piece is empty and gives the
    // syntax error.
    start = bar + 1;
  }
  parsed.stages = std::move(stages);
  return parsed;
}

namespace {

bool IsLeadingDelimiter(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

bool EndsCommandName(char c) {
  return IsBlank(c) || c == '/' || c == ',' || c == ';' || c == '=' || c == '+' || c == '<' || c == '>' ||
         c == '|';
}

}  // namespace

CommandWords SplitCommandName(std::string_view command, bool (*isInternal)(std::string_view)) {
  size_t i = 0;
  while (i < command.size() && IsLeadingDelimiter(command[i])) ++i;
  size_t start = i;
  while (i < command.size() && !EndsCommandName(command[i])) ++i;
  CommandWords words{std::string(command.substr(start, i - start)), std::string(command.substr(i))};

  // "CD\WORK", "CD..", "ECHO.": an internal command glued to a path or a dot.
  size_t glue = words.name.find_first_of("\\.");
  // Only an internal command before the first backslash or dot is split off, so "SORT.EXE" stays
  // whole unless SORT is internal. The colon test below keeps drive paths such as "C:\WORK"
  // together.
  if (glue != std::string::npos && glue > 0 && isInternal != nullptr) {
    std::string head = ToUpper(std::string_view(words.name).substr(0, glue));
    if (head.find(':') == std::string::npos && isInternal(head)) {
      // The tail must be built first, while the name still holds the glued part.
      words.tail = words.name.substr(glue) + words.tail;
      words.name = words.name.substr(0, glue);
    }
  }
  return words;
}

namespace {

template <typename IsSeparator>
std::vector<std::string> Split(std::string_view tail, IsSeparator isSeparator, bool breakBeforeSlash) {
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    // Empty words are dropped, so "A,,B" gives two words and a skipped position is not kept.
    if (!word.empty()) out.push_back(std::move(word));
    word.clear();
  };
  for (char c : tail) {
    if (isSeparator(c)) {
      flush();
    } else if (c == '/' && breakBeforeSlash) {
      flush();
      word += c;
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

bool IsArgumentSeparator(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

}  // namespace

std::vector<std::string> SplitArguments(std::string_view tail) { return Split(tail, IsArgumentSeparator, true); }

std::vector<std::string> SplitBatchParameters(std::string_view tail) {
  return Split(tail, IsArgumentSeparator, false);
}

std::vector<std::string> SplitHostArguments(std::string_view tail) {
  // As a DOS program's C start-up code splits its tail: double quotes group blanks into
  // one argument and are taken away, so that a host program gets `x` for "x".
  std::vector<std::string> out;
  std::string word;
  // inWord is tracked apart from the word's length so that "" still yields an empty argument.
  bool quoted = false, inWord = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) out.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(std::move(word));
  return out;
}

std::string ExpandVariables(std::string_view line, const platform::DosEnvironment& environment,
                            const std::vector<std::string>* parameters) {
  const bool inBatch = parameters != nullptr;
  // Inserted values go straight to the output and are not scanned again, so a '%' inside one stays
  // literal.
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '%') {
      // In a batch file "%%" is a single percent sign (FOR's %%V); typed at the prompt it stays.
      out += inBatch ? "%" : "%%";
      i += 2;
      continue;
    }
    // Just one digit is taken: "%10" is parameter 1 followed by "0". A number past the list
    // expands to nothing.
    if (inBatch && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
      size_t n = static_cast<size_t>(line[i + 1] - '0');
      if (n < parameters->size()) out += (*parameters)[n];
      i += 2;
      continue;
    }
    size_t close = line.find('%', i + 1);
    if (close != std::string_view::npos && close > i + 1) {
      std::string name = ToUpper(line.substr(i + 1, close - i - 1));
      std::optional<std::string> value = environment.get(name);
      if (value) {
        out += *value;
        i = close + 1;
        continue;
      }
      // A name with a blank is taken as stray percent signs: in a batch file "50% OFF 20%" becomes
      // "50 OFF 20", losing only the signs.
      if (inBatch && name.find_first_of(" \t") == std::string::npos) {
        i = close + 1;  // an unset variable expands to nothing
        continue;
      }
    }
    if (!inBatch) out += c;  // at the prompt a stray '%' stays as typed
    ++i;
  }
  return out;
}

}  // namespace vorn::interpreter
