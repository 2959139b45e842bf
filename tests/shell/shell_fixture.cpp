/*
 * Gives each shell test a simulated PC whose drive C: is a fresh temporary directory, and clears
 * the shell state and key handling that tests in one process share. A test fills in a site
 * description, loadSite writes it out and reads it back through the shell's own loader, and
 * runUntilEnd then drives the stages with scripted keys. Results are read from the simulated
 * screen and the recorded speaker tones.
 */
#include "shell_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/keyboard.h"
#include "platform/screen_buffer.h"
#include "services/keys.h"
#include "services/video.h"
#include "shell/configuration.h"
#include "shellcore/events.h"

namespace vorn::shell::testing {

using namespace shellcore;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\"\r\n"; }

fs::path MakeTempRoot() {
  fs::path base = fs::temp_directory_path() / "vorn-shell-test-XXXXXX";
  std::string pattern = base.string();
  char* made = mkdtemp(pattern.data());
  return made ? fs::path(made) : base;
}

}  // namespace

// Options not set here stay empty but are still written, because the file is read by position.
SiteConfig::SiteConfig() {
  options[1] = "15";  // header: white on blue
  options[2] = "1";
  options[3] = "14";  // accent yellow
  options[4] = "7";   // text grey on black
  options[5] = "0";
  options[6] = "0";
  options[7] = "N";
  options[8] = "N";
  options[9] = "N";
  options[12] = "Y";
  options[14] = "0";
  options[15] = "";
  options[16] = "C";
}

// The order of the lines is the file format. Each activity takes 4 + 8 * 3 = 28 lines, so the 22
// activities fill 616. Index 0 of items and options is never written.
std::string SiteConfig::text() const {
  std::ostringstream out;
  out << Quoted(title);
  for (const SiteActivity& a : activities) {
    out << Quoted(a.title) << Quoted(a.subMenu) << Quoted(a.directory) << Quoted(a.command);
    for (int j = 1; j <= 8; ++j)
      out << Quoted(a.items[j].title) << Quoted(a.items[j].directory) << Quoted(a.items[j].command);
  }
  out << Quoted("");
  for (int i = 1; i <= 22; ++i) out << Quoted(options[i]);
  out << clickFrequency << "\r\n" << clickDuration << "\r\n";
  out << colourDisplay << "," << displayFlag << "," << printerBlankLines << "," << alternateDriveSet << "\r\n";
  out << Quoted(systemPath) << Quoted(homeDirectory) << Quoted(alternatePath) << Quoted(masterPassword);
  return out.str();
}

int64_t At(int hour, int minute, int second, int hundredths) {
  return platform::LocalEpochMs({2026, 3, 14, hour, minute, second, hundredths, 6});
}

ShellTest::ShellTest() : pc(At(10, 30, 0)), root(MakeTempRoot()) {
  // The directories must exist before the drive is attached and C:\SHELL is made current.
  fs::create_directories(shellDir());
  fs::create_directories(root / "SYS");
  pc.drives.configure({{'C', root, false}});
  pc.drives.setCurrentDrive('C');
  pc.drives.changeDirectory("C:\\SHELL");
  ResetShellState();
  services::ResetKeys();
}

ShellTest::~ShellTest() {
  services::ResetKeys();
  // With an error code, remove_all reports a failed clean-up without throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

void ShellTest::writeHostFile(const fs::path& path, const std::string& bytes) const {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ShellTest::readHostFile(const fs::path& path) const {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ShellTest::writeConfig(const SiteConfig& config) const { writeHostFile(shellDir() / "VN5-S001", config.text()); }

void ShellTest::loadSite(const SiteConfig& config) {
  writeConfig(config);
  auto& s = shellState();
  s.blankLine = std::string(80, ' ');
  s.messageLineText = std::string(20, ' ') + "Message Line" + std::string(20, ' ');
  s.waitBanner = std::string(22, ' ') + "Stand By" + std::string(22, ' ');
  // The built-in activities are set before the file is read, and the settings are derived last
  // because they depend on the loaded options.
  TrapF10();
  SetBuiltInActivities();
  LoadConfiguration();
  DeriveSettings();
}

// When the keys run out, RunStage throws before its result is assigned, so lastStage still names
// the stage that was waiting. EndProgram itself is not run.
bool ShellTest::runUntilEnd(Stage first) {
  lastStage = first;
  try {
    while (lastStage != Stage::EndProgram) lastStage = RunStage(lastStage);
  } catch (const platform::ScriptEnded&) {
    return false;
  }
  return true;
}

std::string ShellTest::textAt(int row, int column, int count) { return services::TextAt(row, column, count); }
int ShellTest::attrAt(int row, int column) { return services::CellAt(row, column).attr; }
int ShellTest::attr(int foreground, int background) { return platform::MakeAttribute(foreground, background); }

// Matches the default click of 800 for 1 tick, so a site with other click settings would count
// none.
int ShellTest::clicks() const {
  int n = 0;
  for (const auto& tone : pc.speaker.tones)
    if (tone.hz == 800 && tone.ticks == 1) ++n;
  return n;
}

}  // namespace vorn::shell::testing
