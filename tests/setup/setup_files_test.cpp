// Compiling and decompiling in a home directory: the password round trip through the
// files, owner-only permissions, and files kept whole when the site file is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "services/password_scrambler.h"
#include "setup/config_files.h"
#include "setup/setup_files.h"
#include "setup_test_support.h"

namespace vorn::setup {
namespace {

using testing::MinimalSite;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::TextFields;
using testing::WriteFile;

// Only the nine permission bits are returned, without the file type. If stat fails the zeroed
// structure gives 0, so a caller expecting 0600 fails as well.
unsigned Permissions(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 0777;
}

// The four passwords cover the system, an activity and two items, and differ in form: shorter than
// eight characters, with a blank inside, and exactly eight long.
const std::string kPasswordSite = MinimalSite(
    "password = \"Secret\"\n"
    "[activity.A]\ntitle = \"A\"\npassword = \"abc\"\n"
    "[activity.E.item.2]\ntitle = \"E2\"\npassword = \"x y\"\n"
    "[activity.X.item.6]\npassword = \"zz99zz99\"\n");

TEST(SetupFiles, PasswordsComeBackExactlyAsTypedInCapitals) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, kPasswordSite);
  const SetupOutcome outcome = CompileSite(site);
  ASSERT_TRUE(outcome.ok) << outcome.failure;

  const std::string s001 = ReadFile(home.path() / "VN5-S001");
  const std::string s002 = ReadFile(home.path() / "VN5-S002");
  const std::vector<std::string> config = TextFields(s001);
  ASSERT_EQ(config.size(), static_cast<size_t>(kConfigurationFields));
  // Passwords are kept in capitals and padded with blanks to eight characters, so "Secret" comes
  // back with two blanks after it.
  EXPECT_EQ(services::UnscramblePassword(config.back()), "SECRET  ");  // field 14

  const std::vector<std::string> slots = TextFields(s002);
  ASSERT_EQ(slots.size(), static_cast<size_t>(kPasswordFields));
  struct Slot { size_t index; const char* plain; };
  // Each letter has nine slots, its own first and then its items. Item 2 of E is 4 * 9 + 2 = 38
  // and item 6 of X is 23 * 9 + 6 = 213. X has slots here although the activity blocks of VN5-S001
  // end at V.
  for (const Slot& slot : {Slot{0, "ABC     "}, Slot{4 * 9 + 2, "X Y     "}, Slot{23 * 9 + 6, "ZZ99ZZ99"}}) {
    ASSERT_EQ(slots[slot.index].size(), 8u);
    EXPECT_EQ(services::UnscramblePassword(slots[slot.index]), slot.plain) << slot.index;
  }
  size_t blank = 0;
  for (const std::string& field : slots) blank += field.empty();
  // Exactly three slots are filled, so no password was also written to a neighbouring slot.
  EXPECT_EQ(blank, slots.size() - 3);

  // No password in the clear in any file the set-up program wrote, the site file kept
  // included: there the typed passwords have become their scrambled form.
  const std::string kept = ReadFile(site);
  for (const std::string& data : {s001, s002, kept})
    for (const char* plain : {"SECRET", "Secret", "ABC", "abc", "x y", "ZZ99", "zz99"})
      EXPECT_EQ(data.find(plain), std::string::npos) << plain;
  // The scrambled key takes the place of the typed one, with its table and title untouched around
  // it.
  EXPECT_NE(kept.find("[activity.E.item.2]\ntitle = \"E2\"\npassword_scrambled = \""), std::string::npos) << kept;
  EXPECT_EQ(fs::status(site).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Decompiled, compiled again: the same files.
  ASSERT_TRUE(DecompileSite(site).ok);
  EXPECT_EQ(ReadFile(home.path() / "SITE.BAK"), kept);
  ASSERT_TRUE(CompileSite(site).ok);
  EXPECT_EQ(ReadFile(home.path() / "VN5-S001"), s001);
  EXPECT_EQ(ReadFile(home.path() / "VN5-S002"), s002);
}

TEST(SetupFiles, FilesHoldingPasswordsAreForTheOwnerOnly) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, kPasswordSite);
  ::chmod(site.c_str(), 0644);
  // The site file was opened to others just before, so the 0600 found afterwards can only come
  // from the compile.
  ASSERT_TRUE(CompileSite(site).ok);
  EXPECT_EQ(Permissions(home.path() / "VN5-S001"), 0600u);
  EXPECT_EQ(Permissions(home.path() / "VN5-S002"), 0600u);
  EXPECT_EQ(Permissions(site), 0600u);
  ASSERT_TRUE(DecompileSite(site).ok);
  EXPECT_EQ(Permissions(site), 0600u);
  EXPECT_EQ(Permissions(home.path() / "SITE.BAK"), 0600u);

  // A password typed into a site file that still has an error: nothing is compiled, and
  // the file is the owner's alone all the same.
  WriteFile(site, MinimalSite("[activity.A]\ntitle = \"A\"\npassword = \"abc\"\n[colours]\ntext_foreground = 99\n"));
  ::chmod(site.c_str(), 0644);
  EXPECT_FALSE(CompileSite(site).ok);
  EXPECT_EQ(Permissions(site), 0600u);
}

TEST(SetupFiles, AskedPasswordIsWrittenScrambledAndNotAskedAgain) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, MinimalSite("ask_password = true\n"));
  int asked = 0;
  // The asker gets a label naming whose password is wanted. The counter lives outside so that it
  // spans both compiles.
  const PasswordAsker ask = [&](const std::string& label) -> std::optional<std::string> {
    ++asked;
    EXPECT_EQ(label, "the system password");
    return "typed";
  };
  ASSERT_TRUE(CompileSite(site, ask).ok);
  EXPECT_EQ(asked, 1);
  const std::string text = ReadFile(site);
  EXPECT_EQ(text.find("typed"), std::string::npos);
  EXPECT_EQ(text.find("ask_password"), std::string::npos);
  EXPECT_EQ(Permissions(site), 0600u);
  // The system password is the last field of VN5-S001, again in capitals and padded to eight
  // characters.
  EXPECT_EQ(services::UnscramblePassword(TextFields(ReadFile(home.path() / "VN5-S001")).back()), "TYPED   ");

  // The first compile replaced ask_password in the site file by the scrambled password, so the
  // second has nothing left to ask and the count stays at 1.
  ASSERT_TRUE(CompileSite(site, ask).ok);
  EXPECT_EQ(asked, 1);
}

// An asked password is replaced where it stands: a dotted key keeps its path, an inline
// table keeps its other keys (also after characters beyond ASCII and with a second table
// on the same line), and a comment after it stays.
TEST(SetupFiles, AskedPasswordsInDottedKeysAndInlineTablesKeepTheirEntries) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  // The entries are chosen for the difficulty of replacing text in place. Each é is two bytes in
  // UTF-8, so columns and bytes differ after it, and the two requests of G share a line, so
  // replacing one can move the other.
  WriteFile(site, MinimalSite(
                      "[activity.F]\n"
                      "title = \"F\"\n"
                      "item.1 = { title = \"Caf\u00e9 \u00e9\", directory = 'C:\\W', command = \"a\", ask_password = true }\n"
                      "item.2.title = \"Two\"\n"
                      "item.2.ask_password = true  # asked once\n"
                      "[activity.G]\n"
                      "title = \"G\"\n"
                      "item = { 3 = { title = \"x\", ask_password = true }, 4 = { title = \"y\", ask_password = true } }\n"));
  // Every request gets a different answer, taken from the last character of its label: "activity F
  // item 1" gives "1pw". A password put in the wrong place would therefore be noticed.
  const PasswordAsker ask = [](const std::string& label) -> std::optional<std::string> {
    if (label == "activity G item 4") return "";  // none after all
    return label.substr(label.size() - 1) + "pw";
  };
  const SetupOutcome outcome = CompileSite(site, ask);
  ASSERT_TRUE(outcome.ok) << outcome.failure << (outcome.errors.empty() ? "" : outcome.errors[0].message);

  const std::string text = ReadFile(site);
  EXPECT_NE(text.find("item.2.password_scrambled = \""), std::string::npos) << text;
  EXPECT_NE(text.find("\"  # asked once\n"), std::string::npos) << text;
  // Parsing the rewritten file again shows that it is still valid and that each entry kept its
  // meaning, whatever the exact layout.
  const SiteParseResult again = ParseSiteFile(text);
  ASSERT_TRUE(again.ok()) << again.errors[0].line << ": " << again.errors[0].message << "\n" << text;
  // The item answered with an empty password counts as settled too; it is not asked for again.
  EXPECT_TRUE(again.passwordRequests.empty());
  // Activities and items are stored from 0 but named from A and 1: F is activities[5], and its
  // item 1 is items[0].
  const Activity& f = again.config.activities[5];
  const Activity& g = again.config.activities[6];
  // The title is held in the PC's character set, where é is the single byte 82 hex, not the two
  // bytes of UTF-8.
  EXPECT_EQ(f.items[0].title, "Caf\x82 \x82");
  EXPECT_EQ(f.items[0].directory, "C:\\W");
  EXPECT_EQ(f.items[0].command, "a");
  // The answer "1pw" was put in capitals before scrambling, so the expected value is made from
  // "1PW".
  EXPECT_EQ(f.items[0].password, ScrambledForFiles("1PW"));
  EXPECT_EQ(f.items[1].title, "Two");
  EXPECT_EQ(f.items[1].password, ScrambledForFiles("2PW"));
  // The activity itself asked for nothing, so its items' passwords must not end up in its own
  // entry.
  EXPECT_TRUE(f.entry.password.empty());
  EXPECT_EQ(g.items[2].title, "x");
  EXPECT_EQ(g.items[2].password, ScrambledForFiles("3PW"));
  EXPECT_EQ(g.items[3].title, "y");
  EXPECT_TRUE(g.items[3].password.empty());
}

TEST(SetupFiles, PasswordNobodyTypedIsAnErrorAndWritesNothing) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, MinimalSite("[activity.B]\nask_password = true\n"));
  // Without an asker the request cannot be met, and the compile must fail rather than leave the
  // activity without a password.
  const SetupOutcome outcome = CompileSite(site);  // no terminal to ask on
  ASSERT_FALSE(outcome.ok);
  ASSERT_EQ(outcome.errors.size(), 1u);
  // The error points at the ask_password line, the second one after the minimal text.
  EXPECT_EQ(outcome.errors[0].line, 6);
  EXPECT_FALSE(fs::exists(home.path() / "VN5-S001"));
}

TEST(SetupFiles, InvalidSiteLeavesTheOldConfigurationAlone) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, MinimalSite());
  ASSERT_TRUE(CompileSite(site).ok);
  // A good configuration has to exist first; only then can the test show that a failed compile
  // leaves it in place.
  const std::string before = ReadFile(home.path() / "VN5-S001");
  EXPECT_TRUE(HasConfiguration(home.path()));

  WriteFile(site, MinimalSite("[colours]\nheader_foreground = 20\n"));
  const SetupOutcome outcome = CompileSite(site);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(ReadFile(home.path() / "VN5-S001"), before);
  // Checking must come to the same verdict as compiling.
  EXPECT_FALSE(CheckSite(site).ok);
}

TEST(SetupFiles, IncompleteConfigurationIsReportedNotRead) {
  ScratchDirectory home;
  // Two fields only, far fewer than a configuration has.
  WriteFile(home.path() / "VN5-S001", "\"Title\"\r\n\"Only\"\r\n");
  const SetupOutcome outcome = DecompileSite(home.path() / kSiteFileName);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.failure.find("incomplete"), std::string::npos);
  // No site file is made from the part that could be read, and such a configuration does not count
  // as present either.
  EXPECT_FALSE(fs::exists(home.path() / kSiteFileName));
  EXPECT_FALSE(HasConfiguration(home.path()));
}

// A site file that cannot be read whole is an error naming it and why; compiling or
// checking it writes nothing and passes for no empty site.
TEST(SetupFiles, SiteFileThatCannotBeReadWholeIsRefused) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  const std::string valid = MinimalSite("[activity.A]\ntitle = \"A\"\n");
  // The making is a function, not done in the table, because all cases use the same path and each
  // must wait until the one before it is removed.
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* says;
  };
  const Case cases[] = {
      {"directory", [&] { fs::create_directory(site); }, "is a directory, not a file"},
      {"pipe", [&] { ::mkfifo(site.c_str(), 0644); }, "is not a plain file"},
      {"link", [&] { WriteFile(home.path() / "elsewhere", valid); fs::create_symlink(home.path() / "elsewhere", site); },
       "is a link to"},
      {"not UTF-8", [&] { WriteFile(site, valid + "# caf\xE9\n"); }, "is not UTF-8 text (line 7)"},
      {"NUL", [&] { WriteFile(site, valid + std::string("title2 = \"a\0b\"\n", 16)); }, "holds a NUL byte on line 7"},
      {"100 MB", [&] { WriteFile(site, valid); fs::resize_file(site, 100u << 20); }, "is 104857600 bytes long"},
  };
  // One good compile first gives the two files that every refused case must leave alone.
  WriteFile(site, valid);
  ASSERT_TRUE(CompileSite(site).ok);
  const std::string s001 = ReadFile(home.path() / "VN5-S001");
  const std::string s002 = ReadFile(home.path() / "VN5-S002");
  for (const Case& c : cases) {
    // This removes a link itself and not its target, and an empty directory as well as a file, so
    // it clears up after each case.
    fs::remove(site);
    c.make();
    // The list runs the check and then the compile on the same file; both have to refuse it with
    // the same words.
    for (const SetupOutcome& outcome : {CheckSite(site), CompileSite(site)}) {
      EXPECT_FALSE(outcome.ok) << c.name;
      EXPECT_NE(outcome.failure.find(site.string() + ": " + c.says), std::string::npos) << c.name << ": " << outcome.failure;
    }
    EXPECT_EQ(ReadFile(home.path() / "VN5-S001"), s001) << c.name;
    EXPECT_EQ(ReadFile(home.path() / "VN5-S002"), s002) << c.name;
    // Only the link case makes this file; for the others the removal finds nothing, which is no
    // error.
    fs::remove(home.path() / "elsewhere");
  }
  if (::geteuid() != 0) {  // the owner's read bit binds all but root
    fs::remove(site);
    WriteFile(site, valid);
    fs::permissions(site, fs::perms::none);
    EXPECT_NE(CompileSite(site).failure.find("Permission denied"), std::string::npos);
  }
}

TEST(SetupFiles, EmptySiteReplacesActivitiesOnlyWhenConfirmed) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, MinimalSite("[activity.A]\ntitle = \"A\"\n"));
  ASSERT_TRUE(CompileSite(site).ok);
  const std::string before = ReadFile(home.path() / "VN5-S001");
  // A file without a byte and one with only comments both count as empty.
  for (const char* blank : {"", "# only a comment\n\n"}) {
    WriteFile(site, blank);
    const SetupOutcome refused = CompileSite(site);  // nobody to confirm
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.failure.find("the configuration with 1 activities is kept"), std::string::npos) << refused.failure;
    EXPECT_EQ(ReadFile(home.path() / "VN5-S001"), before);
    // A refusal given by the user has the same effect as having nobody to ask.
    EXPECT_FALSE(CompileSite(site, {}, [](const std::string&) { return false; }).ok);
    EXPECT_EQ(ReadFile(home.path() / "VN5-S001"), before);
  }
  // The site file still holds the comment from the last pass. With a yes it is compiled, and the
  // activity count drops from 1 to 0.
  EXPECT_TRUE(CompileSite(site, {}, [](const std::string&) { return true; }).ok);
  EXPECT_EQ(ConfiguredActivityCount(home.path()), 0);
}

TEST(SetupFiles, CheckMakesASiteFileHoldingAPasswordOwnerOnly) {
  ScratchDirectory home;
  const fs::path site = home.path() / kSiteFileName;
  WriteFile(site, MinimalSite("password = \"Typed\"\n"));
  ::chmod(site.c_str(), 0644);
  // A check writes no configuration, but it does tighten the permissions of a site file with a
  // typed password and says so in a warning. The site still counts as valid.
  const SetupOutcome checked = CheckSite(site);
  EXPECT_TRUE(checked.ok);
  EXPECT_EQ(Permissions(site), 0600u);
  ASSERT_EQ(checked.warnings.size(), 1u);
  EXPECT_NE(checked.warnings[0].message.find("owner only"), std::string::npos);
}

}  // namespace
}  // namespace vorn::setup
