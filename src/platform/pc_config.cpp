#include "platform/pc_config.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/config_text.h"
#include "platform/diagnostic_text.h"
#include "platform/fd_io.h"
#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::platform {
namespace {

// A value may be written in double quotes to keep blanks at its ends.
std::string Unquote(const std::string& v) {
  // Callers trim first, so the quotes must be the outermost characters: '" a "' gives ' a '. A
  // lone quote is too short to be a pair and stays.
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

// Takes a letter in either case, with or without a colon: "c:" becomes "C:", then "C". On failure
// the output is left untouched.
bool ParseLetter(const std::string& key, char& letter) {
  std::string k = UpperAscii(key);
  if (k.size() == 2 && k[1] == ':') k.pop_back();
  if (k.size() != 1 || k[0] < 'A' || k[0] > 'Z') return false;
  letter = k[0];
  return true;
}

// Reads pc.ini line by line into a PcConfig; every line it cannot take is reported with
// its number and nothing else is lost.
class PcIniReader {
 public:
  explicit PcIniReader(PcConfigResult& result) : result_(result), config_(result.config) {}

  void line(const std::string& raw) {
    ++lineNo_;
    std::string line = TrimmedLine(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') return;
    if (line.front() == '[')
      sectionHeader(line);
    else
      entry(line);
  }

  // What only the whole file shows: removable drives must be mapped, the printer is one.
  void finish() {
    for (auto [letter, line] : removable_) {
      bool mapped = false;
      for (auto& d : config_.drives)
        if (d.letter == letter) {
          d.removable = true;
          mapped = true;
        }
      if (!mapped) error(line, std::string("drive ") + letter + ": is not mapped in [drives]");
    }
    if (!config_.printerFile.empty() && !config_.printerCommand.empty())
      result_.errors.push_back("pc.ini: [printer] names both a file and a command; give one");
    if (siteDirectory_) takeSite(*siteDirectory_);
  }

 private:
  void error(int line, const std::string& text) {
    result_.errors.push_back("pc.ini line " + std::to_string(line) + ": " + EscapeControlBytes(text));
  }
  void error(const std::string& text) { error(lineNo_, text); }

  std::filesystem::path hostPath(const std::string& v) const {
    std::filesystem::path p(v);
    return (p.is_absolute() ? p : config_.pcDirectory / p).lexically_normal();
  }

  // "[name]": the section the next entries belong to; "?" after a bad one, whose
  // key = value lines are then passed over (the header was reported).
  void sectionHeader(const std::string& line) {
    if (line.back() != ']') {
      error("section header without closing ']'");
      section_ = "?";
      return;
    }
    section_ = UpperAscii(TrimmedLine(line.substr(1, line.size() - 2)));
    if (section_ != "DRIVES" && section_ != "REMOVABLE" && section_ != "PRINTER" && section_ != "SOUND" &&
        section_ != "SYSTEM" && section_ != "SITE") {
      error("unknown section [" + TrimmedLine(line.substr(1, line.size() - 2)) + "]");
      section_ = "?";
    }
  }

  // "key = value" in the current section, each key once.
  void entry(const std::string& line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error("expected 'key = value'");
      return;
    }
    std::string key = TrimmedLine(line.substr(0, eq));
    std::string value = Unquote(TrimmedLine(line.substr(eq + 1)));
    if (section_ == "?") return;  // already reported
    if (section_.empty()) {
      error("'" + key + "' outside of any section");
      return;
    }
    std::string upperKey = UpperAscii(key);
    if (!seenKeys_.insert(section_ + "/" + upperKey).second) {
      char letter;
      if (section_ == "DRIVES" && ParseLetter(key, letter))
        error(std::string("drive ") + letter + ": is mapped twice");
      else
        error("'" + key + "' given twice in [" + UpperAscii(section_) + "]");
      return;
    }
    if (section_ == "DRIVES" || section_ == "REMOVABLE")
      driveEntry(key, value);
    else if (section_ == "PRINTER")
      printerEntry(key, upperKey, value);
    else if (section_ == "SOUND")
      soundEntry(key, upperKey, value);
    else if (section_ == "SYSTEM")
      systemEntry(key, upperKey, value);
    else if (section_ == "SITE")
      siteEntry(key, upperKey, value);
  }

  // [drives] maps a letter to a host directory; [removable] marks a mapped one.
  void driveEntry(const std::string& key, const std::string& value) {
    char letter;
    if (!ParseLetter(key, letter)) {
      error("'" + key + "' is not a drive letter");
      return;
    }
    if (section_ == "DRIVES") {
      if (value.empty())
        error(std::string("drive ") + letter + ": has no directory");
      else
        config_.drives.push_back(DriveConfig{letter, hostPath(value), false});
      return;
    }
    bool yes = false;
    if (!ParseYesNo(value, yes))
      error("expected yes or no, not '" + value + "'");
    else if (yes)
      removable_.emplace_back(letter, lineNo_);
  }

  void printerEntry(const std::string& key, const std::string& upperKey, const std::string& value) {
    if (upperKey == "FILE") config_.printerFile = value.empty() ? std::string() : hostPath(value).string();
    else if (upperKey == "COMMAND") config_.printerCommand = value;
    else error("unknown key '" + key + "' in [printer] (file or command)");
  }

  void soundEntry(const std::string& key, const std::string& upperKey, const std::string& value) {
    if (upperKey != "ENABLED") error("unknown key '" + key + "' in [sound] (enabled)");
    else if (!ParseYesNo(value, config_.soundEnabled)) error("expected yes or no, not '" + value + "'");
  }

  void systemEntry(const std::string& key, const std::string& upperKey, std::string value) {
    if (upperKey != "DIRECTORY") {
      error("unknown key '" + key + "' in [system] (directory)");
    } else if (value.size() < 3 || value[1] != ':' || value[2] != '\\' || !ParseLetter(value.substr(0, 1), value[0])) {
      error("system directory must be a DOS path such as C:\\SYS, not '" + value + "'");
    } else {
      config_.systemDirectory = UpperAscii(value);
    }
  }

  // [site] directory = the site the PC belongs to.
  void siteEntry(const std::string& key, const std::string& upperKey, const std::string& value) {
    if (upperKey != "DIRECTORY") error("unknown key '" + key + "' in [site] (directory)");
    else siteDirectory_ = hostPath(value);
  }

  // The site, checked for use, and its directory as drive S:, in place of any other
  // mapping of that letter: its configuration and log, never another directory.
  void takeSite(const std::filesystem::path& directory) {
    LoadedSite loaded = LoadSite(directory);
    if (!loaded.site) result_.errors.push_back(loaded.error);
    std::erase_if(config_.drives, [](const DriveConfig& d) { return d.letter == kSiteDrive; });
    if (loaded.site) config_.drives.push_back(DriveConfig{kSiteDrive, loaded.site->directory, false});
    config_.site = std::move(loaded.site);
  }

  PcConfigResult& result_;
  PcConfig& config_;
  std::optional<std::filesystem::path> siteDirectory_;
  std::string section_;
  std::set<std::string> seenKeys_;
  std::vector<std::pair<char, int>> removable_;  // letter, line
  int lineNo_ = 0;
};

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
  PcIniReader reader(result);
  std::string raw;
  while (std::getline(in, raw)) reader.line(raw);
  if (in.bad()) result.errors.push_back("pc.ini: read error");
  reader.finish();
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
  // The configuration is a member of a local, which a plain return would copy; the move hands over
  // its strings and vectors.
  return std::move(loaded.config);
}

}  // namespace vorn::platform
