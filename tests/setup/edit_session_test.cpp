// Activity W's cycle on a headless PC: a scripted editor changes the private copy, the
// keys answer the one-key questions, and the home directory's files are compared byte
// for byte with what they were before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "platform/machine.h"
#include "setup/setup_files.h"
#include "setup/setup_program.h"
#include "setup_test_support.h"

namespace vorn::setup {
namespace {

using testing::MinimalSite;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

// Every test runs one or more whole sessions of EditSite in a scratch home directory and judges it
// by three things: the number returned (0 when the edit is kept, 1 when it is not), the home
// files, and the text left on the screen. The fixture compiles a valid site first and keeps the
// files' contents for comparison. Since Run queues all the keys before the session starts, a key
// string must answer each question in turn and end with the key that closes the last message.
const std::string kValidSite = MinimalSite("[activity.A]\ntitle = \"First\"\ndirectory = 'C:\\WORK'\ncommand = \"ECHO\"\n");
const std::string kInvalidSite = MinimalSite("[options]\nidle_minutes = banana\n");

// Every row of the PC's screen, as text without trailing blanks.
std::string ScreenText() {
  std::string text;
  for (const auto& row : platform::pcState().screen.cells) {
    std::string line;
    for (const platform::Cell& cell : row) line += static_cast<char>(cell.ch);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and only its line end remains.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// gtest builds a new fixture for each test, so the directory, the keyboard and the edit count
// start afresh; sessions within one test share them.
class EditSession : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(home_.path() / "SITE.TOM", kValidSite);
    ASSERT_TRUE(CompileSite(home_.path() / "SITE.TOM").ok);
    // A finished session rewrites this file, so it starts with other contents and stays out of
    // Files(), which holds only what an abandoned edit must leave alone.
    WriteFile(home_.path() / "00.BAT", "OLD\r\n");
    before_ = Files();
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    // ReadFile gives an empty text for a file that does not exist, so a missing file and an empty
    // one compare equal here.
    for (const char* name : {"SITE.TOM", "VN5-S001", "VN5-S002"}) files[name] = ReadFile(home_.path() / name);
    return files;
  }
  // An editor that writes each of `texts` in turn (an empty text: leaves the copy alone).
  Editor Writing(std::vector<std::string> texts) {
    // The count is reached through `this`, so it lives on in the fixture after the session, while
    // the texts are copied into the editor.
    return [this, texts](const fs::path& file) {
      EXPECT_NE(file.parent_path(), home_.path()) << "the site file itself is edited";
      // Once the texts run out the last one is used again: two texts give first, second, second.
      // At least one text is needed, or at() throws.
      const std::string& text = texts.at(std::min(edits_++, texts.size() - 1));
      if (!text.empty()) WriteFile(file, text);
      return std::string();
    };
  }
  int Run(const Editor& editor, const std::string& keys) {
    pc_.keyboard.keys(keys);
    PcDialogue dialogue;
    return EditSite(home_.path(), dialogue, editor);
  }

  platform::HeadlessPc pc_;
  ScratchDirectory home_;
  std::map<std::string, std::string> before_;
  size_t edits_ = 0;
};

TEST_F(EditSession, ValidEditIsKeptAndSaidUntilAKey) {
  const std::string edited = MinimalSite("[activity.B]\ntitle = \"Second\"\ndirectory = 'C:\\WORK'\ncommand = \"X\"\n");
  // A valid edit asks nothing, so the single key only closes the final message.
  EXPECT_EQ(Run(Writing({edited}), "z"), 0);
  EXPECT_EQ(ReadFile(home_.path() / "SITE.TOM"), edited);
  EXPECT_NE(ReadFile(home_.path() / "VN5-S001"), before_["VN5-S001"]);
  EXPECT_NE(ReadFile(home_.path() / "VN5-S001").find("Second"), std::string::npos);
  EXPECT_EQ(ReadFile(home_.path() / "00.BAT"), "VORN\r\n");
  const std::string screen = ScreenText();
  EXPECT_NE(screen.find("The configuration is written.\n\nHit any key to return to the menu"), std::string::npos) << screen;
  EXPECT_TRUE(pc_.keyboard.empty()) << "the key that ends the message was not read";
  EXPECT_EQ(pc_.state().screen.at(0, 0).attr, 0x07);
}

TEST_F(EditSession, InvalidThenAbandonedLeavesEveryFileByteForByte) {
  // x is no answer: it is refused with the error signal; a needs no Enter.
  EXPECT_EQ(Run(Writing({kInvalidSite}), "xaz"), 1);
  EXPECT_EQ(Files(), before_);
  // Of the three keys only x is refused, so there is one signal and one tone; a and z add none.
  EXPECT_EQ(pc_.speaker.errorSignals, 1);
  ASSERT_EQ(pc_.speaker.tones.size(), 1u);
  EXPECT_EQ(pc_.speaker.tones[0].hz, 1000);
  const std::string screen = ScreenText();
  // The message is wrapped between words: the first row is 79 characters long and " not" would
  // take it to 83, so the rest goes on an indented row.
  EXPECT_NE(screen.find("SITE.TOM line 6, column 16: idle_minutes must be a whole number from 0 to 1440,\n  not banana"),
            std::string::npos) << screen;
  EXPECT_NE(screen.find("E = edit again, A = abandon: A\nAbandoned. SITE.TOM and the configuration are as they were."),
            std::string::npos) << screen;
  EXPECT_EQ(ReadFile(home_.path() / "00.BAT"), "VORN\r\n");  // the shell comes back with its old menu
  EXPECT_TRUE(pc_.keyboard.empty());
}

TEST_F(EditSession, InvalidThenFixedIsKept) {
  const std::string fixed = MinimalSite("[options]\nidle_minutes = 7\n");
  EXPECT_EQ(Run(Writing({kInvalidSite, fixed}), "ez"), 0);
  EXPECT_EQ(edits_, 2u);
  EXPECT_EQ(ReadFile(home_.path() / "SITE.TOM"), fixed);
}

TEST_F(EditSession, EmptiedSiteNeedsConfirmation) {
  // n turns down the empty menu, a then abandons the edit, and z closes the message.
  EXPECT_EQ(Run(Writing({"# nothing\n"}), "naz"), 1);
  EXPECT_EQ(Files(), before_);
  EXPECT_NE(ScreenText().find("Replace it by an empty menu? Y = yes, N = no: N"), std::string::npos) << ScreenText();
  // The first session left the files as they were, so the second starts from the same site; only
  // the edit count has moved on.
  edits_ = 0;
  EXPECT_EQ(Run(Writing({"# nothing\n"}), "yz"), 0);
  EXPECT_EQ(ReadFile(home_.path() / "SITE.TOM"), "# nothing\n");
}

TEST_F(EditSession, TypedPasswordIsScrambledInTheKeptSiteFile) {
  // MinimalSite ends inside [system], so this line sets the system password.
  EXPECT_EQ(Run(Writing({MinimalSite("password = \"Hidden\"\n")}), "z"), 0);
  const std::string kept = ReadFile(home_.path() / "SITE.TOM");
  EXPECT_EQ(kept.find("Hidden"), std::string::npos) << kept;
  EXPECT_NE(kept.find("password_scrambled = \""), std::string::npos) << kept;
  EXPECT_EQ(fs::status(home_.path() / "SITE.TOM").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EditSession, AskedPasswordIsTypedOnThePcWithoutEcho) {
  const std::string asking = MinimalSite("[activity.A]\ntitle = \"A\"\nask_password = true\n");
  // The backspace takes back the x, so the first entry is "secret"; the second entry repeats it,
  // and z closes the message.
  EXPECT_EQ(Run(Writing({asking}), "sx\becret\rsecret\rz"), 0);
  const std::string screen = ScreenText();
  EXPECT_EQ(screen.find("secret"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Password for activity A (not shown; empty for none):"), std::string::npos) << screen;
  const std::string kept = ReadFile(home_.path() / "SITE.TOM");
  EXPECT_EQ(kept.find("ask_password"), std::string::npos) << kept;
  EXPECT_NE(kept.find("password_scrambled = \""), std::string::npos) << kept;
}

// The user's own editor through $EDITOR: missing, failing or killed, nothing changes.
TEST_F(EditSession, EditorThatFailsChangesNothing) {
  struct Case {
    const char* script;  // empty: no such program
    const char* says;
  };
  // Each script that runs changes the copy before it fails, so the comparison shows that the
  // change is thrown away. Shells report a death by signal 9 as 128 + 9 = 137, so a plain exit
  // with 137 must be told apart from a real kill.
  for (const Case& c : {Case{"", "could not be started"},
                        Case{"sed -i 's/First/Changed/' \"$1\"; exit 3", "ended with exit code 3"},
                        Case{"sed -i 's/First/Changed/' \"$1\"; exit 137", "ended with exit code 137"},
                        Case{"sed -i 's/First/Changed/' \"$1\"; kill -9 $$", "ended by signal 9 (SIGKILL)"}}) {
    const fs::path editor = home_.path().parent_path() / ("vorn-test-editor-" + std::to_string(::getpid()));
    // With an empty script nothing is written after this, so the path names no program.
    fs::remove(editor);
    if (*c.script) {
      WriteFile(editor, std::string("#!/bin/sh\n") + c.script + "\n");
      fs::permissions(editor, fs::perms::owner_all);
    }
    ::setenv("VISUAL", editor.c_str(), 1);
    const int result = Run(UsersEditor(), "z");
    ::unsetenv("VISUAL");
    fs::remove(editor);
    EXPECT_EQ(result, 1) << c.script;
    EXPECT_EQ(Files(), before_) << c.script;
    EXPECT_NE(ScreenText().find(c.says), std::string::npos) << ScreenText();
    EXPECT_NE(ScreenText().find("Hit any key to return to the menu"), std::string::npos);
  }
}

TEST_F(EditSession, UnreadableSiteFileIsNamedAndNothingIsWritten) {
  fs::remove(home_.path() / "SITE.TOM");
  // A directory cannot be read as a file even by root, whom permission bits would not stop.
  fs::create_directory(home_.path() / "SITE.TOM");
  // The snapshot from SetUp still holds the site file's old text, so it is taken again.
  before_ = Files();
  EXPECT_EQ(Run(Writing({kValidSite}), "z"), 1);
  EXPECT_EQ(edits_, 0u);
  EXPECT_EQ(Files(), before_);
  EXPECT_NE(ScreenText().find("SITE.TOM: is a directory, not a file"), std::string::npos) << ScreenText();
}

}  // namespace
}  // namespace vorn::setup
