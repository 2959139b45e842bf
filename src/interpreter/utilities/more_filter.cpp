#include <algorithm>

#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"

namespace vorn::interpreter::utilities {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kRowsPerPage = 24;  // the 25th row holds the prompt

// Pages text as it comes, a block at a time: rows are counted as the console fills them
// (a long line takes as many rows as it wraps into, a tab moves to the next multiple of
// eight, and a page may end in the middle of a long line). A page goes to the console in
// one write (with the line end after the last prompt's key), so nothing is held past a
// block.
class Pager {
 public:
  explicit Pager(CommandContext& ctx) : ctx_(ctx) {}

  // False when the listing ends here (Ctrl+C, or no key can come), after "^C".
  bool take(std::string_view block) {
    size_t written = 0;  // the part of the block before this is on the console
    auto flush = [&](size_t upTo) {
      write(block.substr(written, upTo - written));
      written = upTo;
    };
    auto pause = [&](size_t at) {
      flush(at);
      return waitForKey();
    };
    for (size_t i = 0; i < block.size(); ++i) {
      const char c = block[i];
      if (c == '\n') {
        if (row_ >= kRowsPerPage && !pause(i)) return false;
        ++row_;
        column_ = 0;
        pendingWrap_ = false;
        if (ctx_.breakPressed()) {
          flush(i + 1);
          PrintBreak(ctx_);
          return false;
        }
        continue;
      }
      if (c == '\r') {
        column_ = 0;
        pendingWrap_ = false;
        continue;
      }
      // A printable character (or tab) on a page that is already full waits for a key.
      if (pendingWrap_) {
        ++row_;
        column_ = 0;
        pendingWrap_ = false;
      }
      if (row_ >= kRowsPerPage && !pause(i)) return false;
      if (c == '\t') {
        column_ = (column_ / 8 + 1) * 8;
      } else {
        // The plain characters after it that still fit on this row go in one step.
        size_t last = i + 1;
        const size_t end = std::min(block.size(), i + static_cast<size_t>(kScreenColumns - column_));
        while (last < end && block[last] != '\n' && block[last] != '\r' && block[last] != '\t') ++last;
        column_ += static_cast<int>(last - i);
        i = last - 1;
      }
      if (column_ >= kScreenColumns) pendingWrap_ = true;
    }
    flush(block.size());
    return true;
  }

 private:
  // Writes text in one piece, after the line end that follows the last prompt's key.
  void write(std::string_view text) {
    if (!afterPrompt_) {
      if (!text.empty()) ctx_.print(text);
      return;
    }
    afterPrompt_ = false;
    ctx_.print(std::string("\r\n").append(text));
  }

  // The page is on the console: "-- More --" waits for a key; false (after "^C") when
  // none comes.
  bool waitForKey() {
    if (ctx_.breakPressed()) return false;  // Ctrl+C seen (and shown) on the way out
    ctx_.print(Message(Msg::More));
    auto key = ctx_.readKey();
    if (!key) {
      // A Ctrl+C there has already been echoed as "^C" by the key read; no more keys
      // coming ends the listing the same way.
      if (!ctx_.breakPressed()) {
        ctx_.printLine();
        PrintBreak(ctx_);
      }
      return false;
    }
    afterPrompt_ = true;
    row_ = 0;
    return true;
  }

  CommandContext& ctx_;
  int row_ = 0, column_ = 0;
  bool pendingWrap_ = false;  // column 80 was written; the next character starts a new row
  bool afterPrompt_ = false;  // a key answered the prompt: its line end is still to come
};

}  // namespace

// MORE: copies its input to the console a screenful at a time.
int RunMore(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!args.params.empty() || !args.switches.empty()) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
    return 1;
  }
  Pager pager(ctx);
  return StreamFilterInput(ctx, [&](std::string_view block) { return pager.take(block); }) ? 0 : 1;
}

}  // namespace vorn::interpreter::utilities
