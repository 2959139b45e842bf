// Writes a site configuration as a site file, with comments that tell the site manager
// what each key means. Values the checks would refuse (found in a VN5-S001 written by
// hand) are written as they are, so that the check points at them instead of losing them.
#include <cstdio>

#include "platform/cp437.h"
#include "setup/site_file.h"

namespace vorn::setup {
namespace {

// A TOML string of a CP437 text: literal ('...') when it can be, so that paths read
// naturally, else a basic string with escapes.
std::string Quoted(const std::string& cp437) {
  // Converts first, so that every test below sees the UTF-8 bytes that go into the file. They are
  // read as unsigned char: with a signed char, bytes from 0x80 up would be negative, pass as
  // control characters and be escaped one by one.
  const std::string utf8 = platform::Cp437ToUtf8(cp437);
  bool literal = utf8.find('\'') == std::string::npos;
  for (unsigned char c : utf8)
    if (c < ' ' || c == 0x7F) literal = false;
  // A TOML literal string has no escapes, so an apostrophe or a control character rules it out. It
  // is chosen only when a backslash makes it worth having: C:\WORK becomes 'C:\WORK', plain
  // Utilities becomes "Utilities", and a path that also holds an apostrophe falls through to the
  // escaped form.
  if (literal && utf8.find('\\') != std::string::npos) return "'" + utf8 + "'";
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < ' ' || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Takes one to six digits and nothing else. An empty text, " 7" and "-1" all fail, and
// numberOption then quotes them instead of writing them bare.
bool IsWholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Nine significant digits tell any two float values apart, and the shell keeps the click values as
// float. %g also drops trailing zeros, so 800.0 is written as 800.
std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  std::string text = buffer;
  return text;
}

// Collects the file in out_ in the order of the calls. A TOML key belongs to the last section line
// before it, so a section's line must be written before its keys, and all its keys before the next
// section.
class Writer {
 public:
  void line(const std::string& text = {}) { out_ += text + "\n"; }
  void key(const std::string& name, const std::string& value, const std::string& comment = {}) {
    std::string text = name + " = " + value;
    if (!comment.empty()) {
      // Pads short settings so that the comments line up: title = "X" has 11 characters, is filled
      // to 30, and its # stands in column 33. Longer settings are not cut; their comment simply
      // follows after two blanks.
      if (text.size() < 30) text.resize(30, ' ');
      text += "  # " + comment;
    }
    line(text);
  }
  // A number kept as option text: bare when it is one, else the text as found.
  void numberOption(const std::string& name, const std::string& value, const std::string& comment) {
    key(name, IsWholeNumber(value) ? value : Quoted(value), comment);
  }
  // Only the exact letters Y and N become booleans. Anything else, such as "y" or an empty text,
  // is quoted as found.
  void yesNoOption(const std::string& name, const std::string& value, const std::string& comment) {
    key(name, value == "Y" ? "true" : value == "N" ? "false" : Quoted(value), comment);
  }
  void password(const std::string& scrambled) {
    if (!scrambled.empty()) line(ScrambledPasswordLine(scrambled));
  }
  // Empty fields get no line at all, so a section can end up with just its heading, as for an
  // activity that has nothing but a sub menu.
  void entry(const MenuEntry& entry) {
    if (!entry.title.empty()) key("title", Quoted(entry.title));
    if (!entry.directory.empty()) key("directory", Quoted(entry.directory));
    if (!entry.command.empty()) key("command", Quoted(entry.command));
    password(entry.password);
  }
  // Moves the text out, so it must be the last call on a Writer.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// The password counts too: an entry that has nothing but a password must still get its section, or
// the password would be lost when the file is written.
bool IsEmpty(const MenuEntry& entry) {
  return entry.title.empty() && entry.directory.empty() && entry.command.empty() && entry.password.empty();
}

const char* kHeader = R"(# DOS VORN site file: the configuration of this PC's menu shell.
# VN5-B010 compiles it into VN5-S001 (configuration) and VN5-S002 (passwords) in this
# directory: run VN5-B010 to edit it, VN5-B010 --check to test it.
#
# Texts hold characters of the PC character set; none can hold a double quote.
# Directories are a drive letter, colon, backslash and path, for example 'C:\WORK'.
#
# Passwords have at most 8 characters. The shell turns typed letters into capitals, so
# passwords are stored in capitals: "secret" and "SECRET" are the same password. In a
# section, write one of
#   password = "..."            the password itself (then keep this file to yourself),
#   ask_password = true         VN5-B010 asks for it, without showing it, when it compiles
#                               this file, and puts its scrambled form here instead,
#   password_scrambled = "..."  the scrambled form VN5-B010 writes (16 hexadecimal digits;
#                               never the password itself).
# Activity and item passwords are in force only while the system password is set and
# does not begin with "*".
)";

}  // namespace

std::string FormatSiteFile(const SiteConfig& site) {
  Writer out;
  const auto& o = site.options;
  // The header text already ends with a line end and line() adds another, which gives the blank
  // line before the first section.
  out.line(kHeader);
  out.line("[system]");
  out.key("title", Quoted(site.title), "main-menu header, at most 40 characters");
  out.key("system_path", Quoted(site.systemPath), "the system's programs and log files");
  out.key("home_directory", Quoted(site.homeDirectory), "where the shell lives and comes back to");
  out.password(site.masterPassword);
  out.line();
  out.line("[colours]");
  out.line("# 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark grey,");
  out.line("# 9 light blue ... 14 yellow, 15 white; backgrounds 0 to 7.");
  out.numberOption("header_foreground", o[kHeaderForeground], "header and status row text");
  out.numberOption("header_background", o[kHeaderBackground], "header, status row and side bars");
  out.numberOption("accent_foreground", o[kAccentForeground], "letters, digits and headings");
  out.numberOption("text_foreground", o[kTextForeground], "titles and other text");
  out.numberOption("screen_background", o[kScreenBackground], "");
  out.key("colour_display", site.colourDisplay() ? "true" : "false", "false: a monochrome display");
  out.line();
  out.line("[options]");
  out.numberOption("idle_minutes", o[kIdleMinutes], "blank the screen after so many minutes; 0 = never");
  out.yesNoOption("activity_log", o[kActivityLog], "log launches in VNX-L002 in the system directory");
  out.key("expanded_log", Quoted(o[kExpandedLog]), "\"N\", \"1\" or \"2\" (2 also logs starts and period ends)");
  const std::string& id = o[kIdentification];
  out.key("identification", Quoted(id == "1" ? "optional" : id == "2" ? "required" : "none"),
          "\"none\", \"optional\" or \"required\"");
  out.key("default_identification", Quoted(o[kDefaultIdentification]), "F1 on the identification screen");
  out.yesNoOption("log_non_identified", o[kLogNonIdentified], "log activities run without identification");
  // Everything except "N" counts as on, the same test DeriveSettings makes when the shell starts.
  out.key("sound", o[kSound] == "N" ? "false" : "true", "key click and error beep");
  out.key("click_frequency", Number(site.clickFrequency), "key-click tone in Hz");
  out.key("click_duration", Number(site.clickDuration), "in clock ticks, 18.2 a second");
  out.numberOption("printer_blank_lines", o[kPrinterBlankLines], "sent to the printer by the DOS command shell");
  // Asks alternateDriveSet() first, so that whatever the option holds while no drive is set comes
  // out as an empty text.
  out.key("alternate_drive", Quoted(site.alternateDriveSet() ? o[kAlternateDrive] : ""),
          "drive with a second copy of the system, or \"\"");

  // The section is written only when one of its fields holds something. The two loops must list
  // the same option numbers: one missing here could drop a value without a trace, and one missing
  // below could leave a section without its key.
  bool reserved = !site.reserved.empty() || site.displayFlag != 0;
  for (int option : {13, 17, 18, 19, 20, 21, 22}) reserved = reserved || !o[option].empty();
  if (reserved) {
    out.line();
    out.line("[reserved]");
    out.line("# Fields the shell does not use, kept as they were found.");
    if (!site.reserved.empty()) out.key("text", Quoted(site.reserved));
    if (site.displayFlag != 0) out.key("display_flag", std::to_string(site.displayFlag));
    for (int option : {13, 17, 18, 19, 20, 21, 22})
      if (!o[option].empty()) out.key("option_" + std::to_string(option), Quoted(o[option]));
  }

  out.line();
  out.line("# Activities A to V of the main menu: [activity.A] with a title (at most 23 characters),");
  out.line("# a directory and a command; or a sub menu of up to 8 items [activity.A.item.1] to");
  out.line("# [activity.A.item.8], each with a title, directory and command. A command beginning with");
  out.line("# \"SHELL \" runs while the shell waits. An activity's own batch file in the home directory");
  out.line("# (A0.BAT, or A1.BAT for item 1) runs instead of its directory and command. W and X are");
  out.line("# built in; only their passwords can be set here ([activity.X.item.1] to 7).");
  for (int index = 0; index < kActivities; ++index) {
    const Activity& activity = site.activities[index];
    bool anyItem = false;
    for (const MenuEntry& item : activity.items) anyItem = anyItem || !IsEmpty(item);
    // The subMenu flag alone is enough to keep an activity, since a sub menu without items is a
    // setting too and gets its sub_menu line below.
    if (IsEmpty(activity.entry) && !activity.subMenu && !anyItem) continue;
    // From kConfiguredActivities on come the built-in activities, where a title or the subMenu
    // flag alone does not earn a section; a password or a filled item does.
    if (index >= kConfiguredActivities && activity.entry.password.empty() && !anyItem) continue;
    const std::string section = std::string("activity.") + ActivityLetter(index);
    out.line();
    out.line("[" + section + "]");
    out.entry(activity.entry);
    // Written only when the items do not already show it: flag set without items gives true, items
    // with the flag off give false. When both agree the line would add nothing.
    if (index < kConfiguredActivities && activity.subMenu != anyItem)
      out.key("sub_menu", activity.subMenu ? "true" : "false");
    for (int j = 0; j < kItems; ++j) {
      if (IsEmpty(activity.items[j])) continue;
      out.line();
      // The number comes from the item's place, not from a count of those written: with only
      // items[0] and items[2] filled, the sections are item.1 and item.3, so each keeps its
      // position in the menu.
      out.line("[" + section + ".item." + std::to_string(j + 1) + "]");
      out.entry(activity.items[j]);
    }
  }
  return out.take();
}

}  // namespace vorn::setup
