/*
 * Writes the manual page as man(7) source in one string: title line, fixed description, the keys
 * from the table, exit codes, fixed closing part. Texts from the table are plain and get their
 * escapes from Roff as they are added; the fixed parts already hold theirs and are added as they
 * are. Escaping either twice would print the backslashes on the page.
 */
#include "setup/site_manual.h"

#include <algorithm>
#include <vector>

#include "setup/setup_program.h"
#include "setup/site_keys.h"

namespace vorn::setup {
namespace {

// Text for a man(7) text line: backslashes and hyphens escaped, and a leading dot or
// quote kept from being read as a request.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    // "C:\SYS\" becomes "C:\eSYS\e", and "--site" becomes "\-\-site", which prints plain minus
    // signs that can be copied into a command line.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // Done after the loop, which would otherwise escape the backslash of "\&", a mark of no width.
  // Only the start of the text is guarded, so the text must be a single line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Number(long long value) { return std::to_string(value); }

std::string Type(const SiteKey& key) {
  // The result is plain text, which the caller escapes. The switch has no default label, so a
  // compiler that checks enum switches can point out a Kind added without a text here.
  switch (key.kind) {
    case SiteKey::Whole: return "whole number, " + Number(key.low) + " to " + Number(key.high);
    case SiteKey::Number: return "number, " + Number(key.low) + " to " + Number(key.high);
    case SiteKey::Boolean: return "true or false";
    case SiteKey::Choice: return "one of " + std::string(key.choices);
    case SiteKey::Text: return "text, at most " + Number(key.high) + " characters";
    case SiteKey::SystemPath: return "DOS path ending with a backslash, at most " + Number(key.high) + " characters";
    case SiteKey::Directory: return "DOS path, at most " + Number(key.high) + " characters";
    case SiteKey::Drive: return "a drive letter, or \"\"";
    case SiteKey::Scrambled: return "16 hexadecimal digits";
    case SiteKey::Hash: return "text, a password hash beginning with $y$";
    case SiteKey::Group: return "text, the name of a Unix group";
    case SiteKey::Programs: return "list of texts, host program names";
  }
  return {};
}

std::string Default(const SiteKey& key) {
  // Tested first, since the required rows have an empty fallback and would otherwise read "default
  // none".
  if (key.required) return "required";
  if (!key.fallback.empty()) return "default " + std::string(key.fallback);
  return "default none";
}

// The heading of a group of keys that stand in the same sections.
std::string Heading(unsigned sections) {
  // The order here is the order of names within a heading. A new section flag needs a row, or its
  // name is left out of the heading.
  static const std::pair<unsigned, const char*> kNames[] = {
      {SiteKey::System, "[system]"},
      {SiteKey::Colours, "[colours]"},
      {SiteKey::Options, "[options]"},
      {SiteKey::Activity, "[activity.A]"},
      {SiteKey::Item, "[activity.A.item.1]"},
      {SiteKey::Reserved, "[reserved]"},
      {SiteKey::Site, "[site]"},
      {SiteKey::Log, "[log]"},
      {SiteKey::Lockdown, "[lockdown]"},
  };
  std::vector<std::string> names;
  for (const auto& [flag, name] : kNames)
    if (sections & flag) names.emplace_back(name);
  std::string heading;
  // The last name is joined by "and", those between by commas: 49 gives "[system], [activity.A]
  // and [activity.A.item.1]", 48 gives two names with "and" alone. A single name gets no
  // separator, because i == 0 is tested first.
  for (size_t i = 0; i < names.size(); ++i)
    heading += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return heading;
}

// A raw string, so the backslashes are roff's own. A line beginning with a dot is a request, so
// take care where lines break. The limits named in this prose are not taken from the key table;
// change both together.
const char* kDescription = R"(.SH DESCRIPTION
The site file is the readable configuration of a DOS VORN menu shell: its title,
colours, options and the activities of its main menu.
It is a TOML file,
.B SITE.TOM
in the shell's home directory (\fBC:\eSHELL\fR on the demo PC), and the set\-up program
.BR vorn\-setup (1)
(\fBVN5\-B010\fR, activity W of the main menu) checks it and compiles it into
.B VN5\-S001
(the configuration) and
.B VN5\-S002
(the scrambled passwords) beside it.
.PP
A site shared by many users keeps the same file as
.I site.toml
in its directory
.RB ( "vorn \-\-init\-site" ,
.BR "vorn \-\-site DIR \-\-compile" );
the sections
.BR [site] ,
.B [log]
and
.B [lockdown]
are a site's own (a PC of its own takes no notice of them), and its passwords become
.B password_hash
lines when the file is compiled.
.PP
Every error is reported with its line and column; a file with an error changes nothing.
A key that is left out takes its default; a key the table below does not name is an error.
Texts are in quotes and hold characters of the PC character set (code page 437), none a
double quote or a control character.
DOS paths are a drive letter, colon, backslash and path, like
.BR \(aqC:\eWORK\(aq ;
write them in single quotes, where a backslash is itself.
.PP
Passwords have at most 8 characters; the shell compares them in capitals.
A section gives at most one of
.BR password ,
.B ask_password
and
.BR password_scrambled .
Activity and item passwords are in force only while the system password is set and does
not begin with "*".
.PP
Activities W and X are built in: their sections
.BR [activity.W] ,
.B [activity.X]
and
.B [activity.X.item.1]
to
.B [activity.X.item.7]
take only the password keys.
.SH KEYS
Each key with its type, its range, its default and its meaning, by the sections it may
stand in;
.B [activity.A]
stands for each of
.B [activity.A]
to
.BR [activity.V] ,
and
.B [activity.A.item.1]
for each of their items 1 to 8.
)";

// \(aq prints a straight quote, which TOML needs around a path, and .EX to .EE keeps the example's
// line breaks.
const char* kClosing = R"(.SH FILES
.TP
.I C:\eSHELL\eSITE.TOM
The site file, in the home directory of the PC's shell.
.TP
.IR C:\eSHELL\eVN5\-S001 ", " C:\eSHELL\eVN5\-S002
The configuration and the scrambled passwords compiled from it; owner\-only while they
hold a password.
.SH EXAMPLES
.EX
[system]
title = "Office PC"
system_path = \(aqC:\eSYS\e\(aq
home_directory = \(aqC:\eSHELL\(aq
ask_password = true

[options]
activity_log = true

[activity.A]
title = "Word Processor"
directory = \(aqC:\eWORK\(aq
command = "vi LETTER.TXT"
.EE
.SH SEE ALSO
.BR vorn (1),
.BR vorn\-setup (1)
)";

}  // namespace

std::string SiteFileManual(std::string_view version, std::string_view date) {
  std::string out = ".TH VORN-SITE 5 \"" + std::string(date) + "\" \"DOS VORN " + std::string(version) +
                    "\" \"File Formats\"\n"
                    ".SH NAME\nvorn\\-site \\- the site file of a DOS VORN menu shell\n";
  out += kDescription;
  // Rows are grouped by equal flags, wherever they stand: sub_menu comes after command in the
  // table but is printed under [activity.A] with that section's title.
  std::vector<unsigned> groups;  // in the order of the table
  for (const SiteKey& key : SiteKeys())
    if (std::find(groups.begin(), groups.end(), key.sections) == groups.end()) groups.push_back(key.sections);
  for (unsigned group : groups) {
    out += ".SS " + Roff(Heading(group)) + "\n";
    for (const SiteKey& key : SiteKeys()) {
      if (key.sections != group) continue;
      out += ".TP\n.B " + std::string(key.key) + "\n";
      // The font codes stay outside Roff so that they work as codes. For idle_minutes the line
      // reads "whole number, 0 to 1440; default 5."
      out += "\\fI" + Roff(Type(key)) + "\\fR; " + Roff(Default(key)) + ".\n";
      out += ".br\n" + Roff(key.meaning) + "\n";
    }
  }
  // The codes come from the set-up program's own constants, so the page follows a change of them.
  out += ".SH EXIT STATUS\n"
         ".B vorn\\-setup \\-\\-check\n"
         "exits with\n"
         ".TP\n.B " + std::to_string(kSetupDone) + "\nwhen the site file has no error;\n"
         ".TP\n.B " + std::to_string(kSetupFailed) + "\nwhen it has errors or cannot be read;\n"
         ".TP\n.B " + std::to_string(kSetupBadUsage) + "\nfor arguments it does not know.\n"
         ".PP\nErrors go to standard error, one a line:\n"
         ".IR file \" line \" line \", column \" column \": \" message .\n";
  out += kClosing;
  return out;
}

}  // namespace vorn::setup
