// Site-file checks with the lines of their problems, and the way back from the
// shell's files to a site file.
#include <gtest/gtest.h>

#include "setup/config_files.h"
#include "setup/site_file.h"
#include "setup_test_support.h"

namespace vorn::setup {
namespace {

using testing::DemoSiteText;
using testing::MinimalSite;

TEST(SiteFile, DemoSiteIsValid) {
  const SiteParseResult parsed = ParseSiteFile(DemoSiteText());
  EXPECT_TRUE(parsed.ok()) << parsed.errors[0].line << ": " << parsed.errors[0].message;
  EXPECT_TRUE(parsed.warnings.empty());
  EXPECT_FALSE(parsed.config.holdsPasswords());
}

// One faulty site and the first problem it must give. The name becomes part of the gtest name, so
// it must be unique and hold only letters, digits and underscores.
struct BadSite {
  const char* name;
  std::string more;  // appended to the minimal site (which has 4 lines)
  int line;
  const char* says;
};

// The body is empty because the class only tells gtest the parameter type; each BadSite then runs
// as a test of its own.
class SiteFileErrors : public ::testing::TestWithParam<BadSite> {};

TEST_P(SiteFileErrors, AreReportedWithTheirLine) {
  const BadSite& bad = GetParam();
  const SiteParseResult parsed = ParseSiteFile(MinimalSite(bad.more));
  // This must stop the test, since the lines below read errors[0].
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.errors[0].line, bad.line) << parsed.errors[0].message;
  EXPECT_NE(parsed.errors[0].message.find(bad.says), std::string::npos) << parsed.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteFileErrors,
    ::testing::Values(
        BadSite{"TomlSyntax", "[options]\nidle_minutes = = 3\n", 6, ""},
        BadSite{"UnknownKey", "[options]\nidle_minute = 3\n", 6, "unknown key 'idle_minute'"},
        BadSite{"SystemTitleTooLong", "[activity.A]\ntitle = \"" + std::string(24, 'x') + "\"\n", 6, "at most 23"},
        BadSite{"ItemTitleTooLong", "[activity.A.item.1]\ntitle = \"" + std::string(74, 'x') + "\"\n", 6, "at most 73"},
        BadSite{"DoubleQuoteInTitle", "[activity.A]\ntitle = 'Say \"hi\"'\n", 6, "double quote"},
        BadSite{"LineEndInCommand", "[activity.A]\ncommand = \"A\\nB\"\n", 6, "control character"},
        BadSite{"NotOnThePc", "[activity.A]\ntitle = \"\xE2\x82\xAC\"\n", 6, "U+20AC"},
        BadSite{"DirectoryWithoutDrive", "[activity.A]\ndirectory = 'WORK'\n", 6, "drive letter, colon, backslash"},
        BadSite{"BareDrive", "[activity.A]\ndirectory = 'C:'\n", 6, "drive letter"},
        BadSite{"LetterBeyondV", "[activity.Y]\ntitle = \"x\"\n", 5, "letters A to V"},
        BadSite{"BuiltInTitle", "[activity.W]\ntitle = \"Mine\"\n", 6, "built in"},
        BadSite{"NinthItem", "[activity.A.item.9]\ntitle = \"x\"\n", 5, "1 to 8"},
        BadSite{"EighthUtilityItem", "[activity.X.item.8]\npassword = \"x\"\n", 5, "1 to 7"},
        BadSite{"ColourTooHigh", "[colours]\naccent_foreground = 16\n", 6, "0 to 15"},
        BadSite{"BackgroundTooHigh", "[colours]\nscreen_background = 8\n", 6, "0 to 7"},
        BadSite{"ColourAsText", "[colours]\nheader_foreground = \"15\"\n", 6, "whole number"},
        BadSite{"PasswordTooLong", "[activity.A]\npassword = \"123456789\"\n", 6, "at most 8"},
        BadSite{"TwoPasswords", "[activity.A]\npassword = \"A\"\npassword_scrambled = \"4142434445464748\"\n", 6, "only one"},
        BadSite{"ScrambledNotHex", "[activity.A]\npassword_scrambled = \"SECRET\"\n", 6, "16 hexadecimal"},
        BadSite{"ExpandedLogValue", "[options]\nexpanded_log = \"Y\"\n", 6, "\"N\", \"1\", \"2\""},
        BadSite{"IdentificationValue", "[options]\nidentification = \"2\"\n", 6, "\"none\""}),
    [](const ::testing::TestParamInfo<BadSite>& info) { return info.param.name; });

// The parser quotes the text it could not read; on a password line that text is left out.
TEST(SiteFile, UnreadablePasswordLineIsReportedWithoutItsText) {
  // The three lines fail in different ways: an unknown escape inside the text, stray words after
  // the closing quote, and a bare word where true or false belongs.
  for (const char* line : {"password = \"se\\qret\"", "password = \"ab\" QRX", "ask_password = tQRX"}) {
    const SiteParseResult parsed = ParseSiteFile(MinimalSite("[activity.A]\n" + std::string(line) + "\n"));
    ASSERT_EQ(parsed.errors.size(), 1u) << line;
    EXPECT_EQ(parsed.errors[0].line, 6) << line;
    const std::string& message = parsed.errors[0].message;
    EXPECT_NE(message.find("holds a password"), std::string::npos) << message;
    // The single quote is on the list because it is the mark that the parser's messages put around
    // quoted text, as the title case below shows.
    for (const char* secret : {"\\q", "QRX", "'"}) EXPECT_EQ(message.find(secret), std::string::npos) << message;
  }
  // The same bad escape on a title line is quoted in full, so the text is held back for password
  // lines only.
  const SiteParseResult other = ParseSiteFile(MinimalSite("[activity.A]\ntitle = \"se\\qret\"\n"));
  ASSERT_FALSE(other.ok());
  EXPECT_NE(other.errors[0].message.find("'\\q'"), std::string::npos) << other.errors[0].message;
}

TEST(SiteFile, SystemPathNeedsItsFinalBackslash) {
  const SiteParseResult parsed = ParseSiteFile("[system]\nsystem_path = 'C:\\SYS'\nhome_directory = 'C:\\SHELL'\n");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.errors[0].line, 2);
  EXPECT_NE(parsed.errors[0].message.find("ending with a backslash"), std::string::npos);
}

TEST(SiteFile, EveryErrorIsReportedNotOnlyTheFirst) {
  const SiteParseResult parsed =
      ParseSiteFile(MinimalSite("[colours]\ntext_foreground = 99\n[activity.A]\ntitle = \"" + std::string(30, 'x') + "\"\n"));
  ASSERT_EQ(parsed.errors.size(), 2u);
  EXPECT_EQ(parsed.errors[0].line, 6);
  EXPECT_EQ(parsed.errors[1].line, 8);
}

TEST(SiteFile, ActivityPasswordsWithoutSystemPasswordAreWarnedAbout) {
  const SiteParseResult parsed = ParseSiteFile(MinimalSite("[activity.A]\ntitle = \"A\"\npassword = \"pw\"\n"));
  // A warning does not make the site invalid: ok() still holds and the site can be compiled.
  EXPECT_TRUE(parsed.ok());
  ASSERT_EQ(parsed.warnings.size(), 1u);
  EXPECT_NE(parsed.warnings[0].message.find("system password"), std::string::npos);
}

// A site that uses every kind of value, for the round trip.
std::string RichSite() {
  // The commas in the title and in option_22 would split their fields if the compiled file did not
  // protect them. The text ends inside [reserved], so whatever is appended must begin with a
  // heading of its own.
  return "[system]\n"
         "title = \"Rich, Site\"\n"
         "system_path = 'D:\\VORN\\SYS\\'\n"
         "home_directory = 'D:\\VORN'\n"
         "password = \"master\"\n"
         "[colours]\nheader_foreground = 11\nheader_background = 4\naccent_foreground = 9\n"
         "text_foreground = 2\nscreen_background = 6\ncolour_display = false\n"
         "[options]\nidle_minutes = 0\nactivity_log = true\nexpanded_log = \"2\"\nidentification = \"required\"\n"
         "default_identification = \"GUEST\"\nlog_non_identified = true\nsound = false\n"
         "click_frequency = 440.5\nclick_duration = 1.25\nprinter_blank_lines = 7\nalternate_drive = \"E\"\n"
         "[reserved]\ntext = \"kept\"\ndisplay_flag = 3\noption_13 = \"x\"\noption_22 = \"y,z\"\n";
}

TEST(SiteFile, DecompiledSiteCompilesToIdenticalFiles) {
  // The additions cover the gaps a menu may have: F holds only items 2 and 8, with nothing between
  // them, and G is a sub menu without items, known as one only by its flag. W and X give nothing
  // but passwords, since W's title is built in.
  const std::string text = RichSite() + "[activity.C]\ntitle = \"Editor\"\ndirectory = 'D:\\WORK'\ncommand = \"vi a,b\"\npassword = \"ed\"\n"
          "[activity.F]\ntitle = \"Menu\"\n"
          "[activity.F.item.2]\ntitle = \"Two\"\ndirectory = 'D:\\'\ncommand = \"SHELL DIR /W\"\npassword = \"t w o\"\n"
          "[activity.F.item.8]\ntitle = \"Eight\"\n"
          "[activity.G]\ntitle = \"Empty menu\"\nsub_menu = true\n"
          "[activity.W]\npassword = \"setup\"\n"
          "[activity.X.item.6]\npassword = \"other\"\n";
  for (const std::string& site : {DemoSiteText(), text}) {
    const SiteParseResult first = ParseSiteFile(site);
    ASSERT_TRUE(first.ok()) << first.errors[0].line << ": " << first.errors[0].message;
    const std::string s001 = FormatConfigurationFile(first.config);
    const std::string s002 = FormatPasswordFile(first.config);

    // The compiled files are compared, not the two site texts, because layout and comments need
    // not survive the way back; what counts is that the written text compiles to the same bytes.
    const std::string decompiled = FormatSiteFile(ParseConfigurationFiles(s001, s002));
    const SiteParseResult second = ParseSiteFile(decompiled);
    ASSERT_TRUE(second.ok()) << second.errors[0].line << ": " << second.errors[0].message << "\n" << decompiled;
    EXPECT_EQ(FormatConfigurationFile(second.config), s001);
    EXPECT_EQ(FormatPasswordFile(second.config), s002);
    // The site file written back keeps passwords scrambled only.
    for (const char* plain : {"MASTER", "master", "SETUP", "OTHER"})
      EXPECT_EQ(decompiled.find(plain), std::string::npos) << plain;
  }
}

TEST(SiteFile, ValuesTheChecksRefuseAreWrittenBackForTheCheckToShow) {
  // A hand-made VN5-S001 with a colour that is no number: the site file keeps the text.
  SiteConfig site = ParseSiteFile(MinimalSite()).config;
  // The option is set directly in the configuration, since ParseSiteFile would refuse this value
  // in a site text.
  site.options[kAccentForeground] = "yellow";
  // Neither writing the compiled file nor reading it back stops at the bad colour; it is refused
  // only when the new site text is parsed.
  const SiteConfig read = ParseConfigurationFiles(FormatConfigurationFile(site), "");
  const SiteParseResult parsed = ParseSiteFile(FormatSiteFile(read));
  ASSERT_FALSE(parsed.ok());
  EXPECT_NE(parsed.errors[0].message.find("accent_foreground"), std::string::npos);
}

TEST(SiteFile, AskedPasswordLineIsReplacedByTheScrambledForm) {
  const std::string text = MinimalSite("[activity.A]\ntitle = \"A\"\n  ask_password = true\n");
  const SiteParseResult parsed = ParseSiteFile(text);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed.passwordRequests.size(), 1u);
  EXPECT_EQ(parsed.passwordRequests[0].line, 7);
  // Activities are counted from 0, so A is 0.
  EXPECT_EQ(parsed.passwordRequests[0].activity, 0);
  const std::string updated =
      ReplaceAskedPassword(text, parsed.passwordRequests[0], ScrambledPasswordLine(ScrambledForFiles("abc")));
  const SiteParseResult again = ParseSiteFile(updated);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.passwordRequests.empty());
  // The password was given as "abc" and is compared with the form of "ABC": letter case makes no
  // difference to the scrambled password.
  EXPECT_EQ(again.config.activities[0].entry.password, ScrambledForFiles("ABC"));
  // The two blanks before the key show that the replaced line keeps its indentation.
  EXPECT_NE(updated.find("  password_scrambled = \""), std::string::npos);
}

}  // namespace
}  // namespace vorn::setup

namespace vorn::setup {
namespace {

// What a site administrator reads: line, column and the setting in plain words, for a
// wrong value and for the TOML syntax errors alike.
TEST(SiteFile, ErrorTextsNameTheSettingAndWhatItExpects) {
  // Unlike BadSite, these cases fix the column and the whole message, so any change of wording
  // must be made here too.
  struct Case {
    std::string more;  // after the minimal site's 4 lines
    int line, column;
    std::string message;
  };
  // Columns count characters from 1. "idle_minutes = " is 15 long, so banana starts at 16; with no
  // value the column is 15, just past the end of the line. A setting given twice is reported at
  // its second value. An accented letter counts as one column although it takes two bytes, and a
  // quote inside a comment opens no text, so the line after it is read normally.
  const Case cases[] = {
      {"[options]\nidle_minutes = banana\n", 6, 16, "idle_minutes must be a whole number from 0 to 1440, not banana"},
      {"[options]\nidle_minutes = \"5\"\n", 6, 16, "idle_minutes must be a whole number from 0 to 1440, not the text '5'"},
      {"[options]\nidle_minutes =\n", 6, 15, "idle_minutes has no value: it must be a whole number from 0 to 1440"},
      {"[options]\nsound = yes\n", 6, 9, "sound must be true or false, not yes"},
      {"[options]\nclick_duration = 200\n", 6, 18, "click_duration must be a number from 0 to 100, not 200"},
      {"[options]\nidentification = \"maybe\"\n", 6, 18,
       "identification must be one of \"none\", \"optional\", \"required\", not \"maybe\""},
      {"[options]\nsound = true\nsound = false\n", 7, 9, "sound is given twice in its section"},
      {"[activity.A]\ntitle = Games\n", 6, 9, "title must be a text in quotes, not Games"},
      {"[activity.A]\ntitle = \"abc\n", 6, 13, "the text of title has no closing quote on its line"},
      {"[activity.A]\ndirectory = \"C:\\WORK\"\n", 6, 17,
       "the text of directory cannot be read: unknown escape sequence '\\W' (in double quotes a backslash starts an "
       "escape: write DOS paths in single quotes, like 'C:\\WORK')"},
      {"[options\n", 5, 9, "this section heading cannot be read: headings are like [options] or [activity.A.item.1]"},
      {"[activity.A]\ntitle = Caf\xC3\xA9\n", 6, 12,
       "a character beyond ASCII outside quotes: names and values other than texts are plain ASCII, and texts go in "
       "quotes"},
      {"[activity.A]\ntitle = \"caf\\\xC3\xA9\"\n", 6, 13,
       "a backslash before a character beyond ASCII: in double quotes a backslash starts an escape (write DOS paths "
       "in single quotes, like 'C:\\WORK')"},
      {"# caf\xC3\xA9 'x\n[activity.A]\ntitle = 'caf\xC3\xA9 \xE2\x82\xAC'\n", 7, 9,
       "title holds a character the PC cannot show (U+20AC)"},
      {"just words\n", 5, 6,
       "this line cannot be read: a line is a setting (key = value), a section heading like [options], or a comment "
       "after #"},
  };
  for (const Case& c : cases) {
    const SiteParseResult parsed = ParseSiteFile(testing::MinimalSite(c.more));
    // Exactly one error is allowed: a single mistake must not bring further complaints after it.
    ASSERT_EQ(parsed.errors.size(), 1u) << c.more;
    EXPECT_EQ(parsed.errors[0].line, c.line) << c.more;
    EXPECT_EQ(parsed.errors[0].column, c.column) << c.more;
    EXPECT_EQ(parsed.errors[0].message, c.message);
  }
}

// The TOML parser tests characters beyond ASCII for blanks with a function that is not
// sound for most of them (undefined behaviour under UBSan) wherever it skips blanks or
// looks for the end of a value: such text is refused before the parser sees it, and
// texts in quotes keep every PC character.
TEST(SiteFile, CharactersBeyondAsciiThatTheParserMustNotSeeAreRefused) {
  struct Case {
    std::string text;
    // Columns count characters, not bytes: in the second case four signs, three quotes and the
    // letter a come first, so the three-byte character is at column 9.
    int line, column;  // 0: the file passes the guard
    const char* message;
  };
  const char* const escaped = "a backslash before a character beyond ASCII";
  const char* const outside = "a character beyond ASCII outside quotes";
  // Whether a character is accepted depends on where a text can open. A quote opens one at the
  // start of a value, inside an array or inline table, or as a quoted key, but not once a bare
  // value has begun: after "x = 1 " the quoted character is still outside. An escaped character is
  // reported at its backslash, so after three opening quotes the column is 4.
  const Case cases[] = {
      {"\"\"\"\\\xC3\x92\\\\efiU", 1, 4, escaped},   // the 12 bytes found by fuzzing
      {"-=-=\"\"\"a\xEF\xBB\x9F", 1, 9, outside},           // quotes inside a bare value open no text
      {"x = \"\\\xC3\x92\"\n", 1, 6, escaped},
      {"x = \"\"\"a\\\n  \xC3\xA9\"\"\"\n", 2, 3, outside},  // after a backslash that ends a line
      {"x = \"a\"\xC3\xA9\n", 1, 8, outside},                // right after a text
      {"x = 1 '\xC3\xA9'\n", 1, 8, outside},                  // after a value, a quote opens nothing
      {"x = [1, \"a\",\n \"\xC3\xA9\" ]\n", 0, 0, ""},
      {"x = { a = '\xC3\xA9', b = \"\xC3\xA9\" }\n", 0, 0, ""},
      {"[\"\xC3\xA9\"]\n'\xC3\xA9' = \"\"\"\xC3\xA9\n\xC3\xA9\"\"\" # \xC3\xA9\n", 0, 0, ""},
  };
  for (const Case& c : cases) {
    const SiteParseResult parsed = ParseSiteFile(c.text);
    // The guard is recognised by its wording, a message that starts with "a " and speaks of
    // "beyond ASCII". Accepted texts may still have other errors, since none of them has a
    // [system] section.
    const bool refused = !parsed.errors.empty() && parsed.errors[0].message.rfind("a ", 0) == 0 &&
                         parsed.errors[0].message.find("beyond ASCII") != std::string::npos;
    if (c.line == 0) {
      EXPECT_FALSE(refused) << c.text << ": " << (parsed.errors.empty() ? "" : parsed.errors[0].message);
      continue;
    }
    ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
    // rfind with position 0 looks only at the start, so this is a test for a prefix; the rest of
    // the message is left open.
    EXPECT_EQ(parsed.errors[0].message.rfind(c.message, 0), 0u) << c.text << ": " << parsed.errors[0].message;
    EXPECT_EQ(parsed.errors[0].line, c.line) << c.text;
    EXPECT_EQ(parsed.errors[0].column, c.column) << c.text;
  }
}

TEST(SiteFile, ErrorsComeInTheOrderOfTheirLines) {
  // The checks visit [system], [colours], [options], then the activities; the list
  // follows the file.
  const SiteParseResult parsed = ParseSiteFile(testing::MinimalSite(
      "[activity.A]\ntitle = 5\n[options]\nsound = 2\n[colours]\ntext_foreground = 99\n[system.x]\n"));
  // Three faults are certain to be listed, the title, the sound and the colour; the odd [system.x]
  // heading may add to them.
  ASSERT_GE(parsed.errors.size(), 3u);
  // Neighbours are compared with "not greater", so several errors on one line are allowed.
  for (size_t i = 1; i < parsed.errors.size(); ++i)
    EXPECT_LE(parsed.errors[i - 1].line, parsed.errors[i].line) << parsed.errors[i].message;
  EXPECT_EQ(parsed.errors[0].line, 6);
}

}  // namespace
}  // namespace vorn::setup
