/*
 * Follows passwords from their file to the entry screen. LoadPasswords puts the scrambled fields
 * into table slots, DecodePasswords turns the slots into padded plain text, and EnterPassword
 * compares the typed keys with the slot of the chosen item. Loading must come before decoding,
 * since both work on the same slots. The entry tests skip the file: they store plain text in a
 * slot, queue keys and read the outcome from the shell state and the screen.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "input/entry_setup.h"
#include "platform/dos_error.h"
#include "platform/keyboard.h"
#include "services/password_scrambler.h"
#include "shell/access.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace input;
namespace {

using services::ScramblePassword;

// The password slot of activity `letter`, item `item` (0: the activity itself).
int Slot(char letter, int item) { return 37 * (letter - 'A') + 1 + 4 * item + 4; }

class PasswordFileTest : public ShellTest {
 protected:
  fs::path passwordFile() const { return shellDir() / "VN5-S002"; }
};

TEST_F(PasswordFileTest, MissingFileIsCreatedAndGuardsNothing) {
  LoadPasswords();
  DecodePasswords();
  // A missing file is created empty instead of being reported, and every slot then decodes to
  // eight blanks, which the entry takes as no password.
  EXPECT_TRUE(fs::exists(passwordFile()));
  EXPECT_EQ(readHostFile(passwordFile()), "");
  EXPECT_EQ(shellState().passwordsLoaded, 1);
  for (char letter = 'A'; letter <= 'X'; ++letter)
    for (int item = 0; item <= 8; ++item) EXPECT_EQ(shellState().textTable[Slot(letter, item)], "        ");
}

TEST_F(PasswordFileTest, FieldsFillSlotsInWalkOrder) {
  std::string file;
  // 24 activities with 9 slots each, one for the activity and eight for its items, make 216
  // fields, and one activity is finished before the next begins. Field 10 is thus B itself, in
  // slot 37 + 1 + 4 = 42, and field 199 is W, after 22 * 9 = 198 others.
  for (int i = 1; i <= 216; ++i) file += "\"F" + std::to_string(i) + "\"\r\n";
  writeHostFile(passwordFile(), file);
  LoadPasswords();
  EXPECT_EQ(shellState().textTable[5], "F1      ");
  EXPECT_EQ(shellState().textTable[9], "F2      ");
  EXPECT_EQ(shellState().textTable[37], "F9      ");
  EXPECT_EQ(shellState().textTable[42], "F10     ");
  EXPECT_EQ(shellState().textTable[Slot('W', 0)], "F199    ");
  EXPECT_EQ(shellState().textTable[888], "F216    ");
  EXPECT_EQ(shellState().textTable[38], "");  // the next record's title is no slot
}

TEST_F(PasswordFileTest, ShortFileKeepsLaterSlotsAndDecodes) {
  std::string file = "\"" + ScramblePassword("ALPHA") + "\"\r\n";
  // With the first field these make nine, enough for activity A alone, so the slots of B and C get
  // nothing from the file.
  for (int item = 1; item <= 8; ++item) file += item == 3 ? "\"" + ScramblePassword("ITEM3") + "\"\r\n" : "\"\"\r\n";
  writeHostFile(passwordFile(), file);
  shellState().textTable[Slot('B', 0)] = "";
  shellState().textTable[Slot('C', 2)] = "KEEP";  // scrambled text left from before

  LoadPasswords();
  DecodePasswords();

  EXPECT_EQ(shellState().textTable[Slot('A', 0)], "ALPHA   ");
  EXPECT_EQ(shellState().textTable[Slot('A', 3)], "ITEM3   ");
  EXPECT_EQ(shellState().textTable[Slot('A', 1)], "        ");
  EXPECT_EQ(shellState().textTable[Slot('B', 0)], "        ");
  // Loading a short file does not clear the later slots: the old text is padded to eight
  // characters and decoded like the rest.
  EXPECT_EQ(shellState().textTable[Slot('C', 2)], services::UnscramblePassword("KEEP    "));
}

TEST_F(PasswordFileTest, UnreadableFileIsDosError) {
  fs::create_directories(passwordFile());
  EXPECT_THROW(LoadPasswords(), platform::DosException);
}

TEST(DecodePassword, UndoesScrambleAndKeepsWidth) {
  std::string work = ScramblePassword("MASTER");
  // The string is decoded in place and keeps its eight characters, so the six letters come back
  // with two blanks.
  DecodePassword(work);
  EXPECT_EQ(work, "MASTER  ");
  std::string shortWork = "ab";  // a short field is padded first
  DecodePassword(shortWork);
  EXPECT_EQ(shortWork.size(), 8u);
}

// The password entry over a real access screen.
class PasswordEntryTest : public ShellTest {
 protected:
  PasswordEntryTest() {
    SiteConfig site;
    site.options[16] = "M";  // entry colours black on grey, apart from the header's
    loadSite(site);
    LoadAccessFieldSlots();
    auto& s = shellState();
    // Base 1 and item 2 lead to slot 1 + 4 * 2 + 4 = 13, the one that storePassword fills through
    // Slot('A', 2).
    s.activityBase = 1;
    s.selectedItem = 2;
    s.entryMode = 3;
    s.centredText = std::string(30, ' ') + "WORD PROCESSING" + std::string(35, ' ');
  }
  // The slot takes the text in its decoded form, so callers pad it to eight characters themselves,
  // and only capitals can match what is typed.
  void storePassword(const std::string& plain) { shellState().textTable[Slot('A', 2)] = plain; }
  // Runs EnterPassword; false when the key script ran out before it returned.
  bool run() {
    try {
      EnterPassword();
    } catch (const platform::ScriptEnded&) {
      // The entry asked for a key after the last one, so it had neither accepted nor cancelled.
      return false;
    }
    return true;
  }
  bool screenHolds(const std::string& text) const {
    // Rows are searched one by one, so text running over from one row to the next is not found.
    for (int row = 1; row <= 25; ++row)
      if (textAt(row, 1, 80).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PasswordEntryTest, WrongPasswordShowsErrorAndNeverTheText) {
  storePassword("SECRET  ");
  pc.keyboard.keys("wrong\r");
  EXPECT_FALSE(run());  // still in the entry

  EXPECT_EQ(textAt(1, 1, 80), shellState().centredText);
  EXPECT_EQ(textAt(3, 2, 38), "Menu/Activity Password ............ = ");
  // Five typed letters show as five asterisks, with blanks up to the field's eight columns.
  EXPECT_EQ(textAt(3, 40, 8), "*****   ");
  EXPECT_EQ(attrAt(3, 40), attr(0, 7));
  EXPECT_EQ(textAt(3, 49, 31), "        Password Error         ");
  EXPECT_EQ(attrAt(3, 49), attr(0 + 16, 7));
  EXPECT_EQ(textAt(25, 1, 80), "              Depress Enter Key to Continue or Escape Key to Exit               ");
  EXPECT_EQ(attrAt(25, 1), attr(15, 1));
  EXPECT_FALSE(screenHolds("WRONG"));
  EXPECT_FALSE(screenHolds("SECRET"));
  EXPECT_EQ(pc.speaker.errorSignals, 1);
}

TEST_F(PasswordEntryTest, RightPasswordAfterWrongOneGoesOn) {
  storePassword("SECRET  ");
  // Both attempts run in a single call, because a wrong password keeps the entry open. The second
  // word is longer than the first, so no letter of the first is left behind it.
  pc.keyboard.keys("wrong\r").extended(71).keys("secret\r");
  ASSERT_TRUE(run());
  EXPECT_EQ(shellState().entryCancelled, 0);
  EXPECT_EQ(shellState().entryMode, 0);
  EXPECT_EQ(shellState().insertMode, 0);
  EXPECT_EQ(shellState().textTable[892], "        ");
  // The next edit rubbed the error notice out again.
  EXPECT_EQ(textAt(3, 49, 31), shellState().messageLineText.substr(11, 31));
  EXPECT_EQ(pc.speaker.errorSignals, 1);
}

struct MatchCase {
  const char* name;
  std::string stored, typed;
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class PasswordMatchTest : public PasswordEntryTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(PasswordMatchTest, ComparesAllEightCharacters) {
  storePassword(GetParam().stored);
  pc.keyboard.keys(GetParam().typed + "\r");
  // Without a match the entry stays open and the script runs out, so the result of run is the
  // result of the comparison.
  EXPECT_EQ(run(), GetParam().matches);
}

// Typed letters become capitals but the stored text is compared as it stands, so a stored "abc"
// cannot be matched. A typed "abc" is compared as "ABC" and five blanks, which differs from "ABCD"
// at the fourth character.
const MatchCase kMatchCases[] = {
    {"SameLetters", "ABCDEFGH", "abcdefgh", true},
    {"ShorterStoredPadded", "ABC     ", "abc", true},
    {"LowerCaseStoredNeverMatches", "abc     ", "abc", false},
    {"PrefixDoesNotMatch", "ABCD    ", "abc", false},
};

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordMatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordEntryTest, EscapeCancelsAndBlanksEntry) {
  storePassword("SECRET  ");
  pc.keyboard.keys("sec\x1b");
  ASSERT_TRUE(run());
  // run is true for a cancelled entry as well, so entryCancelled is what tells Escape from a right
  // password.
  EXPECT_EQ(shellState().entryCancelled, 1);
  EXPECT_EQ(shellState().entryMode, 0);
  EXPECT_EQ(shellState().textTable[892], "        ");
}

TEST_F(PasswordEntryTest, UnguardedChoiceShowsNoScreen) {
  storePassword("        ");
  // The script is empty, so reading even one key would end it and make run false.
  EXPECT_TRUE(run());  // no key read
  EXPECT_EQ(shellState().entryMode, 0);
  EXPECT_EQ(shellState().entryCancelled, 0);
  EXPECT_FALSE(screenHolds("Password"));
}

}  // namespace
}  // namespace vorn::shell::testing
