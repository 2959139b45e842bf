/*
 * Writes the launcher batch file and the compiled help file to a PC's drives, resolving their DOS
 * names through the configured drives. Each file's wanted bytes are prepared first, then handed to
 * one routine that either writes them outright or replaces only a copy whose size and digest match
 * a listed earlier version. Problems are collected as text, so trouble with one file does not stop
 * the other.
 */
#include "launcher/shipped_files.h"

#include <algorithm>
#include <optional>

#include "launcher/help_file.h"
#include "platform/drives.h"
#include "setup/setup_files.h"

namespace vorn::launcher {
namespace {

// A shipped file is small; anything larger is not one of ours.
constexpr uintmax_t kShippedFileLimit = 64 * 1024;

// Size and digest are of the bytes as installed, line ends included: the 28 below is 4 + 10 + 10 +
// 4 for four lines ending in CR LF.
struct Version {
  size_t size;
  uint64_t digest;
};

// What earlier builds wrote. Add the version a change replaces (its size and digest).
const std::vector<Version> kEarlierLaunchers = {
    {28, 0xc18032abd089bb6dull},  // "C:", "CD\SHELL", "VN5-R000", "00": no ECHO OFF
};
// While this is empty no standing help file matches, so an upgrade leaves it alone.
const std::vector<Version> kEarlierHelpFiles = {};

bool IsEarlierVersion(const std::string& bytes, const std::vector<Version>& earlier) {
  const uint64_t digest = ShippedDigest(bytes);
  return std::any_of(earlier.begin(), earlier.end(),
                     [&](const Version& v) { return v.size == bytes.size() && v.digest == digest; });
}

std::string Refresh(const platform::Drives& drives, const std::string& dosName, const std::string& bytes,
                    const std::vector<Version>& earlier, ShippedRefresh refresh) {
  const platform::ResolvedPath where = drives.resolve(dosName);
  const bool upgrade = refresh == ShippedRefresh::EarlierVersionsOnly;
  if (where.error != platform::DosError::None)
    return upgrade ? std::string() : dosName + ": " + platform::DosErrorMessage(where.error);
  if (upgrade) {
    std::error_code ec;
    // If the size cannot be read, file_size gives the largest uintmax_t, which also exceeds the
    // limit.
    if (!std::filesystem::is_regular_file(where.host, ec) ||
        std::filesystem::file_size(where.host, ec) > kShippedFileLimit)
      return {};
    const std::optional<std::string> standing = setup::ReadWholeFile(where.host);
    // Returning early when the bytes already match avoids rewriting a current file on every boot.
    if (!standing || *standing == bytes || !IsEarlierVersion(*standing, earlier)) return {};
  }
  return setup::WriteWholeFile(where.host, bytes, false);
}

}  // namespace

// Adds a CR only where none precedes the LF, so converting twice changes nothing: "a\nb\r\n"
// becomes "a\r\nb\r\n".
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The product wraps modulo 2^64 by design. Changing this calculation would invalidate the digests
// listed above.
uint64_t ShippedDigest(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

std::vector<std::string> RefreshShippedFiles(const platform::PcConfig& config, const std::filesystem::path& dataDirectory,
                                             ShippedRefresh refresh) {
  platform::Drives drives;
  drives.configure(config.drives);
  std::vector<std::string> problems;
  auto note = [&](const std::string& problem) {
    if (!problem.empty()) problems.push_back(problem);
  };

  const std::filesystem::path launcherSource = dataDirectory / "c" / "SYS" / "VORN.BAT";
  if (const auto launcher = setup::ReadWholeFile(launcherSource))
    note(Refresh(drives, "C:\\SYS\\VORN.BAT", WithCrLf(*launcher), kEarlierLaunchers, refresh));
  else
    note(launcherSource.string() + ": cannot be read");

  std::string system = config.systemDirectory;
  if (system.empty() || system.back() != '\\') system += '\\';
  const std::filesystem::path helpSource = dataDirectory / kHelpSourceName;
  const auto source = setup::ReadWholeFile(helpSource);
  if (!source) {
    note(helpSource.string() + ": cannot be read");
    return problems;
  }
  // A source that does not compile is reported and the PC's help file is left as it stands.
  const CompiledHelp help = CompileHelpFile(*source);
  if (!help.error.empty())
    note(helpSource.string() + ": " + help.error);
  else
    note(Refresh(drives, system + "VN5-H001", help.bytes, kEarlierHelpFiles, refresh));
  return problems;
}

}  // namespace vorn::launcher
