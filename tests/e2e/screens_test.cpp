// Every menu screen of the shell as the terminal shows it, cell by cell: text where the
// screen defines one, and foreground, background and blink of all 2000 cells. The site
// gives every colour role its own colour, so that a cell drawn in the wrong role shows.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "e2e/demo_pc.h"

namespace vorn::e2e {
namespace {


// header 14 on 4, accent 11, text 10, screen background 2; with a monochrome display the
// entry fields are 7 on 0 on this background.
constexpr int kHeaderFg = 14, kHeaderBg = 4, kAccentFg = 11, kTextFg = 10, kScreenBg = 2;
constexpr int kEntryFg = 7, kEntryBg = 0;

// The bytes an xterm sends for F10.
const char* kF10 = "\x1b[21~";

// The place of each argument matters: systemExtra still falls under [system] and options under
// [options], while activities comes last because it opens tables of its own. The colour numbers
// here must agree with the constants above, which the expected screens are built from.
std::string AuditSite(const std::string& systemExtra, const std::string& options, const std::string& activities) {
  return "[system]\n"
         "title = \"Audit PC\"\n"
         "system_path = 'C:\\SYS\\'\n"
         "home_directory = 'C:\\SHELL'\n" +
         systemExtra +
         "\n[colours]\n"
         "header_foreground = 14\n"
         "header_background = 4\n"
         "accent_foreground = 11\n"
         "text_foreground = 10\n"
         "screen_background = 2\n"
         "colour_display = false\n"
         "\n[options]\n"
         "sound = false\n" +
         options + "\n" + activities;
}

// An activity with a sub menu of three items (the fourth to eighth stay empty).
const char* kToolsActivity =
    "[activity.T]\n"
    "title = \"Tool Box\"\n"
    "[activity.T.item.1]\n"
    "title = \"First Tool\"\n"
    "directory = 'C:\\WORK'\n"
    "command = \"ECHO ONE\"\n"
    "[activity.T.item.2]\n"
    "title = \"Second Tool\"\n"
    "directory = 'C:\\WORK'\n"
    "command = \"ECHO TWO\"\n"
    "[activity.T.item.8]\n"
    "title = \"Last Tool\"\n"
    "directory = 'C:\\WORK'\n"
    "command = \"ECHO EIGHT\"\n";

// PC colour numbers as PtyScreen returns them, foreground 0-15 and background 0-7, so the two
// compare directly.
struct Colour {
  int foreground, background;
  bool blink = false;
};
constexpr Colour kHeader{kHeaderFg, kHeaderBg}, kHeaderBlink{kHeaderFg, kHeaderBg, true};
// The side bars are half-block characters, so the header's background colour is their foreground:
// 4 on 2.
constexpr Colour kBar{kHeaderBg, kScreenBg}, kAccent{kAccentFg, kScreenBg}, kText{kTextFg, kScreenBg};
constexpr Colour kEntry{kEntryFg, kEntryBg};

// The colours a screen should show: everything in a base colour, then runs painted over it.
class ColourMap {
 public:
  explicit ColourMap(Colour base) { cells_.fill(base); }
  // Positions are 1-based and not checked: row 25, column 32 is index 24 * 80 + 31 = 1951, and a
  // run past column 80 would go on into the next row. Later paints replace earlier ones, so
  // callers go from the large areas to the small.
  ColourMap& paint(int row, int column, int length, Colour colour) {
    for (int c = column; c < column + length; ++c) cells_[(row - 1) * 80 + (c - 1)] = colour;
    return *this;
  }
  ColourMap& rows(int first, int last, Colour colour) {
    for (int r = first; r <= last; ++r) paint(r, 1, 80, colour);
    return *this;
  }
  // Stops at row 24, as row 25 is the status row and runs the full width.
  ColourMap& sideBars(int firstRow) {
    for (int r = firstRow; r <= 24; ++r) paint(r, 1, 1, kBar).paint(r, 80, 1, kBar);
    return *this;
  }
  // Lists the cells that differ (at most a screenful of them), empty when none does.
  std::string differences(const PtyScreen& screen) const {
    // Reads a fixed 25 by 80 area, so the screen under test must have at least that size.
    std::ostringstream out;
    int count = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        const Colour& want = cells_[(r - 1) * 80 + (c - 1)];
        const int fg = screen.foreground(r, c), bg = screen.background(r, c);
        const bool blink = screen.blinking(r, c);
        if (fg == want.foreground && bg == want.background && blink == want.blink) continue;
        // Counting goes on after the 25th line, so that the last line can give the true total.
        if (++count <= 25)
          out << "(" << r << "," << c << ") is " << fg << "/" << bg << (blink ? " blinking" : "") << ", wants "
              << want.foreground << "/" << want.background << (want.blink ? " blinking" : "") << "\n";
      }
    if (count > 25) out << "... " << count << " cells in all\n";
    return out.str();
  }

 private:
  std::array<Colour, 2000> cells_;
};

// Side bars, the status row with its blinking "Enter": the frame of every menu screen.
ColourMap MenuColours(int firstBarRow) {
  ColourMap map(kText);
  // The blinking run covers columns 32 to 36, the word "Enter", and has to come after row 25 is
  // filled or it would be painted over.
  map.sideBars(firstBarRow).rows(25, 25, kHeader).paint(25, 32, 5, kHeaderBlink);
  return map;
}

// Checks the flag at the left and the prompt in columns 32 to 50; the rest of the row is compared
// by colour only.
void ExpectStatusRow(const PtyScreen& screen, char logFlag) {
  EXPECT_EQ(screen.text(25, 1, 5), std::string("  F ") + logFlag);
  EXPECT_EQ(screen.text(25, 32, 19), "Enter Activity Code");
}

void ExpectSideBars(const PtyScreen& screen, int firstRow) {
  for (int row = firstRow; row <= 24; ++row) {
    // CP437 0xDD is the left half block and 0xDE the right one, so each bar hugs its edge of the
    // screen.
    EXPECT_EQ(screen.text(row, 1, 1), "\xdd") << row;
    EXPECT_EQ(screen.text(row, 80, 1), "\xde") << row;
  }
}

bool SubMenuShown(const PtyScreen& screen, char letter) {
  // Looks at rows 3, 21 and 25 together, so that a menu still being drawn does not pass on its
  // heading alone.
  return screen.text(3, 36, 10) == std::string("Sub Menu ") + letter && screen.text(21, 3, 3) == "ESC" &&
         screen.text(25, 32, 19) == "Enter Activity Code";
}
// Looks at characters only. The callers compare with a black-on-black ColourMap to check the
// colours as well.
bool ScreenBlank(const PtyScreen& screen) {
  for (int r = 1; r <= 25; ++r)
    if (screen.text(r, 1, 80) != std::string(80, ' ')) return false;
  return true;
}

// What the terminal shows, characters and colours, for comparing a screen with itself.
std::string Snapshot(const PtyScreen& screen) {
  // The text comes first, then one entry for each cell's colours. The cursor is not part of it, so
  // tests check that separately.
  std::string all = screen.screenText();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      all += std::to_string(screen.foreground(r, c)) + "/" + std::to_string(screen.background(r, c)) +
             (screen.blinking(r, c) ? "b" : "") + " ";
  return all;
}

// googletest makes a new fixture, and so a new DemoPc, for each test. A test sets its site first
// and boots afterwards.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pc_.ok()) << pc_.failure(); }

  void site(const std::string& systemExtra, const std::string& options, const std::string& activities = "") {
    // idle_minutes is already written here, so a test that needs another value has to call setSite
    // itself or the key would appear twice.
    ASSERT_EQ(pc_.setSite(AuditSite(systemExtra, "idle_minutes = 0\n" + options, activities)), "");
  }

  std::unique_ptr<PtyScreen> bootToMainMenu(const std::map<std::string, std::string>& environment = {}) {
    auto screen = pc_.boot(25, 80, environment);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns one.
    EXPECT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
    // The predicate can hold before the last bytes have come, so this takes in output until 100 ms
    // pass without any, for 300 ms at most.
    screen->pump(300, 100);
    return screen;
  }

  // Types a key and waits for the screen that it leads to.
  void go(PtyScreen& screen, const std::string& keys, const std::function<bool()>& shown) {
    screen.sendKeys(keys);
    ASSERT_TRUE(screen.waitUntil(shown, kStepMs)) << screen.screenText();
    screen.pump(200, 100);
  }

  DemoPc pc_;
};

TEST_F(ScreensTest, TitleScreenHeaderBarsBannerAndLogoOfBlankCells) {
  site("", "");
  auto screen = pc_.boot();
  // The title stays a second; the logo's last cells and row 25 are the last drawn.
  ASSERT_TRUE(screen->waitUntil(
      [&] {
        return screen->text(2, 33, 22) == "D O S   V O R N   (TM)" && screen->text(25, 1, 80) != std::string(80, ' ');
      },
      kBootMs))
      << screen->screenText();
  // Kept short, since the title stays for only a second and a longer pause could run into the main
  // menu.
  screen->pump(100, 50);
  ASSERT_FALSE(MainMenuShown(*screen));

  EXPECT_EQ(screen->text(1, 1, 80), std::string(80, ' '));
  // 32 + 22 + 26 = 80 columns.
  EXPECT_EQ(screen->text(2, 1, 80), std::string(32, ' ') + "D O S   V O R N   (TM)" + std::string(26, ' '));
  EXPECT_EQ(screen->text(3, 1, 80), std::string(80, ' '));
  ExpectSideBars(*screen, 4);

  // The logo: blank cells in the header colours, all of them in rows 9 to 17, columns 24
  // to 54, reaching both ends of that box; the rest of the inside is the plain screen.
  ColourMap map(kText);
  map.rows(1, 3, kHeader).sideBars(4).rows(25, 25, kHeader);
  // The starting values lie outside the screen, so the first logo cell found replaces all four.
  int logoCells = 0, firstColumn = 81, lastColumn = 0, firstRow = 26, lastRow = 0;
  for (int row = 4; row <= 24; ++row)
    for (int column = 2; column <= 79; ++column) {
      EXPECT_EQ(screen->text(row, column, 1), " ") << row << "," << column;
      // The logo is made of spaces, so only the background tells its cells from the plain screen.
      if (screen->background(row, column) != kHeaderBg) continue;
      ++logoCells;
      // Cells found are added to the expected map, so the final comparison checks their foreground
      // and blink and that all other cells are plain. The logo's place and size are checked by the
      // expectations on the box and the count.
      map.paint(row, column, 1, kHeader);
      firstColumn = std::min(firstColumn, column), lastColumn = std::max(lastColumn, column);
      firstRow = std::min(firstRow, row), lastRow = std::max(lastRow, row);
    }
  // The box of rows 9 to 17 and columns 24 to 54 has 9 * 31 = 279 cells, of which the logo fills a
  // part.
  EXPECT_GT(logoCells, 100);
  EXPECT_EQ(firstRow, 9);
  EXPECT_EQ(lastRow, 17);
  EXPECT_EQ(firstColumn, 24);
  EXPECT_EQ(lastColumn, 54);
  EXPECT_EQ(map.differences(*screen), "");
  EXPECT_FALSE(screen->cursorVisible());
}

// The letters A to X stand in three columns of eight, at screen columns 3, 29 and 55, on the odd
// rows 7 to 21. J is the second of the middle column, hence row 9, column 29.
TEST_F(ScreensTest, MainMenuEveryCell) {
  site("", "", "[activity.A]\ntitle = \"Alpha\"\ndirectory = 'C:\\WORK'\ncommand = \"ECHO A\"\n" +
                   std::string(kToolsActivity));
  auto screen = bootToMainMenu();

  EXPECT_EQ(screen->text(1, 1, 80), std::string(80, ' '));
  // Date and time change from run to run, so only their shape is matched; the title between them
  // is centred in 40 columns, 16 + 8 + 16.
  EXPECT_TRUE(std::regex_match(screen->text(2, 1, 20), std::regex(R"(  \d\d-\d\d-\d\d {10})"))) << screen->rowText(2);
  EXPECT_EQ(screen->text(2, 21, 40), std::string(16, ' ') + "Audit PC" + std::string(16, ' '));
  EXPECT_EQ(screen->text(2, 61, 10), std::string(10, ' '));
  EXPECT_TRUE(std::regex_match(screen->text(2, 71, 10), std::regex(R"(\d\d:\d\d:\d\d  )"))) << screen->rowText(2);
  EXPECT_EQ(screen->text(3, 1, 80), std::string(80, ' '));
  ExpectSideBars(*screen, 4);
  EXPECT_EQ(screen->text(5, 2, 78), std::string(33, ' ') + "DOS VORN (TM)" + std::string(32, ' '));
  EXPECT_EQ(screen->text(7, 2, 27), " A  Alpha                  ");
  // No activity is configured for J: its letter is shown, with blanks where a title would be.
  EXPECT_EQ(screen->text(9, 29, 3), "J  ");
  EXPECT_EQ(screen->text(11, 55, 25), "S                        ");
  EXPECT_EQ(screen->text(13, 55, 14), "T  Tool Box   ");
  EXPECT_EQ(screen->text(21, 55, 25), "X  Disk Operating System ");
  for (int row = 4; row <= 24; row += 2) EXPECT_EQ(screen->text(row, 2, 78), std::string(78, ' ')) << row;
  ExpectStatusRow(*screen, '0');

  ColourMap map = MenuColours(4);
  // The heading follows 33 blanks that begin in column 2, so it starts in column 35.
  map.rows(1, 3, kHeader).paint(5, 35, 13, kAccent);
  for (int line = 0; line < 8; ++line)
    for (int column : {3, 29, 55}) map.paint(7 + 2 * line, column, 1, kAccent);
  EXPECT_EQ(map.differences(*screen), "");
  EXPECT_FALSE(screen->cursorVisible());
}

TEST_F(ScreensTest, SubMenuOfAConfiguredActivityEveryCell) {
  site("", "", kToolsActivity);
  auto screen = bootToMainMenu();
  // A small letter chooses the activity configured as T.
  go(*screen, "t", [&] { return SubMenuShown(*screen, 'T'); });

  // The title is shown in capitals, although the site writes it as "Tool Box".
  EXPECT_EQ(screen->text(1, 1, 80), std::string(36, ' ') + "TOOL BOX" + std::string(36, ' '));
  ExpectSideBars(*screen, 2);
  EXPECT_EQ(screen->text(3, 2, 78), std::string(34, ' ') + "Sub Menu T" + std::string(34, ' '));
  // The site defines items 1, 2 and 8 only; the numbers of the others are still shown, without a
  // title.
  const char* titles[] = {"First Tool", "Second Tool", "", "", "", "", "", "Last Tool"};
  for (int item = 1; item <= 8; ++item) {
    const std::string title = titles[item - 1];
    // Item n stands on row 2n + 3, so items 1 to 8 fill the odd rows 5 to 19. Five cells for the
    // number and 73 for the title make up the 78 between the bars.
    EXPECT_EQ(screen->text(2 * item + 3, 2, 78),
              "  " + std::to_string(item) + "  " + title + std::string(73 - title.size(), ' '))
        << item;
  }
  EXPECT_EQ(screen->text(21, 2, 78), " ESC Exit to Main Menu" + std::string(56, ' '));
  for (int row : {2, 4, 6, 20, 22, 23, 24}) EXPECT_EQ(screen->text(row, 2, 78), std::string(78, ' ')) << row;
  ExpectStatusRow(*screen, '0');

  // The bars begin on row 2 here, as only row 1 has the header colours; on the main menu the
  // header takes three rows.
  ColourMap map = MenuColours(2);
  map.rows(1, 1, kHeader).paint(3, 36, 10, kAccent).paint(21, 3, 3, kHeader);
  // Three cells from column 3: the digit in column 4 with a blank on each side.
  for (int item = 1; item <= 8; ++item) map.paint(2 * item + 3, 3, 3, kAccent);
  EXPECT_EQ(map.differences(*screen), "");
  EXPECT_FALSE(screen->cursorVisible());
}

TEST_F(ScreensTest, UtilitiesMenuHintsEveryCellThenTheExitPromptAndNo) {
  // The value comes back on screen in the last hint, "Expanded Activity Log Option = 1".
  site("", "expanded_log = \"1\"\n");
  auto screen = bootToMainMenu();
  go(*screen, "x", [&] { return SubMenuShown(*screen, 'X'); });

  // One table gives both the expected text and the painted run. The length of text sets the width
  // of the run, so the trailing blanks count.
  struct Hint {
    int row, column;
    std::string text;
    Colour colour;
  };
  const Hint hints[] = {
      {11, 40, "(4 or ALT B, C, D, M)", kAccent},
      {13, 31, "(5 or ALT E)", kAccent},
      {15, 65, "(Option 1/2)", kAccent},
      {17, 65, "(Option 2  )", kAccent},
      {5, 47, " Depress ALT E for Temporary    ", kHeader},
      {6, 47, " Exit to DOS from any DOS       ", kHeader},
      {7, 47, " Command Shell.  A syntax       ", kHeader},
      {8, 47, " example will be displayed for  ", kHeader},
      {9, 47, " the selected DOS Command.      ", kHeader},
      {19, 28, " Flag and Log Records will not be generated unless ", kHeader},
      {20, 28, " the Expanded Activity Log Option is Selected.     ", kHeader},
      {21, 28, std::string(51, ' '), kHeader},
      {22, 28, " Expanded Activity Log Option = 1                  ", kHeader},
  };
  ColourMap map = MenuColours(2);
  map.rows(1, 1, kHeader).paint(3, 36, 10, kAccent).paint(21, 3, 3, kHeader);
  for (int item = 1; item <= 8; ++item) map.paint(2 * item + 3, 3, 3, kAccent);
  for (const Hint& hint : hints) {
    EXPECT_EQ(screen->text(hint.row, hint.column, static_cast<int>(hint.text.size())), hint.text) << hint.row;
    map.paint(hint.row, hint.column, static_cast<int>(hint.text.size()), hint.colour);
  }
  EXPECT_EQ(screen->text(19, 2, 26), "  8" + std::string(23, ' ')) << "X has no eighth item";
  EXPECT_EQ(map.differences(*screen), "");

  // Item 6: its digit blinks at row 15, column 4, and row 25 asks; N puts both back.
  const std::string before = Snapshot(*screen);
  go(*screen, "6", [&] { return screen->text(25, 29, 23) == "Are You Sure (Y or N) ?"; });
  EXPECT_EQ(screen->text(25, 1, 80), std::string(28, ' ') + "Are You Sure (Y or N) ?" + std::string(29, ' '));
  EXPECT_EQ(screen->text(15, 4, 1), "6");
  // Works on a copy, so that map still describes the menu without the question.
  ColourMap asking = map;
  asking.paint(25, 1, 80, kHeaderBlink).paint(15, 4, 1, {kAccentFg, kScreenBg, true});
  EXPECT_EQ(asking.differences(*screen), "");
  EXPECT_FALSE(screen->cursorVisible());

  // The status row and the digit are both awaited, because the snapshot below would differ if
  // either had not been put back yet.
  go(*screen, "n", [&] { return screen->text(25, 32, 19) == "Enter Activity Code" && !screen->blinking(15, 4); });
  EXPECT_EQ(Snapshot(*screen), before) << screen->screenText();
  EXPECT_FALSE(screen->cursorVisible());
}

TEST_F(ScreensTest, LoadingUtilitiesModuleLineShowsBeforeTheSetUpProgramTakesOver) {
  site("", "");
  // The set-up program's editor waits, so that the line can be seen; the test ends it.
  const fs::path editor = pc_.root().parent_path() / "slow-editor";
  {
    std::ofstream out(editor);
    // exec lets sleep take the place of the shell, so there is a single process to end.
    out << "#!/bin/sh\nexec sleep 10\n";
  }
  fs::permissions(editor, fs::perms::owner_all);
  auto screen = bootToMainMenu({{"EDITOR", editor.string()}, {"VISUAL", ""}});
  go(*screen, "w", [&] { return screen->text(1, 29, 24) == "Loading Utilities Module"; });

  EXPECT_EQ(screen->text(1, 1, 80), std::string(28, ' ') + "Loading Utilities Module" + std::string(28, ' '));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(screen->text(row, 1, 80), std::string(80, ' ')) << row;
  // Outside row 1 the screen is grey on black and not in the site's text colours.
  ColourMap map({7, 0});
  map.paint(1, 1, 80, kHeaderBlink);
  EXPECT_EQ(map.differences(*screen), "");
  // The cursor is the editor's by now: it runs on the PC's screen as any host program.
}

// Goes through both entry screens in turn: the activity's password first, then the identification,
// which is then blanked and brought back.
TEST_F(ScreensTest, PasswordAndIdentificationEntriesEveryCell) {
  site("password = \"MASTER\"\n",
       "identification = \"optional\"\n"
       "default_identification = \"FRONT DESK\"\n"
       "log_non_identified = false\n",
       "[activity.A]\ntitle = \"Guarded Program\"\ndirectory = 'C:\\WORK'\ncommand = \"ECHO A\"\n"
       "password = \"OPEN\"\n");
  auto screen = bootToMainMenu();
  // Fills row 25 to its full 80 columns; both entry screens show it.
  const std::string prompt = "              Depress Enter Key to Continue or Escape Key to Exit               ";

  go(*screen, "a", [&] { return screen->text(3, 2, 22) == "Menu/Activity Password"; });
  EXPECT_EQ(screen->text(1, 1, 80), std::string(33, ' ') + "GUARDED PROGRAM" + std::string(32, ' '));
  // The password field is columns 40 to 47, column 48 separates, and the message line is columns
  // 49 to 79: 9 + 12 + 10 = 31 cells. The paint calls below use the same numbers.
  EXPECT_EQ(screen->text(3, 1, 80), " Menu/Activity Password ............ = " + std::string(8, ' ') + " " +
                                        std::string(9, ' ') + "Message Line" + std::string(10, ' ') + " ");
  EXPECT_EQ(screen->text(25, 1, 80), prompt);
  for (int row : {2, 4, 10, 24}) EXPECT_EQ(screen->text(row, 1, 80), std::string(80, ' ')) << row;
  ColourMap password(kText);
  password.rows(1, 1, kHeader).rows(25, 25, kHeader).paint(3, 40, 8, kEntry).paint(3, 49, 31, kEntry);
  EXPECT_EQ(password.differences(*screen), "");
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(screen->cursorRow(), 3);
  EXPECT_EQ(screen->cursorColumn(), 40);

  // The site has the password as "OPEN"; typing it in small letters is accepted.
  go(*screen, "open\r", [&] { return screen->text(4, 2, 23) == "Activity Identification"; });
  EXPECT_EQ(screen->text(1, 1, 80), std::string(33, ' ') + "GUARDED PROGRAM" + std::string(32, ' '));
  // A ruler of digits above the identification field, one for each of its 14 columns.
  EXPECT_EQ(screen->text(3, 40, 14), "12345678901234");
  EXPECT_EQ(screen->text(4, 1, 80),
            " Activity Identification ........... = " + std::string(14, ' ') + " " + " Identification Optional " + " ");
  EXPECT_EQ(screen->text(6, 55, 25), " Depress F01 Key for     ");
  EXPECT_EQ(screen->text(7, 55, 25), " Default Identification. ");
  EXPECT_EQ(screen->text(9, 55, 25), " Non Identified Activity ");
  EXPECT_EQ(screen->text(10, 55, 25), " will not be Logged.     ");
  EXPECT_EQ(screen->text(25, 1, 80), prompt);
  ColourMap identification(kText);
  identification.rows(1, 1, kHeader).rows(25, 25, kHeader).paint(4, 40, 14, kEntry);
  identification.paint(4, 55, 25, kHeader).paint(6, 55, 25, kHeader).paint(7, 55, 25, kHeader);
  // The two lines of warning about activity that is not logged blink, unlike the other notices.
  identification.paint(9, 55, 25, kHeaderBlink).paint(10, 55, 25, kHeaderBlink);
  EXPECT_EQ(identification.differences(*screen), "");
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(screen->cursorRow(), 4);
  EXPECT_EQ(screen->cursorColumn(), 40);

  // F10 blanks the entry screen, cursor and all; F10 again brings back the same screen
  // with the cursor where it was.
  const std::string before = Snapshot(*screen);
  go(*screen, kF10, [&] { return ScreenBlank(*screen); });
  // Black on black in every cell, so the blanked screen keeps no bars or header.
  EXPECT_EQ(ColourMap({0, 0}).differences(*screen), "");
  EXPECT_FALSE(screen->cursorVisible());
  // "Not blank" holds as soon as one character is back; the pump in go takes in the rest before
  // the snapshot is compared.
  go(*screen, kF10, [&] { return !ScreenBlank(*screen); });
  EXPECT_EQ(Snapshot(*screen), before);
  EXPECT_TRUE(screen->cursorVisible());
  EXPECT_EQ(screen->cursorRow(), 4);
  EXPECT_EQ(screen->cursorColumn(), 40);
}

// Required identification without the warning of rows 9 and 10; the error notice, put
// back by the next edit; F1 (as the terminal sends it) fetches the default and blanks it.
TEST_F(ScreensTest, RequiredIdentificationNoticesAndTheDefaultCode) {
  site("",
       "identification = \"required\"\nlog_non_identified = true\n"
       "default_identification = \"FRONT DESK\"\n",
       "[activity.A]\ntitle = \"Alpha\"\ndirectory = 'C:\\WORK'\ncommand = \"ECHO A\"\n");
  auto screen = bootToMainMenu();
  go(*screen, "a", [&] { return screen->text(4, 2, 23) == "Activity Identification"; });
  EXPECT_EQ(screen->text(4, 55, 25), " Identification Required ");
  // With log_non_identified true there is no warning, so rows 9 and 10 are empty like their
  // neighbours.
  for (int row : {8, 9, 10, 11}) EXPECT_EQ(screen->text(row, 1, 80), std::string(80, ' ')) << row;
  ColourMap identification(kText);
  identification.rows(1, 1, kHeader).rows(25, 25, kHeader).paint(4, 40, 14, kEntry);
  identification.paint(4, 55, 25, kHeader).paint(6, 55, 25, kHeader).paint(7, 55, 25, kHeader);
  EXPECT_EQ(identification.differences(*screen), "");

  // Enter on an empty field is refused when identification is required.
  go(*screen, "\r", [&] { return screen->text(4, 55, 25) == "  Identification Error   "; });
  // The notice begins with two blanks in columns 55 and 56, so column 57 holds its first letter.
  EXPECT_TRUE(screen->blinking(4, 57));
  go(*screen, "b", [&] { return screen->text(4, 55, 25) == " Identification Required "; });
  EXPECT_FALSE(screen->blinking(4, 57));
  EXPECT_EQ(screen->text(4, 40, 14), "B             ");
  // One character typed moves the cursor from column 40 to 41.
  EXPECT_EQ(screen->cursorColumn(), 41);

  const char* kF1 = "\x1bOP";
  // The default replaces the "B" already typed, and the cursor goes back to the start of the
  // field.
  go(*screen, kF1, [&] { return screen->text(4, 40, 14) == "FRONT DESK    "; });
  EXPECT_EQ(screen->cursorColumn(), 40);
  go(*screen, kF1, [&] { return screen->text(4, 40, 14) == std::string(14, ' '); });
  EXPECT_EQ(identification.differences(*screen), "");
  EXPECT_EQ(screen->cursorRow(), 4);
  EXPECT_EQ(screen->cursorColumn(), 40);
}

TEST_F(ScreensTest, DosErrorEndsTheRunWithItsMessageAndAKey) {
  site("", "");
  const std::string configuration = pc_.read("SHELL/VN5-S001").value_or("");
  // Makes sure that cutting to 300 bytes really shortens the file; otherwise the program would
  // find all its data and no error would come.
  ASSERT_GT(configuration.size(), 300u);
  ASSERT_TRUE(pc_.write("SHELL/VN5-S001", configuration.substr(0, 300)));
  auto screen = pc_.boot();
  ASSERT_TRUE(screen->waitForText("Hit any key to return to system", kBootMs)) << screen->screenText();
  screen->pump(200, 100);
  EXPECT_EQ(screen->text(1, 1, 80), "Input past end of file" + std::string(58, ' '));
  EXPECT_EQ(screen->text(2, 1, 31), "Hit any key to return to system");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(screen->text(row, 1, 80), std::string(80, ' ')) << row;
  ColourMap map({7, 0});
  EXPECT_EQ(map.differences(*screen), "");

  // F10 is a key here like any other: the message is not blanked, the run ends.
  screen->sendKeys(kF10);
  ASSERT_TRUE(screen->waitForText("C:\\SHELL>", kStepMs)) << screen->screenText();
  // The message is still there above the prompt, so ending the run did not clear the screen.
  EXPECT_EQ(screen->text(1, 1, 22), "Input past end of file");
}

TEST_F(ScreensTest, MainMenuBlankedByF10ComesBackAsItWasAndAKeyOnlyWakesIt) {
  site("", "", kToolsActivity);
  auto screen = bootToMainMenu();
  const std::string before = Snapshot(*screen);

  go(*screen, kF10, [&] { return ScreenBlank(*screen); });
  EXPECT_EQ(ColourMap({0, 0}).differences(*screen), "");
  EXPECT_FALSE(screen->cursorVisible());
  go(*screen, kF10, [&] { return MainMenuShown(*screen); });
  // The clock may have moved on meanwhile; everything else is as it was.
  std::string now = Snapshot(*screen), then = before;
  // Index 151 is a byte offset into UTF-8 text. It matches the column only because row 1 and the
  // part of row 2 before the clock hold single-byte characters.
  const size_t clock = 80 + 1 + 70;  // row 2, column 71 of the joined rows
  now.replace(clock, 8, 8, '#');
  then.replace(clock, 8, 8, '#');
  EXPECT_EQ(now, then);
  EXPECT_FALSE(screen->cursorVisible());

  // A letter typed on the blank screen wakes it and chooses nothing: had "t" opened the
  // tool box, "x" there would not open the utilities menu.
  go(*screen, kF10, [&] { return ScreenBlank(*screen); });
  go(*screen, "t", [&] { return MainMenuShown(*screen); });
  go(*screen, "x", [&] { return SubMenuShown(*screen, 'X'); });
}

// The idle time is counted in the PC's seconds; the PC's clock runs 20 times as fast
// here, so that the minute passes in three seconds.
TEST_F(ScreensTest, IdleMinuteBlanksTheScreenAfterSixtyOneSeconds) {
  constexpr int kClockRate = 20;
  // Calls setSite directly, because site() would add idle_minutes = 0.
  ASSERT_EQ(pc_.setSite(AuditSite("", "idle_minutes = 1\n", kToolsActivity)), "");
  auto screen = pc_.boot(25, 80, {{"VORN_CLOCK_RATE", std::to_string(kClockRate)}});
  ASSERT_TRUE(screen->waitUntil([&] { return MainMenuShown(*screen); }, kBootMs)) << screen->screenText();
  // Taken as soon as the menu is seen, with no settling pump in between that would shorten the
  // measured time.
  const auto shownAt = std::chrono::steady_clock::now();
  // 61 PC seconds at 20 times the speed are 61000 / 20 = 3050 ms here; kStepMs is the allowance on
  // top.
  ASSERT_TRUE(screen->waitUntil([&] { return ScreenBlank(*screen); }, 61000 / kClockRate + kStepMs))
      << screen->screenText();
  const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shownAt);
  // Each millisecond here is 20 on the PC, so the blank may come after 2950 ms at the earliest.
  // The bound is a second under the minute because the menu was on screen slightly before it was
  // noticed.
  EXPECT_GE(idle.count() * kClockRate, 59000) << "blanked too early";
  EXPECT_EQ(ColourMap({0, 0}).differences(*screen), "");

  // As after F10, the first key only wakes the screen; if "t" had opened its menu, "x" would not
  // lead to the utilities.
  go(*screen, "t", [&] { return MainMenuShown(*screen); });
  go(*screen, "x", [&] { return SubMenuShown(*screen, 'X'); });
}

}  // namespace
}  // namespace vorn::e2e
