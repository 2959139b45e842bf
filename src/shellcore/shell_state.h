#pragma once
// The shell state: every global variable of the menu shell VN5-R000, shared by the shell
// core, the field editor, the DOS command shell and the file manager. Procedures talk to
// each other only through it. Everything starts at 0 or the empty text.
#include <array>
#include <string>

namespace vorn::shellcore {

inline constexpr int kTextTableSize = 1004;  // indices 0 to 1003
inline constexpr int kFieldSlots = 18;

struct FieldSlot {
  int row = 0, column = 0, width = 0;
};

struct ShellState {
  // Tables
  std::array<std::string, kTextTableSize> textTable{};
  std::array<std::string, 23> optionTable{};  // 1 to 22
  std::array<FieldSlot, kFieldSlots + 1> fieldSlots{};  // 1 to 18

  // Keys and selection
  std::string mainMenuKey;
  std::string subMenuKey;
  std::string keyText;
  int extendedKey = 0;
  int activityBase = 0;
  int savedActivityBase = 0;
  int selectedItem = 0;

  // Status and flags
  int sharedStatus = 0;
  int shellCommandRan = 0;
  int passwordsActive = 0;
  int passwordsLoaded = 0;
  int entryCancelled = 0;
  int screenContext = 0;
  int utilitiesReady = 0;
  int reloadConfiguration = 0;
  int utilityScreen = 0;
  std::string defaultPath;
  std::string centredText;

  // Colours and display
  int headerForeground = 0, headerBackground = 0, accentForeground = 0, textForeground = 0, screenBackground = 0;
  int accentBackground = 0, entryForeground = 0, entryBackground = 0;
  int colourDisplay = 0;
  int displayFlag = 0;
  int printerBlankLines = 0;

  // Sound and time
  float clickFrequency = 0, clickDuration = 0;
  int soundOn = 0;
  double pauseSeconds = 0;

  // Events
  int idleMinutes = 0, idleSeconds = 0;
  int screenBlanked = 0, functionKeysOff = 0, blankingSuspended = 0, functionKeyPressed = 0;
  // Where the cursor stood, and whether it showed, when the screen was blanked.
  int blankedCursorRow = 1, blankedCursorColumn = 1, blankedCursorVisible = 0;

  // Clock state of the main-menu header
  int clockHour = 0, clockSecond = 0, lastSecondShown = -1;

  // Paths
  std::string systemPath, homeDirectory, alternatePath, masterPassword;
  int alternateDriveSet = 0, alternateShellPresent = 0;
  std::string workFileName;

  // Fixed texts
  std::string blankLine, messageLineText, waitBanner;

  // Entry state of the field editor
  int fieldSlot = 0, geometrySlot = 0, textIndex = 0, commandNumber = 0;
  int cursorRow = 0, cursorColumn = 0;
  int insertMode = 0, entryMode = 0, entryChanged = 0;
  int defaultToggle = 0;
  // Constant texts of the date, time and keyboard-typing entries (SetEntryTemplates).
  std::string dateTemplate, timeTemplate, columnRuler;
  // The DOS command shell's entry-line code of commands 1 to 25 (3 or 4: both lines).
  std::array<int, 26> entryLineCode{};
  // The DOS command shell's notice on the keyboard-typing screen (row 12, column 28).
  std::string typingNoticeText;

  // Activity log
  int logFlag = 0;
  int logRecordType = 0;

  // Utilities shared by the DOS command shell and the file manager
  int sortKey = 0;
  int printerEcho = 0;
  int pipeFilesUsed = 0;
  std::array<std::string, 6> sortKeyNames{};  // by sortKey 0 to 5, 11 characters each
  // Status banners of the utilities, 52 characters each.
  std::string generatingPrintLinesText, searchingDiskDriveText, sortingDirectoryFilesText;
  // Entry-line captions of the DOS command shell, 18 characters each.
  std::string sourceCaption, targetCaption, attributeCaption;

  // The program that starts in the shell's place when the run ends (empty: none).
  std::string programToStart;
};

// The one shell state of this run.
ShellState& shellState();
void ResetShellState();

}  // namespace vorn::shellcore
