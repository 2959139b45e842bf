#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"

namespace vorn::interpreter::utilities {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kRowsPerPage = 24;  // the 25th row holds the prompt

// Pages text as it comes, a block at a time: rows are counted as the console fills them
// (a long line takes as many rows as it wraps into, a tab moves to the next multiple of
// eight, and a page may end in the middle of a long line). What a block holds is written
// in one piece up to each pause and at the block's end, so nothing is held past a block.
class Pager {
 public:
  explicit Pager(CommandContext& ctx) : ctx_(ctx) {}

  // False when the listing ends here (Ctrl+C, or no key can come), after "^C".
  bool take(std::string_view block) {
    size_t written = 0;  // the part of the block before this is on the console
    auto flush = [&](size_t upTo) {
      if (upTo > written) ctx_.print(block.substr(written, upTo - written));
      written = upTo;
    };
    for (size_t i = 0; i < block.size(); ++i) {
      const char c = block[i];
      if (c == '\n') {
        if (row_ >= kRowsPerPage && !pause([&] { flush(i); })) return false;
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
      if (row_ >= kRowsPerPage && !pause([&] { flush(i); })) return false;
      column_ = c == '\t' ? (column_ / 8 + 1) * 8 : column_ + 1;
      if (column_ >= kScreenColumns) pendingWrap_ = true;
    }
    flush(block.size());
    return true;
  }

 private:
  // The page is full: what is pending is written, then "-- More --" waits for a key.
  template <typename Flush>
  bool pause(Flush&& flush) {
    flush();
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
    ctx_.printLine();
    row_ = 0;
    return true;
  }

  CommandContext& ctx_;
  int row_ = 0, column_ = 0;
  bool pendingWrap_ = false;  // column 80 was written; the next character starts a new row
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
