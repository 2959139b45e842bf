/*
 * Compares files byte by byte for COMP. RunComp takes the two names from the command line or asks
 * for them, CompareNames turns them into pairs of files, and ComparePair reads one pair and prints
 * its result. Agreement travels back as a bool, which RunComp gathers over all rounds into the
 * exit code. The first file of a pair comes from the search as a host path, the second only as a
 * DOS path that ComparePair resolves, so a missing counterpart is reported for its own pair and
 * the other pairs still get compared.
 */
#include <fcntl.h>
#include <unistd.h>

#include "interpreter/file_specs.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

constexpr int kMaxMismatches = 10;

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Keeps the backslash of a root: "C:\A.TXT" has its last one at index 2 and gives "C:\", while
// "C:\DATA\A.TXT" has it at 7 and gives "C:\DATA". Text without a backslash comes back unchanged.
std::string ParentOf(const std::string& dosPath) {
  size_t slash = dosPath.rfind('\\');
  if (slash == std::string::npos) return dosPath;
  return slash <= 2 ? dosPath.substr(0, 3) : dosPath.substr(0, slash);
}

// firstDos is only shown in messages; secondDos is shown and also resolved to find the file to
// open.
struct FilePair {
  std::string firstDos, secondDos;
  fs::path firstHost;
};

// Reports one pair; true when the files compare OK.
bool ComparePair(CommandContext& ctx, const FilePair& pair) {
  auto& drives = platform::pcDrives();
  ctx.printLine();
  ctx.printLine(Message(Msg::CompPair, {pair.firstDos, pair.secondDos}));
  ctx.printLine();
  auto second = drives.resolve(pair.secondDos);
  if (second.error != platform::DosError::None || !second.exists ||
      (drives.attributes(second.host) & platform::kAttrDirectory)) {
    ctx.printLine(Message(Msg::NameFileNotFound, {pair.secondDos}));
    return false;
  }
  platform::DosError error1{}, error2{};
  platform::UniqueFd a = drives.openFile(pair.firstHost, O_RDONLY, &error1);
  platform::UniqueFd b = drives.openFile(second.host, O_RDONLY, &error2);
  struct stat st1 {}, st2 {};
  if (!a || !b || ::fstat(a.get(), &st1) != 0 || ::fstat(b.get(), &st2) != 0) {
    ctx.printLine(platform::DosErrorMessage(!a ? error1 : error2));
    return false;
  }
  // Sizes are settled before any byte is read, so files of unequal length get no list of
  // differences.
  if (st1.st_size != st2.st_size) {
    ctx.printLine(Message(Msg::FilesDifferentSizes));
    return false;
  }
  int mismatches = 0;
  uint64_t offset = 0;
  char ba[65536], bb[65536];
  // The limit is tested in both loops: the inner test stops in the middle of a block, this one
  // keeps a further block from being read.
  while (mismatches < kMaxMismatches) {
    ssize_t na = ::read(a.get(), ba, sizeof ba), nb = ::read(b.get(), bb, sizeof bb);
    ssize_t n = std::min(na, nb);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && mismatches < kMaxMismatches; ++i) {
      if (ba[i] == bb[i]) continue;
      ++mismatches;
      // offset counts the bytes of earlier blocks and i those within this one: after one full
      // block of 65536 bytes, index 5 is reported as hexadecimal 10005.
      ctx.printLine(Message(Msg::CompareErrorAtOffset, {Hex(offset + i)}));
      ctx.printLine(Message(Msg::CompFirstByte, {Hex(static_cast<unsigned char>(ba[i]), 2)}));
      ctx.printLine(Message(Msg::CompSecondByte, {Hex(static_cast<unsigned char>(bb[i]), 2)}));
      ctx.printLine();
    }
    offset += static_cast<uint64_t>(n);
  }
  // Counting ends at the tenth difference, so files with exactly ten get this message too.
  if (mismatches >= kMaxMismatches) {
    ctx.printLine(Message(Msg::TenMismatches));
    return false;
  }
  if (mismatches > 0) return false;
  ctx.printLine(Message(Msg::FilesCompareOk));
  return true;
}

// Compares every file the first name matches with its counterpart; true when all agree.
bool CompareNames(CommandContext& ctx, const std::string& firstSpec, const std::string& secondSpec) {
  auto& drives = platform::pcDrives();
  auto first = drives.resolve(firstSpec);
  if (first.error != platform::DosError::None) {
    ctx.printLine(platform::DosErrorMessage(first.error));
    return false;
  }
  std::string pattern = first.dosPath;
  fs::path firstDir = first.host.parent_path();
  // A directory stands for the files in it: "C:\DATA" becomes "C:\DATA\*.*", and the matches then
  // lie in the resolved directory itself, not in its parent.
  if (first.exists && (drives.attributes(first.host) & platform::kAttrDirectory)) {
    pattern = JoinDosPath(first.dosPath, "*.*");
    firstDir = first.host;
  }
  auto matches = drives.find(pattern, 0);
  if (matches.empty()) {
    ctx.printLine();
    ctx.printLine(Message(Msg::NameFileNotFound, {pattern}));
    return false;
  }
  std::string firstParent = ParentOf(pattern);

  // Where the counterparts are: a drive or directory takes the same names, a wildcard
  // name maps each name, a plain name is the one file.
  auto second = drives.resolve(secondSpec);
  if (second.error != platform::DosError::None) {
    ctx.printLine(platform::DosErrorMessage(second.error));
    return false;
  }
  bool secondIsDirectory = DriveOnly(secondSpec) ||
                           (second.exists && (drives.attributes(second.host) & platform::kAttrDirectory));
  bool allSame = true;
  for (const auto& m : matches) {
    if (ctx.breakPressed()) {
      PrintBreak(ctx);
      return false;
    }
    FilePair pair;
    pair.firstDos = JoinDosPath(firstParent, m.name);
    pair.firstHost = firstDir / m.hostName;
    // With a plain second name each match meets the same file: "*.TXT" against "B:\ALL.TXT"
    // compares every match with ALL.TXT.
    if (secondIsDirectory)
      pair.secondDos = JoinDosPath(second.dosPath, m.name);
    else if (HasWildcards(second.name))
      pair.secondDos = JoinDosPath(ParentOf(second.dosPath), ApplyWildcards(second.name, m.name));
    else
      pair.secondDos = second.dosPath;
    if (!ComparePair(ctx, pair)) allSame = false;
  }
  return allSame;
}

// nullopt means no line could be read and ends COMP; a blank line gives an empty string, which
// RunComp handles differently for each name.
std::optional<std::string> Ask(CommandContext& ctx, std::string_view prompt) {
  ctx.printLine(prompt);
  auto line = ctx.readLine();  // echoed with its line end
  if (!line) return std::nullopt;
  size_t b = line->find_first_not_of(' ');
  size_t e = line->find_last_not_of(' ');
  return b == std::string::npos ? std::string() : line->substr(b, e - b + 1);
}

}  // namespace

// COMP [name1 [name2]]: compares files byte by byte and reports the first ten differences.
// Names left out are asked for; afterwards COMP offers to compare more files.
int RunComp(CommandContext& ctx) {
  Arguments args = SplitArguments(ctx);
  if (!SwitchesAllowed(ctx, args, {})) return 1;
  if (args.params.size() > 2) {
    ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidNumberOfParameters));
    return 1;
  }
  std::vector<std::string> names = args.params;
  bool allSame = true;
  for (;;) {
    if (names.empty()) {
      auto n = Ask(ctx, Message(Msg::EnterPrimaryFileName));
      if (!n) return 1;
      names.push_back(*n);
    }
    if (names.size() == 1) {
      auto n = Ask(ctx, Message(Msg::EnterSecondFileName));
      if (!n) return 1;
      names.push_back(*n);
    }
    // An empty second name means the current drive, so the counterparts are looked for there under
    // the same names.
    if (names[1].empty()) names[1] = std::string(1, platform::pcDrives().currentDrive()) + ":";
    if (names[0].empty()) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::FileNotFound));
      allSame = false;
    } else if (!CompareNames(ctx, names[0], names[1])) {
      allSame = false;
    }
    if (ctx.breakPressed()) return 1;
    ctx.printLine();
    char again = AskYesNo(ctx, Message(Msg::CompareMoreFiles));
    if (again != 'Y') return allSame ? 0 : 1;
    // Clearing the names makes the next round ask for both; allSame is kept, so one difference in
    // any round makes the exit code 1.
    names.clear();
  }
}

}  // namespace vorn::interpreter::utilities
