/*
 * Turns a map from host name to alias into a small text file and back. Saving writes a header line
 * and then one line per pair with the host name escaped. Loading wants exactly that header, then
 * undoes the escaping line by line and skips the lines it cannot use. The alias is written as it
 * is, so it must hold no TAB or line end.
 */
#include "platform/drive_alias_table.h"

#include "platform/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <sstream>

namespace vorn::platform {
namespace {

// One line per alias: "ALIAS<TAB>host name", the host name with %, TAB, CR and LF
// written as %XX so that any host name fits on its line.
constexpr const char* kHeader = "vorn-aliases 1";
// Far more than the aliases of any directory DOS could list.
constexpr size_t kAliasTableLimit = 512 * 1024;

std::string Escape(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char buf[4];
      // Four bytes hold "%", two digits and the end mark; `c` is unsigned, so it never needs a
      // third digit.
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
    // Both digits must be there: "a%4" has size 3 and its "%" at 1, so 1 + 2 reaches the end and
    // the text is refused.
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

std::map<std::string, std::string> LoadAliasTable(int directoryFd) {
  std::map<std::string, std::string> table;
  std::optional<std::string> text = ReadRegularFileAt(directoryFd, kAliasTableFile, kAliasTableLimit);
  if (!text) return table;
  std::istringstream in(*text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return table;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string host;
    if (!Unescape(line.substr(tab + 1), host) || host.empty()) continue;
    // A host name listed twice keeps the alias of its later line.
    table[host] = line.substr(0, tab);
  }
  return table;
}

void SaveAliasTable(int directoryFd, const std::map<std::string, std::string>& table) {
  if (table.empty()) {
    ::unlinkat(directoryFd, kAliasTableFile, 0);
    return;
  }
  std::ostringstream text;
  text << kHeader << '\n';
  for (const auto& [host, alias] : table) text << alias << '\t' << Escape(host) << '\n';
  ReplaceFileAt(directoryFd, kAliasTableFile, text.str(), 0666);
}

}  // namespace vorn::platform
