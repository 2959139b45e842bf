#pragma once
// A directory entry as DOS sees it, and the DOS attribute bits.
#include <cstdint>
#include <string>

namespace vorn::platform {

// DOS attribute bits.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct DosDirEntry {
  std::string name;      // as DOS shows it: upper case "NAME.EXT" (an alias for long names)
  std::string hostName;  // the name on the host
  uint8_t attributes = 0;
  uint64_t size = 0;
  int64_t modifiedMs = 0;  // host modification time, ms since 1970
  uint32_t mode = 0;       // host permission bits (07777)
};

}  // namespace vorn::platform
