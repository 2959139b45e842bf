#pragma once
// A headless PC with drive C: on a temporary directory, a configuration writer and the
// helpers the shell tests share.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/machine.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"

namespace vorn::shell::testing {

// The shell's tests reach into its core (state, screen services, events).
using namespace shellcore;

namespace fs = std::filesystem;

struct SiteItem {
  std::string title, directory, command;
};

struct SiteActivity {
  std::string title, subMenu, directory, command;
  std::array<SiteItem, 9> items{};  // 1 to 8
};

// The fields of VN5-S001, written the way the set-up program may write them: every text
// quoted on a line of its own.
struct SiteConfig {
  SiteConfig();
  std::string title = "ACME WORKS";
  std::array<SiteActivity, 22> activities{};  // A to V
  std::array<std::string, 23> options{};      // 1 to 22
  double clickFrequency = 800, clickDuration = 1;
  int colourDisplay = 1, displayFlag = 0, printerBlankLines = 0, alternateDriveSet = 0;
  std::string systemPath = "C:\\SYS\\", homeDirectory = "C:\\SHELL", alternatePath, masterPassword = "        ";
  std::string text() const;
};

// Local epoch ms of a moment on 2026-03-14 (tests run with TZ=UTC).
int64_t At(int hour, int minute, int second, int hundredths = 0);

class ShellTest : public ::testing::Test {
 protected:
  ShellTest();
  ~ShellTest() override;

  platform::HeadlessPc pc;
  fs::path root;  // drive C:, the current directory is C:\SHELL

  fs::path shellDir() const { return root / "SHELL"; }
  void writeHostFile(const fs::path& path, const std::string& bytes) const;
  std::string readHostFile(const fs::path& path) const;
  void writeConfig(const SiteConfig& config) const;
  // The configuration read and derived as at start-up, with the fixed texts set.
  void loadSite(const SiteConfig& config);

  // Runs stages from `first` until EndProgram; false when the key script ran out first.
  bool runUntilEnd(Stage first);
  Stage lastStage = Stage::EndProgram;

  static std::string textAt(int row, int column, int count);
  static int attrAt(int row, int column);
  static int attr(int foreground, int background);
  int clicks() const;  // key-click tones sounded so far
};

}  // namespace vorn::shell::testing
