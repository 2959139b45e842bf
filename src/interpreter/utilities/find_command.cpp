// FIND: the lines of files (or of its input) that hold a quoted string, or with /V those
// that do not; /C counts them, /N numbers them. Each file gets a heading.
#include <string.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "interpreter/file_copy.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

using platform::DosError;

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

// Searches text as it comes, a block at a time, and writes what it finds as it goes:
// it holds no more than a block of output and the one line a block boundary cut. Lines
// end at a line feed (a carriage return before it goes too); the text ends at the first
// Ctrl+Z. Binary bytes are passed through as they are.
class LineSearch {
 public:
  LineSearch(CommandContext& ctx, const FindRequest& request) : ctx_(ctx), request_(request), needle_(*request.text) {
    // Lines that hold the string are found by looking for the string itself, as long as
    // no line between them needs a look (numbers, /V) and it cannot span a line end.
    skipping_ = !request.invert && !request.numbers && !needle_.empty() &&
                needle_.find_first_of("\r\n") == std::string_view::npos;
  }

  // Takes the next bytes; false once a Ctrl+Z has ended the text.
  bool take(std::string_view bytes) {
    if (ended_) return false;
    if (size_t z = bytes.find('\x1a'); z != std::string_view::npos) {
      bytes = bytes.substr(0, z);
      ended_ = true;
    }
    if (!cut_.empty()) {
      const size_t end = bytes.find('\n');
      cut_.append(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1));
      if (end == std::string_view::npos) return !ended_;
      search(cut_);
      cut_.clear();
      bytes.remove_prefix(end + 1);
    }
    const size_t last = bytes.rfind('\n');
    if (last != std::string_view::npos) {
      search(bytes.substr(0, last + 1));
      bytes.remove_prefix(last + 1);
    }
    cut_.assign(bytes);
    return !ended_;
  }

  // The last line, when the text does not end with a line end; what is left to write.
  size_t finish() {
    if (!cut_.empty()) search(cut_);
    cut_.clear();
    if (!out_.empty()) ctx_.print(out_);
    out_.clear();
    return found_;
  }

 private:
  static constexpr size_t kOutputBlock = 1 << 16;

  // Whole lines, each but perhaps the text's last ending in a line feed.
  void search(std::string_view lines) {
    if (skipping_) {
      size_t pos = 0;
      while (pos < lines.size()) {
        const void* hit = ::memmem(lines.data() + pos, lines.size() - pos, needle_.data(), needle_.size());
        if (!hit) return;
        const size_t at = static_cast<const char*>(hit) - lines.data();
        const size_t begin = lines.substr(pos, at - pos).rfind('\n');
        const size_t start = begin == std::string_view::npos ? pos : pos + begin + 1;
        const size_t end = std::min(lines.find('\n', at), lines.size());
        found(lines.substr(start, end - start));
        pos = end + 1;
      }
      return;
    }
    size_t start = 0;
    while (start < lines.size()) {
      const size_t end = std::min(lines.find('\n', start), lines.size());
      std::string_view line = lines.substr(start, end - start);
      start = end + 1;
      ++number_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const bool holds = line.find(needle_) != std::string_view::npos;
      if (holds != request_.invert) found(line);
    }
  }

  void found(std::string_view line) {
    ++found_;
    if (request_.count) return;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (request_.numbers) out_ += "[" + std::to_string(number_) + "]";
    out_.append(line);
    out_ += "\r\n";
    if (out_.size() >= kOutputBlock) {
      ctx_.print(out_);
      out_.clear();
    }
  }

  CommandContext& ctx_;
  const FindRequest& request_;
  std::string_view needle_;
  bool skipping_ = false, ended_ = false;
  std::string cut_;  // the start of a line the last block cut
  std::string out_;
  size_t found_ = 0, number_ = 0;
};

// Searches one text (a file's, or the input's when `heading` is null), writing the
// file's heading before its lines, or with /C the count. `feed` returns false when the
// text stopped short and no count is to be given (Ctrl+C while it was typed).
template <typename Feed>
bool SearchText(CommandContext& ctx, const FindRequest& request, const std::string* heading, Feed&& feed) {
  if (heading && !request.count) {
    ctx.printLine();
    ctx.printLine(Message(Msg::FindHeading, {*heading}));
  }
  LineSearch search(ctx, request);
  const bool whole = feed(search);
  const size_t found = search.finish();
  if (!whole) return false;
  if (heading && request.count) {
    ctx.printLine();
    ctx.printLine(Message(Msg::FindHeadingCount, {*heading, std::to_string(found)}));
  } else if (request.count) {
    ctx.printLine(std::to_string(found));
  }
  return true;
}

}  // namespace

int RunFind(CommandContext& ctx) {
  std::optional<FindRequest> request = ParseFind(ctx);
  if (!request) return 2;
  if (request->files.empty()) {
    const bool whole = SearchText(ctx, *request, nullptr, [&](LineSearch& search) {
      return StreamFilterInput(ctx, [&](std::string_view block) { return search.take(block); });
    });
    return whole ? 0 : 1;
  }
  int level = 0;
  for (const std::string& name : request->files) {
    if (ctx.breakPressed()) {
      PrintBreak(ctx);
      return 1;
    }
    const std::string shown = Upper(name);
    platform::ResolvedPath path = platform::pcDrives().resolve(name);
    std::error_code ec;
    if (path.error != DosError::None || !path.exists || !fs::is_regular_file(path.host, ec)) {
      ctx.printLine(Message(Msg::FindFileNotFound, {shown}));
      level = 2;
      continue;
    }
    std::string error;
    SearchText(ctx, *request, &shown, [&](LineSearch& search) {
      error = StreamFileForCopy(path.host, false, [&](std::string_view block) { search.take(block); });
      return true;
    });
    if (!error.empty()) {
      ctx.printLine(Message(Msg::FindReadError, {shown}));
      level = 2;
    }
  }
  return level;
}

}  // namespace vorn::interpreter::utilities
