// The compiled VN5-S001 read back field by field in the order the shell reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "services/text_fields.h"
#include "setup/config_files.h"
#include "setup/site_file.h"
#include "setup_test_support.h"

namespace vorn::setup {
namespace {

using testing::DemoSiteText;
using testing::MinimalSite;
using testing::TextFields;

SiteConfig Compiled(const std::string& text) {
  SiteParseResult parsed = ParseSiteFile(text);
  EXPECT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors[0].message);
  return parsed.config;
}

// Index of field `n` (1-based) of the activity block of letter `letter` in VN5-S001.
size_t BlockField(char letter, int n) { return 1 + static_cast<size_t>(letter - 'A') * 28 + (n - 1); }
constexpr size_t kAfterBlocks = 1 + 22 * 28;  // the reserved text

TEST(ConfigurationFile, DemoSiteGivesEveryFieldInTheShellsOrder) {
  const std::string s001 = FormatConfigurationFile(Compiled(DemoSiteText()));
  services::TextFieldReader reader(s001);
  std::vector<std::string> f;
  for (size_t i = 0; i < kAfterBlocks + 1 + 22; ++i) f.push_back(reader.readText());
  const double frequency = reader.readNumber(), duration = reader.readNumber();
  const double colour = reader.readNumber(), displayFlag = reader.readNumber();
  const double blankLines = reader.readNumber(), alternateSet = reader.readNumber();
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(reader.readText());
  EXPECT_TRUE(reader.atEnd());

  EXPECT_EQ(f[0], "DOS VORN Demonstration PC");
  // A: a plain activity: title, flag, directory, command.
  EXPECT_EQ(f[BlockField('A', 1)], "Read Me");
  EXPECT_EQ(f[BlockField('A', 2)], "N");
  EXPECT_EQ(f[BlockField('A', 3)], "C:\\DOCS");
  EXPECT_EQ(f[BlockField('A', 4)], "less README.TXT");
  // D runs through its own batch file: a title only.
  EXPECT_EQ(f[BlockField('D', 1)], "Disk Report");
  EXPECT_EQ(f[BlockField('D', 3)], "");
  // E: a sub menu; item j is fields 5 + 3(j-1) .. 7 + 3(j-1) of the block.
  EXPECT_EQ(f[BlockField('E', 2)], "Y");
  EXPECT_EQ(f[BlockField('E', 5)], "Wide Directory of C:\\DOCS");
  EXPECT_EQ(f[BlockField('E', 7)], "SHELL LISTDIR");
  EXPECT_EQ(f[BlockField('E', 5 + 3 * 3)], "Directory Tree of Drive C:");
  EXPECT_EQ(f[BlockField('E', 7 + 3 * 3)], "SHELL TREE C:\\ /F | MORE");
  EXPECT_EQ(f[BlockField('E', 5 + 3 * 4)], "");  // item 5 is not configured
  EXPECT_EQ(f[BlockField('V', 1)], "");

  const std::vector<std::string> options(f.begin() + kAfterBlocks + 1, f.end());
  const std::vector<std::string> expected = {"15", "1", "14", "7", "0", "5", "N", "N", "N", "", "N",
                                             "Y",  "",  "3",  "",  "C", "",  "",  "",  "",  "", ""};
  EXPECT_EQ(options, expected);
  EXPECT_EQ(frequency, 1000);
  EXPECT_FLOAT_EQ(duration, 0.2);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(displayFlag, 0);
  EXPECT_EQ(blankLines, 3);
  EXPECT_EQ(alternateSet, 0);
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\SYS\\", "C:\\SHELL", "", ""}));
}

TEST(ConfigurationFile, CommasAndBlanksInTextsStayInTheirField) {
  const SiteConfig site = Compiled(MinimalSite(
      "[activity.B]\n"
      "title = \"  Tools, Misc\"\n"
      "directory = 'C:\\T'\n"
      "command = \"COPY A,B C\"\n"));
  const std::vector<std::string> f = TextFields(FormatConfigurationFile(site));
  ASSERT_EQ(f.size(), static_cast<size_t>(kConfigurationFields));
  EXPECT_EQ(f[BlockField('B', 1)], "  Tools, Misc");
  EXPECT_EQ(f[BlockField('B', 4)], "COPY A,B C");
  EXPECT_EQ(f[BlockField('C', 1)], "");  // nothing shifted into the next block
}

TEST(ConfigurationFile, AlternateDriveGivesItsFlagAndPath) {
  const SiteConfig site = Compiled(MinimalSite("[options]\nalternate_drive = \"d\"\n"));
  const std::vector<std::string> f = TextFields(FormatConfigurationFile(site));
  ASSERT_EQ(f.size(), static_cast<size_t>(kConfigurationFields));
  EXPECT_EQ(f[kAfterBlocks + 15], "D");                 // option 15
  EXPECT_EQ(f[kConfigurationFields - 5], "1");          // field 10: alternate drive set
  EXPECT_EQ(f[kConfigurationFields - 2], "D:\\SYS\\");  // field 13: alternate path
}

}  // namespace
}  // namespace vorn::setup
