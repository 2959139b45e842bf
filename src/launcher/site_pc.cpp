// A site and the PCs of its users: making a site, and each user's own PC of it.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "launcher/launcher.h"
#include "platform/diagnostic_text.h"
#include "platform/fd_io.h"
#include "platform/site.h"
#include "setup/setup_files.h"
#include "setup/setup_program.h"

namespace vorn::launcher {
namespace {

// The process's file mode mask for the time of one piece of work.
class FileMask {
 public:
  explicit FileMask(mode_t mask) : old_(::umask(mask)) {}
  ~FileMask() { ::umask(old_); }
  FileMask(const FileMask&) = delete;
  FileMask& operator=(const FileMask&) = delete;

 private:
  mode_t old_;
};

std::string Described(const fs::path& file, int error) { return file.string() + ": " + std::strerror(error); }

// The demo's site file as a site starts with it: the activity log on, for every launch.
std::string SiteFileText(const std::string& demo) {
  std::string text = demo;
  for (const auto& [off, on] : {std::pair<std::string, std::string>{"activity_log = false", "activity_log = true "},
                                {"log_non_identified = false", "log_non_identified = true "}})
    if (const size_t at = text.find(off); at != std::string::npos) text.replace(at, off.size(), on);
  return text;
}

// Hands every file of the new site to the site's group, and lets new files in its
// directories take that group (the set-group-ID bit), so that later generations are
// the group's to read too.
std::string GiveToGroup(const fs::path& root, gid_t group) {
  std::error_code ec;
  auto give = [&](const fs::path& path, bool directory) -> std::string {
    if (::lchown(path.c_str(), static_cast<uid_t>(-1), group) != 0) return Described(path, errno);
    struct stat st {};
    if (directory && ::stat(path.c_str(), &st) == 0 && ::chmod(path.c_str(), (st.st_mode & 07777) | S_ISGID) != 0)
      return Described(path, errno);
    return {};
  };
  if (std::string failure = give(root, true); !failure.empty()) return failure;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (std::string failure = give(it->path(), it->is_directory()); !failure.empty()) return failure;
  return ec ? Described(root, ec.value()) : std::string();
}

// The site's one activity log: every member of the group appends to it, nobody else
// reads it. (That no member can cut what others wrote takes the file system's
// append-only attribute, which only root sets: chattr +a; the README says so.)
std::string MakeSiteLog(const fs::path& site) {
  const fs::path log = site / platform::kSiteLogFile;
  const platform::UniqueFd fd(::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660));
  if (!fd || ::fchmod(fd.get(), 0660) != 0) return Described(log, errno);
  return {};
}

std::string BuildSite(const fs::path& dataDir, const fs::path& site, std::optional<gid_t> group) {
  const FileMask mask(027);
  std::error_code ec;
  fs::create_directory(site, ec);
  if (ec) return Described(site, ec.value());
  if (std::string failure = CopyTree(dataDir / "c", site / platform::kSiteTemplateDirectory); !failure.empty()) return failure;
  const auto demo = setup::ReadWholeFile(dataDir / "site.toml");
  if (!demo) return Described(dataDir / "site.toml", errno ? errno : ENOENT);
  const platform::UniqueFd dir(::open(site.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return Described(site, errno);
  if (const int error = platform::ReplaceFileAt(dir.get(), platform::kSiteFileName, SiteFileText(*demo), 0640); error != 0)
    return Described(site / platform::kSiteFileName, error);
  if (std::string failure = MakeSiteLog(site); !failure.empty()) return failure;
  if (group)
    if (std::string failure = GiveToGroup(site, *group); !failure.empty()) return failure;
  const setup::SetupOutcome compiled = setup::CompileSite(site / platform::kSiteFileName, {}, {}, setup::SiteForm::Shared);
  if (!compiled.ok) {
    std::string message = "the demo site file does not compile:";
    for (const auto& e : compiled.errors) message += "\n  line " + std::to_string(e.line) + ": " + e.message;
    if (!compiled.failure.empty()) message += "\n  " + compiled.failure;
    return message;
  }
  return {};
}

// pc.ini of a user's PC of the site: C: theirs, the diskettes, the printer file, and the
// site (whose directory becomes drive S:).
std::string UserPcIni(const fs::path& site) {
  return "; A user's PC of the site " + site.string() +
         ".\n[drives]\nC = c\nA = a\nB = b\n[removable]\nA = yes\nB = yes\n[printer]\nfile = printer.txt\n"
         "[site]\ndirectory = " + site.string() + "\n";
}

std::string BuildUserPc(const fs::path& site, const fs::path& pc) {
  const FileMask mask(077);  // the user's own: nobody else reads it
  std::error_code ec;
  fs::create_directory(pc, ec);
  if (ec) return Described(pc, ec.value());
  if (std::string failure = CopyTree(site / platform::kSiteTemplateDirectory, pc / "c"); !failure.empty()) return failure;
  for (const char* drive : {"a", "b"}) {
    fs::create_directories(pc / drive, ec);
    if (ec) return Described(pc / drive, ec.value());
  }
  if (std::string failure = setup::WriteWholeFile(pc / "pc.ini", UserPcIni(site), true); !failure.empty()) return failure;
  return InstallSystemFiles(pc, FindDataDirectory());
}

// The PC names the site again when its pc.ini no longer does (a [site] section edited
// away or pointed elsewhere): the rest of pc.ini stays as the user has it.
std::string RenameSiteInPcIni(const fs::path& pc, const fs::path& site) {
  const auto text = setup::ReadWholeFile(pc / "pc.ini");
  if (!text) return Described(pc / "pc.ini", errno ? errno : ENOENT);
  std::string kept;
  bool inSite = false;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    end = end == std::string::npos ? text->size() : end + 1;
    const std::string line = text->substr(start, end - start);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '[') {
      std::string name = line.substr(first);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      inSite = name.rfind("[site]", 0) == 0;
    }
    if (!inSite) kept += line;
    start = end;
  }
  if (!kept.empty() && kept.back() != '\n') kept += '\n';
  kept += "[site]\ndirectory = " + site.string() + "\n";
  return setup::WriteWholeFile(pc / "pc.ini", kept, true);
}

}  // namespace

std::string InitSite(const fs::path& directory, const std::string& groupName) {
  if (!IsFreeForPc(directory))
    return directory.string() + " already exists and is not empty; an existing site is never overwritten";
  const fs::path dataDir = FindDataDirectory();
  if (dataDir.empty()) return "the demo site's files (data/) were not found; set VORN_DATA_DIR";
  std::optional<gid_t> group;
  if (!groupName.empty()) {
    const struct group* found = ::getgrnam(groupName.c_str());
    if (!found) return "there is no Unix group " + platform::EscapeControlBytes(groupName) + " (make it with groupadd)";
    group = found->gr_gid;
  }
  return BuildInPlaceOf(directory, [&](const fs::path& building) { return BuildSite(dataDir, building, group); });
}

fs::path SitePcDirectory(const fs::path& siteDirectory) {
  // The site's whole path in the name, so that two sites of the same name stay apart.
  std::string name;
  for (char c : fs::absolute(siteDirectory).lexically_normal().string())
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
  while (!name.empty() && name.front() == '_') name.erase(name.begin());
  return DefaultPcDirectory().parent_path() / "sites" / (name.empty() ? "site" : name);
}

std::string PrepareSitePc(const fs::path& siteDirectory, const fs::path& pc) {
  const platform::LoadedSite loaded = platform::LoadSite(siteDirectory);
  if (!loaded.site) return loaded.error;
  const fs::path& site = loaded.site->directory;
  if (IsFreeForPc(pc)) return BuildInPlaceOf(pc, [&](const fs::path& building) { return BuildUserPc(site, building); });
  const platform::PcConfigResult config = platform::LoadPcConfig(pc);
  if (config.config.site && config.config.site->directory == site) return {};
  return RenameSiteInPcIni(pc, site);
}

int CheckSiteFile(const fs::path& siteDirectory, const std::optional<fs::path>& file) {
  return setup::RunSetupForm("--check", file.value_or(siteDirectory / platform::kSiteFileName), setup::SiteForm::Shared);
}

int CompileSharedSite(const fs::path& siteDirectory) {
  std::error_code ec;
  if (!fs::is_directory(siteDirectory, ec)) {
    std::cerr << "vorn: " << platform::EscapeControlBytes(siteDirectory.string())
              << ": no such site directory (make one with vorn --init-site DIR)\n";
    return 1;
  }
  // A site that loads names its administrators; a half-made one is its owner's to mend.
  const platform::LoadedSite loaded = platform::LoadSite(siteDirectory);
  if (loaded.site && !platform::IsSiteAdministrator(*loaded.site)) {
    std::cerr << "vorn: only the site's administrators change its configuration\n";
    return 1;
  }
  return setup::RunSetupForm("--compile", siteDirectory / platform::kSiteFileName, setup::SiteForm::Shared);
}

}  // namespace vorn::launcher
