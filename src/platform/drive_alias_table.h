#pragma once
// The aliases of a host directory, kept in the file ".vorn-aliases" of that directory so
// that every program of the PC, in every run, shows a long name under the same alias.
#include <map>
#include <string>

namespace vorn::platform {

inline constexpr const char* kAliasTableFile = ".vorn-aliases";

// host name -> alias, from the table in the directory open as `directoryFd`. The table
// must be a regular file of a sane size, opened without following links; anything else,
// and a broken table, reads as empty.
std::map<std::string, std::string> LoadAliasTable(int directoryFd);
// Replaces the table (written aside and renamed); an empty table removes the file.
// Best effort: a directory that cannot be written keeps its aliases in memory only.
void SaveAliasTable(int directoryFd, const std::map<std::string, std::string>& table);


}  // namespace vorn::platform
