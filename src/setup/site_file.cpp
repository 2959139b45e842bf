/*
 * Turns the text of a site file into a SiteConfig with lists of errors and warnings, and puts
 * stored forms of passwords back into that text. ParseSiteFile starts from the defaults, lets
 * toml++ build a table and hands it to a SiteChecker, which replaces a default where the file
 * gives a valid value and records a problem where it does not. A password still to be asked for
 * leaves a PasswordRequest with its place in the text. SetPassword then fills its slot in the
 * configuration, and ReplaceAskedPassword swaps the setting in the file for the line
 * ScrambledPasswordLine makes. Those places hold only for the text that was parsed.
 */
#include "setup/site_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

#include "platform/cp437.h"
#include "platform/diagnostic_text.h"
#include "services/password_hash.h"
#include "services/password_scrambler.h"
#include "setup/site_keys.h"
#include "setup/toml_guard.h"

namespace vorn::setup {
namespace {

int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }
int ColumnOf(const toml::node& node) { return static_cast<int>(node.source().begin.column); }

// What a key's value must be, for the messages of both the checks and the TOML syntax
// errors: "a whole number from 0 to 15", "true or false", ...
std::string Expectation(std::string_view key) {
  const SiteKey* rule = FindSiteKey(key);
  // A syntax error can stand on a line with a misspelt key, so a key without a rule is normal here
  // and gets the general wording.
  if (!rule) return "a text in quotes";
  switch (rule->kind) {
    case SiteKey::Whole: return "a whole number from " + std::to_string(rule->low) + " to " + std::to_string(rule->high);
    case SiteKey::Number: return "a number from " + std::to_string(rule->low) + " to " + std::to_string(rule->high);
    case SiteKey::Boolean: return "true or false";
    case SiteKey::Choice: return "one of " + std::string(rule->choices);
    case SiteKey::SystemPath: return "a drive letter, colon, backslash and path ending with a backslash, like 'C:\\SYS\\'";
    case SiteKey::Directory: return "a drive letter, colon, backslash and path, like 'C:\\WORK'";
    case SiteKey::Scrambled: return "16 hexadecimal digits as VN5-B010 writes them";
    case SiteKey::Drive: return "a drive letter or \"\"";
    case SiteKey::Hash: return "a password hash as VN5-B010 writes it ('$y$...')";
    case SiteKey::Group: return "the name of a Unix group";
    case SiteKey::Programs: return "a list of host program names, like [\"less\", \"top\"]";
    // Plain texts leave the switch and share the wording of a key without a rule.
    case SiteKey::Text: break;
  }
  return "a text in quotes";
}

// A value quoted in a message: a long one is cut, so that a message stays a line or two.
std::string Clipped(std::string text) {
  constexpr size_t kLongest = 40;
  if (text.size() > kLongest) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character fills bytes
    // 39 and 40, text[40] is such a byte, so the cut moves back to 39 and the whole character is
    // dropped.
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text = text.substr(0, cut) + "...";
  }
  return text;
}

// Decides by the word alone, for single keys, for whole lines in SyntaxErrorMessage and for the
// keys allowed in W and X. A new key that holds a secret must have "password" in its name, or its
// value will be repeated in messages.
bool IsPasswordKey(std::string_view key) { return key.find("password") != std::string_view::npos; }

// A value as the site file gives it, for "..., not VALUE".
std::string Shown(const toml::node& node) {
  // Tables and lists are named by their kind, because printing them would spread their whole
  // content over the message.
  if (node.is_table()) return "a section";
  if (node.is_array()) return "a list";
  std::ostringstream out;
  if (node.is_string()) out << "the text ";
  node.visit([&](const auto& value) { out << toml::toml_formatter(value); });
  return Clipped(out.str());
}

// Two upper-case digits for each byte, high half first: the byte 0x4A becomes "4A". FromHex reads
// this back.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Accepts digits of either case and gives nullopt for an odd count or any other character. An
// empty text is valid and gives an empty result, which password() takes as no password. For "4A"
// the value goes 4, then 4 * 16 + 10 = 74.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (size_t j = i; j < i + 2; ++j) {
      const int c = std::toupper(static_cast<unsigned char>(hex[j]));
      if (!std::isxdigit(c)) return std::nullopt;
      value = value * 16 + (std::isdigit(c) ? c - '0' : c - 'A' + 10);
    }
    out += static_cast<char>(value);
  }
  return out;
}

// UTF-8 to CP437, refusing what the PC cannot show; nullopt on a character without a
// CP437 glyph (its code point goes to `bad`).
std::optional<std::string> ToCp437(std::string_view utf8, char32_t& bad) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the length, and the mask in the next statement keeps its payload bits:
    // 0x1F for two bytes, 0x0F for three, 0x07 for four. For C3 A9 that is 3, then 3 * 64 + 0x29 =
    // 0xE9, the letter é.
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    const auto byte = platform::UnicodeToCp437(cp);
    // An ASCII character must keep its own code. One that the table would turn into another byte
    // is refused like a character without a glyph, so that no text changes silently.
    if (!byte || (cp < 0x80 && *byte != cp)) {
      bad = cp;
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

// Finds a line, counted from 1, without its line end. A line beyond the end of the text gives an
// empty string, so a syntax error reported at the very end of the file still gets a message.
std::string LineText(std::string_view text, int line) {
  size_t start = 0;
  for (int n = 1; n < line && start != std::string_view::npos; ++n) {
    start = text.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos || start > text.size()) return {};
  return std::string(text.substr(start, text.find('\n', start) - start));
}

// A TOML syntax error in the words of the site file: which setting, what it expects and
// what stands there. The text of a line that holds a password is never repeated.
std::string SyntaxErrorMessage(const std::string& description, const std::string& lineText) {
  // Judged on the whole line, not on the parsed key, since on a broken line the key may not be
  // recognisable. A comment that mentions a password hides the text too, which costs only detail
  // in the message.
  const bool secret = IsPasswordKey(lineText);
  const std::string hidden = " (the text of the line is not shown: it holds a password)";
  // The parser's own detail, without its "Error while parsing ...: " lead.
  std::string detail = description;
  if (const size_t colon = detail.find(": "); detail.rfind("Error while", 0) == 0 && colon != std::string::npos)
    detail.erase(0, colon + 2);
  // A text of blanks only becomes empty: the first erase takes everything, and the second then
  // finds nothing and starts at npos + 1, which is 0.
  const auto trimmed = [](std::string text) {
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t\r") + 1);
    return text;
  };
  const size_t equals = lineText.find('=');
  std::string key = trimmed(lineText.substr(0, equals == std::string::npos ? 0 : equals));
  // What stands before the equals sign counts as a key only if it consists of key characters. A
  // broken heading such as [a=b has a bracket there, so it falls through to the message about
  // headings at the end.
  const bool isKey = !key.empty() && key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                           "0123456789_-.\"' ") == std::string::npos;
  if (equals != std::string::npos && isKey) {
    // The rules know the last part of a dotted key, so system.title is looked up as title. Quotes
    // and blanks go next, because TOML allows a key to be written as "title".
    if (const size_t dot = key.rfind('.'); dot != std::string::npos) key.erase(0, dot + 1);
    std::erase_if(key, [](char c) { return c == '"' || c == '\'' || c == ' '; });
    std::string value = lineText.substr(equals + 1);
    if (const size_t comment = value.find(" #"); comment != std::string::npos) value.erase(comment);
    value = trimmed(value);
    // These tests, like those for quoted texts below, look for words in the parser's own
    // description. If the library words an error differently, the message only becomes more
    // general. A repeated key comes first because its value may be perfectly good.
    if (description.find("redefin") != std::string::npos || description.find("already") != std::string::npos)
      return key + " is given twice in its section";
    if (value.empty()) return key + " has no value: it must be " + Expectation(key);
    // A value that begins with a quote was meant as a text, so the trouble lies in its quoting or
    // escapes, and naming the expected kind of value would not help.
    if (value[0] == '"' || value[0] == '\'') {
      std::string message = "the text of " + key + " cannot be read";
      if (secret) return message + hidden;
      if (detail.find("escape sequence") != std::string::npos)
        return message + ": " + detail +
               " (in double quotes a backslash starts an escape: write DOS paths in single quotes, like 'C:\\WORK')";
      if (detail.find("control character") != std::string::npos || detail.find("end-of") != std::string::npos)
        return "the text of " + key + " has no closing quote on its line";
      return message + ": " + detail;
    }
    const std::string message = key + " must be " + Expectation(key);
    return secret ? message + hidden : message + ", not " + Clipped(value);
  }
  if (secret) return "this line cannot be read" + hidden;
  if (trimmed(lineText).rfind("[", 0) == 0)
    return "this section heading cannot be read: headings are like [options] or [activity.A.item.1]";
  return "this line cannot be read: a line is a setting (key = value), a section heading like [options], or a "
         "comment after #";
}

// Checks a full path on CP437 bytes: a drive letter, colon and backslash, 3 to 66 characters in
// all. finalBackslash says whether the path must end in a backslash, as the system path does, or
// must not.
bool ValidDosPath(const std::string& path, bool finalBackslash) {
  if (path.size() < 3 || path.size() > 66) return false;
  if (!std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\') return false;
  // The root is the one exception: 'C:\' has three characters and is a valid directory although it
  // ends with a backslash, while 'C:\WORK\' is refused. With finalBackslash set, a path without
  // its last backslash fails at once.
  if (finalBackslash != (path.back() == '\\')) return finalBackslash ? false : path.size() == 3;
  if (path.find("\\\\") != std::string::npos) return false;
  // The drive part has been checked, so the scan starts after it and can refuse a second colon.
  // Blanks are refused with the wildcards and separators, while bytes above 0x7F pass, so accented
  // names are possible.
  for (size_t i = 3; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c <= ' ' || std::string_view("\"*?<>|:+=;,[]/").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return true;
}

// The numbering is that of PasswordRequest: activity -1 is the system password and item 0 the
// activity itself. Activity 2 with item 3 gives "activity C item 3".
std::string ActivityLabel(int activity, int item) {
  if (activity < 0) return "the system password";
  std::string label = std::string("activity ") + ActivityLetter(activity);
  if (item > 0) label += " item " + std::to_string(item);
  return label;
}

// Goes through the parsed table once, writing valid values straight into the configuration of the
// result. A bad value is reported and skipped, so one run can show several problems. It holds
// references, so the result must outlive it, and seen_ makes each object good for a single file.
class SiteChecker {
 public:
  explicit SiteChecker(SiteParseResult& result) : result_(result), site_(result.config) {}

  void check(const toml::table& root) {
    // Only the names at the top level are checked here; each section checks its own keys.
    // [activity] is handled apart from the others because it is a table of sections.
    onlyKeys(root, {"system", "colours", "options", "activity", "reserved", "site", "log", "lockdown"}, "");
    checkSystem(section(root, "system"));
    checkColours(section(root, "colours"));
    checkOptions(section(root, "options"));
    checkReserved(section(root, "reserved"));
    checkShared(section(root, "site"), section(root, "log"), section(root, "lockdown"));
    if (const toml::node* node = root.get("activity")) {
      if (const toml::table* activities = node->as_table()) checkActivities(*activities);
      else error(*node, "'activity' must be a table of activities [activity.A] ...");
    }
    // Must come last: it looks at the passwords and requests gathered from both [system] and the
    // activities.
    warnUnusedPasswords();
  }

 private:
  void error(int line, std::string message) { result_.errors.push_back({line, platform::EscapeControlBytes(message)}); }
  void error(const toml::node& node, std::string message) {
    result_.errors.push_back({LineOf(node), platform::EscapeControlBytes(message), ColumnOf(node)});
  }
  // "KEY must be WHAT IT EXPECTS, not VALUE".
  void expected(const toml::node& node, std::string_view key) {
    // The value of a password key is left out of the message, even when it is of the wrong type,
    // since it may be the password itself.
    error(node, std::string(key) + " must be " + Expectation(key) + (IsPasswordKey(key) ? "" : ", not " + Shown(node)));
  }
  void warning(int line, std::string message) {
    result_.warnings.push_back({line, platform::EscapeControlBytes(message)});
  }

  // A missing section gives null without an error. The readers below take a null table as a key
  // that is not there, so the defaults stay in force.
  const toml::table* section(const toml::table& root, const char* name) {
    const toml::node* node = root.get(name);
    if (!node) return nullptr;
    if (!node->is_table()) {
      error(*node, std::string("'") + name + "' must be a section [" + name + "]");
      return nullptr;
    }
    return node->as_table();
  }

  // The keys of the table allowed in `section`, with its subsections (and only the
  // password keys in the sections of the built-in activities).
  static std::vector<std::string_view> KeysOf(unsigned section, std::initializer_list<std::string_view> subsections = {},
                                              bool passwordsOnly = false) {
    // The sections of a rule are bits, so one rule can serve several sections. Subsections such as
    // "item" are no keys of the table and are added by hand, or onlyKeys would call them unknown.
    std::vector<std::string_view> keys;
    for (const SiteKey& key : SiteKeys())
      if ((key.sections & section) && (!passwordsOnly || IsPasswordKey(key.key))) keys.push_back(key.key);
    keys.insert(keys.end(), subsections);
    return keys;
  }

  // Reports each unknown key at the place of the key, not of its value, and carries on. The known
  // keys are still read afterwards, so a misspelt name does not hide other errors.
  void onlyKeys(const toml::table& table, const std::vector<std::string_view>& allowed, const std::string& where) {
    for (const auto& [key, node] : table) {
      if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end()) continue;
      std::string known;
      for (std::string_view name : allowed) known += (known.empty() ? "" : ", ") + std::string(name);
      result_.errors.push_back({static_cast<int>(key.source().begin.line),
                                "unknown key '" + std::string(key.str()) + "'" + (where.empty() ? "" : " in " + where) +
                                    "; the keys here are " + known,
                                static_cast<int>(key.source().begin.column)});
    }
  }

  // A text of the key in `section`, as long as the table allows.
  std::optional<std::string> text(const toml::table* table, const char* key, unsigned section) {
    // For a text the upper limit of the rule is its greatest length. The rule is used without a
    // null test, even when the table is null, so the key must exist for that very section in
    // SiteKeys.
    return textOf(table, key, static_cast<size_t>(FindSiteKey(key, section)->high));
  }

  // A text: a TOML string of PC characters without double quotes or control characters.
  std::optional<std::string> textOf(const toml::table* table, const char* key, size_t maxLength) {
    // An absent key is no error: nullopt tells the caller to leave the configuration as it is. A
    // faulty value gives nullopt too, but is reported first. The readers of numbers and booleans
    // keep to the same rule.
    if (!table) return std::nullopt;
    const toml::node* node = table->get(key);
    if (!node) return std::nullopt;
    const auto* value = node->as_string();
    if (!value) {
      expected(*node, key);
      return std::nullopt;
    }
    char32_t bad = 0;
    auto cp437 = ToCp437(value->get(), bad);
    if (!cp437) {
      // Names the character by its code point, since a terminal may not show it either: the euro
      // sign, which CP437 lacks, is given as U+20AC. The longest form, U+10FFFF, fits the buffer
      // easily.
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
      error(*node, std::string(key) + " holds a character the PC cannot show (" + code + ")");
      return std::nullopt;
    }
    for (unsigned char c : *cp437) {
      if (c == '"') {
        error(*node, std::string(key) + " holds a double quote, which the configuration file cannot hold");
        return std::nullopt;
      }
      if (c < ' ' || c == 0x7F) {
        error(*node, std::string(key) + " holds a control character (tab or line end)");
        return std::nullopt;
      }
    }
    // Measured after the conversion, where one byte is one column on the screen. An é counts once
    // here, though it takes two bytes in the file.
    if (cp437->size() > maxLength) {
      error(*node, std::string(key) + " is " + std::to_string(cp437->size()) + " characters long; at most " +
                       std::to_string(maxLength) + " fit");
      return std::nullopt;
    }
    return cp437;
  }

  std::optional<std::string> directory(const toml::table* table, const char* key, unsigned section) {
    auto value = text(table, key, section);
    const bool finalBackslash = FindSiteKey(key, section)->kind == SiteKey::SystemPath;
    // An empty text is passed on as a valid answer and clears the path. Whether a path may be
    // empty is for the caller to decide, as checkSystem does.
    if (!value || value->empty()) return value;
    if (!ValidDosPath(*value, finalBackslash)) {
      expected(*table->get(key), key);
      return std::nullopt;
    }
    (*value)[0] = static_cast<char>(std::toupper(static_cast<unsigned char>((*value)[0])));
    return value;
  }

  // The ranges of numbers come from their key's rule.
  std::optional<long long> integer(const toml::table* table, const char* key) {
    if (!table) return std::nullopt;
    const toml::node* node = table->get(key);
    if (!node) return std::nullopt;
    // The key must have a rule, since the pointer is used without a test.
    const SiteKey& rule = *FindSiteKey(key);
    const auto* value = node->as_integer();
    if (!value || value->get() < rule.low || value->get() > rule.high) {
      expected(*node, key);
      return std::nullopt;
    }
    return value->get();
  }

  std::optional<double> number(const toml::table* table, const char* key) {
    if (!table) return std::nullopt;
    const toml::node* node = table->get(key);
    if (!node) return std::nullopt;
    const SiteKey& rule = *FindSiteKey(key);
    std::optional<double> value;
    // A whole number is accepted where a fraction is allowed, so 1000 and 1000.0 mean the same.
    if (const auto* i = node->as_integer()) value = static_cast<double>(i->get());
    if (const auto* f = node->as_floating_point()) value = f->get();
    // Written as "not within the range" on purpose: TOML allows nan, for which every comparison is
    // false, so this form refuses it, while a test for too low or too high would let it pass.
    if (!value || !(*value >= static_cast<double>(rule.low) && *value <= static_cast<double>(rule.high))) {
      expected(*node, key);
      return std::nullopt;
    }
    return value;
  }

  std::optional<bool> boolean(const toml::table* table, const char* key) {
    if (!table) return std::nullopt;
    const toml::node* node = table->get(key);
    if (!node) return std::nullopt;
    const auto* value = node->as_boolean();
    if (!value) {
      expected(*node, key);
      return std::nullopt;
    }
    return value->get();
  }

  // One of a few texts; the option text to store for each.
  std::optional<std::string> choice(const toml::table* table, const char* key,
                                    std::initializer_list<std::pair<const char*, const char*>> values) {
    // The limit of 20 is independent of the key's rule and must not be shorter than the longest
    // name offered. The first text of each pair is what the file says, the second what is stored:
    // "optional" becomes "1" for identification.
    auto value = textOf(table, key, 20);
    if (!value) return std::nullopt;
    std::string allowed;
    for (const auto& [name, stored] : values) {
      if (*value == name) return std::string(stored);
      allowed += (allowed.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    error(*table->get(key), std::string(key) + " must be one of " + allowed + ", not \"" + *value + "\"");
    return std::nullopt;
  }

  // Reads the password of the system, an activity or an item, given in one of four ways. The slot
  // changes only when a valid value is there, and always holds a stored form, never the plain
  // text. A typed or scrambled password is also noted with its place, and a password to be asked
  // for leaves the slot alone and adds a request.
  void password(const toml::table& table, int activity, int item, std::string& slot) {
    const toml::node* plain = table.get("password");
    const toml::node* scrambled = table.get("password_scrambled");
    const toml::node* ask = table.get("ask_password");
    const toml::node* hash = table.get("password_hash");
    // Counts the keys that are present, whatever their values, so ask_password = false beside a
    // password is refused as well.
    const int given = (plain ? 1 : 0) + (scrambled ? 1 : 0) + (ask ? 1 : 0) + (hash ? 1 : 0);
    if (given > 1) {
      // The last choice cannot be null: if neither password nor password_scrambled is there, two
      // given keys can only be password_hash and ask_password.
      error(plain ? *plain : scrambled ? *scrambled : *ask,
            "give only one of password, password_scrambled, password_hash and ask_password");
      return;
    }
    // Where "key = value" stands, from the first character of the key to the end of the
    // value, so that it can be replaced in the file.
    const auto place = [&](const char* key, const toml::node& value) {
      const toml::source_region& begin = table.find(key)->first.source();
      const toml::source_region& end = value.source();
      return PasswordRequest{LineOf(value), static_cast<int>(begin.begin.column), static_cast<int>(end.end.line),
                             static_cast<int>(end.end.column), activity, item, ActivityLabel(activity, item)};
    };
    if (plain) {
      const auto* value = plain->as_string();
      if (!value) return error(*plain, "password must be a text in quotes");
      const std::string problem = CheckPlainPassword(value->get());
      if (!problem.empty()) return error(*plain, "password of " + ActivityLabel(activity, item) + ": " + problem);
      // An empty or blank password passes the check and gives an empty slot, which means no
      // password. It is still listed as typed, so its place in the file is known.
      slot = ScrambledForFiles(value->get());
      result_.typedPasswords.push_back({place("password", *plain), slot});
    } else if (scrambled) {
      const auto* value = scrambled->as_string();
      const auto bytes = value ? FromHex(value->get()) : std::nullopt;
      // 16 digits make the 8 bytes of a scrambled password. Nothing at all is allowed too, because
      // ScrambledPasswordLine writes an empty password that way.
      if (!bytes || (bytes->size() != kPasswordLength && !bytes->empty())) return expected(*scrambled, "password_scrambled");
      if (bytes->find_first_of("\"\r\n") != std::string::npos)
        return error(*scrambled, "password_scrambled holds a character the password file cannot hold");
      // Eight blanks stand for no password, so 2020202020202020 ends up as an empty slot, and the
      // tests for an empty slot need to know just one form of "none".
      slot = *bytes == std::string(kPasswordLength, ' ') ? std::string() : *bytes;
      if (!slot.empty()) result_.scrambledPasswords.push_back({place("password_scrambled", *scrambled), slot});
    } else if (hash) {
      // A hash goes into the slot as text, not as 8 bytes, and is later told apart by
      // IsPasswordHash. The limited set of characters has no quote or backslash, so
      // ScrambledPasswordLine can write it between double quotes unchanged.
      const auto* value = hash->as_string();
      if (!value || !services::IsPasswordHash(value->get()) ||
          value->get().find_first_not_of("$./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
        return expected(*hash, "password_hash");
      slot = value->get();
    } else if (ask) {
      const auto* value = ask->as_boolean();
      if (!value) return expected(*ask, "ask_password");
      if (!value->get()) return;
      result_.passwordRequests.push_back(place("ask_password", *ask));
    }
  }

  void checkSystem(const toml::table* system) {
    if (system) onlyKeys(*system, KeysOf(SiteKey::System), "[system]");
    if (auto title = text(system, "title", SiteKey::System)) site_.title = *title;
    if (auto path = directory(system, "system_path", SiteKey::System)) site_.systemPath = *path;
    if (auto home = directory(system, "home_directory", SiteKey::System)) site_.homeDirectory = *home;
    if (system) password(*system, -1, 0, site_.masterPassword);
    // The defaults fill both paths, and a faulty path leaves them standing. They are therefore
    // empty here only if the file says so with an empty text, and a bad path is not reported
    // twice.
    if (site_.systemPath.empty()) error(system ? LineOf(*system) : 0, "[system] needs a system_path, like 'C:\\SYS\\'");
    if (site_.homeDirectory.empty()) error(system ? LineOf(*system) : 0, "[system] needs a home_directory, like 'C:\\SHELL'");
  }

  void checkColours(const toml::table* colours) {
    if (colours)
      onlyKeys(*colours, KeysOf(SiteKey::Colours), "[colours]");
    struct Colour { const char* key; Option option; };
    for (const Colour& c : {Colour{"header_foreground", kHeaderForeground}, Colour{"header_background", kHeaderBackground},
                            Colour{"accent_foreground", kAccentForeground}, Colour{"text_foreground", kTextForeground},
                            Colour{"screen_background", kScreenBackground}}) {
      // Options are kept as text, so the checked number is turned back into decimal digits: 14
      // becomes "14".
      if (auto value = integer(colours, c.key)) site_.options[c.option] = std::to_string(*value);
    }
    if (auto colour = boolean(colours, "colour_display")) site_.options[kDisplay] = *colour ? "C" : "M";
  }

  void checkOptions(const toml::table* options) {
    if (options)
      onlyKeys(*options, KeysOf(SiteKey::Options), "[options]");
    // Indexed by option number as in the enum, from 1 up; element 0 is not used.
    std::string* o = site_.options.data();
    if (auto minutes = integer(options, "idle_minutes")) o[kIdleMinutes] = std::to_string(*minutes);
    if (auto log = boolean(options, "activity_log")) o[kActivityLog] = *log ? "Y" : "N";
    if (auto expanded = choice(options, "expanded_log", {{"N", "N"}, {"1", "1"}, {"2", "2"}})) o[kExpandedLog] = *expanded;
    if (auto id = choice(options, "identification", {{"none", "N"}, {"optional", "1"}, {"required", "2"}}))
      o[kIdentification] = *id;
    if (auto code = text(options, "default_identification", SiteKey::Options)) o[kDefaultIdentification] = *code;
    if (auto log = boolean(options, "log_non_identified")) o[kLogNonIdentified] = *log ? "Y" : "N";
    if (auto sound = boolean(options, "sound")) o[kSound] = *sound ? "Y" : "N";
    if (auto hz = number(options, "click_frequency")) site_.clickFrequency = *hz;
    if (auto ticks = number(options, "click_duration")) site_.clickDuration = *ticks;
    if (auto lines = integer(options, "printer_blank_lines")) o[kPrinterBlankLines] = std::to_string(*lines);
    // An empty text clears the drive, and a letter is stored in upper case, so "d" becomes "D".
    // Anything else leaves the option unchanged.
    if (auto drive = text(options, "alternate_drive", SiteKey::Options)) {
      if (!drive->empty() && !std::isalpha(static_cast<unsigned char>((*drive)[0])))
        error(*options->get("alternate_drive"), "'alternate_drive' must be a drive letter or \"\"");
      else
        o[kAlternateDrive] = drive->empty() ? "" : std::string(1, static_cast<char>(std::toupper((*drive)[0])));
    }
  }

  void checkReserved(const toml::table* reserved) {
    if (!reserved) return;
    onlyKeys(*reserved, KeysOf(SiteKey::Reserved), "[reserved]");
    if (auto value = text(reserved, "text", SiteKey::Reserved)) site_.reserved = *value;
    if (auto flag = integer(reserved, "display_flag")) site_.displayFlag = static_cast<int>(*flag);
    // These are the option numbers without a name in the Option enum. Their texts are carried
    // along as they stand, under the keys option_13 and option_17 to option_22.
    for (int option : {13, 17, 18, 19, 20, 21, 22}) {
      const std::string key = "option_" + std::to_string(option);
      if (auto value = text(reserved, key.c_str(), SiteKey::Reserved)) site_.options[option] = *value;
    }
  }

  // What a site shared by many users sets: who administers it, where its log goes too,
  // and what its users may do.
  void checkShared(const toml::table* site, const toml::table* log, const toml::table* lockdown) {
    platform::SiteSettings& shared = site_.shared;
    if (site) {
      onlyKeys(*site, KeysOf(SiteKey::Site), "[site]");
      if (const toml::node* node = site->get("administrators")) {
        const auto* value = node->as_string();
        if (!value || !IsPortableName(value->get())) expected(*node, "administrators");
        else shared.administrators = value->get();
      }
    }
    if (log) {
      onlyKeys(*log, KeysOf(SiteKey::Log), "[log]");
      // "file" maps to None because systemLog names only a log of the host system, and with "file"
      // there is none.
      if (auto to = choice(log, "to", {{"file", "file"}, {"journal", "journal"}, {"syslog", "syslog"}}))
        shared.systemLog = *to == "journal" ? platform::SystemLog::Journal
                         : *to == "syslog"  ? platform::SystemLog::Syslog
                                            : platform::SystemLog::None;
    }
    if (!lockdown) return;
    onlyKeys(*lockdown, KeysOf(SiteKey::Lockdown), "[lockdown]");
    platform::SiteLockdown& lock = shared.lockdown;
    if (auto value = boolean(lockdown, "dos_prompt")) lock.dosPrompt = *value;
    if (auto value = boolean(lockdown, "command_lines")) lock.commandLines = *value;
    if (auto minutes = integer(lockdown, "logout_minutes")) lock.logoutMinutes = static_cast<int>(*minutes);
    if (const toml::node* node = lockdown->get("host_programs")) {
      const toml::array* names = node->as_array();
      if (!names) return expected(*node, "host_programs");
      // Set before the names are read, so that an empty list still differs from a missing one: the
      // flag is on and no program is allowed. A bad name is reported and left out, and the others
      // are still taken.
      lock.hostPrograms = true;
      for (const toml::node& name : *names) {
        // A program's name, looked up on the host's PATH: no directory, nothing a
        // command line would split.
        const auto* value = name.as_string();
        if (!value || !IsPortableName(value->get())) {
          error(name, "host_programs holds program names (letters, digits, _ . + -), not " + Shown(name));
          continue;
        }
        lock.allowedPrograms.push_back(value->get());
      }
    }
  }

  // A name of a Unix group or a host program: letters, digits and _ . + - only.
  static bool IsPortableName(const std::string& name) {
    // A leading hyphen is refused because a command would read the name as an option, and a
    // leading dot because of names like "..". So "less" passes, while "-x" and "/bin/less" do not.
    return !name.empty() && name[0] != '-' && name[0] != '.' &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.+-") == std::string::npos;
  }

  // Reads what an activity and an item have in common. Item 0 means the activity itself, whose
  // rules can differ from those of an item, for instance in the length of a title.
  void checkEntry(const toml::table& table, MenuEntry& entry, int activity, int item) {
    const unsigned section = item == 0 ? SiteKey::Activity : SiteKey::Item;
    if (auto title = text(&table, "title", section)) entry.title = *title;
    if (auto dir = directory(&table, "directory", section)) entry.directory = *dir;
    if (auto command = text(&table, "command", section)) entry.command = *command;
    password(table, activity, item, entry.password);
    if (!entry.command.empty() && entry.directory.empty())
      warning(LineOf(table), ActivityLabel(activity, item) +
                                 " has a command but no directory: it runs only through its own batch file");
  }

  void checkActivities(const toml::table& activities) {
    for (const auto& [key, node] : activities) {
      const std::string letter(key.str());
      const toml::table* table = node.as_table();
      const bool isLetter = letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0]));
      // Letters count in either case: "C" and "c" both give index 2. Y gives 24, which is already
      // beyond the last activity.
      const int index = isLetter ? std::toupper(static_cast<unsigned char>(letter[0])) - 'A' : -1;
      if (!isLetter || index >= kActivities) {
        error(node, "'" + letter + "' is no activity: activities are the letters A to V");
        continue;
      }
      if (!table) {
        error(node, "activity " + letter + " must be a section [activity." + letter + "]");
        continue;
      }
      // TOML sees [activity.a] and [activity.A] as two different tables, but both belong to index
      // 0. Without this set the second would quietly overwrite parts of the first.
      if (!seen_.insert(index).second) {
        error(node, "activity " + std::string(1, ActivityLetter(index)) + " is given twice");
        continue;
      }
      checkActivity(*table, index);
    }
  }

  void checkActivity(const toml::table& table, int index) {
    Activity& activity = site_.activities[index];
    const std::string where = std::string("[activity.") + ActivityLetter(index) + "]";
    const bool builtIn = index >= kConfiguredActivities;
    if (builtIn) {
      // W and X are built into the shell; only their passwords are the site's.
      onlyKeys(table, KeysOf(SiteKey::Activity, {"item"}, true), where + " (built in: passwords only)");
    } else {
      onlyKeys(table, KeysOf(SiteKey::Activity, {"item"}), where);
    }
    checkEntry(table, activity.entry, index, 0);
    const toml::node* items = table.get("item");
    const auto subMenu = builtIn ? std::nullopt : boolean(&table, "sub_menu");
    // An activity with items is a sub menu unless sub_menu says otherwise. An explicit true makes
    // an activity without items a sub menu too, and an explicit false keeps the items in the
    // configuration with a warning.
    activity.subMenu = subMenu.value_or(items != nullptr);
    if (subMenu && !*subMenu && items)
      warning(LineOf(*table.get("sub_menu")), "sub_menu = false: the items of this activity are not shown");
    if (!items) return;
    const toml::table* itemTable = items->as_table();
    if (!itemTable) return error(*items, "items must be sections [activity.X.item.1] to [activity.X.item.8]");
    // W takes no items and X at most 7; the others use all the slots of the items array.
    const int maxItem = index == 'W' - 'A' ? 0 : index == 'X' - 'A' ? 7 : kItems;
    for (const auto& [key, node] : *itemTable) {
      const std::string number(key.str());
      // Only a single digit is a number here. "10", "01" and "x" all become 0 and are refused with
      // "0" itself, so n - 1 below stays within the array.
      const int n = number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0])) ? number[0] - '0' : 0;
      if (n < 1 || n > maxItem) {
        error(node, maxItem ? "items are numbered 1 to " + std::to_string(maxItem) + " (a sub menu holds at most " +
                                  std::to_string(maxItem) + ")"
                            : std::string("activity W has no sub menu"));
        continue;
      }
      const toml::table* entry = node.as_table();
      if (!entry) {
        error(node, "item " + number + " must be a section [" + where.substr(1, where.size() - 2) + ".item." + number + "]");
        continue;
      }
      // Builds the heading from that of the activity by dropping its closing bracket:
      // "[activity.A]" and item 3 give "[activity.A.item.3]".
      const std::string itemWhere = where.substr(0, where.size() - 1) + ".item." + number + "]";
      if (builtIn) onlyKeys(*entry, KeysOf(SiteKey::Item, {}, true), itemWhere + " (built in: passwords only)");
      else onlyKeys(*entry, KeysOf(SiteKey::Item), itemWhere);
      checkEntry(*entry, activity.items[n - 1], index, n);
    }
  }

  void warnUnusedPasswords() {
    // Passwords still to be asked for are not in their slots yet, so the requests count as well,
    // for the system password here and for the others below.
    const bool systemPassword = !site_.masterPassword.empty() ||
                                std::any_of(result_.passwordRequests.begin(), result_.passwordRequests.end(),
                                            [](const PasswordRequest& r) { return r.activity < 0; });
    // The system password is cleared in a copy so that holdsPasswords can answer for the other
    // passwords alone.
    SiteConfig withoutSystem = site_;
    withoutSystem.masterPassword.clear();
    const bool others = withoutSystem.holdsPasswords() ||
                        std::any_of(result_.passwordRequests.begin(), result_.passwordRequests.end(),
                                    [](const PasswordRequest& r) { return r.activity >= 0; });
    if (others && !systemPassword)
      warning(0, "activity passwords are set, but they are in force only when the system password is set");
  }

  SiteParseResult& result_;
  SiteConfig& site_;
  std::set<int> seen_;
};

}  // namespace

// The values that apply to whatever a site file leaves out. Options not set here, such as the
// alternate drive, stay empty. Colours and minutes are texts, in the same form that SiteChecker
// stores.
SiteConfig DefaultSite() {
  SiteConfig site;
  site.title = "DOS VORN";
  site.systemPath = "C:\\SYS\\";
  site.homeDirectory = "C:\\SHELL";
  site.options[kHeaderForeground] = "15";
  site.options[kHeaderBackground] = "1";
  site.options[kAccentForeground] = "14";
  site.options[kTextForeground] = "7";
  site.options[kScreenBackground] = "0";
  site.options[kIdleMinutes] = "5";
  site.options[kActivityLog] = "N";
  site.options[kExpandedLog] = "N";
  site.options[kIdentification] = "N";
  site.options[kLogNonIdentified] = "N";
  site.options[kSound] = "Y";
  site.options[kPrinterBlankLines] = "3";
  site.options[kDisplay] = "C";
  site.clickFrequency = 1000;
  site.clickDuration = 0.2;
  return site;
}

// Always returns a configuration, even when there are errors: after a syntax error it is just the
// defaults, and after faulty values a mixture of the two. Callers must look at errors before they
// use it.
SiteParseResult ParseSiteFile(std::string_view text) {
  SiteParseResult result;
  result.config = DefaultSite();
  // Runs before the parser and ends the work at once if it finds something, so such a text never
  // reaches toml::parse.
  if (const SparedCharacter spared = CharacterTheParserIsSpared(text); spared.line > 0) {
    result.errors.push_back({spared.line, spared.message, spared.column});
    return result;
  }
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    const int line = static_cast<int>(e.source().begin.line);
    // The parser stops at its first error and leaves no table to check, so a syntax error is the
    // only problem reported in that run.
    result.errors.push_back({line,
                             platform::EscapeControlBytes(
                                 SyntaxErrorMessage(std::string(e.description()), LineText(text, line))),
                             static_cast<int>(e.source().begin.column)});
    return result;
  }
  // A file with nothing but comments has no keys and counts as blank too.
  result.blank = root.empty();
  SiteChecker(result).check(root);
  // In the order of the file; problems of the file as a whole (line 0) last.
  const auto inFileOrder = [](const SiteProblem& a, const SiteProblem& b) {
    return std::pair{a.line == 0, std::pair{a.line, a.column}} < std::pair{b.line == 0, std::pair{b.line, b.column}};
  };
  std::stable_sort(result.errors.begin(), result.errors.end(), inFileOrder);
  std::stable_sort(result.warnings.begin(), result.warnings.end(), inFileOrder);
  return result;
}

// Returns what is wrong, or an empty text if the password will do. An empty password is accepted.
// The bytes are taken as unsigned, so those of a UTF-8 letter like é lie above '~' and are
// refused.
std::string CheckPlainPassword(const std::string& plain) {
  if (plain.size() > static_cast<size_t>(kPasswordLength)) return "at most 8 characters";
  for (unsigned char c : plain)
    if (c < ' ' || c > '~') return "only letters, digits, blanks and the signs of the keyboard";
  return {};
}

// Case does not matter: "abc" and "ABC" give the same result, so whatever compares passwords must
// use upper case as well. Nothing but blanks means no password and is not scrambled.
std::string ScrambledForFiles(const std::string& plain) {
  std::string upper = plain;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find_first_not_of(' ') == std::string::npos) return {};
  return services::ScramblePassword(upper);
}

// Fills the slot a request points to. Items count from 1 in the request and from 0 in the array,
// so item 3 goes to items[2]. The numbers are not checked here, so the request must come from
// ParseSiteFile. An empty text removes the password.
void SetPassword(SiteConfig& site, const PasswordRequest& where, const std::string& scrambled) {
  if (where.activity < 0) {
    site.masterPassword = scrambled;
    return;
  }
  Activity& activity = site.activities[where.activity];
  (where.item == 0 ? activity.entry : activity.items[where.item - 1]).password = scrambled;
}

// Gives the setting that password() reads back to the same slot, choosing the key by the form of
// the password. No password gives password_scrambled = "". There is no line end, so the result
// fits in place of a setting.
std::string ScrambledPasswordLine(const std::string& scrambled) {
  if (services::IsPasswordHash(scrambled)) return "password_hash = \"" + scrambled + "\"";
  return "password_scrambled = \"" + Hex(scrambled) + "\"";
}

namespace {

// The byte offset of a position the TOML parser gives (line and column counted from 1,
// columns in characters of the UTF-8 text); npos when the text is shorter.
size_t ByteOffset(const std::string& text, int line, int column) {
  size_t at = 0;
  for (int n = 1; n < line; ++n) {
    at = text.find('\n', at);
    if (at == std::string::npos) return std::string::npos;
    ++at;
  }
  // Steps over whole characters: in "é x", column 3 is the x at byte 3, because é takes two bytes.
  // The position just behind the last character of a line is still valid, as the end of a value
  // may lie there; one further gives npos.
  for (int c = 1; c < column; ++c) {
    if (at >= text.size() || text[at] == '\n') return std::string::npos;
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

}  // namespace

std::string ReplaceAskedPassword(const std::string& text, const PasswordRequest& request,
                                 const std::string& replacement) {
  const size_t begin = ByteOffset(text, request.line, request.column);
  const size_t end = ByteOffset(text, request.endLine, request.endColumn);
  // Positions that do not fit the text leave it unchanged, and the caller gets no other sign of
  // it.
  if (begin == std::string::npos || end == std::string::npos || end < begin) return text;
  return text.substr(0, begin) + replacement + text.substr(end);
}

}  // namespace vorn::setup
