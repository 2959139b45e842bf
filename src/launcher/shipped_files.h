#pragma once
// The files the system ships onto a PC's drives besides the program stubs: the launcher
// C:\SYS\VORN.BAT and the syntax help file VN5-H001 of the system directory. A new PC
// gets them all; a boot brings one up to this build only where it stands byte for byte
// as an earlier build wrote it, so that a file the site removed stays removed and one
// the site changed stays as the site has it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc_config.h"

namespace vorn::launcher {

enum class ShippedRefresh { All, EarlierVersionsOnly };

// Writes (All) or upgrades (EarlierVersionsOnly) the shipped files from the data
// directory. Gives the problems (empty: nothing went wrong).
std::vector<std::string> RefreshShippedFiles(const platform::PcConfig& config, const std::filesystem::path& dataDirectory,
                                             ShippedRefresh refresh);

// DOS batch files get DOS line ends, whatever the checkout did to them.
std::string WithCrLf(const std::string& text);

// The 64-bit FNV-1a digest by which the earlier versions of a shipped file are known.
uint64_t ShippedDigest(const std::string& bytes);

}  // namespace vorn::launcher
