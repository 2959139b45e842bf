// The files shipped onto a PC's drives: a new PC gets them, a boot upgrades only what an
// earlier build left standing byte for byte, and what the site removed or changed stays.
#include "launcher/shipped_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VORN_SOURCE_DIR) / "data";

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

class ShippedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vorn-shipped-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "c" / "SYS");
    config.drives = {{'C', root / "c", false}};
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path launcher() const { return root / "c" / "SYS" / "VORN.BAT"; }
  fs::path help() const { return root / "c" / "SYS" / "VN5-H001"; }
  fs::path root;
  platform::PcConfig config;
};

TEST_F(ShippedFiles, ANewPcGetsThemAndABootLeavesTheSitesOwn) {
  ASSERT_EQ(RefreshShippedFiles(config, kData, ShippedRefresh::All), std::vector<std::string>{});
  const std::string currentLauncher = Read(launcher());
  EXPECT_EQ(currentLauncher, WithCrLf(Read(kData / "c" / "SYS" / "VORN.BAT")));
  EXPECT_EQ(fs::file_size(help()), 25u * 188u);

  // The site removed the help file and changed the launcher: a boot keeps both so.
  fs::remove(help());
  Write(launcher(), "@ECHO OFF\r\nCD \\SHELL\r\nVN5-R000\r\n00\r\nECHO site's own\r\n");
  EXPECT_EQ(RefreshShippedFiles(config, kData, ShippedRefresh::EarlierVersionsOnly), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(help()));
  EXPECT_EQ(Read(launcher()), "@ECHO OFF\r\nCD \\SHELL\r\nVN5-R000\r\n00\r\nECHO site's own\r\n");

  // The launcher an earlier build wrote (without ECHO OFF) is brought up to this one.
  Write(launcher(), "C:\r\nCD\\SHELL\r\nVN5-R000\r\n00\r\n");
  EXPECT_EQ(RefreshShippedFiles(config, kData, ShippedRefresh::EarlierVersionsOnly), std::vector<std::string>{});
  EXPECT_EQ(Read(launcher()), currentLauncher);
  EXPECT_FALSE(fs::exists(help()));

  // A system directory that is gone is no problem for a boot.
  fs::remove_all(root / "c" / "SYS");
  EXPECT_EQ(RefreshShippedFiles(config, kData, ShippedRefresh::EarlierVersionsOnly), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(root / "c" / "SYS"));
}

// The demo's texts are read on the PC's 80-column screen, and its batch files do not
// show their own commands.
TEST(DemoFiles, TextsFitEightyColumnsAndBatchFilesEchoNothing) {
  for (const fs::path& text : {kData / "site.toml", kData / "c" / "DOCS" / "README.TXT", kData / "c" / "WORK" / "NOTES.TXT"}) {
    std::istringstream lines(Read(text));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(line.size(), 80u) << text.filename() << " line " << number;
    }
  }
  for (const char* batch : {"D0.BAT", "LISTDIR.BAT"})
    EXPECT_EQ(Read(kData / "c" / "SHELL" / batch).rfind("@ECHO OFF", 0), 0u) << batch;
  // The system password has its place in the site file, shown but not set.
  EXPECT_NE(Read(kData / "site.toml").find("# The system password goes here"), std::string::npos);
}

}  // namespace
}  // namespace vorn::launcher
