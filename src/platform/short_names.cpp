#include "platform/short_names.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace vorn::platform {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsDosNameChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  // The tilde belongs to the set, so generated aliases such as LONGFI~1 pass IsShortName when they
  // are remembered.
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsShortName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is not a stored name
  for (unsigned char c : base)
    if (!IsDosNameChar(c)) return false;
  for (unsigned char c : ext)
    if (!IsDosNameChar(c)) return false;
  return true;
}

bool IsDeviceName(std::string_view name) {
  const std::string base = UpperAscii(name.substr(0, name.find('.')));
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  return std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices);
}

bool ShowsAsItself(std::string_view hostName) { return IsShortName(hostName) && !IsDeviceName(hostName); }

std::string TruncateTo83(std::string_view name) {
  std::string upper = UpperAscii(name);
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, std::min<size_t>(dot, upper.size())).substr(0, 8);
  if (dot == std::string::npos) return base;
  std::string ext = upper.substr(dot + 1);
  ext = ext.substr(0, std::min(ext.find('.'), ext.size())).substr(0, 3);
  return ext.empty() ? base : base + "." + ext;
}

namespace {

// Turns host bytes into characters DOS can show; one '_' per non-ASCII character
// (UTF-8 continuation bytes after a non-ASCII byte are dropped).
std::string CleanAliasPart(std::string_view part) {
  std::string out;
  bool afterNonAscii = false;
  for (unsigned char c : part) {
    if (c >= 0x80) {
      // A two-byte letter gives one '_': the lead byte writes it and sets the flag, the
      // continuation byte is skipped. A stray continuation byte after ASCII still gets its own
      // '_'.
      if ((c & 0xC0) == 0x80 && afterNonAscii) continue;
      out += '_';
      afterNonAscii = true;
      continue;
    }
    afterNonAscii = false;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    out += IsDosNameChar(c) ? static_cast<char>(c) : '_';
  }
  return out;
}

}  // namespace

AliasParts AliasPartsOf(std::string_view hostName) {
  std::string s;
  for (char c : hostName)
    if (c != ' ') s += c;
  size_t first = s.find_first_not_of('.');
  if (first == std::string::npos) s.clear();
  else s = s.substr(first, s.find_last_not_of('.') - first + 1);
  AliasParts parts;
  size_t dot = s.rfind('.');
  std::string base = dot == std::string::npos ? s : s.substr(0, dot);
  // Inner dots go, since an alias may hold one dot only: "a.b.tar.gz" gives base ABTAR and
  // extension GZ.
  base.erase(std::remove(base.begin(), base.end(), '.'), base.end());
  parts.base = CleanAliasPart(base);
  if (dot != std::string::npos) parts.ext = CleanAliasPart(s.substr(dot + 1)).substr(0, 3);
  if (parts.base.empty()) parts.base = "_";
  return parts;
}

std::string MakeAlias(const AliasParts& parts, int n) {
  std::string suffix = "~" + std::to_string(n);
  // The number eats into the base: LONGFILE becomes LONGFI~1 with n = 1 and LONGF~10 with n = 10.
  size_t keep = suffix.size() >= 8 ? 0 : 8 - suffix.size();
  std::string name = parts.base.substr(0, keep) + suffix;
  return parts.ext.empty() ? name : name + "." + parts.ext;
}

std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames,
                                        std::map<std::string, std::string>& remembered) {
  // Upper-case names that show as themselves, as DOS programs make them, are their own
  // DOS names, and no two can clash.
  auto isOwnDosName = [](const std::string& name) {
    return ShowsAsItself(name) && std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  if (std::all_of(hostNames.begin(), hostNames.end(), isOwnDosName)) {
    remembered.clear();
    return hostNames;
  }
  std::vector<std::string> result(hostNames.size());
  std::vector<size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // A directory's names mostly come in host order already (the cache keeps them so).
  if (!std::is_sorted(hostNames.begin(), hostNames.end()))
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });

  // Names that show as themselves first: they are what DOS would show anyway.
  std::unordered_map<std::string, size_t> naturalOwner;
  naturalOwner.reserve(hostNames.size());
  for (size_t i : order) {
    if (!ShowsAsItself(hostNames[i])) continue;
    std::string upper = UpperAscii(hostNames[i]);
    auto [it, inserted] = naturalOwner.emplace(std::move(upper), i);
    if (!inserted && hostNames[i] == it->first && hostNames[it->second] != it->first) it->second = i;
  }
  size_t named = 0;
  for (auto& [name, i] : naturalOwner) {
    result[i] = name;
    ++named;
  }
  if (named == hostNames.size()) {  // every name shows as itself: no alias to keep or give
    remembered.clear();
    return result;
  }
  std::unordered_set<std::string> taken;
  taken.reserve(hostNames.size());
  for (auto& [name, i] : naturalOwner) taken.insert(name);

  // Earlier aliases stay while their host name exists and the alias is free.
  std::map<std::string, std::string> kept;
  for (size_t i : order) {
    if (!result[i].empty()) continue;
    auto it = remembered.find(hostNames[i]);
    if (it == remembered.end()) continue;
    const std::string& alias = it->second;
    if (ShowsAsItself(alias) && UpperAscii(alias) == alias && !taken.count(alias)) {
      result[i] = alias;
      taken.insert(alias);
      kept[hostNames[i]] = alias;
    }
  }

  // New aliases: the lowest free number. Names whose bases share the first six
  // characters (and the extension) run through the same aliases, so they share the
  // number to start searching from.
  std::map<std::pair<std::string, std::string>, int> nextNumber;
  for (size_t i : order) {
    if (!result[i].empty()) continue;
    AliasParts parts = AliasPartsOf(hostNames[i]);
    int& n = nextNumber[{parts.base.substr(0, 6), parts.ext}];
    if (n == 0) n = 1;
    for (; n < 1000000; ++n) {
      std::string alias = MakeAlias(parts, n);
      if (!taken.count(alias)) {
        result[i] = alias;
        taken.insert(alias);
        kept[hostNames[i]] = alias;
        ++n;
        break;
      }
    }
  }
  remembered = std::move(kept);
  return result;
}

}  // namespace vorn::platform
