/*
 * Turns a site file's text into the shell's configuration files and back, and reads and replaces
 * the host files this takes. When compiling, ReadSiteText delivers checked text, ParseSiteFile a
 * configuration plus the places of its passwords, and CompileSiteTextAs settles the passwords and
 * the blank-menu question before it writes. The PC form replaces two files beside the site file;
 * the shared form fills a new generation directory and points CURRENT at it last. Results come
 * back in a SetupOutcome, whose errors concern lines of the text and whose failure concerns the
 * files.
 */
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
#include "platform/site.h"
#include "services/password_hash.h"
#include "services/password_scrambler.h"
#include "setup/config_files.h"

namespace vorn::setup {
namespace {

// toupper is defined only for unsigned char values and EOF, so each byte is cast first; a plain
// char above 0x7F can be negative.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Described(const fs::path& file, int err) { return file.string() + ": " + std::strerror(err); }

// A bare "SITE.TOM" has an empty parent path, which cannot be listed or opened as a directory, so
// "." takes its place.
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
    // The word counts anywhere after the indentation, in a value or a trailing comment too: title
    // = "password list" gives true. The callers use the answer to narrow permissions, so a
    // needless hit costs no more than a stricter mode and, in CheckSite, a warning.
    if (line.find("password", first) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

fs::path FileInDirectory(const fs::path& directory, const std::string& name) {
  std::error_code ec;
  // With the error_code a missing or unreadable directory yields no entries instead of an
  // exception, so the fallback below is returned. The result may therefore name a file that does
  // not exist. Of two names that differ only in case, the one listed first wins.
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
  mode_t mode = ownerOnly ? 0600 : 0644;
  struct stat old {};
  // A shared-readable file keeps the permissions it already has: one at 0664 stays 0664, and only
  // a new one gets 0644. The mask drops the file type and the set-id bits. Owner-only files skip
  // this and get 0600 whatever they had.
  if (!ownerOnly && ::stat(file.c_str(), &old) == 0) mode = old.st_mode & 0777;
  const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const platform::UniqueFd directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return Described(file, errno);
  if (const int error = platform::ReplaceFileAt(directory.get(), file.filename().string(), data, mode); error != 0)
    return Described(file, error);
  return {};
}

namespace {

// 1,048,576 bytes. Both tests against it use ">", so a file of exactly this length is still
// accepted.
constexpr off_t kLongestSiteFile = 1 << 20;

// The line of a byte offset, counted from 1.
int LineAt(const std::string& text, size_t offset) {
  // Counts the newlines before the offset: in "ab\ncd" offset 4 has one before it, so the answer
  // is 2. The offset must not exceed the text's length.
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The offset of the first byte that does not belong to well-formed UTF-8; npos if none.
size_t FirstBadUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // Turned away before decoding: a continuation byte in lead position (length 0), a sequence cut
    // off by the end of the text, the leads C0 and C1, which could only spell ASCII in two bytes,
    // and leads above F4. The size test also keeps the inner loop within the text.
    if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2) || lead > 0xF4) return i;
    // The shift leaves just the lead's payload bits. For C3 A9 the length is 2, the mask 0x1F and
    // cp starts as 3; the next byte adds 0x29, which gives 0xE9.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Catches what the byte patterns let through: E0 80 80 decodes to 0, too small for three
    // bytes, and ED A0 80 to D800, a surrogate. Four bytes must give 10000 to 10FFFF.
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace

SiteText ReadSiteText(const fs::path& siteFile) {
  SiteText result;
  // Sets the reason and returns the result with text still empty; callers tell success from
  // failure by text alone.
  const auto fail = [&](const std::string& reason) {
    result.failure = siteFile.string() + ": " + reason + "; nothing is read or written";
    return result;
  };
  struct stat info {};
  // lstat examines the name itself, so a link is reported as a link and not as the file it leads
  // to.
  if (::lstat(siteFile.c_str(), &info) != 0) return fail(std::strerror(errno));
  if (S_ISLNK(info.st_mode)) {
    std::error_code ec;
    return fail("is a link to " + fs::read_symlink(siteFile, ec).string() + "; the site file must be a file of its own");
  }
  if (S_ISDIR(info.st_mode)) return fail("is a directory, not a file");
  if (!S_ISREG(info.st_mode)) return fail("is not a plain file (a pipe, a device or a socket)");
  // No following of a link put there meanwhile, and no waiting on a pipe.
  const platform::UniqueFd fd(::open(siteFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fail(std::strerror(errno));
  std::string text;
  int readError = 0;
  // The name may have come to mean something else since lstat, so the type is tested again on the
  // open descriptor, the one that is read.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) readError = EINVAL;
  else if (info.st_size > kLongestSiteFile) {
    return fail("is " + std::to_string(info.st_size) + " bytes long; a site file is at most 1 MB");
  }
  char buffer[65536];
  // A read interrupted by a signal is repeated. The length is tested again as the text grows,
  // because the file can get longer after fstat, and this also bounds the memory used.
  while (readError == 0) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = errno;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > static_cast<size_t>(kLongestSiteFile))
      return fail("is longer than 1 MB, the most a site file may be");
  }
  if (readError) return fail(std::strerror(readError));
  // Tested separately because a NUL is well-formed UTF-8 and FirstBadUtf8 would let it pass.
  if (const size_t nul = text.find('\0'); nul != std::string::npos)
    return fail("holds a NUL byte on line " + std::to_string(LineAt(text, nul)) + ": it is no text file");
  if (const size_t bad = FirstBadUtf8(text); bad != std::string::npos)
    return fail("is not UTF-8 text (line " + std::to_string(LineAt(text, bad)) + "): save it as UTF-8");
  result.text = std::move(text);
  return result;
}

SetupOutcome CheckSite(const fs::path& siteFile) {
  SetupOutcome outcome;
  const SiteText site = ReadSiteText(siteFile);
  if (!site.text) {
    outcome.failure = site.failure;
    return outcome;
  }
  struct stat info {};
  if (MentionsPassword(*site.text) && ::stat(siteFile.c_str(), &info) == 0 && (info.st_mode & 077) &&
      ::chmod(siteFile.c_str(), 0600) == 0)
    outcome.warnings.push_back({0, "the file holds a password: it is now readable by its owner only"});
  SiteParseResult parsed = ParseSiteFile(*site.text);
  outcome.errors = parsed.errors;
  // Inserted in front, so the parser's warnings come first and the one about permissions last.
  outcome.warnings.insert(outcome.warnings.begin(), parsed.warnings.begin(), parsed.warnings.end());
  outcome.ok = parsed.ok();
  return outcome;
}

SetupOutcome CompileSite(const fs::path& siteFile, const PasswordAsker& ask, const Confirmation& confirm, SiteForm form) {
  const SiteText site = ReadSiteText(siteFile);
  if (!site.text) {
    SetupOutcome outcome;
    outcome.failure = site.failure;
    return outcome;
  }
  return CompileSiteTextAs(form, siteFile, *site.text, true, ask, confirm);
}

namespace {

// The generation directory a site's CURRENT names (the site directory itself when none).
fs::path CurrentGenerationOf(const fs::path& siteDirectory) {
  const auto current = ReadWholeFile(siteDirectory / platform::kSiteCurrentFile);
  const std::string name = current ? current->substr(0, current->find_first_of("\r\n")) : std::string();
  return platform::GenerationNumber(name) ? siteDirectory / name : siteDirectory;
}

// The stored passwords of a site: every one kept as a one-way hash. The system password
// only says whether passwords are in force; one that begins with "*" (passwords not in
// force) keeps nothing of what was typed.
std::string HashedSlot(const std::string& stored, bool master, std::string& failure) {
  // Empty means no password and stays empty. A slot that is already a hash is kept, so compiling a
  // site file again does not hash a hash.
  if (stored.empty() || services::IsPasswordHash(stored)) return stored;
  const std::string plain = services::UnscramblePassword(stored);
  // Only the star survives, padded with blanks to kPasswordLength and scrambled rather than
  // hashed, so that it can still be unscrambled and recognised as "not in force".
  if (master && plain.starts_with("*")) return services::ScramblePassword("*" + std::string(kPasswordLength - 1, ' '));
  const auto hash = services::HashPassword(plain);
  if (!hash) failure = "the host cannot make password hashes (crypt with yescrypt)";
  return hash.value_or(std::string());
}

// Converts the system password, then each activity's and its items'. The failure text is set but
// never cleared on the way, so one failed hash is reported even if later ones succeed; the
// configuration is then partly converted and must not be written.
std::string HashAllPasswords(SiteConfig& site) {
  std::string failure;
  site.masterPassword = HashedSlot(site.masterPassword, true, failure);
  for (Activity& activity : site.activities) {
    activity.entry.password = HashedSlot(activity.entry.password, false, failure);
    for (MenuEntry& item : activity.items) item.password = HashedSlot(item.password, false, failure);
  }
  return failure;
}

// An activity below 0 means the system password. Otherwise item 0 is the activity's own entry and
// item n is items[n - 1], so {2, 3} leads to activities[2].items[2]. The indexes are not checked
// here and must come from parsing this same site.
const std::string& SlotOf(const SiteConfig& site, const PasswordRequest& where) {
  if (where.activity < 0) return site.masterPassword;
  const Activity& activity = site.activities[where.activity];
  return (where.item == 0 ? activity.entry : activity.items[where.item - 1]).password;
}

// A new generation of the site's configuration beside the old ones, then CURRENT
// pointed at it in one rename; the two generations before it stay for readers that are
// still reading them. Group members read everything; nobody but the owner writes.
std::string WriteSiteGeneration(const fs::path& siteDirectory, const SiteConfig& site) {
  const platform::UniqueFd dir(::open(siteDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return Described(siteDirectory, errno);
  unsigned newest = 0;
  std::error_code ec;
  // The highest number is taken from the directory and not from CURRENT, so a generation left
  // behind without being named there is not reused. Other names count as 0, and a site without
  // generations starts with number 1.
  for (const auto& entry : fs::directory_iterator(siteDirectory, ec))
    newest = std::max(newest, platform::GenerationNumber(entry.path().filename().string()));
  const std::string name = platform::GenerationName(newest + 1);
  // The mask belongs to the whole process; 027 lets the modes 0750 and 0640 through unchanged. The
  // steps up to its restoring note their failure instead of returning, so the old mask always
  // comes back.
  const mode_t oldMask = ::umask(027);
  std::string failure;
  if (::mkdirat(dir.get(), name.c_str(), 0750) != 0) failure = Described(siteDirectory / name, errno);
  const platform::UniqueFd generation(failure.empty() ? ::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
  if (failure.empty() && !generation) failure = Described(siteDirectory / name, errno);
  for (const auto& [file, data] : {std::pair{std::string(kConfigurationFile), FormatConfigurationFile(site)},
                                   std::pair{std::string(kPasswordFile), FormatPasswordFile(site)},
                                   std::pair{std::string(platform::kSiteSettingsFile), platform::FormatSiteSettings(site.shared)}}) {
    if (!failure.empty()) break;
    if (const int error = platform::ReplaceFileAt(generation.get(), file, data, 0640); error != 0)
      failure = Described(siteDirectory / name / file, error);
  }
  // CURRENT is replaced only after all three files are in place. Until then readers are still led
  // to the previous generation.
  if (failure.empty())
    if (const int error = platform::ReplaceFileAt(dir.get(), platform::kSiteCurrentFile, name + "\n", 0640); error != 0)
      failure = Described(siteDirectory / platform::kSiteCurrentFile, error);
  ::umask(oldMask);
  if (!failure.empty()) {
    fs::remove_all(siteDirectory / name, ec);
    return failure;
  }
  for (const auto& entry : fs::directory_iterator(siteDirectory, ec)) {
    const unsigned number = platform::GenerationNumber(entry.path().filename().string());
    // With 7 just written, newest + 1 is 7 and numbers below 5 are removed, leaving 5, 6 and 7. A
    // directory that cannot be removed does not turn the finished compile into a failure.
    if (number != 0 && number + 2 < newest + 1) fs::remove_all(entry.path(), ec);
  }
  return {};
}

}  // namespace

SetupOutcome CompileSiteText(const fs::path& siteFile, const std::string& text, bool siteFileHoldsText,
                             const PasswordAsker& ask, const Confirmation& confirm) {
  return CompileSiteTextAs(SiteForm::Pc, siteFile, text, siteFileHoldsText, ask, confirm);
}

// Parsing, password questions, confirmation and hashing all come before the first write, so a
// refusal at any of them leaves the contents of every file alone. The site file is written last,
// after the configuration it describes.
SetupOutcome CompileSiteTextAs(SiteForm form, const fs::path& siteFile, const std::string& text, bool siteFileHoldsText,
                               const PasswordAsker& ask, const Confirmation& confirm) {
  SetupOutcome outcome;
  // A site file someone has typed a password into is for its owner only, also when the
  // rest of it still has errors and nothing is compiled.
  if (siteFileHoldsText && MentionsPassword(text)) ::chmod(siteFile.c_str(), 0600);
  SiteParseResult parsed = ParseSiteFile(text);
  outcome.errors = parsed.errors;
  outcome.warnings = parsed.warnings;
  if (!parsed.ok()) return outcome;

  // Passwords asked for, and those typed in, are put into the site file scrambled, so
  // that the file shows none and asks once.
  std::vector<std::pair<const PasswordRequest*, std::string>> replacements;
  for (const TypedPassword& typed : parsed.typedPasswords)
    if (!typed.scrambled.empty()) replacements.emplace_back(&typed.where, ScrambledPasswordLine(typed.scrambled));
  for (const PasswordRequest& request : parsed.passwordRequests) {
    // Without an asker each request counts as unanswered. The loop goes on after a problem, so one
    // run reports every password that failed.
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

  const fs::path home = DirectoryOf(siteFile);
  // Only a blank site is compared with what exists. For a shared site the count comes from the
  // generation now in use. A count of 0, also given for an unreadable configuration, means nothing
  // would be lost and no question is put.
  const int before = parsed.blank ? ConfiguredActivityCount(form == SiteForm::Shared ? CurrentGenerationOf(home) : home) : 0;
  if (before > 0) {
    const std::string question = "The site file is empty (or only comments), but the menu has " +
                                 std::to_string(before) + " activities. Replace it by an empty menu?";
    // A missing confirm counts as "no", so a run that cannot ask keeps the old menu.
    if (!confirm || !confirm(question)) {
      outcome.failure = "The site file is empty (or only comments): the configuration with " + std::to_string(before) +
                        " activities is kept.";
      return outcome;
    }
  }

  // From the end of the text backwards, so that an earlier replacement never moves the
  // place of a later one on the same line.
  std::sort(replacements.begin(), replacements.end(), [](const auto& a, const auto& b) {
    return std::pair{a.first->line, a.first->column} > std::pair{b.first->line, b.first->column};
  });
  if (form == SiteForm::Shared) {
    // Every password becomes a hash, in the files and in the site file alike.
    outcome.failure = HashAllPasswords(parsed.config);
    if (!outcome.failure.empty()) return outcome;
    // The scrambled forms collected above give way to the hashes now in the configuration. An
    // empty slot keeps its ask_password = false.
    for (auto& [request, replacement] : replacements)
      if (!SlotOf(parsed.config, *request).empty()) replacement = ScrambledPasswordLine(SlotOf(parsed.config, *request));
    for (const TypedPassword& scrambled : parsed.scrambledPasswords)
      replacements.emplace_back(&scrambled.where, ScrambledPasswordLine(SlotOf(parsed.config, scrambled.where)));
    // Sorted again because the passwords that were already scrambled in the text have been
    // appended at the end, out of order.
    std::sort(replacements.begin(), replacements.end(), [](const auto& a, const auto& b) {
      return std::pair{a.first->line, a.first->column} > std::pair{b.first->line, b.first->column};
    });
  }
  std::string updated = text;
  for (const auto& [request, replacement] : replacements) updated = ReplaceAskedPassword(updated, *request, replacement);

  if (form == SiteForm::Shared) {
    outcome.failure = WriteSiteGeneration(home, parsed.config);
    if (!outcome.failure.empty()) return outcome;
  } else for (const auto& [name, data] : {std::pair{kConfigurationFile, FormatConfigurationFile(parsed.config)},
                                   std::pair{kPasswordFile, FormatPasswordFile(parsed.config)}}) {
    outcome.failure = WriteWholeFile(FileInDirectory(home, name), data, true);
    if (!outcome.failure.empty()) return outcome;
  }
  // A site file that already holds exactly this text is not rewritten. When the text came from
  // elsewhere, such as an edited copy, it is written even if unchanged.
  if (updated != text || !siteFileHoldsText) {
    outcome.failure = WriteWholeFile(siteFile, updated, MentionsPassword(updated) || parsed.config.holdsPasswords());
    if (!outcome.failure.empty()) return outcome;
  }
  outcome.ok = true;
  return outcome;
}

std::optional<std::string> DecompiledSiteText(const fs::path& home, std::string& failure) {
  const fs::path s001 = FileInDirectory(home, kConfigurationFile);
  const auto configuration = ReadWholeFile(s001);
  if (!configuration) {
    failure = Described(s001, errno ? errno : ENOENT);
    return std::nullopt;
  }
  // A missing password file is no failure; the configuration is then parsed with empty password
  // data.
  const std::string passwords = ReadWholeFile(FileInDirectory(home, kPasswordFile)).value_or("");
  try {
    return FormatSiteFile(ParseConfigurationFiles(*configuration, passwords));
  } catch (const platform::DosException& e) {
    failure = s001.string() + ": " + e.what() + " (the file is incomplete)";
    return std::nullopt;
  }
}

// The new text is produced in full before the old site file is touched, so a damaged configuration
// leaves both it and the backup alone. If the backup cannot be written, the site file is not
// replaced.
SetupOutcome DecompileSite(const fs::path& siteFile) {
  SetupOutcome outcome;
  const auto text = DecompiledSiteText(DirectoryOf(siteFile), outcome.failure);
  if (!text) return outcome;
  std::error_code ec;
  if (fs::exists(siteFile, ec)) {
    fs::path backup = siteFile;
    backup.replace_extension(".BAK");
    if (auto old = ReadWholeFile(siteFile)) {
      outcome.failure = WriteWholeFile(backup, *old, true);
      if (!outcome.failure.empty()) return outcome;
    }
  }
  outcome.failure = WriteWholeFile(siteFile, *text, MentionsPassword(*text));
  outcome.ok = outcome.failure.empty();
  return outcome;
}

int ActivityCount(const SiteConfig& site) {
  // Only the first kConfiguredActivities entries are looked at; activities must hold at least that
  // many. An entry without a title counts as not configured.
  return static_cast<int>(std::count_if(site.activities.begin(), site.activities.begin() + kConfiguredActivities,
                                        [](const Activity& a) { return !a.entry.title.empty(); }));
}

int ConfiguredActivityCount(const fs::path& homeDirectory) {
  const auto configuration = ReadWholeFile(FileInDirectory(homeDirectory, kConfigurationFile));
  if (!configuration) return 0;
  try {
    // Titles are all that is counted, so the password file is not read. Damaged data counts as no
    // activities, the same as a missing file.
    return ActivityCount(ParseConfigurationFiles(*configuration, ""));
  } catch (const platform::DosException&) {
    return 0;
  }
}

bool HasConfiguration(const fs::path& homeDirectory) {
  const auto configuration = ReadWholeFile(FileInDirectory(homeDirectory, kConfigurationFile));
  if (!configuration) return false;
  try {
    // A file that parses but has this option empty counts as no configuration, and so does one
    // that is missing or damaged.
    return !ParseConfigurationFiles(*configuration, "").options[kHeaderForeground].empty();
  } catch (const platform::DosException&) {
    return false;
  }
}

}  // namespace vorn::setup
