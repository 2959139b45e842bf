// Reading VN5-S001 and deriving the working settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos_error.h"
#include "services/video.h"
#include "shell/access.h"
#include "shell/configuration.h"
#include "shellcore/shell_state.h"
#include "shell/stages.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace shellcore;
namespace {

using ConfigurationTest = ShellTest;

// An activity takes 37 fields of textTable, starting at 37 * index + 1: title, sub-menu flag,
// directory and command, then three fields for each item. Activity 1 thus starts at 38 and its
// item 3 at 38 + 4 + 3 * 3 = 51, while the command of activity 21 stands at 778 + 3 = 781, which
// is the 37 * 21 + 4 checked below.
TEST_F(ConfigurationTest, ReadsEveryFieldIntoItsPlace) {
  SiteConfig site;
  site.activities[1].title = "Ledger";
  site.activities[1].subMenu = "Y";
  site.activities[1].items[3] = {"Reports", "D:\\APPS\\REP", "REP /Q"};
  site.activities[21].command = "LAST";
  site.options[22] = "opt22";
  site.clickFrequency = 440.5;
  site.printerBlankLines = 3;
  writeConfig(site);
  LoadConfiguration();
  const auto& s = shellState();
  EXPECT_EQ(s.textTable[0], "ACME WORKS");
  EXPECT_EQ(s.textTable[38], "Ledger");
  EXPECT_EQ(s.textTable[39], "Y");
  EXPECT_EQ(s.textTable[38 + 13], "Reports");
  EXPECT_EQ(s.textTable[38 + 14], "D:\\APPS\\REP");
  EXPECT_EQ(s.textTable[38 + 15], "REP /Q");
  EXPECT_EQ(s.textTable[37 * 21 + 4], "LAST");
  EXPECT_EQ(s.optionTable[22], "opt22");
  EXPECT_FLOAT_EQ(s.clickFrequency, 440.5f);
  EXPECT_EQ(s.printerBlankLines, 3);
  EXPECT_EQ(s.systemPath, "C:\\SYS\\");
  EXPECT_EQ(s.homeDirectory, "C:\\SHELL");
  // The password is held at a fixed width of eight, so a blank one is eight blanks and not an
  // empty string.
  EXPECT_EQ(s.masterPassword, std::string(8, ' '));
}

// Commas separate the fields, so one unquoted comma inside a title makes one field more, and the
// values after it land one index too high. Quotes make the comma part of the text.
TEST_F(ConfigurationTest, QuotesKeepCommasWhileAnUnquotedCommaShiftsTheFields) {
  SiteConfig site;
  site.activities[0].title = "Edit, Write";
  writeConfig(site);
  LoadConfiguration();
  EXPECT_EQ(shellState().textTable[1], "Edit, Write");

  std::string text = site.text();
  // The title is 13 characters long with its two quotes. The search relies on text() writing it in
  // quotes; if it were not found, replace() would throw for a position past the end.
  text.replace(text.find("\"Edit, Write\""), 13, "Edit,  Write ");
  writeHostFile(shellDir() / "VN5-S001", text);
  LoadConfiguration();
  EXPECT_EQ(shellState().textTable[1], "Edit");
  EXPECT_EQ(shellState().textTable[2], "Write ");  // leading blanks dropped, trailing kept
  EXPECT_EQ(shellState().textTable[3], "");        // the old sub-menu flag moved one place on
}

TEST_F(ConfigurationTest, LineEndsOfEveryKindReadAlike) {
  SiteConfig site;
  site.options[1] = "12";
  for (const char* lineEnd : {"\r", "\n"}) {
    std::string text = site.text(), converted;
    // Each CR LF pair becomes the single line end under test, and the extra ++i steps over the LF
    // so that it is not copied as a second one.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        converted += lineEnd;
        ++i;
      } else {
        converted += text[i];
      }
    }
    // Without the reset, values left by the first round could satisfy the checks even if the
    // second file were read wrongly.
    ResetShellState();
    writeHostFile(shellDir() / "VN5-S001", converted);
    LoadConfiguration();
    EXPECT_EQ(shellState().optionTable[1], "12");
    EXPECT_EQ(shellState().homeDirectory, "C:\\SHELL");
  }
}

// An empty file is a valid state and not an early end: no field is read, so the "EARLIER" marker
// survives. The empty option 1 it leaves is what makes StartUp turn to the set-up program.
TEST_F(ConfigurationTest, MissingFileIsCreatedEmptyAndAnEmptyFileChangesNothing) {
  shellState().textTable[0] = "EARLIER";
  LoadConfiguration();
  EXPECT_TRUE(fs::exists(shellDir() / "VN5-S001"));
  EXPECT_EQ(readHostFile(shellDir() / "VN5-S001"), "");
  EXPECT_EQ(shellState().textTable[0], "EARLIER");
  EXPECT_EQ(shellState().optionTable[1], "");
  EXPECT_EQ(shellState().masterPassword, std::string(8, ' '));
}

// Unlike an empty file, one that stops halfway through its fields must raise an error. The
// exception is caught by hand because its error code is checked as well as its type.
TEST_F(ConfigurationTest, FileEndingEarlyIsInputPastEnd) {
  std::string text = SiteConfig().text();
  writeHostFile(shellDir() / "VN5-S001", text.substr(0, text.size() / 2));
  try {
    LoadConfiguration();
    FAIL() << "a truncated file was read";
  } catch (const platform::DosException& e) {
    EXPECT_EQ(e.error, platform::DosError::InputPastEnd);
  }
}

// Two outcomes are accepted, a load that ends with a password of eight characters or InputPastEnd.
// An exception of another type leaves the test body and fails the test.
TEST_F(ConfigurationTest, BinaryGarbageNeverCrashes) {
  std::string garbage;
  // The fixed seed gives the same bytes in every run, so a failure can be repeated. Unsigned
  // arithmetic wraps without harm, and the shift by 16 skips the low bits, which repeat after a
  // short period in such a generator.
  unsigned seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245 + 12345;
    garbage += static_cast<char>(seed >> 16);
  }
  garbage += std::string(3000, '"');  // an open quote that never closes
  writeHostFile(shellDir() / "VN5-S001", garbage);
  try {
    LoadConfiguration();
    EXPECT_EQ(shellState().masterPassword.size(), 8u);
  } catch (const platform::DosException& e) {
    EXPECT_EQ(e.error, platform::DosError::InputPastEnd);
  }
}

TEST_F(ConfigurationTest, MasterPasswordIsPaddedOrCutToEightBeforeUnscrambling) {
  struct Case {
    std::string field, eight;
  };
  const Case cases[] = {{"abc", "abc     "}, {"0123456789", "01234567"}};
  for (const Case& c : cases) {
    SiteConfig site;
    site.masterPassword = c.field;
    writeConfig(site);
    LoadConfiguration();
    // DecodePassword changes its argument in place. As the expectation is built with the same
    // function, the test proves the width and the order of the steps, not the decoding itself.
    std::string expected = c.eight;
    DecodePassword(expected);
    EXPECT_EQ(shellState().masterPassword, expected) << c.field;
  }
}

TEST_F(ConfigurationTest, AlternateDriveReplacesTheSystemPathsDrive) {
  fs::create_directories(root / "d" / "SYS");
  writeHostFile(root / "d" / "SYS" / "VN5-R000.EXE", "");
  pc.drives.configure({{'C', root, false}, {'D', root / "d", false}, {'E', root / "e", false}});
  fs::create_directories(root / "e");
  struct Case {
    std::string option15;
    int driveSet, shellPresent;
    std::string alternatePath;
  };
  const Case cases[] = {
      {"D", 1, 1, "D:\\SYS\\"}, {"E", 1, 0, "E:\\SYS\\"}, {" ", 0, 0, ""}, {"", 0, 0, ""}};
  for (const Case& c : cases) {
    SiteConfig site;
    site.options[15] = c.option15;
    site.alternateDriveSet = 1;  // field 10 is replaced by the derived value
    site.alternatePath = "Z:\\OLD\\";
    writeConfig(site);
    LoadConfiguration();
    DeriveSettings();
    EXPECT_EQ(shellState().alternateDriveSet, c.driveSet) << "'" << c.option15 << "'";
    EXPECT_EQ(shellState().alternateShellPresent, c.shellPresent) << "'" << c.option15 << "'";
    EXPECT_EQ(shellState().alternatePath, c.alternatePath) << "'" << c.option15 << "'";
  }
}

TEST_F(ConfigurationTest, EntryColoursFollowTheBackgroundOrTheColourDisplay) {
  struct Case {
    std::string background, display;
    int entryForeground, entryBackground;
  };
  const Case cases[] = {{"0", "M", 0, 7}, {"1", "M", 0, 7}, {"4", "M", 0, 7}, {"5", "M", 0, 7},
                        {"2", "M", 7, 0}, {"3", "M", 7, 0}, {"6", "M", 7, 0}, {"7", "M", 7, 0},
                        {"2", "C", 15, 1}, {"0", "C", 15, 1}};
  // On a display other than "C", backgrounds whose number contains the bit of value 2 (2, 3, 6, 7)
  // give entry colours 7 on 0, and the others 0 on 7. With "C" the background does not matter:
  // both 2 and 0 give 15 on 1.
  for (const Case& c : cases) {
    shellState().optionTable = SiteConfig().options;
    shellState().optionTable[5] = c.background;
    shellState().optionTable[16] = c.display;
    DeriveSettings();
    EXPECT_EQ(shellState().entryForeground, c.entryForeground) << c.background << c.display;
    EXPECT_EQ(shellState().entryBackground, c.entryBackground) << c.background << c.display;
    EXPECT_EQ(shellState().colourDisplay, c.display == "C" ? 1 : 0);
  }
}

TEST_F(ConfigurationTest, ColoursSoundAndNumbersFromTheOptions) {
  shellState().optionTable = SiteConfig().options;
  shellState().optionTable[3] = "14";
  shellState().optionTable[4] = "x7";  // not a number: 0
  // The leading blank is skipped and the number is rounded, so 2.6 becomes 3 blank lines; cutting
  // it off would give 2.
  shellState().optionTable[14] = " 2.6";
  shellState().optionTable[12] = "N";
  shellState().clickFrequency = 800;
  shellState().clickDuration = 1;
  DeriveSettings();
  EXPECT_EQ(shellState().headerForeground, 15);
  EXPECT_EQ(shellState().accentForeground, 14);
  EXPECT_EQ(shellState().accentBackground, 6);
  EXPECT_EQ(shellState().textForeground, 0);
  EXPECT_EQ(shellState().printerBlankLines, 3);
  EXPECT_EQ(shellState().soundOn, 0);
  EXPECT_EQ(shellState().clickFrequency, 0);
  EXPECT_EQ(shellState().clickDuration, 0);

  shellState().optionTable[12] = "Y";
  // The call above overwrote the frequency with 0, and "Y" keeps the value it finds without
  // bringing an old one back, so it has to be set again first.
  shellState().clickFrequency = 800;
  DeriveSettings();
  EXPECT_EQ(shellState().soundOn, 1);
  EXPECT_EQ(shellState().clickFrequency, 800);
}

// The end screen speaks the run time's words; F10 is a key like any other there (it may
// not blank the message), and the DOS prompt that follows starts on a line of its own.
TEST_F(ConfigurationTest, ReadErrorEndsTheRunWithItsMessageAndAKey) {
  struct Case {
    const char* name;
    std::string message;
  };
  // What stands under the name when it holds no file is named with the file.
  const Case cases[] = {
      {"file ends early", "Input past end of file"},
      {"file is a directory", "Permission denied: C:\\SHELL\\VN5-S001 is a directory, not a file"},
      {"file is a pipe", "Permission denied: C:\\SHELL\\VN5-S001 is a pipe, not a file"},
      {"file is a link off the drive", "Permission denied: C:\\SHELL\\VN5-S001 is a link off the drive, not a file"},
  };
  for (const Case& c : cases) {
    ResetShellState();
    std::error_code ignored;
    const fs::path file = shellDir() / "VN5-S001";
    // Neither call follows a symbolic link, so clearing up after the link case leaves the link's
    // target alone. The error code keeps a failure here from throwing.
    fs::remove(file, ignored);
    fs::remove_all(file, ignored);
    const std::string name = c.name;
    // Opening a pipe that has no writer would normally block, so the pipe case also shows that the
    // shell gets to its message without hanging.
    if (name == "file is a directory")
      fs::create_directory(file);
    else if (name == "file is a pipe")
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else if (name == "file is a link off the drive")
      fs::create_symlink("/etc/hostname", file);
    else
      writeHostFile(file, SiteConfig().text().substr(0, 300));
    // Two keys are queued, but the end screen may take only the first. The "x" left over proves
    // that F10 was accepted as the awaited key.
    pc.keyboard.extended(68).key("x");
    RunShell();
    EXPECT_EQ(textAt(1, 1, 80).substr(0, c.message.size()), c.message) << c.name;
    EXPECT_EQ(textAt(2, 1, 31), "Hit any key to return to system") << c.name;
    EXPECT_EQ(shellState().screenBlanked, 0) << c.name;
    EXPECT_FALSE(pc.keyboard.empty()) << c.name;  // F10 was the key
    EXPECT_EQ(services::CursorRow(), 3) << c.name;
    EXPECT_EQ(services::CursorColumn(), 1) << c.name;
    EXPECT_EQ(shellState().programToStart, "") << c.name;
    // Reading the "x" also empties the queue for the next case, where a leftover key would answer
    // the prompt too early.
    ASSERT_EQ(pc.keyboard.readKey(0), "x");
  }
}

}  // namespace
}  // namespace vorn::shell::testing
