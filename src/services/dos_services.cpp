#include "services/dos_services.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/drives.h"
#include "platform/machine.h"
#include "platform/pc_state.h"

namespace vorn::services {
namespace {

using platform::DosError;

// Names DOS takes: up to 63 characters (a 64-byte buffer with the terminating zero).
constexpr size_t kDosNameMax = 63;

// The drive a drive text names by DOS's drive-number rule: the low five bits of its
// first character (1 = A); 0 or an empty text is the current drive. 0 = no drive.
char DriveOfNumber(const std::string& drive) {
  if (drive.empty()) return platform::pcDrives().currentDrive();
  int number = static_cast<unsigned char>(drive[0]) & 0x1F;
  if (number == 0) return platform::pcDrives().currentDrive();
  if (number > 26) return 0;
  return static_cast<char>('A' + number - 1);
}

// The drive of a drive text by its letter (lower case turned into upper case).
char DriveOfLetter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x61) u = static_cast<unsigned char>(u - 0x20);
  return static_cast<char>(u);
}

}  // namespace

void CapsLockOn() { platform::pcState().keyboardFlags |= platform::kCapsLockFlag; }

void DiskFreeSpace(const std::string& drive, int& availableClusters, int& totalClusters, int& bytesPerSector,
                   int& sectorsPerCluster) {
  char letter = DriveOfNumber(drive);
  if (!letter || !platform::pcDrives().ready(letter)) {
    sectorsPerCluster = -1;
    return;
  }
  platform::FreeSpace space = platform::pcDrives().freeSpace(letter);
  // The smallest cluster for which the whole drive counts in 32767 clusters, as DOS
  // formats drives, up to 128 sectors a cluster; a larger drive counts more clusters
  // (its true size, not DOS's 2 GB).
  constexpr uint64_t kSector = 512;
  int sectors = 1;
  while (sectors < 128 && space.totalBytes / (kSector * sectors) > 32767) sectors *= 2;
  uint64_t cluster = kSector * static_cast<uint64_t>(sectors);
  const auto count = [cluster](uint64_t bytes) {
    return static_cast<int>(std::min<uint64_t>(bytes / cluster, std::numeric_limits<int>::max()));
  };
  totalClusters = count(space.totalBytes);
  availableClusters = count(space.freeBytes);
  bytesPerSector = static_cast<int>(kSector);
  sectorsPerCluster = sectors;
}

void FileExists(const std::string& name, int& found) {
  found = 0;
  if (name.empty() || name.size() > kDosNameMax) return;
  DosError error = DosError::None;
  if (!platform::pcDrives().find(name, 0, &error).empty()) found = -1;
}

void ReadAttributes(const std::string& name, int& attributes) {
  if (name.empty() || name.size() > kDosNameMax) {
    attributes = -1;
    return;
  }
  platform::ResolvedPath r = platform::pcDrives().resolve(name);
  if (r.error != DosError::None || !r.exists || r.name.empty()) {
    attributes = -1;
    return;
  }
  attributes = platform::pcDrives().attributes(r.host);
}

void WriteAttributes(const std::string& name, int& attributes) {
  if (name.empty() || name.size() > kDosNameMax || attributes < 0) {
    attributes = -1;
    return;
  }
  platform::ResolvedPath r = platform::pcDrives().resolve(name);
  if (r.error != DosError::None || !r.exists || r.name.empty() ||
      platform::pcDrives().setAttributes(r.host, static_cast<uint8_t>(attributes & 0xFF)) != DosError::None)
    attributes = -1;
}

void PrinterReady(int printer, int& ready) {
  platform::Printer* p = platform::machine().printer;
  ready = (printer == 1 && p && p->ready()) ? -1 : 0;
}

void DriveReady(const std::string& drive, int& ready) {
  char letter = drive.empty() ? platform::pcDrives().currentDrive() : DriveOfLetter(drive[0]);
  // A letter that is not mapped raises no critical error on DOS either: it is "ready".
  ready = (!platform::pcDrives().exists(letter) || platform::pcDrives().ready(letter)) ? -1 : 0;
}

void CurrentDirectory(const std::string& drive, std::string& path) {
  if (path.size() < 64) return;
  char letter = drive.empty() ? platform::pcDrives().currentDrive() : DriveOfLetter(drive[0]);
  if (!platform::pcDrives().exists(letter)) return;
  std::string current = platform::pcDrives().currentDirectory(letter);
  if (current.size() >= path.size()) return;
  std::memcpy(path.data(), current.data(), current.size());
  path[current.size()] = '\0';
}

void CurrentDrive(int& driveCode) { driveCode = platform::pcDrives().currentDrive(); }

void ChangeDrive(const std::string& drive) {
  if (drive.empty()) return;
  platform::pcDrives().setCurrentDrive(DriveOfLetter(drive[0]));
}

void RenameEntry(const std::string& oldName, const std::string& newName, int& status) {
  status = -1;
  // Each name fills an FCB name field: at most 8 characters, no extension, no path.
  auto fcbName = [](const std::string& name, std::string& out) {
    out = name.substr(0, 8);
    if (out.empty()) return false;
    return out.find_first_of(":\\/.*?") == std::string::npos;
  };
  std::string from, to;
  if (!fcbName(oldName, from) || !fcbName(newName, to)) return;
  // Trailing blanks are the FCB's padding.
  while (!from.empty() && from.back() == ' ') from.pop_back();
  while (!to.empty() && to.back() == ' ') to.pop_back();
  if (from.empty() || to.empty()) return;

  platform::Drives& d = platform::pcDrives();
  platform::fs::path dir = d.currentHostDirectory();
  if (dir.empty()) return;
  std::string wantedOld = platform::Drives::HostNameForNew(from);
  std::string wantedNew = platform::Drives::HostNameForNew(to);
  const platform::DosDirEntry* source = nullptr;
  auto entries = d.list(dir);
  for (const auto& e : entries) {
    if (e.name == wantedNew) return;  // the new name exists
    if (e.name == wantedOld && !(e.attributes & (platform::kAttrHidden | platform::kAttrSystem))) source = &e;
  }
  if (!source) return;
  // The drive layer never replaces an entry, not even one DOS cannot see.
  if (d.rename(dir / source->hostName, dir / wantedNew) == platform::DosError::None) status = 0;
}

int ChangeDirectory(const std::string& path) { return static_cast<int>(platform::pcDrives().changeDirectory(path)); }

}  // namespace vorn::services
