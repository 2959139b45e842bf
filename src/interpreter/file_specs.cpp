/*
 * Turns a command's file argument into a directory and a pattern, lists the entries that match,
 * and works out names and host paths for targets. ResolveFileSpec comes first; its FileSpec goes
 * to MatchEntries, which returns nothing when the spec carries an error. ApplyWildcards then
 * builds a new DOS name from a pattern and a matched name, and HostPathFor finds where that name
 * lies on the host. No function here changes the disk.
 */
#include "interpreter/file_specs.h"

#include <optional>
#include <system_error>

#include "interpreter/session.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter {
namespace {

bool IsDirectory(const platform::ResolvedPath& path) {
  return path.error == platform::DosError::None && path.directory;
}

// A directory part as resolve takes it: "" is the current directory, "C:" that of C.
std::string DirectoryArgument(std::string_view part) {
  if (part.empty()) return ".";
  // "C:" becomes "C:."; a part that ends in a backslash is passed on as it is.
  if (part.back() == ':') return std::string(part) + ".";
  return std::string(part);
}

// The directory a name resolved without error lies in, taken from that resolution (a
// COPY line of a batch names hundreds of files; each would resolve its path twice).
platform::ResolvedPath ParentOf(const platform::ResolvedPath& whole) {
  platform::ResolvedPath parent;
  parent.drive = whole.drive;
  const size_t cut = whole.dosPath.rfind('\\');
  // A last backslash at index 2 means the parent is the root, which keeps its backslash:
  // "C:\A.TXT" gives "C:\" and an empty name. "C:\WORK\A.TXT" is cut at 7 and gives "C:\WORK" with
  // the name "WORK".
  parent.dosPath = cut <= 2 ? whole.dosPath.substr(0, 3) : whole.dosPath.substr(0, cut);
  parent.name = cut <= 2 ? std::string() : parent.dosPath.substr(parent.dosPath.rfind('\\') + 1);
  const size_t slash = whole.relative.rfind('/');
  parent.relative = slash == std::string::npos ? std::string() : whole.relative.substr(0, slash);
  // The result of find is used without a test, which relies on the caller passing only a path that
  // resolved without error.
  const std::filesystem::path& root = platform::pcDrives().find(whole.drive)->root;
  parent.host = parent.relative.empty() ? root : root / parent.relative;
  parent.exists = true;
  parent.directory = true;
  return parent;
}

}  // namespace

// With nameAloneMeansAnyExtension, as DIR asks for it, a name without an extension matches every
// extension. The other commands take the name as typed.
FileSpec ResolveFileSpec(std::string_view argument, bool nameAloneMeansAnyExtension) {
  FileSpec fileSpec;
  std::string arg(argument);
  // An empty argument or a bare drive means everything in that current directory; the pattern
  // keeps the value a new FileSpec starts with.
  if (arg.empty() || (arg.size() == 2 && arg[1] == ':')) {
    fileSpec.directory = platform::pcDrives().resolve(DirectoryArgument(arg));
    fileSpec.wholeDirectory = true;
  } else {
    platform::ResolvedPath whole = platform::pcDrives().resolve(arg);
    if (whole.error == platform::DosError::InvalidDrive) {
      fileSpec.error = platform::DosError::InvalidDrive;
      return fileSpec;
    }
    // A name without wildcards that turns out to be a directory stands for its contents, not for
    // the entry itself.
    if (!HasWildcards(arg) && IsDirectory(whole)) {
      fileSpec.directory = whole;
      fileSpec.wholeDirectory = true;
    } else {
      size_t split = arg.find_last_of("\\:");
      std::string directory = split == std::string::npos ? "" : arg.substr(0, split + 1);
      std::string name = split == std::string::npos ? arg : arg.substr(split + 1);
      // "." and ".." resolve to a directory other than the one their text suggests, so ParentOf
      // would give the wrong parent; for them the typed directory part is resolved instead.
      const bool named = !name.empty() && name != "." && name != "..";
      fileSpec.directory = whole.error == platform::DosError::None && named && !whole.name.empty()
                               ? ParentOf(whole)
                               : platform::pcDrives().resolve(DirectoryArgument(directory));
      if (nameAloneMeansAnyExtension) {
        // ".TXT" becomes "*.TXT" and "READ" becomes "READ.*". The leading dot is handled first,
        // and the second test then finds a dot and adds nothing.
        if (!name.empty() && name[0] == '.') name = "*" + name;
        if (name.find('.') == std::string::npos) name += ".*";
      }
      fileSpec.pattern = ToUpper(name);
    }
  }
  // An invalid drive is kept apart from a missing path because callers treat them differently: DIR
  // still prints its heading for a missing path.
  if (fileSpec.directory.error == platform::DosError::InvalidDrive)
    fileSpec.error = platform::DosError::InvalidDrive;
  else if (!IsDirectory(fileSpec.directory))
    fileSpec.error = platform::DosError::PathNotFound;
  return fileSpec;
}

std::vector<platform::DosDirEntry> MatchEntries(const FileSpec& fileSpec, bool includeDirectories) {
  std::vector<platform::DosDirEntry> out;
  if (fileSpec.error != platform::DosError::None) return out;
  auto wanted = [&](const platform::DosDirEntry& entry) {
    // Hidden, system and volume entries are left out whatever the caller asks for; the flag
    // decides only about directories.
    if (entry.attributes & (platform::kAttrHidden | platform::kAttrSystem | platform::kAttrVolume)) return false;
    return includeDirectories || !(entry.attributes & platform::kAttrDirectory);
  };
  // A name without wildcards matches one entry at most: looked up, not matched against
  // the whole directory (a batch of COPY lines names hundreds of files one by one).
  if (const std::optional<std::string> name = platform::Drives::PlainName(fileSpec.pattern)) {
    std::optional<platform::DosDirEntry> entry = platform::pcDrives().entry(fileSpec.directory.host, *name);
    if (entry && wanted(*entry)) out.push_back(std::move(*entry));
    return out;
  }
  for (platform::DosDirEntry& entry : platform::pcDrives().list(fileSpec.directory.host))
    if (wanted(entry) && platform::Drives::WildcardMatch(fileSpec.pattern, entry.name)) out.push_back(std::move(entry));
  return out;
}

// Base and extension are worked out separately, so a '*' in the base never reaches into the
// extension.
std::string ApplyWildcards(std::string_view pattern, std::string_view name) {
  auto part = [](std::string_view text, bool extension) {
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) return extension ? std::string_view() : text;
    return extension ? text.substr(dot + 1) : text.substr(0, dot);
  };
  auto apply = [](std::string_view pat, std::string_view src) {
    std::string result;
    for (size_t i = 0; i < pat.size(); ++i) {
      if (pat[i] == '*') {
        // A '*' copies the source from the same position onward and ends the part: "AB*" applied
        // to "REPORT" gives "ABPORT". Pattern characters after the '*' are ignored.
        if (i < src.size()) result += src.substr(i);
        break;
      }
      if (pat[i] == '?') {
        if (i < src.size()) result += src[i];
      } else {
        result += pat[i];
      }
    }
    return result;
  };
  std::string base = apply(part(pattern, false), part(name, false));
  std::string extension = apply(part(pattern, true), part(name, true));
  // Without an extension the dot is left off too.
  return ToUpper(extension.empty() ? base : base + "." + extension);
}

bool IsAllFiles(std::string_view pattern) {
  size_t dot = pattern.find('.');
  std::string_view base = pattern.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view("*") : pattern.substr(dot + 1);
  auto all = [](std::string_view part, size_t width) {
    return part == "*" || (part.size() == width && part.find_first_not_of('?') == std::string_view::npos);
  };
  return all(base, 8) && all(extension, 3);
}

std::filesystem::path HostPathFor(const platform::ResolvedPath& directory, std::string_view dosName, bool* exists) {
  // For a name already present, the path uses the entry's own host name, which may be spelled
  // differently from the DOS name. Otherwise a host name is made for a new file, but nothing is
  // created. A null exists pointer is allowed.
  if (auto entry = platform::pcDrives().entry(directory.host, dosName)) {
    if (exists) *exists = true;
    return directory.host / entry->hostName;
  }
  if (exists) *exists = false;
  return directory.host / platform::Drives::HostNameForNew(dosName);
}

}  // namespace vorn::interpreter
