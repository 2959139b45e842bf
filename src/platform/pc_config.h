#pragma once
// pc.ini of a PC directory: [drives] LETTER = host directory (relative to the PC
// directory), [removable] LETTER = yes, [printer] file = ... or command = ...,
// [sound] enabled = yes|no, [system] directory = C:\SYS (where the system's program
// stubs live), [site] directory = HOST DIR (the site the PC belongs to: its drive S:).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/site.h"

namespace vorn::platform {

struct PcConfig {
  std::filesystem::path pcDirectory;
  std::vector<DriveConfig> drives;
  std::string printerFile;     // host path, absolute after loading
  std::string printerCommand;  // host command line
  bool soundEnabled = true;
  std::string systemDirectory = "C:\\SYS";
  std::optional<Site> site;  // the site the PC belongs to, checked for use
};

struct PcConfigResult {
  PcConfig config;
  std::vector<std::string> errors;  // "pc.ini line 3: ..." (empty: all well)
};

PcConfigResult LoadPcConfig(const std::filesystem::path& pcDirectory);
// For a program started on a PC (VORN_PC names its directory): that PC's configuration.
// Outside a PC, or with a broken pc.ini, it says so on standard error under the
// program's name and gives nothing.
std::optional<PcConfig> LoadConfigOfThisPc(const char* programName);

}  // namespace vorn::platform
