/*
 * Supplies what the DOS utilities have in common, from argument checks and prompts to file access
 * and tree walks. Switches are upper-cased once, when the arguments are split, and later lookups
 * compare them exactly. Helpers that wait for the user keep a missing key or line apart from an
 * ordinary answer, by an empty optional, false or 0, so that a command can stop. The tree walk is
 * the largest part: it keeps its own stack of directories instead of recursing, calls back into
 * the command for the entries it meets, and closes and reopens directories to hold down the number
 * of open descriptors.
 */
#include "interpreter/utilities/utility_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "platform/clock.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {
constexpr char kCtrlZ = '\x1A';
}

// The cast to unsigned char is needed because bytes above 127 can be negative as char, which
// std::toupper does not accept.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Arguments::has(std::string_view sw) const {
  return std::find(switches.begin(), switches.end(), sw) != switches.end();
}

// Returns what follows the prefix in the first switch that starts with it: for "B:", the switch
// B:3-5-07 gives 3-5-07. The prefix must be in upper case, as SplitArguments stores the switches.
std::optional<std::string> Arguments::valueOf(std::string_view prefix) const {
  for (const auto& s : switches)
    if (s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0) return s.substr(prefix.size());
  return std::nullopt;
}

// Parameters keep their case, switches lose their slash. A lone "/" becomes an empty switch, which
// SwitchesAllowed refuses unless the command lists one.
Arguments SplitArguments(const CommandContext& ctx) {
  Arguments a;
  for (const auto& arg : ctx.args) {
    if (arg.empty()) continue;
    if (arg[0] == '/')
      a.switches.push_back(Upper(arg.substr(1)));
    else
      a.params.push_back(arg);
  }
  return a;
}

// A prefixed switch needs at least one character after its prefix: B: alone is refused, B:1
// passes, and whether the value makes sense is left to the command. The first bad switch prints
// the message and ends the check.
bool SwitchesAllowed(CommandContext& ctx, const Arguments& args, std::initializer_list<std::string_view> plain,
                     std::initializer_list<std::string_view> prefixed) {
  for (const auto& s : args.switches) {
    bool ok = std::find(plain.begin(), plain.end(), s) != plain.end();
    for (auto p : prefixed)
      if (!ok && s.size() > p.size() && s.compare(0, p.size(), p) == 0) ok = true;
    if (!ok) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidParameter));
      return false;
    }
  }
  return true;
}

// Accepts just a letter with a colon, or with a colon and a backslash. Whether such a drive exists
// is not checked here.
std::optional<char> DriveOnly(std::string_view param) {
  if (param.size() < 2 || param.size() > 3 || param[1] != ':') return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(param[0]))) return std::nullopt;
  if (param.size() == 3 && param[2] != '\\') return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(param[0])));
}

char DriveOfPath(std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':' && std::isalpha(static_cast<unsigned char>(dosPath[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  return platform::pcDrives().currentDrive();
}

void PrintBreak(CommandContext& ctx) {
  if (!ctx.breakShown()) ctx.printLine(Message(Msg::Break));
}

// The result is always false, so that a step can end the run with `return stop(...)`. The level
// replaces one set earlier, and an empty message prints nothing.
bool StepwiseRun::stop(int level, std::string_view message) {
  if (!message.empty()) ctx_.printLine(message);
  level_ = level;
  return false;
}

bool WaitForAnyKey(CommandContext& ctx, std::string_view prompt) {
  ctx.print(prompt);
  auto key = ctx.readKey();
  ctx.printLine();
  return key.has_value();
}

bool WaitForEnter(CommandContext& ctx) {
  for (;;) {
    auto key = ctx.readKey();
    if (!key) return false;
    if (*key == "\r" || *key == "\n") return true;
  }
}

// Keys other than Y and N are ignored, also those that arrive as more than one character. 0 means
// that readKey gave no key, which callers must tell apart from 'N'.
char AskYesNo(CommandContext& ctx, std::string_view prompt) {
  ctx.print(prompt);
  for (;;) {
    auto key = ctx.readKey();
    if (!key) {
      ctx.printLine();
      return 0;
    }
    if (key->size() != 1) continue;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*key)[0])));
    if (c == 'Y' || c == 'N') {
      ctx.printLine(std::string(1, c));
      return c;
    }
  }
}

// Hands the input to `block` up to the first Ctrl+Z: piece by piece from ctx.input(), or typed
// lines gathered into one piece. Returns false after Ctrl+C, a read error or a refusal by `block`.
// Empty input succeeds without a call to `block`.
bool StreamFilterInput(CommandContext& ctx, const std::function<bool(std::string_view)>& block) {
  if (const std::optional<CommandInput>& input = ctx.input()) {
    bool taken = true, ended = false;
    const bool read = input->read([&](std::string_view bytes) {
      // A long input is a long run of reads: Ctrl+C stops it between blocks.
      if (ctx.breakPressed()) {
        PrintBreak(ctx);
        return taken = false;
      }
      // Bytes from Ctrl+Z on are dropped: "AB", Ctrl+Z, "CD" passes on "AB". `ended` then stops
      // the reading without making the result a failure, as a false `taken` would.
      if (const size_t z = bytes.find(kCtrlZ); z != std::string_view::npos) {
        bytes = bytes.substr(0, z);
        ended = true;
      }
      taken = bytes.empty() || block(bytes);
      return taken && !ended;
    });
    if (!read) ctx.printLine(platform::DosErrorMessage(platform::DosError::ReadFault));
    return read && taken;
  }
  std::string text;
  for (;;) {
    auto line = ctx.readLine();
    if (!line) {
      // No more keys can come: what was typed is the input. Ctrl+C discards it.
      if (ctx.breakPressed()) {
        PrintBreak(ctx);
        return false;
      }
      break;
    }
    // Text before Ctrl+Z still counts as a full line and gets its CR LF; Ctrl+Z at the start of a
    // line adds nothing.
    if (auto z = line->find(kCtrlZ); z != std::string::npos) {
      if (z > 0) text += line->substr(0, z) + "\r\n";
      break;
    }
    text += *line + "\r\n";
  }
  return text.empty() || block(text);
}

std::optional<std::string> ReadFilterInput(CommandContext& ctx) {
  std::string text;
  if (ctx.input()) text.reserve(ctx.input()->size());  // held once, in the room it needs
  const bool whole = StreamFilterInput(ctx, [&](std::string_view bytes) {
    text.append(bytes);
    return true;
  });
  // A text cut short is discarded, so that a filter does not work on half its input; an empty text
  // is still a valid result.
  if (!whole) return std::nullopt;
  return text;
}

// A value too long for the width is returned whole, not cut: in width 5, 42 gets three spaces
// before it and 123456 stays as it is.
std::string RightAligned(uint64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(width - digits.size(), ' ') + digits;
}

int FigureColumnWidth(uint64_t largest) { return std::max(9, static_cast<int>(std::to_string(largest).size())); }

std::string Hex(uint64_t value, int minDigits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", minDigits, static_cast<unsigned long long>(value));
  return buf;
}

std::string DosDateLong(int64_t epochMs) {
  auto d = platform::LocalFromEpochMs(epochMs);
  char buf[16];
  // The remainders limit the digits of each field, so the text fits the 16-byte buffer.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

// Takes month, day and year in that order, separated by any of the three signs, and returns the
// start of that day in local time.
std::optional<int64_t> ParseDosDate(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int part = 0;
  for (char c : text) {
    if (c == '-' || c == '/' || c == '.') {
      if (++part > 2) return std::nullopt;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // The limit of four digits also keeps the number from overflowing. The counts are used below
      // to find empty parts and a year written short.
      if (++digits[part] > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits[0] == 0 || digits[1] == 0 || digits[2] == 0) return std::nullopt;
  int month = parts[0], day = parts[1], year = parts[2];
  // A year of one or two digits falls in 1980 to 2079: 84 becomes 1984 and 7 becomes 2007. One of
  // three digits gets no century, so 123 fails the range check that follows.
  if (digits[2] <= 2) year += year < 80 ? 2000 : 1900;
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  platform::DosDateTime when{year, month, day, 0, 0, 0, 0, 0};
  return platform::LocalEpochMs(when);
}

// The root already ends in a backslash, so "\" and "DATA" give "\DATA" and not a doubled
// separator.
std::string JoinDosPath(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

namespace {

// The walk's path: the directories open from where it started down to where it stands,
// each with the next of its entries to visit; the DOS path of where it stands grows and
// shrinks with it (one string, not one per directory).
class TreeWalk {
 public:
  TreeWalk(const TreeVisitor& visit, const TreeVisitor& descend, const UnreadableDirectory& unreadable,
           WalkOrder order)
      : visit_(visit), descend_(descend), unreadable_(unreadable), filesFirst_(order == WalkOrder::FilesFirst) {}

  // Returns false only when `visit` stops the walk. A start that cannot be opened or identified
  // counts as a finished walk with nothing visited.
  bool run(const fs::path& hostDirectory, const std::string& dosDirectory) {
    if (!openStart(hostDirectory)) return true;
    dosPath_ = dosDirectory;
    frames_.back().dosLength = dosPath_.size();
    if (!enter(frames_.back().directory)) return true;
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      const auto& entries = frame.directory.entries();
      // With files first, a directory's entries are gone through twice: one pass for the files,
      // then `next` returns to 0 for the directories.
      if (frame.next == entries.size()) {
        if (filesFirst_ && !frame.directoriesPass) {
          frame.directoriesPass = true;
          frame.next = 0;
          continue;
        }
        frames_.pop_back();
        climbBack();
        continue;
      }
      // `next` moves on before anything is opened below, so that the walk resumes with the
      // following entry when it comes back.
      const platform::DosDirEntry& e = entries[frame.next++];
      if (filesFirst_ && frame.directoriesPass != static_cast<bool>(e.attributes & platform::kAttrDirectory)) continue;
      dosPath_.resize(frame.dosLength);
      TreeEntry item{JoinDosPath(dosPath_, e.name), e, static_cast<int>(frames_.size()), &frame.directory, nullptr};
      // A directory that `descend` turns down is visited like a file, unopened, and nothing below
      // it is walked.
      if (!(e.attributes & platform::kAttrDirectory) || (descend_ && !descend_(item))) {
        if (!visit_(item)) return false;
        continue;
      }
      platform::DosError error = platform::DosError::None;
      // Opened before the visit, so that `visit` can read the contents through item.opened. A
      // directory entered earlier is still shown to `visit` but not walked again, which ends loops
      // made by links.
      platform::WalkedDirectory sub = Drives().walkInto(frame.directory, e, platform::WalkReads::Everything, &error);
      const bool entered = sub && enter(sub);
      if (sub) item.opened = &sub;
      if (!visit_(item)) return false;
      if (!sub) {
        if (unreadable_) unreadable_(item, error);
        continue;
      }
      if (!entered) continue;
      // `sub` moves into the path before anything is opened beneath it.
      frames_.push_back({std::move(sub), 0, 0, false, e});
      dosPath_ = std::move(item.dosPath);
      frames_.back().dosLength = dosPath_.size();
      // Counts the frames from firstOpen_ on; anchors kept below it are not part of this count.
      if (frames_.size() - firstOpen_ > budget_) giveBackOldest();
    }
    return true;
  }

 private:
  struct Frame {
    platform::WalkedDirectory directory;
    size_t next;
    size_t dosLength;
    bool directoriesPass = false;  // files first: the files are done
    platform::DosDirEntry entry;   // its entry in its parent
  };

  // Back in a directory that gave its descriptor back: it and the ones above it (half a
  // budget) are opened again, beneath the nearest open one. One that is no longer what it
  // was is reported, and what was left of it and below it is not walked.
  void climbBack() {
    while (!frames_.empty()) {
      if (frames_.back().directory) {
        firstOpen_ = std::min(firstOpen_, frames_.size() - 1);  // back on an anchor
        return;
      }
      // Frame 0 is left out because it stays open. With a budget of 8 and 12 frames, count is 4
      // and frames 8 to 11 are tried, from the top down, since a directory is reopened beneath its
      // parent.
      const size_t count = std::min(frames_.size() - 1, std::max<size_t>(1, budget_ / 2));
      const size_t from = frames_.size() - count;
      size_t at = from;
      while (at < frames_.size() && Drives().reopenWalked(frames_[at].directory)) ++at;
      firstOpen_ = from;
      if (at == frames_.size()) return;
      if (unreadable_) {
        // dosPath_ still holds the deeper path the walk came from, so the lost directory's own
        // path is the front part of it.
        TreeEntry gone{dosPath_.substr(0, frames_[at].dosLength), frames_[at].entry, static_cast<int>(at),
                       &frames_[at - 1].directory, nullptr};
        unreadable_(gone, platform::DosError::PathNotFound);
      }
      // Drops the lost directory and all below it; the loop then looks at its parent, which may
      // itself have to be reopened.
      frames_.resize(at);
    }
  }

  static const platform::Drives& Drives() { return platform::pcDrives(); }

  // The walk's start: the drive's root, then each directory down to `hostDirectory`.
  bool openStart(const fs::path& hostDirectory) {
    // The way down starts at the drive's root because walkInto needs the open parent and the
    // parent's entry for each step. A part that is missing or is not a directory makes the start
    // fail.
    const auto dos = Drives().dosPathOf(hostDirectory);
    const platform::DriveConfig* drive = dos && !dos->empty() ? Drives().find((*dos)[0]) : nullptr;
    if (!drive) return false;
    platform::WalkedDirectory root = Drives().walkRoot(drive->letter, platform::WalkReads::Everything);
    if (!root) return false;
    start_.push_back(std::move(root));
    for (const fs::path& part : hostDirectory.lexically_relative(drive->root)) {
      if (part.empty() || part == ".") continue;
      const platform::DosDirEntry* found = nullptr;
      for (const platform::DosDirEntry& e : start_.back().entries())
        if (e.hostName == part.string() && (e.attributes & platform::kAttrDirectory)) found = &e;
      if (!found) return false;
      platform::WalkedDirectory next = Drives().walkInto(start_.back(), *found, platform::WalkReads::Everything);
      if (!next) return false;
      start_.push_back(std::move(next));
    }
    // The start itself becomes frame 0, while the directories above it stay in start_ for as long
    // as the walk lasts.
    frames_.push_back({std::move(start_.back()), 0, 0, false, {}});
    start_.pop_back();
    return true;
  }

  // False when the directory was entered before (reached again through a link).
  bool enter(const platform::WalkedDirectory& directory) {
    // Device and inode together identify a directory whatever path led to it. One whose status
    // cannot be read is not entered either.
    const auto st = directory.status();
    return st && entered_.insert({st->st_dev, st->st_ino}).second;
  }

  // These refer to the caller's functions, which must outlive the walk.
  const TreeVisitor& visit_;
  const TreeVisitor& descend_;
  const UnreadableDirectory& unreadable_;
  const bool filesFirst_;
  // Past the budget the oldest directory below the start gives its descriptor back, but
  // every `stride_`th keeps it as an anchor, so that climbing back opens again at most
  // a stride of directories on the way, not the whole path from the start. Anchors stay
  // within half a budget: when there would be more, every other one gives its back too.
  void giveBackOldest() {
    const size_t oldest = firstOpen_++;
    if (oldest % stride_ != 0) {
      frames_[oldest].directory.close();
      return;
    }
    // With a budget of 8 and a stride of 2, frames 2, 4, 6 and 8 are kept. At frame 10 the
    // quotient 5 exceeds 4, so the stride becomes 4: frames 2 and 6 close, then 10 itself, leaving
    // 4 and 8.
    if ((oldest / stride_) <= budget_ / 2) return;
    stride_ *= 2;
    for (size_t i = stride_ / 2; i < oldest; i += stride_) frames_[i].directory.close();
    if (oldest % stride_ != 0) frames_[oldest].directory.close();
  }

  const size_t budget_ = platform::DirectoryHandleBudget();
  // Computed from budget_, which therefore has to be declared before it.
  size_t stride_ = std::max<size_t>(2, budget_ / 4);
  size_t firstOpen_ = 1;  // frames below it gave their descriptors back, but for anchors;
                          // the start's never does
  // Stable places: a directory stays put while the walk is below it.
  std::deque<platform::WalkedDirectory> start_;
  std::deque<Frame> frames_;
  std::string dosPath_;
  std::set<std::pair<dev_t, ino_t>> entered_;
};

}  // namespace

bool WalkTree(const fs::path& hostDirectory, const std::string& dosDirectory, const TreeVisitor& visit,
              const TreeVisitor& descend, const UnreadableDirectory& unreadable, WalkOrder order) {
  return TreeWalk(visit, descend, unreadable, order).run(hostDirectory, dosDirectory);
}

// The returned function holds references to ctx and level, so both must outlive the walk. Errors
// other than access denied are shown as a path not found.
UnreadableDirectory ReportUnreadable(CommandContext& ctx, char drive, int& level, int errorLevel) {
  return [&ctx, drive, &level, errorLevel](const TreeEntry& t, platform::DosError error) {
    const std::string path = std::string(1, drive) + ":" + t.dosPath;
    ctx.printLine(Message(error == platform::DosError::AccessDenied ? Msg::AccessDeniedNamed : Msg::PathNotFoundNamed,
                          {path}));
    level = errorLevel;
  };
}

// A file whose status cannot be read gives 0, the same value as the epoch itself.
int64_t HostModifiedMs(const fs::path& path) {
  auto st = platform::pcDrives().status(path);
  if (!st) return 0;
  return static_cast<int64_t>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1000000;
}

void SetHostModifiedMs(const fs::path& path, int64_t epochMs) { platform::pcDrives().setModifiedMs(path, epochMs); }

// Compares whole components, so /data2 is not within /data, and a directory counts as within
// itself. Weakly canonical paths have links and ".." resolved even where the last parts do not
// exist.
bool PathWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(fs::absolute(inner, ec), ec);
  fs::path b = fs::weakly_canonical(fs::absolute(outer, ec), ec);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// Finds the first drive other than `except` whose root is `root` or lies beneath it; 0 means there
// is none.
char DriveInside(const fs::path& root, char except) {
  for (const auto& d : platform::pcDrives().all())
    if (d.letter != except && PathWithin(d.root, root)) return d.letter;
  return 0;
}

// A read error discards what was read so far. An empty file gives an empty string, not nullopt.
std::optional<std::string> ReadDriveFile(const fs::path& host) {
  platform::UniqueFd fd = platform::pcDrives().openFile(host, O_RDONLY);
  if (!fd) return std::nullopt;
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd.get(), buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  if (n < 0) return std::nullopt;
  return text;
}

// The two paths must name different files, since opening `to` empties it before the first read.
// The source's permission bits are passed along for the case that `to` is created.
platform::DosError CopyHostFile(const fs::path& from, const fs::path& to) {
  platform::DosError error{};
  platform::UniqueFd in = platform::pcDrives().openFile(from, O_RDONLY, &error);
  if (!in) return error;
  struct stat st {};
  ::fstat(in.get(), &st);
  platform::UniqueFd out = platform::pcDrives().openFile(to, O_WRONLY | O_CREAT | O_TRUNC, &error, st.st_mode & 0777);
  if (!out) return error;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(in.get(), buf, sizeof buf)) > 0)
    if (!platform::WriteAllBytes(out.get(), std::string_view(buf, static_cast<size_t>(n)))) return platform::DosError::DiskFull;
  if (n < 0) return platform::DosError::ReadFault;
  // Closed by hand because a failed write may be reported only at close; release() keeps the
  // UniqueFd from closing the same descriptor again.
  if (::close(out.release()) != 0) return platform::DosError::DiskFull;
  return platform::DosError::None;
}

// An empty label passes, and so do bytes above 127.
bool ValidVolumeLabel(std::string_view label) {
  if (label.size() > 11) return false;
  static constexpr std::string_view kForbidden = "*?/\\|.,;:+=<>[]\"";
  for (char c : label) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || kForbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<std::string> AskVolumeLabel(CommandContext& ctx) {
  for (;;) {
    ctx.print(Message(Msg::AskVolumeLabel));
    auto line = ctx.readLine(11);  // echoed with its line end
    if (!line) {
      ctx.printLine();
      return std::nullopt;
    }
    // Spaces at both ends go and inner ones stay, so " my disk " becomes "MY DISK". An empty line
    // gives an empty label, which is not the same as the nullopt returned when no line came.
    std::string label = Upper(*line);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    while (!label.empty() && label.front() == ' ') label.erase(label.begin());
    if (ValidVolumeLabel(label)) return label;
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidLabelCharacters));
  }
}

}  // namespace vorn::interpreter::utilities
