#pragma once
// DOS 8.3 names for host names: which host names DOS can show as they are, and stable
// short aliases (NAME~1.EXT) for the others.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

// ASCII upper case (DOS names are case-insensitive; non-ASCII bytes stay as they are).
std::string UpperAscii(std::string_view text);
// A character DOS allows in a file name.
bool IsDosNameChar(unsigned char c);
// "NAME.EXT" with 1-8 name characters and 0-3 extension characters (either case).
bool IsShortName(std::string_view name);
// Whether a name is one of DOS's devices (CON, PRN, AUX, NUL, COM1-4, LPT1-3, CLOCK$),
// with or without an extension (either case).
bool IsDeviceName(std::string_view name);
// Whether DOS can show a host name as it is: a valid 8.3 name that names no device
// (a host file "con.txt" is reached by an alias; CON.TXT is the console).
bool ShowsAsItself(std::string_view hostName);
// A DOS name cut the way DOS cuts what it is given: upper case, 8 name characters, the
// first 3 characters after the first dot (wildcards and other characters kept).
std::string TruncateTo83(std::string_view name);

// The parts of an alias of a host name: upper case, blanks and leading/trailing dots
// dropped, forbidden and non-ASCII characters turned into '_', the extension the first
// three characters after the last dot.
struct AliasParts {
  std::string base;
  std::string ext;
};
AliasParts AliasPartsOf(std::string_view hostName);
// "BASE~N.EXT" with the base cut so that the whole name part fits in 8 characters.
std::string MakeAlias(const AliasParts& parts, int n);

// DOS names for the host names of one directory. A name that shows as itself is upper-cased
// as it is (on a clash the exact upper-case spelling, else the first by host order, keeps
// it); the others get aliases. `remembered` (host name -> alias) keeps earlier aliases:
// they are reused while free, names that are gone are forgotten and new aliases take
// the lowest free number. Returns the DOS name of each host name (same order); an empty
// name means none could be given.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames,
                                        std::map<std::string, std::string>& remembered);

}  // namespace vorn::platform
