// The builder's run: the drive from the command tail, the walk, and the two files.
#include "treebuilder/tree_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/fd_io.h"
#include "platform/walked_directory.h"

namespace vorn::treebuilder {
namespace {

// The drive letter the tail names (its last character), upper case; 0 when it names none.
char DriveOfTail(std::string_view tail) {
  if (tail.empty()) return 0;
  char letter = tail.back();
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

std::string TextFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A file of the drive's root, created (or replaced) through the drive layer under the
// host name a resolve gives it. Returns its host path, empty when it could not be written
// whole.
std::string WriteRootFile(const platform::Drives& drives, const platform::WalkedDirectory& root,
                          const std::string& dosName, const std::string& bytes) {
  const platform::fs::path host = root.host() / root.hostNameOf(dosName);
  // Held beneath the drive: a new name is never followed through a link.
  platform::UniqueFd fd = drives.openFile(host, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return {};
  const bool written = platform::WriteAllBytes(fd.get(), bytes);
  const bool closed = ::close(fd.release()) == 0;
  if (!written || !closed) {
    drives.removeFile(host);
    return {};
  }
  return host.string();
}

}  // namespace

int RunTreeBuilder(const platform::Drives& drives, std::string_view commandTail) {
  const char drive = DriveOfTail(commandTail);
  if (drive == 0 || !drives.ready(drive)) return 1;

  // The root is read once: for the walk and for the names of the two files.
  const platform::WalkedDirectory root = drives.walkRoot(drive);
  if (!root) return 1;
  std::vector<std::string> paths = WalkDrive(drives, root, drive);
  SortPaths(paths);
  const std::string prefix = std::string("VN5-") + drive;
  const std::string pathFile = WriteRootFile(drives, root, prefix + "P21", TextFile(paths));
  if (pathFile.empty()) return 1;
  if (WriteRootFile(drives, root, prefix + "T21", TextFile(TreeLines(paths))).empty()) {
    // A path file without its tree file would pair with an older tree: neither is left.
    drives.removeFile(pathFile);
    return 1;
  }
  return 0;
}

}  // namespace vorn::treebuilder
