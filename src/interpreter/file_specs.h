#pragma once
// File arguments of DIR, COPY, ERASE, RENAME and TYPE: a directory and a name pattern.
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace vorn::interpreter {

struct FileSpec {
  platform::ResolvedPath directory;  // the directory the pattern applies to
  std::string pattern = "*.*";       // upper case
  bool wholeDirectory = false;       // the argument named a directory or drive
  platform::DosError error = platform::DosError::None;  // when it names nothing usable
};

// "C:", "\DOS", "*.TXT", "A:\X\F.?": a directory named whole gives "*.*"; with
// `nameAloneMeansAnyExtension` "FOO" stands for "FOO.*" as in DIR.
FileSpec ResolveFileSpec(std::string_view argument, bool nameAloneMeansAnyExtension);
// The entries matching the pattern; hidden, system and volume entries are never included.
std::vector<platform::DosDirEntry> MatchEntries(const FileSpec& fileSpec, bool includeDirectories);
// The name a wildcard target gives a file: "*.BAK" on "LETTER.TXT" is "LETTER.BAK".
std::string ApplyWildcards(std::string_view pattern, std::string_view name);
// The pattern means every file of the directory ("*.*", "????????.???").
bool IsAllFiles(std::string_view pattern);
// The host path for a file name in a directory: the existing entry, or a new DOS-style name.
std::filesystem::path HostPathFor(const platform::ResolvedPath& directory, std::string_view dosName, bool* exists);

}  // namespace vorn::interpreter
