#pragma once
// The file manager's own state, shared by its screen, listing, tagging and tree parts.
// It lives for one visit: FileManager makes it zero on entry.
#include <array>
#include <string>

#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::filemanager {

inline constexpr int kMaxFiles = 500;
inline constexpr int kLinesPerPage = 11;
inline constexpr int kListingWidth = 31;
inline constexpr int kMaxTreeLines = 250;
// textTable entries of the file manager (its three entries: shell/text_table.h).
inline constexpr int kTreeLineBase = 500, kTreePathBase = 750;
// tagTable entry that marks "every line tagged" (set by F1 on the path entry).
inline constexpr int kAllTagged = 1001;

enum FileOperation { kCopy = 1, kDelete = 2, kMove = 3, kBackUp = 4 };

// Messages of the message line, by number; the number doubles as the error status.
enum ManagerMessage {
  kMessageLine = 0,
  kLoadingFiles = 1,
  kEnterTarget = 2,
  kPathError = 3,
  kAreYouSure = 4,
  kSortingFiles = 6,
  kDriveError = 7,
  kDirectoryError = 8,
  kDriveNotReady = 9,
  kEndOfDirectory = 10,
  kTooManyFiles = 11,
  kProcessingFiles = 12,
  kEndOfTree = 13,
  kSearchingDrive = 14,
  kLoadingTree = 15,
};

struct ManagerState {
  int fileOperation = 0;
  int sortActive = 0;
  std::string dateColumnTitle = "DATE";
  int listPage = 1;
  int fileCount = 0;
  int listOverflow = 0;
  std::array<int, 1004> tagTable{};
  int skipClick = 0;
  // The listing area and the tree window have been blanked since last drawn.
  int listingBlanked = 0, treeBlanked = 0;
  // The tree: lines in textTable 501.., paths in 751..
  int treeLineCount = 0, treeLine = 0, treeShown = 0;
};

// The one file manager state of this run.
ManagerState& managerState();

// The text without leading and trailing blanks.
std::string Trimmed(const std::string& text);

// The message of that number, 56 characters.
const std::string& ManagerMessageText(int number);
// The title of an operation (1 to 4), 13 characters.
const std::string& OperationTitle(int operation);

// Screen pieces (manager_screen.cpp).
void DrawManagerScreen();
void ShowIdleMessage();
void ShowBlinkingMessage(int number);
void DrawAltR();                 // "ALT R", blinking while entryChanged is 1
void DrawSortKey();              // "ALT S" and the sort's name
void DrawOperation();            // the title, the idle message and the target row
void DrawPathEntry(int foreground);
void DrawPage();                 // the current page of the listing, with its number
void DrawListingLine(int index, int row);
void BlankListingArea();         // rows 9 to 19 from column 47 and page "000"
void WriteNumber(int row, int column, int value);  // three digits with leading zeros
int TaggedForeground();          // the colour of tagged lines and of the all-tagged entry

// The listing no longer shows the entries (an entry edited, another sort, the tree):
// sets entryChanged, blanks the listing and its tags once, and makes "ALT R" blink.
void InvalidateListing();

// Listing (directory_listing.cpp).
void ResetListing();
void Reload();  // from step 1; ends where the key loop starts
void ReloadFromListing();  // from step 4 (entry with a path)

// Tagging and operations (file_operations.cpp).
bool TagOrUntag();  // false: refused (it clicked)
void RemoveAllTags();
void ChooseOperation(int operation);
void ExecuteOperation();

// The tree (tree_view.cpp).
void OldTree();
void NewTree();
void MoveInTree(int step);
void FollowListedDirectory();
void BlankTreeWindow();

}  // namespace vorn::filemanager
