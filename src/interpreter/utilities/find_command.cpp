// FIND: the lines of files (or of its input) that hold a quoted string, or with /V those
// that do not; /C counts them, /N numbers them. Each file gets a heading.
#include <optional>

#include "interpreter/file_copy.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"

namespace vorn::interpreter::utilities {

namespace {

using platform::DosError;
using platform::DosErrorMessage;

struct FindRequest {
  std::optional<std::string> text;
  std::vector<std::string> files;
  bool invert = false, count = false, numbers = false;
};

bool IsFindSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// The tail as FIND reads it: switches anywhere, one string in double quotes (a doubled
// quote inside it stands for a quote), then file names. nullopt after the message.
std::optional<FindRequest> ParseFind(CommandContext& ctx) {
  FindRequest request;
  std::string_view rest = ctx.tail;
  while (true) {
    while (!rest.empty() && IsFindSeparator(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) break;
    if (rest.front() == '/') {
      size_t end = 1;
      while (end < rest.size() && !IsFindSeparator(rest[end]) && rest[end] != '/' && rest[end] != '"') ++end;
      std::string sw = Upper(rest.substr(0, end));
      rest.remove_prefix(end);
      if (sw == "/V") request.invert = true;
      else if (sw == "/C") request.count = true;
      else if (sw == "/N") request.numbers = true;
      else {
        ctx.printLine(Message(Msg::FindInvalidParameter, {sw}));
        return std::nullopt;
      }
    } else if (rest.front() == '"' && !request.text) {
      std::string text;
      size_t i = 1;
      bool closed = false;
      while (i < rest.size()) {
        if (rest[i] == '"') {
          if (i + 1 < rest.size() && rest[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        text += rest[i++];
      }
      if (!closed) {
        ctx.printLine(Message(Msg::FindSyntaxError));
        return std::nullopt;
      }
      request.text = text;
      rest.remove_prefix(i);
    } else {
      size_t end = 0;
      while (end < rest.size() && !IsFindSeparator(rest[end]) && rest[end] != '/') ++end;
      if (!request.text) {
        ctx.printLine(Message(Msg::FindSyntaxError));
        return std::nullopt;
      }
      request.files.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
  }
  if (!request.text) {
    ctx.printLine(Message(Msg::FindInvalidNumberOfParameters));
    return std::nullopt;
  }
  return request;
}

// Lines end at a line feed (a carriage return before it goes too); the text ends at the
// first Ctrl+Z. Binary bytes are passed through as they are.
void SearchText(CommandContext& ctx, const FindRequest& request, std::string_view text,
                const std::string* heading) {
  text = text.substr(0, text.find('\x1a'));
  size_t found = 0, number = 0, start = 0;
  std::string out;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    const bool holds = line.find(*request.text) != std::string_view::npos;
    if (holds == request.invert) continue;
    ++found;
    if (request.count) continue;
    if (request.numbers) out += "[" + std::to_string(number) + "]";
    out.append(line);
    out += "\r\n";
  }
  if (heading) {
    ctx.printLine();
    ctx.printLine(request.count ? Message(Msg::FindHeadingCount, {*heading, std::to_string(found)})
                                : Message(Msg::FindHeading, {*heading}));
  } else if (request.count) {
    ctx.printLine(std::to_string(found));
  }
  ctx.print(out);
}

}  // namespace

int RunFind(CommandContext& ctx) {
  std::optional<FindRequest> request = ParseFind(ctx);
  if (!request) return 2;
  if (request->files.empty()) {
    std::optional<std::string> text = ReadFilterInput(ctx);
    if (!text) return 1;
    SearchText(ctx, *request, *text, nullptr);
    return 0;
  }
  int level = 0;
  for (const std::string& name : request->files) {
    if (ctx.breakPressed()) {
      PrintBreak(ctx);
      return 1;
    }
    const std::string shown = Upper(name);
    platform::ResolvedPath path = DrivesOfPc().resolve(name);
    std::error_code ec;
    if (path.error != DosError::None || !path.exists || !fs::is_regular_file(path.host, ec)) {
      ctx.printLine(Message(Msg::FindFileNotFound, {shown}));
      level = 2;
      continue;
    }
    std::string error;
    std::optional<std::string> text = ReadFileForCopy(path.host, false, error);
    if (!text) {
      ctx.printLine(Message(Msg::FindReadError, {shown}));
      level = 2;
      continue;
    }
    SearchText(ctx, *request, *text, &shown);
  }
  return level;
}

}  // namespace vorn::interpreter::utilities
