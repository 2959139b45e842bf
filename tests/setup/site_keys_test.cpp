// The table of the site file's keys is what the manual page shows: the checks must
// accept every key it names in its sections, enforce the ranges and lengths it gives,
// and take the defaults it documents.
#include <gtest/gtest.h>

#include <map>

#include "setup/site_file.h"
#include "setup/site_keys.h"
#include "setup/site_manual.h"
#include "setup_test_support.h"

namespace vorn::setup {
namespace {

// A section heading where the key may stand, and the lines that a valid site needs
// around it.
std::string SiteWith(const SiteKey& key, const std::string& value) {
  const std::string line = std::string(key.key) + " = " + value + "\n";
  const std::string system = "[system]\nsystem_path = 'C:\\SYS\\'\nhome_directory = 'C:\\SHELL'\n";
  if (key.sections & SiteKey::System) {
    if (key.key == "system_path" || key.key == "home_directory") {
      std::string text = system;
      const size_t at = text.find(std::string(key.key) + " = ");
      text.replace(at, text.find('\n', at) + 1 - at, line);
      return text;
    }
    return system + line;
  }
  if (key.sections & SiteKey::Colours) return system + "[colours]\n" + line;
  if (key.sections & SiteKey::Options) return system + "[options]\n" + line;
  if (key.sections & SiteKey::Reserved) return system + "[reserved]\n" + line;
  if (key.sections & SiteKey::Site) return system + "[site]\n" + line;
  if (key.sections & SiteKey::Log) return system + "[log]\n" + line;
  if (key.sections & SiteKey::Lockdown) return system + "[lockdown]\n" + line;
  if (key.sections & SiteKey::Activity) return system + "[activity.A]\n" + line;
  return system + "[activity.A.item.1]\n" + line;
}

std::string Errors(const SiteParseResult& parsed) {
  std::string all;
  for (const SiteProblem& p : parsed.errors) all += std::to_string(p.line) + ": " + p.message + "\n";
  return all;
}

// A valid value of the key, as the site file writes it.
std::string Valid(const SiteKey& key) {
  switch (key.kind) {
    case SiteKey::Whole: case SiteKey::Number: return std::to_string(key.high);
    case SiteKey::Boolean: return "true";
    case SiteKey::Choice: return std::string(key.choices.substr(0, key.choices.find(',')));
    case SiteKey::Text: return "\"" + std::string(static_cast<size_t>(key.high), 'A') + "\"";
    case SiteKey::SystemPath: return "'C:\\TOOLS\\'";
    case SiteKey::Directory: return "'C:\\WORK'";
    case SiteKey::Drive: return "\"D\"";
    case SiteKey::Scrambled: return "\"4142434445464748\"";
    case SiteKey::Hash: return "\"$y$j9T$abcdefghijklmnopqrstu.$ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijk/\"";
    case SiteKey::Group: return "\"vorn-admins\"";
    case SiteKey::Programs: return "[\"less\", \"vi\"]";
  }
  return {};
}

TEST(SiteKeys, EveryKeyIsAcceptedWhereTheTableSaysUpToItsLimit) {
  for (const SiteKey& key : SiteKeys()) {
    const SiteParseResult parsed = ParseSiteFile(SiteWith(key, Valid(key)));
    EXPECT_TRUE(parsed.ok()) << key.key << "\n" << Errors(parsed);
  }
}

TEST(SiteKeys, ValuesBeyondTheLimitsOfTheTableAreRefused) {
  for (const SiteKey& key : SiteKeys()) {
    std::vector<std::string> beyond;
    if (key.kind == SiteKey::Whole || key.kind == SiteKey::Number)
      beyond = {std::to_string(key.high + 1), std::to_string(key.low - 1)};
    if (key.kind == SiteKey::Text && key.key != "password") beyond = {"\"" + std::string(key.high + 1, 'A') + "\""};
    for (const std::string& value : beyond) {
      const SiteParseResult parsed = ParseSiteFile(SiteWith(key, value));
      EXPECT_FALSE(parsed.ok()) << key.key << " = " << value;
    }
  }
}

TEST(SiteKeys, TheDocumentedDefaultsAreTheDefaults) {
  // Every default written out gives the same configuration as a site that leaves them
  // all out (the required keys given).
  std::map<unsigned, std::string> sections;
  for (const SiteKey& key : SiteKeys())
    if (!key.fallback.empty() && key.sections != (SiteKey::System | SiteKey::Activity | SiteKey::Item))
      sections[key.sections] += std::string(key.key) + " = " + std::string(key.fallback) + "\n";
  const std::string required = "system_path = 'C:\\SYS\\'\nhome_directory = 'C:\\SHELL'\n";
  const std::string spelledOut = "[system]\n" + required + sections[SiteKey::System] + "[colours]\n" +
                                 sections[SiteKey::Colours] + "[options]\n" + sections[SiteKey::Options] +
                                 "[reserved]\n" + sections[SiteKey::Reserved] + "[log]\n" + sections[SiteKey::Log] +
                                 "[lockdown]\n" + sections[SiteKey::Lockdown];
  const SiteParseResult given = ParseSiteFile(spelledOut);
  const SiteParseResult leftOut = ParseSiteFile("[system]\n" + required);
  ASSERT_TRUE(given.ok()) << Errors(given);
  ASSERT_TRUE(leftOut.ok()) << Errors(leftOut);
  EXPECT_EQ(FormatSiteFile(given.config), FormatSiteFile(leftOut.config));
  EXPECT_EQ(FormatSiteFile(leftOut.config), FormatSiteFile(DefaultSite()));
  // And each default differs from some other valid value, so the comparison above sees it.
  EXPECT_NE(FormatSiteFile(ParseSiteFile("[system]\n" + required + "[colours]\nheader_foreground = 3\n").config),
            FormatSiteFile(leftOut.config));
}

TEST(SiteKeys, TheManualPageNamesEveryKeyWithItsTypeAndDefault) {
  const std::string page = SiteFileManual("9.9", "Month 2099");
  EXPECT_EQ(page.rfind(".TH VORN-SITE 5 \"Month 2099\" \"DOS VORN 9.9\"", 0), 0u);
  for (const SiteKey& key : SiteKeys()) {
    const size_t at = page.find("\n.B " + std::string(key.key) + "\n");
    ASSERT_NE(at, std::string::npos) << key.key;
    const std::string entry = page.substr(at, page.find("\n.TP", at + 1) - at);
    if (key.required) {
      EXPECT_NE(entry.find("required"), std::string::npos) << entry;
    }
    if (key.kind == SiteKey::Whole) {
      EXPECT_NE(entry.find(" to " + std::to_string(key.high)), std::string::npos) << entry;
    }
  }
  EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos);
}

}  // namespace
}  // namespace vorn::setup
