#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"

namespace vorn::interpreter::utilities {

namespace {

constexpr int kScreenColumns = 80;
constexpr int kRowsPerPage = 24;  // the 25th row holds the prompt

}  // namespace

// MORE: copies its input to the console a screenful at a time. Rows are counted as the
// console fills them: a long line takes as many rows as it wraps into, a tab moves to the
// next multiple of eight, and a page may end in the middle of a long line.
int RunMore(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!args.params.empty() || !args.switches.empty()) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
    return 1;
  }
  auto text = ReadFilterInput(ctx);
  if (!text) return 1;
  int row = 0, column = 0;
  bool pendingWrap = false;  // column 80 was written; the next character starts a new row
  std::string chunk;
  auto pauseIfFull = [&]() -> bool {
    if (row < kRowsPerPage) return true;
    ctx.print(chunk);
    chunk.clear();
    if (ctx.breakPressed()) return false;  // Ctrl+C seen (and shown) on the way out
    ctx.print(Message(Msg::More));
    auto key = ctx.readKey();
    if (!key) {
      // A Ctrl+C there has already been echoed as "^C" by the key read; no more keys
      // coming ends the listing the same way.
      if (!ctx.breakPressed()) {
        ctx.printLine();
        PrintBreak(ctx);
      }
      return false;
    }
    ctx.printLine();
    row = 0;
    return true;
  };
  for (char c : *text) {
    if (c == '\n') {
      if (!pauseIfFull()) return 1;
      chunk += c;
      ++row;
      column = 0;
      pendingWrap = false;
      if (ctx.breakPressed()) {
        ctx.print(chunk);
        PrintBreak(ctx);
        return 1;
      }
      continue;
    }
    if (c == '\r') {
      chunk += c;
      column = 0;
      pendingWrap = false;
      continue;
    }
    // A printable character (or tab) on a page that is already full waits for a key.
    if (pendingWrap) {
      ++row;
      column = 0;
      pendingWrap = false;
    }
    if (!pauseIfFull()) return 1;
    chunk += c;
    column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    if (column >= kScreenColumns) pendingWrap = true;
  }
  ctx.print(chunk);
  return 0;
}

}  // namespace vorn::interpreter::utilities
