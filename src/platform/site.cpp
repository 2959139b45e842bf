/*
 * Loads a site directory into a checked Site value and answers the lock-down questions put to it.
 * LoadSite goes from the directory to CURRENT, to the generation it names and then to that
 * generation's settings, and stops at the first problem with a message for the user.
 * ParseSiteSettings reads back what FormatSiteSettings writes, so their keys and words must change
 * together. InstallSite puts a Site in the process-wide slot that CurrentSite, HostProgramAllowed
 * and DosPromptAllowed read; while the slot is empty nothing is locked.
 */
#include "platform/site.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/config_text.h"
#include "platform/diagnostic_text.h"
#include "platform/fd_io.h"

namespace vorn::platform {
namespace {

constexpr size_t kLongestSettings = 64 * 1024;

// None falls out of the switch to "file", the word ParseSiteSettings turns back into None.
const char* LogName(SystemLog log) {
  switch (log) {
    case SystemLog::Journal: return "journal";
    case SystemLog::Syslog: return "syslog";
    case SystemLog::None: break;
  }
  return "file";
}

// A function-local static is built on first use, so callers don't depend on the initialisation
// order of other files.
std::optional<Site>& InstalledSite() {
  static std::optional<Site> site;
  return site;
}

// "FILE: what is wrong; what to do", the file's name escaped for the terminal.
std::string Problem(const fs::path& file, const std::string& what) {
  return EscapeControlBytes(file.string()) + ": " + what;
}

// A file or directory of the site's configuration, opened beneath `directoryFd` without
// following a link, and checked: owned by the site's owner, writable by nobody else.
std::string CheckOwnership(const fs::path& shown, const struct stat& st, uid_t owner) {
  // `shown` serves the message only; the verdict rests on `st`. An empty result means the entry
  // passed.
  if (st.st_uid != owner) return Problem(shown, "is owned by another user than the site directory; the site's administrator must own it");
  // Mode 0640 passes; 0664 fails on the group write bit.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return Problem(shown, "can be changed by others than the site's administrator; remove its group and other write permission (chmod go-w)");
  return {};
}

}  // namespace

std::string FormatSiteSettings(const SiteSettings& settings) {
  std::string out = "administrators=" + settings.administrators + "\n";
  out += std::string("log=") + LogName(settings.systemLog) + "\n";
  const SiteLockdown& lock = settings.lockdown;
  out += std::string("dos_prompt=") + (lock.dosPrompt ? "Y" : "N") + "\n";
  // Written even when the list is empty: a bare "host_programs=" parses back to a list in force
  // that allows nothing, while leaving the line out means no restriction.
  if (lock.hostPrograms) {
    out += "host_programs=";
    for (size_t i = 0; i < lock.allowedPrograms.size(); ++i) out += (i ? "," : "") + lock.allowedPrograms[i];
    out += "\n";
  }
  out += std::string("command_lines=") + (lock.commandLines ? "Y" : "N") + "\n";
  out += "logout_minutes=" + std::to_string(lock.logoutMinutes) + "\n";
  return out;
}

// Stops at the first bad line. Keys that are absent keep the defaults of SiteSettings, a repeated
// key takes its last value, and repeated host_programs lines add up. `error` is left alone on
// success.
std::optional<SiteSettings> ParseSiteSettings(std::string_view text, std::string& error) {
  SiteSettings settings;
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  // Captures lineNo by reference, so the message names the line being read; the returned nullopt
  // converts to the function's own result type.
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + EscapeControlBytes(what);
    return std::nullopt;
  };
  const auto yesNo = [](const std::string& v) -> std::optional<bool> {
    if (v == "Y") return true;
    if (v == "N") return false;
    return std::nullopt;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string line = TrimmedLine(raw);
    if (line.empty()) continue;
    // Splits at the first '=', so a value may itself contain one: "a=b=c" gives key "a" and value
    // "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key=value");
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "administrators") {
      settings.administrators = value;
    } else if (key == "log") {
      if (value == "journal") settings.systemLog = SystemLog::Journal;
      else if (value == "syslog") settings.systemLog = SystemLog::Syslog;
      else if (value == "file") settings.systemLog = SystemLog::None;
      else return fail("log must be file, journal or syslog");
    } else if (key == "dos_prompt" || key == "command_lines") {
      const auto yes = yesNo(value);
      if (!yes) return fail(key + " must be Y or N");
      (key == "dos_prompt" ? settings.lockdown.dosPrompt : settings.lockdown.commandLines) = *yes;
    } else if (key == "host_programs") {
      // Set before the names are read, so that an empty value still puts the list in force. Empty
      // pieces are dropped: "ls,,vi" gives "ls" and "vi".
      settings.lockdown.hostPrograms = true;
      std::istringstream names(value);
      for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) settings.lockdown.allowedPrograms.push_back(name);
    } else if (key == "logout_minutes") {
      char* end = nullptr;
      const long minutes = std::strtol(value.c_str(), &end, 10);
      // An empty value needs its own test, because strtol gives 0 for it with `end` on the
      // terminator. "15x" is refused by *end, and a number too large for long is clamped by strtol
      // and fails the upper limit.
      if (value.empty() || *end || minutes < 0 || minutes > 1440) return fail("logout_minutes must be 0 to 1440");
      settings.lockdown.logoutMinutes = static_cast<int>(minutes);
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  return settings;
}

// The remainder keeps the number to seven digits, so the name has the eight characters
// GenerationNumber demands: 3 gives "G0000003".
std::string GenerationName(unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "G%07u", number % 10000000u);
  return name;
}

// Zero doubles as "no generation", so "G0000000" is refused like any malformed name. Seven digits
// reach at most 9999999, which fits an unsigned.
unsigned GenerationNumber(std::string_view name) {
  if (name.size() != 8 || name[0] != 'G') return 0;
  unsigned number = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number;
}

// Either `site` or `error` is set on return, never both.
LoadedSite LoadSite(const fs::path& given) {
  LoadedSite result;
  std::error_code ec;
  // Made absolute so that the stored directory still holds if the working directory changes later.
  const fs::path directory = fs::absolute(given, ec).lexically_normal();
  struct stat dirStatus {};
  if (::lstat(directory.c_str(), &dirStatus) != 0) {
    result.error = Problem(directory, "no such site directory (make one with vorn --init-site DIR)");
    return result;
  }
  if (S_ISLNK(dirStatus.st_mode) || !S_ISDIR(dirStatus.st_mode)) {
    result.error = Problem(directory, "is no site directory (a site is a directory, not a link or a file)");
    return result;
  }
  // Everything below is opened or examined relative to this descriptor; the full paths built from
  // here on serve the messages.
  const UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    result.error = Problem(directory, "cannot be read; ask the site's administrator to add you to its group");
    return result;
  }
  // Write permission on a directory lets its holder replace the files in it, whatever their own
  // modes, so the directory itself is checked too.
  if (dirStatus.st_mode & (S_IWGRP | S_IWOTH)) {
    result.error = Problem(directory, "can be changed by others than the site's administrator; remove its group and other write permission (chmod go-w)");
    return result;
  }
  Site site;
  site.directory = directory;
  // The directory's owner is the yardstick for each CheckOwnership call below.
  site.owner = dirStatus.st_uid;
  site.group = dirStatus.st_gid;

  const auto current = ReadRegularFileAt(dir.get(), kSiteCurrentFile, 64);
  if (!current) {
    result.error = Problem(directory / kSiteCurrentFile, "missing or unreadable: the site is not made whole (compile it with vorn --site DIR --compile)");
    return result;
  }
  // Only the first line counts; without a line end find gives npos and the whole text is taken.
  site.generation = TrimmedLine(std::string_view(*current).substr(0, current->find('\n')));
  // Must come before the name is used in openat: "G" and seven digits leave no room for a slash or
  // "..", so the name cannot lead out of the site directory.
  if (GenerationNumber(site.generation) == 0) {
    result.error = Problem(directory / kSiteCurrentFile, "names no configuration (compile the site with vorn --site DIR --compile)");
    return result;
  }
  struct stat st {};
  if (::fstatat(dir.get(), kSiteCurrentFile, &st, AT_SYMLINK_NOFOLLOW) == 0)
    if (std::string problem = CheckOwnership(directory / kSiteCurrentFile, st, site.owner); !problem.empty()) {
      result.error = problem;
      return result;
    }
  // Held open until the settings are read, so the files all come from one generation even if
  // CURRENT is replaced meanwhile.
  const UniqueFd generation(::openat(dir.get(), site.generation.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const fs::path generationPath = directory / site.generation;
  if (!generation || ::fstat(generation.get(), &st) != 0) {
    result.error = Problem(generationPath, "missing or unreadable: the site is half made (compile it again with vorn --site DIR --compile)");
    return result;
  }
  if (std::string problem = CheckOwnership(generationPath, st, site.owner); !problem.empty()) {
    result.error = problem;
    return result;
  }
  // The first two are only checked for presence and ownership here. A link is reported as a link,
  // not as its target, and so fails S_ISREG.
  for (const char* name : {"VN5-S001", "VN5-S002", kSiteSettingsFile}) {
    if (::fstatat(generation.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      result.error = Problem(generationPath / name, "missing: the site is half made (compile it again with vorn --site DIR --compile)");
      return result;
    }
    if (std::string problem = CheckOwnership(generationPath / name, st, site.owner); !problem.empty()) {
      result.error = problem;
      return result;
    }
  }
  const auto settings = ReadRegularFileAt(generation.get(), kSiteSettingsFile, kLongestSettings);
  if (!settings) {
    result.error = Problem(generationPath / kSiteSettingsFile, "cannot be read; ask the site's administrator to add you to its group");
    return result;
  }
  std::string error;
  auto parsed = ParseSiteSettings(*settings, error);
  if (!parsed) {
    result.error = Problem(generationPath / kSiteSettingsFile, error + " (compile the site again with vorn --site DIR --compile)");
    return result;
  }
  // Reached only when each check has passed, so a caller never sees a half-filled Site.
  site.settings = std::move(*parsed);
  result.site = std::move(site);
  return result;
}

bool IsSiteAdministrator(const Site& site) {
  const uid_t me = ::geteuid();
  if (me == 0 || me == site.owner) return true;
  if (site.settings.administrators.empty()) return false;
  const struct group* admins = ::getgrnam(site.settings.administrators.c_str());
  if (!admins) return false;
  // Copied out at once, since getgrnam returns storage that a later group lookup may overwrite.
  const gid_t adminGid = admins->gr_gid;
  // Tested apart because getgroups need not include the effective group.
  if (::getegid() == adminGid) return true;
  // A size of 0 asks only for the count; a failure gives -1, which becomes an empty list and the
  // answer false.
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
  if (count > 0 && ::getgroups(count, groups.data()) == count)
    return std::find(groups.begin(), groups.end(), adminGid) != groups.end();
  return false;
}

// Three outcomes: a path; nullopt with `error` untouched when there is no file; nullopt with
// `error` set when the file is unusable. Callers need `error` to tell the last two apart.
std::optional<fs::path> SystemDefaultSite(std::string& error) {
  const char* override = std::getenv("VORN_CONF");
  // An empty VORN_CONF counts as unset.
  const fs::path file = override && *override ? fs::path(override) : fs::path(kSystemConfigFile);
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return std::nullopt;
  const auto text = ReadRegularFileAt(AT_FDCWD, file.c_str(), kLongestSettings, true);
  if (!text) {
    error = Problem(file, "cannot be read as a file; it should hold a line: site = DIR");
    return std::nullopt;
  }
  std::istringstream in(*text);
  int lineNo = 0;
  std::optional<fs::path> site;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string line = TrimmedLine(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const size_t eq = line.find('=');
    // Blanks around the key are allowed here, and any key but "site" is an error.
    if (eq == std::string::npos || TrimmedLine(line.substr(0, eq)) != "site") {
      error = Problem(file, "line " + std::to_string(lineNo) + ": expected 'site = DIR', not '" + EscapeControlBytes(line) + "'");
      return std::nullopt;
    }
    const fs::path dir = TrimmedLine(line.substr(eq + 1));
    // A relative path would mean a different site in each working directory. An empty value is not
    // absolute either and is refused here.
    if (!dir.is_absolute()) {
      error = Problem(file, "line " + std::to_string(lineNo) + ": the site must be an absolute directory");
      return std::nullopt;
    }
    // The last site line wins, but the lines after it are still checked.
    site = dir;
  }
  if (!site) error = Problem(file, "names no site; it should hold a line: site = DIR");
  return site;
}

// The pointer leads into the shared slot, so it must not be kept across a call of InstallSite.
const Site* CurrentSite() { return InstalledSite() ? &*InstalledSite() : nullptr; }
void InstallSite(std::optional<Site> site) { InstalledSite() = std::move(site); }

// Compares the last path component exactly, case included: "/usr/bin/ls" is looked up as "ls".
bool HostProgramAllowed(std::string_view program) {
  const Site* site = CurrentSite();
  if (!site || !site->settings.lockdown.hostPrograms) return true;
  const std::string name(fs::path(program).filename().string());
  const auto& allowed = site->settings.lockdown.allowedPrograms;
  return std::find(allowed.begin(), allowed.end(), name) != allowed.end();
}

bool DosPromptAllowed() {
  const Site* site = CurrentSite();
  return !site || site->settings.lockdown.dosPrompt;
}

}  // namespace vorn::platform
