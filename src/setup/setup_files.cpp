#include "setup/setup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/dos_error.h"
#include "platform/fd_io.h"
#include "setup/config_files.h"

namespace vorn::setup {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Described(const fs::path& file, int err) { return file.string() + ": " + std::strerror(err); }

fs::path DirectoryOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A line that is not a comment and names a password key (password, ask_password,
// password_scrambled), whatever else is wrong with the file.
bool MentionsPassword(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (line.find("password", first) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

fs::path FileInDirectory(const fs::path& directory, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(directory, ec))
    if (Upper(entry.path().filename().string()) == Upper(name)) return entry.path();
  return directory / Upper(name);
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  // A regular file only: a FIFO or device of that name is never waited for.
  errno = 0;
  auto text = platform::ReadRegularFileAt(AT_FDCWD, file.c_str(), 16u << 20, true);
  if (!text && errno == 0) errno = EINVAL;
  return text;
}

std::string WriteWholeFile(const fs::path& file, const std::string& data, bool ownerOnly) {
  // Written beside the file and renamed over it: a full disk or a crash leaves the
  // old file as it was. A file meant for the owner only is never readable by others,
  // not even for a moment.
  const fs::path temporary = file.string() + ".new";
  mode_t mode = ownerOnly ? 0600 : 0644;
  struct stat old {};
  if (!ownerOnly && ::stat(file.c_str(), &old) == 0) mode = old.st_mode & 0777;
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) return Described(file, errno);
  bool ok = platform::WriteAllBytes(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int renameErr = ok ? errno : err;
    ::unlink(temporary.c_str());
    return Described(file, renameErr ? renameErr : EIO);
  }
  return {};
}

SetupOutcome CheckSite(const fs::path& siteFile) {
  SetupOutcome outcome;
  const auto text = ReadWholeFile(siteFile);
  if (!text) {
    outcome.failure = Described(siteFile, errno ? errno : ENOENT);
    return outcome;
  }
  SiteParseResult parsed = ParseSiteFile(*text);
  outcome.errors = parsed.errors;
  outcome.warnings = parsed.warnings;
  outcome.ok = parsed.ok();
  return outcome;
}

SetupOutcome CompileSite(const fs::path& siteFile, const PasswordAsker& ask) {
  SetupOutcome outcome;
  auto text = ReadWholeFile(siteFile);
  if (!text) {
    outcome.failure = Described(siteFile, errno ? errno : ENOENT);
    return outcome;
  }
  // A site file someone has typed a password into is for its owner only, also when the
  // rest of it still has errors and nothing is compiled.
  if (MentionsPassword(*text)) ::chmod(siteFile.c_str(), 0600);
  SiteParseResult parsed = ParseSiteFile(*text);
  outcome.errors = parsed.errors;
  outcome.warnings = parsed.warnings;
  if (!parsed.ok()) return outcome;

  // Passwords asked for are put into the site file scrambled, so that they are asked once.
  // The replacements are made from the end of the file backwards, so that an earlier one
  // never moves the place of a later one on the same line.
  std::vector<std::pair<const PasswordRequest*, std::string>> replacements;
  for (const PasswordRequest& request : parsed.passwordRequests) {
    std::optional<std::string> plain = ask ? ask(request.label) : std::nullopt;
    if (!plain) {
      outcome.errors.push_back({request.line, "no password was typed for " + request.label});
      continue;
    }
    const std::string problem = CheckPlainPassword(*plain);
    const std::string scrambled = problem.empty() ? ScrambledForFiles(*plain) : std::string();
    std::fill(plain->begin(), plain->end(), '\0');  // the plain text goes no further
    if (!problem.empty()) {
      outcome.errors.push_back({request.line, "password of " + request.label + ": " + problem});
      continue;
    }
    SetPassword(parsed.config, request, scrambled);
    replacements.emplace_back(&request,
                              scrambled.empty() ? std::string("ask_password = false") : ScrambledPasswordLine(scrambled));
  }
  if (!outcome.errors.empty()) return outcome;
  std::sort(replacements.begin(), replacements.end(), [](const auto& a, const auto& b) {
    return std::pair{a.first->line, a.first->column} > std::pair{b.first->line, b.first->column};
  });
  std::string updated = *text;
  for (const auto& [request, replacement] : replacements) updated = ReplaceAskedPassword(updated, *request, replacement);

  const fs::path home = DirectoryOf(siteFile);
  for (const auto& [name, data] : {std::pair{kConfigurationFile, FormatConfigurationFile(parsed.config)},
                                   std::pair{kPasswordFile, FormatPasswordFile(parsed.config)}}) {
    outcome.failure = WriteWholeFile(FileInDirectory(home, name), data, true);
    if (!outcome.failure.empty()) return outcome;
  }
  if (updated != *text) {
    outcome.failure = WriteWholeFile(siteFile, updated, true);
    if (!outcome.failure.empty()) return outcome;
  }
  outcome.ok = true;
  return outcome;
}

SetupOutcome DecompileSite(const fs::path& siteFile) {
  SetupOutcome outcome;
  const fs::path home = DirectoryOf(siteFile);
  const fs::path s001 = FileInDirectory(home, kConfigurationFile);
  const auto configuration = ReadWholeFile(s001);
  if (!configuration) {
    outcome.failure = Described(s001, errno ? errno : ENOENT);
    return outcome;
  }
  const std::string passwords = ReadWholeFile(FileInDirectory(home, kPasswordFile)).value_or("");
  SiteConfig site;
  try {
    site = ParseConfigurationFiles(*configuration, passwords);
  } catch (const platform::DosException& e) {
    outcome.failure = s001.string() + ": " + e.what() + " (the file is incomplete)";
    return outcome;
  }
  std::error_code ec;
  if (fs::exists(siteFile, ec)) {
    fs::path backup = siteFile;
    backup.replace_extension(".BAK");
    if (auto old = ReadWholeFile(siteFile)) {
      outcome.failure = WriteWholeFile(backup, *old, true);
      if (!outcome.failure.empty()) return outcome;
    }
  }
  outcome.failure = WriteWholeFile(siteFile, FormatSiteFile(site), site.holdsPasswords());
  outcome.ok = outcome.failure.empty();
  return outcome;
}

bool HasConfiguration(const fs::path& homeDirectory) {
  const auto configuration = ReadWholeFile(FileInDirectory(homeDirectory, kConfigurationFile));
  if (!configuration) return false;
  try {
    return !ParseConfigurationFiles(*configuration, "").options[kHeaderForeground].empty();
  } catch (const platform::DosException&) {
    return false;
  }
}

}  // namespace vorn::setup
