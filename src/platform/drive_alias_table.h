#pragma once
// The aliases of a host directory, kept in the file ".vorn-aliases" of that directory so
// that every program of the PC, in every run, shows a long name under the same alias.
#include <filesystem>
#include <map>
#include <string>

namespace vorn::platform {

inline constexpr const char* kAliasTableFile = ".vorn-aliases";

// host name -> alias; an unreadable or broken table reads as empty.
std::map<std::string, std::string> LoadAliasTable(const std::filesystem::path& directory);
// Replaces the table (written aside and renamed); an empty table removes the file.
// Best effort: a directory that cannot be written keeps its aliases in memory only.
void SaveAliasTable(const std::filesystem::path& directory, const std::map<std::string, std::string>& table);

}  // namespace vorn::platform
