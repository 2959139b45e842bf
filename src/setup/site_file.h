#pragma once
// The site file: the readable, editable form of a site's configuration (TOML). It is
// checked field by field; every problem is reported with its line so that the site
// manager can fix it, and only a file without errors gives a configuration.
#include <string>
#include <string_view>
#include <vector>

#include "setup/site_config.h"

namespace vorn::setup {

inline constexpr const char* kSiteFileName = "SITE.TOM";

struct SiteProblem {
  int line = 0;  // 0: the file as a whole
  std::string message;
  int column = 0;  // 0: the line as a whole
};

// A password the site file asks to be typed at compile time (ask_password = true).
struct PasswordRequest {
  int line = 0;
  // Where "ask_password = true" stands: from the first character of its key to the end
  // of its value (columns count characters from 1, the end one past the value), so
  // that a dotted key or an inline table keeps everything else on its line.
  int column = 0;
  int endLine = 0;
  int endColumn = 0;
  int activity = -1;  // -1: the system password; else 0..23 (A to X)
  int item = 0;       // 0: the activity itself; 1..8: an item of its sub menu
  std::string label;  // "activity E item 2" (never the password)
};

// A password typed into the site file, to be replaced there by its scrambled form.
struct TypedPassword {
  PasswordRequest where;  // the place of "password = ..."
  std::string scrambled;
};

struct SiteParseResult {
  SiteConfig config;
  std::vector<SiteProblem> errors;    // in the order of their lines
  std::vector<SiteProblem> warnings;  // valid, but probably not what was meant
  std::vector<PasswordRequest> passwordRequests;
  std::vector<TypedPassword> typedPasswords;
  // Scrambled passwords the file holds (password_scrambled), which a site replaces by
  // their hashes.
  std::vector<TypedPassword> scrambledPasswords;
  bool blank = false;  // no setting at all: empty, or only comments
  bool ok() const { return errors.empty(); }
};

SiteParseResult ParseSiteFile(std::string_view text);
std::string FormatSiteFile(const SiteConfig& site);
// A fresh site for a PC without configuration: defaults and no activities.
SiteConfig DefaultSite();

// A typed password as the shell compares it: capitals, at most 8 characters of the
// printable ASCII range. Gives the error text, or empty when it is acceptable.
std::string CheckPlainPassword(const std::string& plain);
// Scrambles a checked plain password for the files (empty or blanks: no password).
std::string ScrambledForFiles(const std::string& plain);
// Stores a scrambled password in the place a request names.
void SetPassword(SiteConfig& site, const PasswordRequest& where, const std::string& scrambled);
// The key = value text that keeps a scrambled password (or a site's hash) in place of an
// ask_password.
std::string ScrambledPasswordLine(const std::string& scrambled);
// Replaces the "key = value" a request names (ask_password or password) by
// `replacement` (a key = value text), keeping everything before and after it.
std::string ReplaceAskedPassword(const std::string& text, const PasswordRequest& request,
                                 const std::string& replacement);

}  // namespace vorn::setup
