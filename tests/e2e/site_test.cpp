// A user's PC of a site in the pseudo-terminal: the lock-down that keeps users from the
// DOS prompt, activity W for a user who does not administer the site, and a hang-up
// that ends the login with a period end in the site's one log.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

bool SubMenuShown(const PtyScreen& screen, char letter) {
  return screen.text(3, 36, 10) == std::string("Sub Menu ") + letter;
}

class SiteScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vorn-e2e-site-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_EQ(RunProgram({ProgramPath("vorn"), "--init-site", site().string()}), 0);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path site() const { return root_ / "site"; }

  // The demo site with one of its settings changed and these sections added, compiled.
  void setSite(const std::pair<std::string, std::string>& change, const std::string& sections) {
    std::string text = ReadFile(site() / "site.toml");
    if (!change.first.empty()) text.replace(text.find(change.first), change.first.size(), change.second);
    text.insert(text.find("[activity.A]"), sections + "\n");
    std::ofstream(site() / "site.toml") << text;
    std::string output;
    ASSERT_EQ(RunProgram({ProgramPath("vorn"), "--site", site().string(), "--compile"}, {}, &output), 0) << output;
  }
  std::unique_ptr<PtyScreen> boot(const fs::path& pc, const std::vector<std::string>& before = {},
                                  std::map<std::string, std::string> environment = {}) {
    std::vector<std::string> argv = before;
    argv.insert(argv.end(), {ProgramPath("vorn"), "--site", site().string(), "--pc", pc.string()});
    environment["VORN_CONF"] = "/nonexistent";
    environment["XDG_RUNTIME_DIR"] = root_.string();
    auto screen = std::make_unique<PtyScreen>(PtyCommand(argv, environment));
    if (!screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) ADD_FAILURE() << screen->screenText();
    return screen;
  }
  fs::path root_;
};

TEST_F(SiteScreens, ALockedDosPromptKeepsUsersInTheMenus) {
  setSite({}, "[lockdown]\ndos_prompt = false\n");
  auto screen = boot(root_ / "pc");
  screen->sendKeys("x");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'X'); }, kStepMs)) << screen->screenText();
  // The temporary exit (5, Alt E) and the final exits (6, 7) are refused where they stand.
  for (const std::string& key : {std::string("5"), std::string("\x1b" "e"), std::string("6"), std::string("7")}) {
    screen->sendKeys(key);
    screen->pump(700, 300);
    EXPECT_TRUE(SubMenuShown(*screen, 'X')) << "after " << key << "\n" << screen->screenText();
    EXPECT_EQ(screen->screenText().find("Are You Sure"), std::string::npos) << key;
    EXPECT_EQ(screen->screenText().find("EXIT"), std::string::npos) << key;
  }
  // So is an activity that starts COMMAND.COM for good (E item 3 of the demo).
  screen->sendKeys("\x1b");
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kStepMs));
  screen->sendKeys("e");
  ASSERT_TRUE(screen->waitUntil([&] { return SubMenuShown(*screen, 'E'); }, kStepMs)) << screen->screenText();
  screen->sendKeys("3");
  screen->pump(1500, 500);
  EXPECT_TRUE(SubMenuShown(*screen, 'E')) << screen->screenText();
}

TEST_F(SiteScreens, AHangUpEndsTheLoginWithAPeriodEndInTheSitesLog) {
  setSite({"expanded_log = \"N\"", "expanded_log = \"2\""}, "");
  auto screen = boot(root_ / "pc");
  ASSERT_TRUE(ReadFile(site() / "VNX-L002").find("Z0") != std::string::npos) << "no shell start logged";
  ASSERT_EQ(::kill(-screen->pid(), SIGHUP), 0);  // the connection drops
  ASSERT_TRUE(screen->waitForExit(kStepMs).has_value());
  std::string log;
  for (int i = 0; i < 100; ++i) {
    log = ReadFile(site() / "VNX-L002");
    if (log.size() >= 4 && log.substr(log.rfind("\r\n", log.size() - 3) + 2, 2) == "**") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const size_t last = log.rfind("\r\n", log.size() - 3);
  ASSERT_NE(last, std::string::npos) << log;
  EXPECT_EQ(log.substr(last + 2, 2), "**") << log;  // the period ended with the login
  EXPECT_EQ(log.size() - last - 2, 2u + 10 + 8 + 2) << log;
}

TEST_F(SiteScreens, ActivityWForAUserWhoDoesNotAdministerTheSite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a second Unix user";
  const std::string user = "vse" + std::to_string(::getpid() % 100000);
  ASSERT_EQ(RunProgram({"useradd", "-M", "-N", user}), 0);
  const struct passwd* pw = ::getpwnam(user.c_str());
  ASSERT_NE(pw, nullptr);
  // The site is the user's to read (its group theirs), not to change.
  ASSERT_EQ(RunProgram({"chgrp", "-R", std::to_string(pw->pw_gid), site().string()}), 0);
  ::chmod(root_.c_str(), 0755);
  for (fs::path dir = fs::path(VORN_BIN_DIR); dir != dir.root_path(); dir = dir.parent_path()) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) ::chmod(dir.c_str(), (st.st_mode & 07777) | 0005);
  }
  fs::create_directories(root_ / "home");
  RunProgram({"chown", user, (root_ / "home").string()});
  {
    auto screen = boot(root_ / "home" / "pc", {"setpriv", "--reuid=" + user, "--regid=" + std::to_string(pw->pw_gid), "--init-groups"},
                       {{"HOME", (root_ / "home").string()}});
    screen->sendKeys("w");
    EXPECT_TRUE(screen->waitForText("Only the site's administrators change its configuration.", kStepMs))
        << screen->screenText();
    screen->sendKeys(" ");
    EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  }
  EXPECT_EQ(ReadFile(site() / "CURRENT"), "G0000001\n");  // nothing compiled
  RunProgram({"userdel", user});
}

}  // namespace
}  // namespace vorn::e2e
