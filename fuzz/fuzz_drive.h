#pragma once
// A temporary host directory, made once per fuzzing process, that serves as drive C: of
// the headless PC each input runs on.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine.h"

namespace vorn::fuzz {

inline const std::filesystem::path& DriveRoot() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return std::filesystem::path(pattern);
  }();
  return root;
}

inline void WriteDriveFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(DriveRoot() / name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A headless PC whose drive C: is DriveRoot(), the current drive.
struct PcOnDrive : platform::HeadlessPc {
  PcOnDrive() {
    drives.configure({{'C', DriveRoot(), false}});
    drives.setCurrentDrive('C');
  }
};

}  // namespace vorn::fuzz
