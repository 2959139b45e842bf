/*
 * Turns a site's set-up into the shell's two text files and back. The fields carry no names, so a
 * value is known by its place alone: the formatting and parsing functions must go through the same
 * fields in the same order, and a change to one needs the same change in the other. Some numbers
 * and the alternate path are derived from options when written, so parsing reads past them and
 * keeps the options as the source.
 */
#include "setup/config_files.h"

#include <charconv>
#include <cmath>

#include "services/password_hash.h"
#include "services/text_fields.h"

namespace vorn::setup {
namespace {

constexpr const char* kLineEnd = "\r\n";

class FieldWriter {
 public:
  // Every text is quoted, so that commas and leading blanks survive; the site file
  // checks refuse texts with a double quote or a line end, which no field can hold.
  void text(const std::string& value) { out_ += '"' + value + '"' + kLineEnd; }
  // to_chars writes the shortest text that reads back as the same double, with a point whatever
  // the locale; an exponent it may add is one the field reader accepts.
  void number(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, end);
    out_ += kLineEnd;
  }
  void integer(int value) { out_ += std::to_string(value) + kLineEnd; }
  // Empties the writer, so it comes last.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads an option's text by the field reader's own rules: "2.5" gives 3, "12 lines" gives 12
// because a blank ends the number, and blank or non-numeric text gives 0.
int RoundedNumber(const std::string& text) {
  services::TextFieldReader reader(text + "\r\n");
  if (reader.atEnd()) return 0;
  return static_cast<int>(std::lround(reader.readNumber()));
}

// A password field as the shell keeps it: padded or cut to 8; 8 blanks is no password.
std::string StoredPassword(std::string field) {
  // This test must precede the resize, which would cut a hash to its first 8 characters.
  if (services::IsPasswordHash(field)) return field;  // a site's hash, whole
  field.resize(kPasswordLength, ' ');
  return field == std::string(kPasswordLength, ' ') ? std::string() : field;
}

}  // namespace

std::string FormatConfigurationFile(const SiteConfig& site) {
  FieldWriter out;
  out.text(site.title);
  for (int r = 0; r < kConfiguredActivities; ++r) {
    const Activity& activity = site.activities[r];
    out.text(activity.entry.title);
    out.text(activity.subMenu ? "Y" : "N");
    out.text(activity.entry.directory);
    out.text(activity.entry.command);
    for (const MenuEntry& item : activity.items) {
      out.text(item.title);
      out.text(item.directory);
      out.text(item.command);
    }
  }
  out.text(site.reserved);
  // Options are numbered from 1; element 0 is not written.
  for (int i = 1; i <= kOptions; ++i) out.text(site.options[i]);
  out.number(site.clickFrequency);
  out.number(site.clickDuration);
  out.integer(site.colourDisplay() ? 1 : 0);
  out.integer(site.displayFlag);
  out.integer(RoundedNumber(site.options[kPrinterBlankLines]));
  out.integer(site.alternateDriveSet() ? 1 : 0);
  out.text(site.systemPath);
  out.text(site.homeDirectory);
  out.text(site.alternatePath());
  out.text(site.masterPassword);
  return out.take();
}

std::string FormatPasswordFile(const SiteConfig& site) {
  FieldWriter out;
  // Runs over the whole array, not up to kConfiguredActivities as the configuration file does. An
  // entry without a password still writes its empty quoted field, which keeps the later ones in
  // place.
  for (const Activity& activity : site.activities) {
    out.text(activity.entry.password);
    for (const MenuEntry& item : activity.items) out.text(item.password);
  }
  return out.take();
}

SiteConfig ParseConfigurationFiles(const std::string& s001, const std::string& s002) {
  SiteConfig site;
  services::TextFieldReader in(s001);
  site.title = in.readText();
  for (int r = 0; r < kConfiguredActivities; ++r) {
    Activity& activity = site.activities[r];
    activity.entry.title = in.readText();
    // Anything but a capital "Y" means no sub-menu.
    activity.subMenu = in.readText() == "Y";
    activity.entry.directory = in.readText();
    activity.entry.command = in.readText();
    for (MenuEntry& item : activity.items) {
      item.title = in.readText();
      item.directory = in.readText();
      item.command = in.readText();
    }
  }
  site.reserved = in.readText();
  for (int i = 1; i <= kOptions; ++i) site.options[i] = in.readText();
  site.clickFrequency = in.readNumber();
  site.clickDuration = in.readNumber();
  // The value is dropped, but the read must stay: without it each later field would be taken from
  // one place too early.
  in.readNumber();  // colour display: follows option 16
  site.displayFlag = static_cast<int>(std::lround(in.readNumber()));
  in.readNumber();  // printer blank lines: follow option 14
  in.readNumber();  // alternate drive set: follows option 15
  site.systemPath = in.readText();
  site.homeDirectory = in.readText();
  in.readText();  // alternate path: follows option 15 and the system path
  site.masterPassword = StoredPassword(in.readText());

  services::TextFieldReader passwords(s002);
  for (Activity& activity : site.activities) {
    // A short password file is accepted: the entries it does not reach keep their initial
    // passwords. An empty quoted field does not count as the end, since its quotes are content.
    if (passwords.atEnd()) break;
    activity.entry.password = StoredPassword(passwords.readText());
    for (MenuEntry& item : activity.items) {
      if (passwords.atEnd()) break;
      item.password = StoredPassword(passwords.readText());
    }
  }
  return site;
}

}  // namespace vorn::setup
