/*
 * Copies and compares whole drives as trees of host files. CopyDriveTree erases the target and
 * then copies during a single walk of the source, while CompareDriveTrees first collects both
 * trees by DOS path and then goes through their union. Both look up their drives without a check,
 * so the caller must pass drives that exist. The stop callback is polled between entries, not
 * within a file, so a large file is finished before a break takes effect.
 */
#include "interpreter/utilities/disk_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "interpreter/utilities/utility_support.h"
#include "platform/fd_io.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

struct CollectedEntry {
  platform::DosDirEntry entry;
  fs::path host;
};
struct Collected {
  std::map<std::string, CollectedEntry> entries;  // by DOS path
  bool stopped = false;
};

// A walk cut short leaves only part of the entries, so callers must look at stopped before using
// them; otherwise unvisited files would seem to be missing.
Collected Collect(const fs::path& root, const std::function<bool()>& stop) {
  Collected c;
  c.stopped = !WalkTree(root, "\\", [&](const TreeEntry& t) {
    if (stop()) return false;
    c.entries.emplace(t.dosPath, CollectedEntry{t.entry, t.host()});
    return true;
  });
  return c;
}

}  // namespace

// Both files are read in step, and differing read counts are taken as a difference. Only when both
// reads return 0 together are the files equal, so two empty files are the same.
bool SameBytes(const fs::path& a, const fs::path& b) {
  platform::UniqueFd fa = platform::pcDrives().openFile(a, O_RDONLY), fb = platform::pcDrives().openFile(b, O_RDONLY);
  if (!fa || !fb) return false;
  char ba[65536], bb[65536];
  for (;;) {
    ssize_t na = ::read(fa.get(), ba, sizeof ba), nb = ::read(fb.get(), bb, sizeof bb);
    if (na != nb || na < 0) return false;
    if (na == 0) return true;
    if (std::char_traits<char>::compare(ba, bb, static_cast<size_t>(na)) != 0) return false;
  }
}

TreeResult CopyDriveTree(char source, char target, const std::function<bool()>& stop, platform::DosError& error) {
  auto& drives = platform::pcDrives();
  fs::path from = drives.find(source)->root;
  fs::path to = drives.find(target)->root;
  error = drives.eraseAll(target);
  if (error != platform::DosError::None) return TreeResult::Failed;
  // Directories get their attributes and dates once their contents are in place.
  std::vector<std::pair<fs::path, platform::DosDirEntry>> directories;
  error = platform::DosError::None;
  bool completed = WalkTree(from, "\\", [&](const TreeEntry& t) {
    if (stop()) return false;
    // The path is rebuilt from host names, not DOS names: with the source root "/a" and the target
    // root "/b", "/a/data/x.txt" goes to "/b/data/x.txt".
    fs::path dest = to / t.host().lexically_relative(from);
    if (t.entry.attributes & platform::kAttrDirectory) {
      error = drives.makeDirectory(dest);
      directories.emplace_back(dest, t.entry);
    } else {
      error = CopyHostFile(t.host(), dest);
      if (error == platform::DosError::None) {
        SetHostModifiedMs(dest, t.entry.modifiedMs);
        error = drives.setAttributes(dest, t.entry.attributes);
      }
    }
    // A failure ends the walk just as a stop does, so completed is false for both; error is
    // therefore tested first below to tell them apart.
    return error == platform::DosError::None;
  });
  // This runs after a stop or a failure too, so directories already made still get their
  // attributes and dates. Going backwards handles a nested directory before the one containing it.
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    drives.setAttributes(it->first, it->second.attributes);
    SetHostModifiedMs(it->first, it->second.modifiedMs);
  }
  if (error != platform::DosError::None) return TreeResult::Failed;
  if (!completed) return TreeResult::Stopped;
  // The label is copied last, so a stopped or failed copy does not get the name of the source.
  error = drives.setLabel(target, drives.label(source));
  return error == platform::DosError::None ? TreeResult::Done : TreeResult::Failed;
}

TreeResult CompareDriveTrees(char first, char second, const std::function<bool()>& stop,
                             std::vector<TreeDifference>& differences) {
  auto& drives = platform::pcDrives();
  std::string secondText = std::string(1, second) + ":";
  std::string firstText = std::string(1, first) + ":";
  // Differing labels are recorded at position 0 and do not keep the trees from being compared.
  if (drives.label(first) != drives.label(second)) differences.push_back({0, "", std::string(Message(Msg::LabelsDiffer))});
  Collected a = Collect(drives.find(first)->root, stop);
  if (a.stopped) return TreeResult::Stopped;
  Collected b = Collect(drives.find(second)->root, stop);
  if (b.stopped) return TreeResult::Stopped;

  std::map<std::string, int> positions;  // the union of both trees' paths, in order
  for (const auto& [path, _] : a.entries) positions[path] = 0;
  for (const auto& [path, _] : b.entries) positions[path] = 0;
  int next = 1;
  // Numbering waits until both trees are merged: with \A and \C on one drive and \B and \C on the
  // other, \A is 1, \B is 2 and \C is 3.
  for (auto& [path, pos] : positions) pos = next++;

  for (const auto& [path, pos] : positions) {
    if (stop()) return TreeResult::Stopped;
    auto ia = a.entries.find(path);
    auto ib = b.entries.find(path);
    std::string what;
    if (ib == b.entries.end()) {
      what = Message(Msg::MissingOnDrive, {secondText});
    } else if (ia == a.entries.end()) {
      what = Message(Msg::MissingOnDrive, {firstText});
    } else {
      const auto& ea = ia->second.entry;
      const auto& eb = ib->second.entry;
      bool dirA = ea.attributes & platform::kAttrDirectory, dirB = eb.attributes & platform::kAttrDirectory;
      // The first test that fails names the difference, so each path is listed at most once and
      // bytes are read only when all else agrees. Directories are compared by kind and attributes
      // alone. Times are compared by their two-second slot: 2000 and 3999 ms both give 1 and
      // agree, 1999 gives 0 and differs from 2000.
      if (dirA != dirB)
        what = Message(Msg::DirectoryOnOneDrive, {dirA ? firstText : secondText});
      else if (ea.attributes != eb.attributes)
        what = Message(Msg::AttributesDiffer);
      else if (!dirA && ea.size != eb.size)
        what = Message(Msg::SizesDiffer);
      else if (!dirA && ea.modifiedMs / 2000 != eb.modifiedMs / 2000)
        what = Message(Msg::DatesDiffer);
      else if (!dirA && !SameBytes(ia->second.host, ib->second.host))
        what = Message(Msg::ContentsDiffer);
    }
    if (!what.empty()) differences.push_back({pos, path, what});
  }
  // Done means that the comparison ran to its end, not that the drives agree; that shows in
  // differences, which is added to and not cleared here.
  return TreeResult::Done;
}

}  // namespace vorn::interpreter::utilities
