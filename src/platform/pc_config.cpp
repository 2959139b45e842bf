#include "platform/pc_config.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/diagnostic_text.h"
#include "platform/fd_io.h"
#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::platform {
namespace {

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// A value may be written in double quotes to keep blanks at its ends.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

bool ParseYesNo(const std::string& v, bool& out) {
  std::string u = UpperAscii(v);
  if (u == "YES" || u == "TRUE" || u == "ON" || u == "1") out = true;
  else if (u == "NO" || u == "FALSE" || u == "OFF" || u == "0") out = false;
  else return false;
  return true;
}

bool ParseLetter(const std::string& key, char& letter) {
  std::string k = UpperAscii(key);
  if (k.size() == 2 && k[1] == ':') k.pop_back();
  if (k.size() != 1 || k[0] < 'A' || k[0] > 'Z') return false;
  letter = k[0];
  return true;
}

}  // namespace

PcConfigResult LoadPcConfig(const std::filesystem::path& pcDirectory) {
  PcConfigResult result;
  PcConfig& config = result.config;
  std::error_code ec;
  config.pcDirectory = std::filesystem::absolute(pcDirectory, ec);
  if (ec) config.pcDirectory = pcDirectory;
  std::filesystem::path file = config.pcDirectory / "pc.ini";
  // A regular file of a sane size: a FIFO or device of that name is never waited for.
  std::optional<std::string> text = ReadRegularFileAt(AT_FDCWD, file.c_str(), 1 << 20, true);
  if (!text) {
    result.errors.push_back("pc.ini: cannot be read in " + config.pcDirectory.string());
    return result;
  }
  std::istringstream in(*text);

  auto error = [&](int line, const std::string& text) {
    result.errors.push_back("pc.ini line " + std::to_string(line) + ": " + EscapeControlBytes(text));
  };
  auto hostPath = [&](const std::string& v) {
    std::filesystem::path p(v);
    return (p.is_absolute() ? p : config.pcDirectory / p).lexically_normal();
  };

  std::string section;
  std::set<std::string> seenKeys;
  std::vector<std::pair<char, int>> removable;  // letter, line
  std::optional<std::filesystem::path> siteDirectory;
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        error(lineNo, "section header without closing ']'");
        section = "?";
        continue;
      }
      section = UpperAscii(Trim(line.substr(1, line.size() - 2)));
      if (section != "DRIVES" && section != "REMOVABLE" && section != "PRINTER" && section != "SOUND" &&
          section != "SYSTEM" && section != "SITE") {
        error(lineNo, "unknown section [" + Trim(line.substr(1, line.size() - 2)) + "]");
        section = "?";
      }
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error(lineNo, "expected 'key = value'");
      continue;
    }
    std::string key = Trim(line.substr(0, eq));
    std::string value = Unquote(Trim(line.substr(eq + 1)));
    if (section == "?") continue;  // already reported
    if (section.empty()) {
      error(lineNo, "'" + key + "' outside of any section");
      continue;
    }
    std::string upperKey = UpperAscii(key);
    if (!seenKeys.insert(section + "/" + upperKey).second) {
      char letter;
      if (section == "DRIVES" && ParseLetter(key, letter))
        error(lineNo, std::string("drive ") + letter + ": is mapped twice");
      else
        error(lineNo, "'" + key + "' given twice in [" + UpperAscii(section) + "]");
      continue;
    }

    if (section == "DRIVES" || section == "REMOVABLE") {
      char letter;
      if (!ParseLetter(key, letter)) {
        error(lineNo, "'" + key + "' is not a drive letter");
        continue;
      }
      if (section == "DRIVES") {
        if (value.empty()) {
          error(lineNo, std::string("drive ") + letter + ": has no directory");
          continue;
        }
        config.drives.push_back(DriveConfig{letter, hostPath(value), false});
      } else {
        bool yes = false;
        if (!ParseYesNo(value, yes)) error(lineNo, "expected yes or no, not '" + value + "'");
        else if (yes) removable.emplace_back(letter, lineNo);
      }
    } else if (section == "PRINTER") {
      if (upperKey == "FILE") config.printerFile = value.empty() ? std::string() : hostPath(value).string();
      else if (upperKey == "COMMAND") config.printerCommand = value;
      else error(lineNo, "unknown key '" + key + "' in [printer] (file or command)");
    } else if (section == "SOUND") {
      if (upperKey != "ENABLED") error(lineNo, "unknown key '" + key + "' in [sound] (enabled)");
      else if (!ParseYesNo(value, config.soundEnabled)) error(lineNo, "expected yes or no, not '" + value + "'");
    } else if (section == "SYSTEM") {
      if (upperKey != "DIRECTORY") {
        error(lineNo, "unknown key '" + key + "' in [system] (directory)");
      } else if (value.size() < 3 || value[1] != ':' || value[2] != '\\' ||
                 !ParseLetter(value.substr(0, 1), value[0])) {
        error(lineNo, "system directory must be a DOS path such as C:\\SYS, not '" + value + "'");
      } else {
        config.systemDirectory = UpperAscii(value);
      }
    } else if (section == "SITE") {
      if (upperKey != "DIRECTORY") error(lineNo, "unknown key '" + key + "' in [site] (directory)");
      else siteDirectory = hostPath(value);
    }
  }
  if (in.bad()) result.errors.push_back("pc.ini: read error");

  for (auto [letter, line] : removable) {
    bool mapped = false;
    for (auto& d : config.drives)
      if (d.letter == letter) {
        d.removable = true;
        mapped = true;
      }
    if (!mapped) error(line, std::string("drive ") + letter + ": is not mapped in [drives]");
  }
  if (siteDirectory) {
    // The site's own drive: its configuration and log, never another directory.
    LoadedSite loaded = LoadSite(*siteDirectory);
    if (!loaded.site) result.errors.push_back(loaded.error);
    config.drives.erase(std::remove_if(config.drives.begin(), config.drives.end(),
                                       [](const DriveConfig& d) { return d.letter == kSiteDrive; }),
                        config.drives.end());
    if (loaded.site) config.drives.push_back(DriveConfig{kSiteDrive, loaded.site->directory, false});
    config.site = std::move(loaded.site);
  }
  if (!config.printerFile.empty() && !config.printerCommand.empty())
    result.errors.push_back("pc.ini: [printer] names both a file and a command; give one");
  return result;
}

std::optional<PcConfig> LoadConfigOfThisPc(const char* programName) {
  const char* pc = std::getenv(kPcVariable);
  if (pc == nullptr || *pc == '\0') {
    std::fprintf(stderr, "%s: not running on a DOS VORN PC (%s is not set); start it with vorn\n", programName,
                 kPcVariable);
    return std::nullopt;
  }
  PcConfigResult loaded = LoadPcConfig(pc);
  if (!loaded.errors.empty()) {
    for (const std::string& error : loaded.errors) std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return std::nullopt;
  }
  return std::move(loaded.config);
}

}  // namespace vorn::platform
