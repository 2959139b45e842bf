// The main menu and the sub menus: layout, colours and the keys they take or refuse.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shellcore/events.h"
#include "shellcore/shell_state.h"
#include "shell_fixture.h"

namespace vorn::shell::testing {

using namespace shellcore;
namespace {

// Activity A has a command of its own, while B opens a sub menu with items 1 and 3 only, so its
// item 2 is there to be refused. Index 5 is F, whose 27-character title is wider than its column.
class MenusTest : public ShellTest {
 protected:
  MenusTest() {
    site.activities[0] = {"Editor", "N", "C:\\EDIT", "EDIT"};
    site.activities[1] = {"Ledger", "Y", "", ""};
    site.activities[1].items[1] = {"Reports", "C:\\REP", "REP"};
    site.activities[1].items[3] = {"Audit", "C:\\AUD", "AUD"};
    site.activities[5].title = "A title that runs well over";
    site.options[8] = "2";
  }
  // The configuration is written only at this call, so a test that changes the site or sets the
  // clock for the first drawing must do so beforehand.
  void load() { loadSite(site); }
  SiteConfig site;
};

TEST_F(MenusTest, MainMenuLayoutAndColours) {
  pc.clock.set(At(13, 5, 0));
  load();
  // No key is scripted, so the run stops at the key loop's first wait and returns false. By then
  // the menu has been drawn and the clock has ticked once.
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  const int header = attr(15, 1), accent = attr(14, 0), text = attr(7, 0);
  EXPECT_EQ(textAt(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(textAt(2, 1, 20), "  03-14-26          ");
  // Row 2 is split into 20 columns for the date, 40 for the site title, 10 blanks and the clock.
  // The 10-character title leaves 30 of its 40 columns, 15 on each side.
  EXPECT_EQ(textAt(2, 21, 40), std::string(15, ' ') + "ACME WORKS" + std::string(15, ' '));
  EXPECT_EQ(textAt(2, 61, 10), std::string(10, ' '));
  EXPECT_EQ(textAt(2, 71, 8), "01:05:00");  // redrawn by the key loop in 12-hour form
  EXPECT_EQ(attrAt(2, 40), header);
  EXPECT_EQ(attrAt(3, 80), header);
  EXPECT_EQ(textAt(5, 35, 13), "DOS VORN (TM)");
  EXPECT_EQ(attrAt(5, 35), accent);
  struct Entry {
    int row, letterColumn;
    std::string letter, title;
  };
  // Letters run down three columns of eight, two rows apart from row 7. W is index 22, the seventh
  // entry of the third column, so it stands on row 7 + 6 * 2 = 19. W and X are not in the site
  // file, which holds A to V; their titles are built in. F's title fills columns 6 to 32, past
  // column 29 where the next column's letters stand, and is still expected whole.
  const Entry entries[] = {{7, 3, "A", "Editor"},
                           {9, 3, "B", "Ledger"},
                           {21, 3, "H", ""},
                           {7, 29, "I", ""},
                           {19, 55, "W", "Utilities"},
                           {21, 55, "X", "Disk Operating System"},
                           {17, 3, "F", "A title that runs well over"}};
  for (const Entry& e : entries) {
    EXPECT_EQ(textAt(e.row, e.letterColumn, 1), e.letter);
    EXPECT_EQ(attrAt(e.row, e.letterColumn), accent) << e.letter;
    EXPECT_EQ(textAt(e.row, e.letterColumn + 3, e.title.size()), e.title);
    if (!e.title.empty()) {
      EXPECT_EQ(attrAt(e.row, e.letterColumn + 3), text) << e.letter;
    }
  }
  EXPECT_EQ(textAt(4, 1, 1), "\xDD");
  EXPECT_EQ(textAt(3, 1, 1), " ");
  EXPECT_EQ(textAt(25, 32, 19), "Enter Activity Code");
}

// A single RunStage draws the menu without entering the key loop, so the clock still shows the
// 24-hour text. Going on to the key loop would turn it into 01:05:07.
TEST_F(MenusTest, FirstDrawingShowsTheTimeTextUnchanged) {
  pc.clock.set(At(13, 5, 7));
  load();
  RunStage(Stage::MainMenuDraw);
  EXPECT_EQ(textAt(2, 71, 8), "13:05:07");
}

TEST_F(MenusTest, MainMenuKeys) {
  // The click count tells a refused key from an ignored one: the menu clicks once when it starts
  // taking keys, and again after a refusal or when a sub menu opens.
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    Stage endsIn;
    int clicks;
  };
  const std::string f10 = platform::ExtendedKey(68);
  const Case cases[] = {
      {"lower-case letter", {"b"}, Stage::SubMenuKeys, 2},
      {"letter without title", {"C"}, Stage::MainMenuKeys, 2},
      {"Esc", {"\x1b"}, Stage::MainMenuKeys, 2},
      {"digit", {"1"}, Stage::MainMenuKeys, 2},
      {"arrow", {platform::ExtendedKey(72)}, Stage::MainMenuKeys, 2},
      {"key while blank", {f10, "a"}, Stage::MainMenuKeys, 1},  // no second click: not refused
  };
  // The checks after the loop read the screen and state left by the last case, so the F10 case has
  // to stay at the end of the table.
  for (const Case& c : cases) {
    ResetShellState();
    load();
    // The same PC serves every case, so earlier tones must be dropped or the counts would add up
    // from case to case.
    pc.speaker.tones.clear();
    for (const auto& k : c.keys) pc.keyboard.key(k);
    EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw)) << c.name;
    EXPECT_EQ(lastStage, c.endsIn) << c.name;
    EXPECT_EQ(clicks(), c.clicks) << c.name;
    EXPECT_EQ(shellState().screenBlanked, 0) << c.name;
  }
  // The key that woke the screen chose nothing and the menu is back.
  EXPECT_EQ(textAt(7, 6, 6), "Editor");
  EXPECT_EQ(shellState().mainMenuKey, "");
}

TEST_F(MenusTest, SubMenuLayout) {
  load();
  pc.keyboard.key("B");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  // The title is put in capitals and centred over the whole row: 6 letters leave 74 columns, 37 on
  // each side.
  EXPECT_EQ(textAt(1, 1, 80), std::string(37, ' ') + "LEDGER" + std::string(37, ' '));
  EXPECT_EQ(attrAt(1, 1), attr(15, 1));
  // The side bars begin at row 2 here, not at row 4 as on the main menu, because the sub menu's
  // heading takes only row 1.
  EXPECT_EQ(textAt(2, 1, 1), "\xDD");
  EXPECT_EQ(textAt(24, 80, 1), "\xDE");
  EXPECT_EQ(textAt(3, 36, 10), "Sub Menu B");
  EXPECT_EQ(attrAt(3, 36), attr(14, 0));
  // Item n stands on row 3 + 2 * n, with its number in column 4 and its title from column 7. Item
  // 3 therefore stays on row 9 although item 2 has no title, and item 8 still shows its number on
  // row 19.
  EXPECT_EQ(textAt(5, 3, 11), " 1  Reports");
  EXPECT_EQ(attrAt(5, 4), attr(14, 0));
  EXPECT_EQ(attrAt(5, 7), attr(7, 0));
  EXPECT_EQ(textAt(9, 3, 9), " 3  Audit");
  EXPECT_EQ(textAt(19, 3, 4), " 8  ");
  EXPECT_EQ(textAt(21, 3, 21), "ESC Exit to Main Menu");
  EXPECT_EQ(attrAt(21, 3), attr(15, 1));
  EXPECT_EQ(attrAt(21, 6), attr(7, 0));
  EXPECT_EQ(textAt(11, 40, 21), std::string(21, ' '));  // no hints outside X
}

TEST_F(MenusTest, UtilitiesMenuShowsItsItemsAndHints) {
  load();
  pc.keyboard.key("x");
  EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw));
  EXPECT_EQ(textAt(3, 36, 10), "Sub Menu X");
  EXPECT_EQ(textAt(5, 7, 39), "DOS Command Shell - Disk/System        ");
  // Item 7 is 57 characters long and ends in column 63, which leaves one blank column before the
  // hint at column 65.
  EXPECT_EQ(textAt(17, 7, 57), "Exit to DOS - System/Power Off - Set Flag = 0 and Log Off");
  struct Hint {
    int row, column;
    std::string text;
    int colours;
  };
  const int accent = attr(14, 0), header = attr(15, 1);
  // The trailing blanks belong to the expected text: the 32-character hints from column 47 and the
  // 51-character ones from column 28 all end in column 78, so the coloured panels share a right
  // edge.
  const Hint hints[] = {{11, 40, "(4 or ALT B, C, D, M)", accent},
                        {13, 31, "(5 or ALT E)", accent},
                        {15, 65, "(Option 1/2)", accent},
                        {17, 65, "(Option 2  )", accent},
                        {5, 47, " Depress ALT E for Temporary    ", header},
                        {9, 47, " the selected DOS Command.      ", header},
                        {19, 28, " Flag and Log Records will not be generated unless ", header},
                        {21, 28, std::string(51, ' '), header},
                        {22, 28, " Expanded Activity Log Option = 2                  ", header}};
  for (const Hint& h : hints) {
    EXPECT_EQ(textAt(h.row, h.column, h.text.size()), h.text) << h.row;
    EXPECT_EQ(attrAt(h.row, h.column), h.colours) << h.row;
  }
}

TEST_F(MenusTest, SubMenuKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    Stage endsIn;
    int clicks;
  };
  // Each case expects three clicks: one from the main menu, one from the sub menu, and a third
  // from the refusal, the return to the main menu or the command shell.
  const Case cases[] = {
      {"Alt+E outside X", {"B", platform::ExtendedKey(18)}, Stage::SubMenuKeys, 3},
      {"item without title", {"B", "2"}, Stage::SubMenuKeys, 3},
      {"digit 9", {"B", "9"}, Stage::SubMenuKeys, 3},
      {"8 on X", {"X", "8"}, Stage::SubMenuKeys, 3},
      {"Esc back to main menu", {"B", "\x1b"}, Stage::MainMenuKeys, 3},
      // The key script ends in the DOS command shell, after its first click.
      {"X item 1 opens the DOS command shell", {"X", "1"}, Stage::DosCommandShellEntry, 3},
  };
  for (const Case& c : cases) {
    ResetShellState();
    load();
    pc.speaker.tones.clear();
    for (const auto& k : c.keys) pc.keyboard.key(k);
    EXPECT_FALSE(runUntilEnd(Stage::MainMenuDraw)) << c.name;
    EXPECT_EQ(lastStage, c.endsIn) << c.name;
    EXPECT_EQ(clicks(), c.clicks) << c.name;
  }
}

TEST_F(MenusTest, AltKeysOnTheUtilitiesMenuChooseItemsFourAndFive) {
  load();
  // Sets up the state for X directly instead of passing through the main menu. X is index 23
  // counting from A as 0, which gives a base of 37 * 23 + 1 = 852.
  shellState().savedActivityBase = shellState().activityBase = 37 * 23 + 1;
  shellState().mainMenuKey = "X";
  RunStage(Stage::SubMenuDraw);
  pc.keyboard.extended(50);
  EXPECT_EQ(RunStage(Stage::SubMenuKeysNoClick), Stage::ItemChosen);
  EXPECT_EQ(shellState().selectedItem, 4);
  EXPECT_EQ(shellState().extendedKey, 50);
  pc.keyboard.key("4");
  EXPECT_EQ(RunStage(Stage::SubMenuKeysNoClick), Stage::ItemChosen);
  EXPECT_EQ(shellState().selectedItem, 4);
  // The plain digit chooses the same item as Alt+M but must clear the 50 left by the key before
  // it, since extendedKey is what tells the two ways of choosing apart.
  EXPECT_EQ(shellState().extendedKey, 0);
  pc.keyboard.extended(18);
  EXPECT_EQ(RunStage(Stage::SubMenuKeysNoClick), Stage::ItemChosen);
  EXPECT_EQ(shellState().selectedItem, 5);
  // The stages pass the choice on through the shell state, so these two calls depend on item 5
  // still being selected from the Alt+E above.
  EXPECT_EQ(RunStage(Stage::ItemChosen), Stage::UtilitiesDispatch);
  EXPECT_EQ(RunStage(Stage::UtilitiesDispatch), Stage::TemporaryExit);
}

}  // namespace
}  // namespace vorn::shell::testing
