// Volume labels (kept in a file of ours in the drive's directory) and free space.
#include "platform/drives.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/drive_internals.h"
#include "platform/short_names.h"

namespace vorn::platform {
using namespace drive_detail;

namespace {

// Our own files are at most this long (a label is one line).
constexpr size_t kOwnFileLimit = 64 * 1024;

}  // namespace

FreeSpace Drives::freeSpace(char letter) const {
  FreeSpace space;
  const DriveConfig* d = find(letter);
  if (!d) return space;
  struct statvfs vfs {};
  if (::statvfs(d->root.c_str(), &vfs) != 0) return space;
  uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  space.totalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
  space.freeBytes = std::min(static_cast<uint64_t>(vfs.f_bavail) * unit, space.totalBytes);
  return space;
}

std::string Drives::label(char letter) const {
  const DriveConfig* d = find(letter);
  if (!d) return {};
  UniqueFd root = openBeneath(Location{d, ""}, O_RDONLY | O_DIRECTORY);
  std::optional<std::string> text = root ? ReadRegularFileAt(root.get(), kLabelFile, kOwnFileLimit) : std::nullopt;
  if (!text) return {};
  std::string line = text->substr(0, text->find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string out;
  for (unsigned char c : UpperAscii(line.substr(0, 11))) out += (c < 32 || c == 127) ? '_' : static_cast<char>(c);
  return out;
}

DosError Drives::setLabel(char letter, std::string_view label) const {
  const DriveConfig* d = find(letter);
  if (!d) return DosError::InvalidDrive;
  UniqueFd root = openBeneath(Location{d, ""}, O_RDONLY | O_DIRECTORY);
  if (!root) return DosError::NotReady;
  std::string text;
  for (unsigned char c : UpperAscii(label.substr(0, std::min<size_t>(label.size(), 11))))
    text += (c < 32 || c == 127) ? '_' : static_cast<char>(c);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    if (::unlinkat(root.get(), kLabelFile, 0) != 0 && errno != ENOENT) return DosErrorFromErrno(errno);
    return DosError::None;
  }
  // Written aside and renamed: a link of that name is replaced, never written through.
  int err = ReplaceFileAt(root.get(), kLabelFile, text + "\n", 0644);
  return err ? DosErrorFromErrno(err) : DosError::None;
}

}  // namespace vorn::platform
