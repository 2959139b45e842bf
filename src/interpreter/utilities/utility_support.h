#pragma once
// What the DOS utilities share: splitting their arguments into parameters and switches,
// checking drives the way DOS does (with the critical-error prompt), the console prompts
// they ask, DOS number and date formats, and a walk over a drive's directory tree.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/command.h"
#include "platform/drives.h"
#include "platform/walked_directory.h"

namespace vorn::interpreter::utilities {

namespace fs = std::filesystem;

std::string Upper(std::string_view text);

struct Arguments {
  std::vector<std::string> params;    // as typed
  std::vector<std::string> switches;  // upper case, without the '/': "F", "+10", "D:01-02-88"
  bool has(std::string_view sw) const;
  // The text after "X:" of the first switch that starts with the prefix ("D:").
  std::optional<std::string> valueOf(std::string_view prefix) const;
};
Arguments SplitArguments(const CommandContext& ctx);

// True when every switch is one of `plain` or starts with one of `prefixed`; otherwise
// prints "Invalid parameter".
bool SwitchesAllowed(CommandContext& ctx, const Arguments& args, std::initializer_list<std::string_view> plain,
                     std::initializer_list<std::string_view> prefixed = {});

// The drive letter of a parameter that is just a drive ("A:", also "A:\"), upper case.
std::optional<char> DriveOnly(std::string_view param);
// The drive letter a DOS path names, or the current drive when it names none.
char DriveOfPath(std::string_view dosPath);


// Prints "^C" (the command was stopped with Ctrl+C or Ctrl+Break).
void PrintBreak(CommandContext& ctx);

// A utility run as a sequence of steps (BACKUP, RESTORE, XCOPY): a step that ends the command
// returns stop(level, why), which prints why and keeps the ERRORLEVEL it leaves.
class StepwiseRun {
 protected:
  explicit StepwiseRun(CommandContext& ctx) : ctx_(ctx) {}
  bool stop(int level, std::string_view message = {});
  bool stop(int level, platform::DosError error) { return stop(level, platform::DosErrorMessage(error)); }

  CommandContext& ctx_;
  int level_ = 0;
};
// Shows the prompt and waits for any key; false when Ctrl+C ended the wait.
bool WaitForAnyKey(CommandContext& ctx, std::string_view prompt = Message(Msg::StrikeAnyKey));
// Waits for Enter (other keys are ignored, as FORMAT does); false on Ctrl+C.
bool WaitForEnter(CommandContext& ctx);
// Asks a Y/N question until Y or N is typed: 'Y', 'N', or 0 on Ctrl+C.
char AskYesNo(CommandContext& ctx, std::string_view prompt);

// Passes the text a filter reads to `block`, a block at a time: piped or redirected input
// up to its first Ctrl+Z, else the lines typed at the keyboard up to Ctrl+Z (in one block
// once the typing has ended). False when the text did not all come: Ctrl+C stopped the
// typing or the reading (after "^C"), the input could not be read (after DOS's message),
// or `block` returned false to stop.
bool StreamFilterInput(CommandContext& ctx, const std::function<bool(std::string_view)>& block);
// The whole of that text, for a filter that must hold it all (SORT); nullopt as above.
std::optional<std::string> ReadFilterInput(CommandContext& ctx);

// A number right-aligned in `width` columns.
std::string RightAligned(uint64_t value, int width);
// The width of a report's column of byte figures whose largest is `largest`: DOS's nine
// places, or as many as the largest figure needs.
int FigureColumnWidth(uint64_t largest);
std::string Hex(uint64_t value, int minDigits = 1);
// mm-dd-yyyy of a host time (ms since 1970), in local time.
std::string DosDateLong(int64_t epochMs);
// A date typed as mm-dd-yy or mm-dd-yyyy: local midnight of that day in ms, or nullopt.
std::optional<int64_t> ParseDosDate(std::string_view text);

// "\" joined with a name: "\" + "DOS" = "\DOS", "\DOS" + "X.COM" = "\DOS\X.COM".
std::string JoinDosPath(std::string_view directory, std::string_view name);

struct TreeEntry {
  std::string dosPath;  // from the drive's root, without the drive: "\DOS\FORMAT.COM"
  platform::DosDirEntry entry;
  int depth = 1;  // 1 for the entries of the root directory
  // The directory the entry is listed in, and for a directory the walk goes into, its
  // own, open and read (nullptr when it is not gone into or cannot be opened): what is
  // read or opened during the visit goes through them.
  const platform::WalkedDirectory* in = nullptr;
  const platform::WalkedDirectory* opened = nullptr;
  // Its host path, built when asked (only during the visit), for showing and comparing:
  // deep in a tree nothing can be opened by it.
  fs::path host() const { return in ? in->host() / entry.hostName : fs::path(); }
  // Its host path from the drive's directory, '/' separated (only during the visit).
  std::string relativeHost() const {
    std::string path = in ? in->relative() : std::string();
    return (path.empty() ? path : path + "/") + entry.hostName;
  }
};
// Visits every entry below a directory, depth first, each directory before its contents,
// in DOS name order, every file with its status and attributes. Each directory is opened
// beneath its parent (the cost of a directory is the same at any depth, and depth
// alone never stops the walk); a directory reached twice (a link back up the tree) is
// not entered again. The visitor returns false to stop the walk; WalkTree then returns
// false. When `descend` is given, a directory is entered only if it returns true for it.
// A directory that cannot be entered (unreadable, gone meanwhile) is visited without
// `opened`, told to `unreadable` with why, and the walk goes on with the rest.
// With `FilesFirst` a directory's files are visited before its subdirectories (each in
// DOS name order), as the commands that copy or list files by directory go.
using TreeVisitor = std::function<bool(const TreeEntry&)>;
using UnreadableDirectory = std::function<void(const TreeEntry&, platform::DosError)>;
enum class WalkOrder { ByName, FilesFirst };
bool WalkTree(const fs::path& hostDirectory, const std::string& dosDirectory, const TreeVisitor& visit,
              const TreeVisitor& descend = {}, const UnreadableDirectory& unreadable = {},
              WalkOrder order = WalkOrder::ByName);
// How a command reports a directory its walk cannot go into: DOS's message with the
// directory's path on `drive`, and `level` set to `errorLevel` (the walk goes on).
UnreadableDirectory ReportUnreadable(CommandContext& ctx, char drive, int& level, int errorLevel = 1);

// Host modification time of a path in ms since 1970 (0 when it cannot be read).
int64_t HostModifiedMs(const fs::path& path);
void SetHostModifiedMs(const fs::path& path, int64_t epochMs);

// True when `inner` is `outer` or lies inside it (host paths, made absolute).
bool PathWithin(const fs::path& inner, const fs::path& outer);
// Another configured drive whose host directory lies within `root` (erasing `root` would
// erase that drive too), or 0.
char DriveInside(const fs::path& root, char except);

// The bytes of a file of a drive (read beneath its drive), or nullopt.
std::optional<std::string> ReadDriveFile(const fs::path& host);

// Copies the bytes of a host file; false (with the DOS error) when it fails.
platform::DosError CopyHostFile(const fs::path& from, const fs::path& to);

}  // namespace vorn::interpreter::utilities

namespace vorn::interpreter::utilities {

// A volume label DOS accepts: at most 11 characters, none of * ? / \ | . , ; : + = < > [ ] "
// and no control characters.
bool ValidVolumeLabel(std::string_view label);
// Asks "Volume label (11 characters, ENTER for none)? " until a valid label (upper case,
// possibly empty) is typed; nullopt on Ctrl+C.
std::optional<std::string> AskVolumeLabel(CommandContext& ctx);

}  // namespace vorn::interpreter::utilities
