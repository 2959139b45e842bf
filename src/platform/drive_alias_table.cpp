#include "platform/drive_alias_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vorn::platform {
namespace {

// One line per alias: "ALIAS<TAB>host name", the host name with %, TAB, CR and LF
// written as %XX so that any host name fits on its line.
constexpr const char* kHeader = "vorn-aliases 1";

std::string Escape(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    unsigned value = 0;
    for (int k = 1; k <= 2; ++k) {
      char h = text[i + k];
      value <<= 4;
      if (h >= '0' && h <= '9') value |= h - '0';
      else if (h >= 'A' && h <= 'F') value |= h - 'A' + 10;
      else return false;
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

}  // namespace

std::map<std::string, std::string> LoadAliasTable(const std::filesystem::path& directory) {
  std::map<std::string, std::string> table;
  std::ifstream in(directory / kAliasTableFile, std::ios::binary);
  if (!in) return table;
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return table;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string host;
    if (!Unescape(line.substr(tab + 1), host) || host.empty()) continue;
    table[host] = line.substr(0, tab);
  }
  return table;
}

void SaveAliasTable(const std::filesystem::path& directory, const std::map<std::string, std::string>& table) {
  std::filesystem::path file = directory / kAliasTableFile;
  if (table.empty()) {
    ::unlink(file.c_str());
    return;
  }
  std::ostringstream text;
  text << kHeader << '\n';
  for (const auto& [host, alias] : table) text << alias << '\t' << Escape(host) << '\n';
  std::string bytes = text.str();

  std::string temp = (directory / ".vorn-aliases.XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace vorn::platform
