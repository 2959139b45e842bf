// `cmake --install` into a temporary prefix, and a PC made and booted from there: the
// installed vorn finds its programs and the demo's files under the prefix, not in the
// source tree or the build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/demo_pc.h"
#include "platform/site.h"

namespace vorn::e2e {
namespace {


std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

TEST(Install, InstalledVornBootsAPcFromThePrefix) {
  const fs::path root = fs::temp_directory_path() / ("vorn-install-test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path prefix = root / "prefix";
  std::string output;
  ASSERT_EQ(RunProgram({VORN_CMAKE, "--install", VORN_BUILD_DIR, "--prefix", prefix.string()}, {}, &output), 0) << output;

  EXPECT_TRUE(fs::is_symlink(prefix / "bin" / "vorn"));
  for (const char* program : {"vorn", "vorn-command", "vn5-r000", "vn5-b010", "vn5-r021"})
    EXPECT_EQ(::access((prefix / "libexec" / "vorn" / program).c_str(), X_OK), 0) << program;
  EXPECT_TRUE(fs::is_symlink(prefix / "bin" / "vorn-setup"));
  EXPECT_EQ(fs::canonical(prefix / "bin" / "vorn-setup"), fs::canonical(prefix / "libexec" / "vorn" / "vn5-b010"));
  // The manual pages and the changelog compressed, as distributions keep them.
  for (const char* page : {"man1/vorn.1.gz", "man1/vorn-setup.1.gz", "man5/vorn-site.5.gz"}) {
    const fs::path file = prefix / "share" / "man" / page;
    ASSERT_TRUE(fs::is_regular_file(file)) << page;
    EXPECT_EQ(Contents(file).substr(0, 2), "\x1f\x8b") << page;
  }
  for (const char* doc : {"README.md", "LICENSE", "copyright", "changelog.gz", "examples/vorn.conf"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "vorn" / doc)) << doc;
  EXPECT_TRUE(fs::is_directory(prefix / "etc" / "vorn"));
  EXPECT_TRUE(fs::is_empty(prefix / "etc" / "vorn"));  // vorn.conf is the site manager's to write
  {
    // The sample reads as the host's default-site file it shows.
    const fs::path sample = prefix / "share" / "doc" / "vorn" / "examples" / "vorn.conf";
    ::setenv("VORN_CONF", sample.c_str(), 1);
    std::string problem;
    const std::optional<fs::path> site = platform::SystemDefaultSite(problem);
    ::unsetenv("VORN_CONF");
    EXPECT_EQ(problem, "");
    EXPECT_EQ(site, std::optional<fs::path>("/srv/vorn"));
  }

  // The installed demo, told apart from the source tree's by its title.
  const fs::path site = prefix / "share" / "vorn" / "site.toml";
  std::string text = Contents(site);
  const std::string title = "DOS VORN Demonstration PC";
  ASSERT_NE(text.find(title), std::string::npos);
  text.replace(text.find(title), title.size(), "Installed Demo PC");
  std::ofstream(site, std::ios::binary | std::ios::trunc) << text;

  ::unsetenv("VORN_DATA_DIR");
  const fs::path vorn = prefix / "bin" / "vorn";
  std::string version;
  EXPECT_EQ(RunProgram({vorn.string(), "--version"}, {}, &version), 0);
  EXPECT_EQ(version.rfind("vorn (DOS VORN) ", 0), 0u) << version;
  const fs::path pc = root / "pc";
  ASSERT_EQ(RunProgram({vorn.string(), "--init", pc.string()}, {}, &output), 0) << output;
  EXPECT_EQ(Contents(pc / "c" / "SYS" / "VN5-R000.EXE"), "#!" + (prefix / "libexec" / "vorn" / "vn5-r000").string() + "\n");
  EXPECT_EQ(Contents(pc / "c" / "SYS" / "VN5-R021.EXE"), "#!" + (prefix / "libexec" / "vorn" / "vn5-r021").string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(pc / "c" / "SYS" / "VN5-H001"));  // the help file, made from the installed source

  const fs::path runtime = root / "run";
  fs::create_directories(runtime);
  PtyScreen screen(PtyCommand({vorn.string(), "--pc", pc.string()}, {{"XDG_RUNTIME_DIR", runtime.string()}}));
  ASSERT_TRUE(screen.started());
  EXPECT_TRUE(screen.waitUntil(
      [&] { return screen.text(2, 21, 40).find("Installed Demo PC") != std::string::npos &&
                   screen.text(25, 32, 19) == "Enter Activity Code"; },
      kBootMs))
      << screen.screenText();
  fs::remove_all(root);
}

// The manual pages as groff reads them, with every warning on: the two written by hand
// and the one the build writes from the site file's table.
TEST(Install, ManualPagesFormatWithoutWarnings) {
  if (::access("/usr/bin/groff", X_OK) != 0) GTEST_SKIP() << "groff is not installed (scripts/install-deps.sh)";
  const fs::path source = VORN_SOURCE_DIR;
  for (const fs::path& page : {source / "data" / "vorn.1", source / "packaging" / "vorn-setup.1",
                               fs::path(VORN_BUILD_DIR) / "packaging" / "vorn-site.5"}) {
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    std::string warnings;
    EXPECT_EQ(RunProgram({"/usr/bin/groff", "-ww", "-z", "-man", "-Tutf8", page.string()}, {}, &warnings), 0) << page;
    EXPECT_EQ(warnings, "") << page;
  }
}

}  // namespace
}  // namespace vorn::e2e
