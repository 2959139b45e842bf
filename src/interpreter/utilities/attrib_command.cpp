// ATTRIB: shows or changes the read-only and archive attributes of files; with /S of a
// whole tree, walked from directory handles so that depth costs nothing.
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "platform/short_names.h"

namespace vorn::interpreter::utilities {

namespace {

using platform::DosError;
using platform::DosErrorMessage;

// No bit is in both masks: a later switch takes its bit out of the other one, so "+R -R" ends as a
// plain -R. Both zero means list, not change.
struct AttributeChange {
  int set = 0;
  int clear = 0;
  bool any() const { return set != 0 || clear != 0; }
};

// "  A    R   C:\DIR\FILE.EXT": the archive letter in column 3, read-only in column 8.
std::string ListingLine(int attributes, const std::string& dosPath) {
  // Eleven blanks, so the path begins in column 12 whichever letters are set.
  std::string line(11, ' ');
  if (attributes & platform::kAttrArchive) line[2] = 'A';
  if (attributes & platform::kAttrReadOnly) line[7] = 'R';
  return line + dosPath;
}

struct AttribRun {
  AttributeChange change;
  bool subdirectories = false;
  int seen = 0, level = 0;
};

// Lists or changes the files of a directory that match (with /S those of its
// subdirectories too, each directory's files before its subdirectories), read and set
// beneath their open directory. False when Ctrl+C stopped it.
bool Apply(CommandContext& ctx, const platform::ResolvedPath& directory, const std::string& pattern, AttribRun& run) {
  const AttributeChange& change = run.change;
  auto visit = [&](const TreeEntry& t) {
    if (ctx.breakPressed()) return false;
    const platform::DosDirEntry& entry = t.entry;
    if ((entry.attributes & (platform::kAttrDirectory | platform::kAttrVolume)) ||
        !platform::Drives::WildcardMatch(pattern, entry.name))
      return true;
    ++run.seen;
    const std::string dosPath = std::string(1, directory.drive) + ":" + t.dosPath;
    int attributes = entry.attributes;
    if (change.any()) {
      attributes = (attributes & ~change.clear & ~platform::kAttrDirectory) | change.set;
      if (platform::pcDrives().setWalkedAttributes(*t.in, entry, static_cast<uint8_t>(attributes)) != DosError::None)
        attributes = -1;
    }
    if (attributes < 0) {
      ctx.printLine(Message(Msg::AccessDeniedNamed, {dosPath}));
      run.level = 1;
    } else if (!change.any()) {
      ctx.printLine(ListingLine(attributes, dosPath));
    }
    return true;
  };
  auto descend = [&](const TreeEntry&) { return run.subdirectories; };
  return WalkTree(directory.host, directory.dosPath.substr(2), visit, descend,
                  ReportUnreadable(ctx, directory.drive, run.level), WalkOrder::FilesFirst);
}

}  // namespace

int RunAttrib(CommandContext& ctx) {
  AttribRun run;
  AttributeChange& change = run.change;
  std::vector<std::string> names;
  for (const std::string& word : ctx.args) {
    const std::string upper = Upper(word);
    if (upper == "+R" || upper == "-R" || upper == "+A" || upper == "-A") {
      const int bit = upper[1] == 'R' ? platform::kAttrReadOnly : platform::kAttrArchive;
      (upper[0] == '+' ? change.set : change.clear) |= bit;
      (upper[0] == '+' ? change.clear : change.set) &= ~bit;
    } else if (upper == "/S") {
      run.subdirectories = true;
    } else if (upper[0] == '/' || upper[0] == '+' || upper[0] == '-') {
      ctx.printLine(DosErrorMessage(DosError::InvalidParameter));
      return 1;
    } else {
      names.push_back(word);
    }
  }
  if (names.size() != 1) {
    ctx.printLine(DosErrorMessage(DosError::InvalidNumberOfParameters));
    return 1;
  }
  if (!CheckDrive(ctx, DriveOfPath(names[0]), change.any())) return 1;
  std::string name = names[0];
  size_t split = name.find_last_of("\\:");
  std::string directoryPart = split == std::string::npos ? "" : name.substr(0, split + 1);
  std::string pattern = Upper(name.substr(directoryPart.size()));
  platform::ResolvedPath whole = platform::pcDrives().resolve(name);
  if (pattern.empty() || (whole.error == DosError::None && whole.directory)) {
    // A directory or drive named whole stands for its files.
    if (!pattern.empty()) directoryPart = name.back() == '\\' ? name : name + "\\";
    pattern = "*.*";
  }
  if (directoryPart.empty() || directoryPart.back() == ':') directoryPart += ".";
  platform::ResolvedPath directory = platform::pcDrives().resolve(directoryPart);
  if (directory.error == DosError::InvalidDrive) {
    ctx.printLine(DosErrorMessage(DosError::InvalidDrive));
    return 1;
  }
  if (directory.error != DosError::None || !directory.directory) {
    ctx.printLine(DosErrorMessage(DosError::PathNotFound));
    return 1;
  }
  if (!Apply(ctx, directory, platform::TruncateTo83(pattern), run)) {
    PrintBreak(ctx);
    return 1;
  }
  if (run.seen == 0) {
    ctx.printLine(DosErrorMessage(DosError::FileNotFound));
    return 1;
  }
  return run.level;
}

}  // namespace vorn::interpreter::utilities
