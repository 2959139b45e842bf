#pragma once
// The set-up program's work on the host files of a home directory: compiling the site
// file into VN5-S001 and VN5-S002, and writing a site file back out of them. Files are
// replaced whole (written beside and renamed), so that a failure leaves the old ones.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/site_file.h"

namespace vorn::setup {

namespace fs = std::filesystem;

inline constexpr const char* kConfigurationFile = "VN5-S001";
inline constexpr const char* kPasswordFile = "VN5-S002";

// The file of that name in a directory, matched without regard to case (DOS names);
// the upper-case name when there is none.
fs::path FileInDirectory(const fs::path& directory, const std::string& name);
std::optional<std::string> ReadWholeFile(const fs::path& file);

// The site file's text, read whole, or why it cannot be used (a directory, a pipe, a
// link, unreadable, too long, a NUL byte, not UTF-8): "FILE: reason".
struct SiteText {
  std::optional<std::string> text;
  std::string failure;
};
SiteText ReadSiteText(const fs::path& siteFile);
// Writes a file whole; `ownerOnly` gives it the permissions 0600. Empty on success, else
// what went wrong.
std::string WriteWholeFile(const fs::path& file, const std::string& data, bool ownerOnly);

// Asks for a password on the terminal without showing it; nullopt when none was given.
using PasswordAsker = std::function<std::optional<std::string>(const std::string& label)>;

struct SetupOutcome {
  bool ok = false;
  std::vector<SiteProblem> errors;    // site-file problems with their lines
  std::vector<SiteProblem> warnings;
  std::string failure;                // a file could not be read or written
};

// Asks a yes-or-no question; false when nobody can answer.
using Confirmation = std::function<bool(const std::string& question)>;

// Checks the site file only; a site file holding a password is made owner-only.
SetupOutcome CheckSite(const fs::path& siteFile);
// Checks a site text and, when it is valid, writes VN5-S001 and VN5-S002 beside the site
// file, then the site file itself when its text changed or `siteFileHoldsText` is false.
// Passwords the text asks for are asked through `ask` (none: an error); typed and asked
// passwords are kept scrambled in the site file. An empty (or all-comment) site replaces
// a configuration that has activities only when `confirm` says so.
SetupOutcome CompileSiteText(const fs::path& siteFile, const std::string& text, bool siteFileHoldsText,
                             const PasswordAsker& ask = {}, const Confirmation& confirm = {});
// A PC's own configuration, or a site's shared by many users: the same checks, but a
// site keeps every password as a one-way hash (in the site file too) and writes its
// three files (VN5-S001, VN5-S002, VN5-S005) into a new generation directory that CURRENT
// then names, so that a user starting meanwhile reads the old or the new one whole.
enum class SiteForm { Pc, Shared };
SetupOutcome CompileSiteTextAs(SiteForm form, const fs::path& siteFile, const std::string& text, bool siteFileHoldsText,
                               const PasswordAsker& ask = {}, const Confirmation& confirm = {});
// The same for the site file as it stands.
SetupOutcome CompileSite(const fs::path& siteFile, const PasswordAsker& ask = {}, const Confirmation& confirm = {},
                         SiteForm form = SiteForm::Pc);
// The site text that VN5-S001 and VN5-S002 in the directory give; nullopt with
// `failure` set when they cannot be read.
std::optional<std::string> DecompiledSiteText(const fs::path& homeDirectory, std::string& failure);
// Writes the site file from VN5-S001 and VN5-S002 beside it; an existing site file is
// kept as SITE.BAK first.
SetupOutcome DecompileSite(const fs::path& siteFile);
// True when the directory holds a configuration the shell would use (option 1 set).
bool HasConfiguration(const fs::path& homeDirectory);
// The number of activities A to V with a title in the directory's configuration (0
// when there is none).
int ConfiguredActivityCount(const fs::path& homeDirectory);
int ActivityCount(const SiteConfig& site);

}  // namespace vorn::setup
