// Where PCs and the demo's files are, and the making of a new demo PC.
#include <unistd.h>

#include <cstdlib>

#include "launcher/shipped_files.h"
#include "launcher/launcher.h"
#include "platform/host_process.h"
#include "setup/setup_files.h"

namespace vorn::launcher {
namespace {

// The syntax help source is not among the marks tested here; if it is absent, RefreshShippedFiles
// reports that later.
bool IsDataDirectory(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "pc.ini", ec) && fs::is_regular_file(dir / "site.toml", ec) &&
         fs::is_directory(dir / "c", ec);
}

// The extension is compared in upper case, so autoexec.bat counts as well. The cast to unsigned
// char is needed because toupper is undefined for negative values, which bytes above 127 can be as
// plain char.
bool IsBatchFile(const fs::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".BAT";
}

}  // namespace

// Parents come before their contents in the walk, so a file's directory has been created by the
// time the file is written. Copying stops at the first file that fails and leaves what was already
// copied; BuildInPlaceOf removes that for its callers.
std::string CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return to.string() + ": " + ec.message();
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory()) {
      fs::create_directories(target, ec);
    } else if (it->is_regular_file()) {
      auto data = setup::ReadWholeFile(it->path());
      if (!data) return it->path().string() + ": cannot be read";
      // Files other than batch files are copied byte for byte, since adding carriage returns would
      // damage binary data.
      const std::string failure = setup::WriteWholeFile(target, IsBatchFile(target) ? WithCrLf(*data) : *data, false);
      if (!failure.empty()) return failure;
    }
  }
  return ec ? from.string() + ": " + ec.message() : std::string();
}

// Reads pc.ini back from the PC, because the DOS names of the stubs and shipped files can only be
// resolved through its drives. Both refreshes may find several problems, but only the first is
// returned.
std::string InstallSystemFiles(const fs::path& pc, const fs::path& dataDir) {
  const platform::PcConfigResult config = platform::LoadPcConfig(pc);
  if (!config.errors.empty()) return config.errors.front();
  const std::vector<std::string> problems = RefreshProgramStubs(config.config, StubRefresh::All);
  if (!problems.empty()) return problems.front();
  const std::vector<std::string> shipped = RefreshShippedFiles(config.config, dataDir, ShippedRefresh::All);
  return shipped.empty() ? std::string() : shipped.front();
}

std::string BuildInPlaceOf(const fs::path& directory, const std::function<std::string(const fs::path&)>& build) {
  // Built beside the target and renamed into place, so that a failure leaves nothing
  // half made where it should be.
  const fs::path target = fs::absolute(directory).lexically_normal();
  // A path with a trailing slash has no file name: for /x/pc/ the first parent is /x/pc and the
  // second /x. Without the extra step the build would land inside the target instead of beside it.
  const fs::path parent = target.has_filename() ? target.parent_path() : target.parent_path().parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return parent.string() + ": " + ec.message();
  // Being a sibling keeps the build on the parent's file system, which rename needs. The process
  // ID keeps two simultaneous builds apart, and anything left under the same name is cleared
  // first.
  const fs::path building = parent / ("." + target.filename().string() + ".init-" + std::to_string(::getpid()));
  fs::remove_all(building, ec);
  std::string failure = build(building);
  if (failure.empty()) {
    // An empty directory standing where the new one goes gives way to it.
    if (fs::is_directory(target, ec) && fs::is_empty(target, ec)) fs::remove(target, ec);
    // If the target has gained contents since the caller's check, the rename fails and they stay
    // untouched. The call sets ec anew, so a missing target noted by the tests above is not taken
    // for a failure.
    fs::rename(building, target, ec);
    if (ec) failure = target.string() + ": " + ec.message();
  }
  if (!failure.empty()) fs::remove_all(building, ec);
  return failure;
}

namespace {

// The order matters: the C: tree must exist before site.toml goes into its SHELL directory, the
// site file before CompileSite reads it, and pc.ini before InstallSystemFiles loads it. Nothing is
// cleaned up here on failure, as BuildInPlaceOf removes the whole directory.
std::string BuildPc(const fs::path& dataDir, const fs::path& pc) {
  if (std::string failure = CopyTree(dataDir / "c", pc / "c"); !failure.empty()) return failure;
  std::error_code ec;
  for (const char* drive : {"a", "b"}) {
    fs::create_directories(pc / drive, ec);
    if (ec) return (pc / drive).string() + ": " + ec.message();
  }
  fs::copy_file(dataDir / "pc.ini", pc / "pc.ini", ec);
  if (ec) return (pc / "pc.ini").string() + ": " + ec.message();
  const fs::path site = pc / "c" / "SHELL" / setup::kSiteFileName;
  fs::copy_file(dataDir / "site.toml", site, ec);
  if (ec) return site.string() + ": " + ec.message();

  const setup::SetupOutcome compiled = setup::CompileSite(site);
  if (!compiled.ok) {
    std::string message = "the demo site file does not compile:";
    for (const auto& e : compiled.errors) message += "\n  line " + std::to_string(e.line) + ": " + e.message;
    if (!compiled.failure.empty()) message += "\n  " + compiled.failure;
    return message;
  }
  return InstallSystemFiles(pc, dataDir);
}

}  // namespace

// A relative XDG_DATA_HOME is ignored. With HOME unset or empty the path starts at the current
// directory.
fs::path DefaultPcDirectory() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return fs::path(data) / "vorn" / "pc";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "vorn" / "pc";
}

fs::path FindDataDirectory() {
  std::vector<fs::path> candidates;
  if (const char* dir = std::getenv("VORN_DATA_DIR"); dir && *dir) candidates.emplace_back(dir);
  const fs::path programs = platform::OwnProgramDirectory();
  // Installed: share/vorn of the prefix, found from libexec/vorn where the programs are.
  candidates.push_back((programs / VORN_INSTALLED_DATA_DIR).lexically_normal());
  // The data directory of the source tree this program was built from.
  candidates.emplace_back(VORN_SOURCE_DATA_DIR);
  // The first candidate that passes wins, so VORN_DATA_DIR goes before the others, but a value
  // naming an unsuitable directory falls through to them. An empty path tells callers that none
  // was found.
  for (const fs::path& dir : candidates)
    if (IsDataDirectory(dir)) return dir;
  return {};
}

// A path that cannot be examined counts as taken, so an error never leads to building over
// something unknown.
bool IsFreeForPc(const fs::path& directory) {
  std::error_code ec;
  if (!fs::exists(directory, ec)) return !ec;
  return fs::is_directory(directory, ec) && fs::is_empty(directory, ec) && !ec;
}

std::string InitPc(const fs::path& directory) {
  if (!IsFreeForPc(directory))
    return directory.string() + " already exists and is not empty; an existing PC is never overwritten";
  const fs::path dataDir = FindDataDirectory();
  if (dataDir.empty()) return "the demo PC's files (data/) were not found; set VORN_DATA_DIR";

  return BuildInPlaceOf(directory, [&](const fs::path& building) { return BuildPc(dataDir, building); });
}

}  // namespace vorn::launcher
