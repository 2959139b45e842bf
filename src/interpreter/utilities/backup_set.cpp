#include "interpreter/utilities/backup_set.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "interpreter/utilities/utility_support.h"
#include "platform/machine.h"
#include "platform/short_names.h"
#include "services/text_fields.h"

namespace vorn::interpreter::utilities {

namespace {

constexpr std::string_view kMagic = "VORN-BACKUP 1";

// Appends the text with the bytes below 33, '%' and 127 as %XX.
void AppendEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 33 && u != '%' && u != 127) continue;
    out.append(text.substr(plain, i - plain));
    out += '%';
    out += kHex[u >> 4];
    out += kHex[u & 15];
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// Every blank ends a field, so two in a row give an empty field and an empty line gives one empty
// field. DecodeControl can therefore read f[0] without a size check.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= line.size()) {
    size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) blank = line.size();
    out.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  return out;
}

// Succeeds only when the whole text is one number that fits T: "12x", an empty field and a value
// too large all fail.
template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string OctalText(uint32_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%o", mode);
  return text;
}

// A DOS path from the root whose every part is a DOS name (no device, none of our own
// files, no ".."): a set read from a diskette must not lead a restore anywhere but to
// the path it names. A part named like a device, as sets made before such host names
// had aliases recorded them, is taken as the alias DOS gives it ("AUX.TXT" ->
// "AUX~1.TXT"). nullopt for any other path.
// The paths of a set come one after another, most beginning as the one before: the
// names whose text they share with it were taken already (as the text is the same).
class PlainDosPaths {
 public:
  std::optional<std::string> operator()(std::string_view path) {
    if (path.size() < 2 || path[0] != '\\') return std::nullopt;
    const size_t same = static_cast<size_t>(
        std::mismatch(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(std::min(raw_.size(), path.size())),
                      path.begin())
            .first -
        raw_.begin());
    size_t shared = 0;
    while (shared < ends_.size() && ends_[shared].first <= same &&
           (ends_[shared].first == path.size() || path[ends_[shared].first] == '\\'))
      ++shared;
    std::vector<std::pair<size_t, size_t>> ends(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(shared));
    std::string plain = plain_.substr(0, shared ? ends.back().second : 0);
    plain.reserve(path.size());
    for (size_t start = shared ? ends.back().first + 1 : 1; start <= path.size();) {
      size_t slash = path.find('\\', start);
      if (slash == std::string_view::npos) slash = path.size();
      std::string part = Upper(path.substr(start, slash - start));
      if (part.empty() || part == "." || part == ".." || !platform::Drives::IsValid83(part)) return std::nullopt;
      if (platform::Drives::IsDeviceName(part)) part = platform::MakeAlias(platform::AliasPartsOf(part), 1);
      plain += '\\';
      plain += part;
      ends.emplace_back(slash, plain.size());
      start = slash + 1;
    }
    raw_ = path;
    plain_ = plain;
    ends_ = std::move(ends);
    return plain;
  }

 private:
  std::string raw_, plain_;                      // the last path taken, as given and as taken
  std::vector<std::pair<size_t, size_t>> ends_;  // where each of its names ends in raw_ and plain_
};

}  // namespace

std::string EncodeControl(const BackupSet& set) {
  std::string out;
  out += std::string(kMagic) + "\r\n";
  out += "DISKETTE 01 LAST\r\n";
  out += "DATE " + std::to_string(set.dateMs) + "\r\n";
  out += std::string("SOURCE ") + set.sourceDrive + "\r\n";
  auto paths = [&out](const std::string& dosPath, const std::string& hostPath) {
    AppendEncoded(out, dosPath);
    out += ' ';
    AppendEncoded(out, hostPath);
  };
  for (const auto& d : set.directories) {
    out += "DIRECTORY " + OctalText(d.mode) + " ";
    paths(d.dosPath, d.hostPath);
    out += "\r\n";
  }
  for (const auto& r : set.records) {
    out += "FILE " + std::to_string(r.offset) + " " + std::to_string(r.size) + " " + Hex(r.attributes, 2) + " " +
           std::to_string(r.modifiedMs) + " ";
    paths(r.dosPath, r.hostPath);
    out += " " + OctalText(r.mode) + "\r\n";
  }
  return out;
}

std::optional<BackupSet> DecodeControl(std::string_view text) {
  auto lines = services::SplitTextLines(text);
  if (lines.empty() || lines[0] != kMagic) return std::nullopt;
  BackupSet set;
  PlainDosPaths plainDosPath;
  for (size_t i = 1; i < lines.size(); ++i) {
    auto f = Fields(lines[i]);
    if (f[0] == "DISKETTE") continue;
    if (f[0] == "DATE") {
      if (f.size() != 2 || !Number(f[1], set.dateMs)) return std::nullopt;
    } else if (f[0] == "SOURCE") {
      if (f.size() != 2 || f[1].size() != 1) return std::nullopt;
      set.sourceDrive = f[1][0];
    } else if (f[0] == "FILE") {
      // A bad record is left out on its own: the others of the set are still restored.
      BackupRecord r;
      unsigned attributes = 0;
      std::optional<std::string> dos, host;
      if (f.size() >= 7) {
        host = Decode(f[6]);
        if ((dos = Decode(f[5]))) dos = plainDosPath(*dos);
      }
      if ((f.size() != 7 && f.size() != 8) || !Number(f[1], r.offset) || !Number(f[2], r.size) ||
          !Number(f[3], attributes, 16) || attributes > 0xFF || !Number(f[4], r.modifiedMs) ||
          (f.size() == 8 && (!Number(f[7], r.mode, 8) || r.mode > 07777)) || !dos || !host) {
        set.skipped.emplace_back(f.size() >= 6 ? f[5] : std::string_view("?"));
        continue;
      }
      r.attributes = static_cast<uint8_t>(attributes);
      r.dosPath = std::move(*dos);
      r.hostPath = std::move(*host);
      set.records.push_back(std::move(r));
    } else if (f[0] == "DIRECTORY") {
      BackupDirectory d;
      std::optional<std::string> dos, host;
      if (f.size() == 4) {
        host = Decode(f[3]);
        if ((dos = Decode(f[2]))) dos = plainDosPath(*dos);
      }
      if (!dos || !host || !Number(f[1], d.mode, 8) || d.mode > 07777) continue;  // its files still go
      d.dosPath = std::move(*dos);
      d.hostPath = std::move(*host);
      set.directories.push_back(std::move(d));
    } else if (!lines[i].empty()) {
      return std::nullopt;
    }
  }
  return set;
}

std::string BackupDirectoryOf(char drive) {
  std::string root = std::string(1, drive) + ":\\";
  return platform::pcDrives().removable(drive) ? root : root + "BACKUP";
}

}  // namespace vorn::interpreter::utilities
