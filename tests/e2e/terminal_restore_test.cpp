// vorn killed outright (SIGKILL, which it cannot catch) under a shell: the terminal's
// modes, read back by the shell with stty, are the ones from before vorn started, in each
// place a user can be.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first child of a process (the shell's vorn).
pid_t ChildOf(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t child = -1;
  in >> child;
  return child;
}

TEST(TerminalRestore, SigkillToVornLeavesTheTerminalAsItWas) {
  struct Case {
    const char* where;
    std::vector<std::pair<std::string, std::string>> steps;  // keys, then the text they bring
  };
  const Case cases[] = {
      {"main menu", {}},
      {"command shell", {{"x", "Sub Menu X"}, {"1", "DOS COMMAND SHELL - DISK/SYSTEM"}}},
      {"DOS prompt", {{"x", "Sub Menu X"}, {"5", "Enter EXIT to return"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    DemoPc pc;
    ASSERT_TRUE(pc.ok()) << pc.failure();
    const fs::path before = pc.root() / "modes-before", after = pc.root() / "modes-after";
    const std::string script = "stty -g > '" + before.string() + "'; '" + ProgramPath("vorn") + "' --pc '" +
                               pc.root().string() + "'; sleep 0.5; stty -g > '" + after.string() +
                               "'; echo SHELL-BACK; sleep 30";
    PtyCommand command({"sh", "-c", script}, {{"XDG_RUNTIME_DIR", pc.runtimeDirectory().string()}});
    PtyScreen screen(command);
    ASSERT_TRUE(screen.waitUntil([&] { return MainMenuShown(screen); }, kBootMs)) << screen.screenText();
    for (const auto& [keys, shows] : c.steps) {
      screen.sendKeys(keys);
      ASSERT_TRUE(screen.waitForText(shows, kStepMs)) << screen.screenText();
    }
    screen.pump(300, 150);
    const pid_t vorn = ChildOf(screen.pid());
    ASSERT_GT(vorn, 0);
    ASSERT_EQ(::kill(vorn, SIGKILL), 0);
    ASSERT_TRUE(screen.waitForText("SHELL-BACK", kStepMs)) << screen.screenText();
    const std::optional<std::string> modesBefore = ReadFile(before), modesAfter = ReadFile(after);
    ASSERT_TRUE(modesBefore.has_value());
    ASSERT_TRUE(modesAfter.has_value());
    EXPECT_EQ(*modesAfter, *modesBefore);
    EXPECT_TRUE(pc.waitUntilNoProcesses(kStepMs)) << "programs of the PC are left";
  }
}

}  // namespace
}  // namespace vorn::e2e
