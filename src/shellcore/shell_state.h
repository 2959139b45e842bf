#pragma once
// The shell state: every global variable of the menu shell VN5-R000, shared by the shell
// core, the field editor, the DOS command shell and the file manager. Procedures talk to
// each other only through it. Everything starts at 0, false or the empty text. The
// fields are grouped by the part of the shell that owns (writes) them.
#include <array>
#include <string>

namespace vorn::shellcore {

inline constexpr int kTextTableSize = 1004;  // indices 0 to 1003
inline constexpr int kFieldSlots = 18;

struct FieldSlot {
  int row = 0, column = 0, width = 0;
};

struct ShellState {
  // Configuration: read from VN5-S001 (shell/configuration.cpp) at start-up and again
  // when the set-up program changed it; the text table's fixed indices are in text_table.h.
  std::array<std::string, kTextTableSize> textTable{};
  std::array<std::string, 23> optionTable{};  // 1 to 22
  std::string systemPath, homeDirectory, alternatePath, masterPassword;
  int alternateDriveSet = 0;
  bool alternateShellPresent = false;
  int colourDisplay = 0;
  int displayFlag = 0;
  int printerBlankLines = 0;
  float clickFrequency = 0, clickDuration = 0;
  int soundOn = 0;
  int idleMinutes = 0;
  bool reloadConfiguration = false;

  // Colours of the configuration, used by every screen.
  int headerForeground = 0, headerBackground = 0, accentForeground = 0, textForeground = 0, screenBackground = 0;
  int accentBackground = 0, entryForeground = 0, entryBackground = 0;

  // Access and activity log (shell/: passwords, identification, activity_log).
  bool passwordsActive = false;
  bool passwordsLoaded = false;
  int logFlag = 0;
  int logRecordType = 0;

  // The menus and their dispatch (shell/ stages).
  std::string mainMenuKey;
  std::string subMenuKey;
  int activityBase = 0;
  int savedActivityBase = 0;
  int selectedItem = 0;
  int screenContext = 0;
  int utilityScreen = 0;
  bool utilitiesReady = false;
  bool shellCommandRan = false;
  std::string workFileName;
  // The program that starts in the shell's place when the run ends (empty: none).
  std::string programToStart;

  // The last key and the outcome of the last step, passed between every layer.
  std::string keyText;
  int extendedKey = 0;
  int sharedStatus = 0;
  bool entryCancelled = false;

  // Screen services (shellcore/screen_services) and their fixed texts.
  std::string centredText;
  double pauseSeconds = 0;
  std::string blankLine, messageLineText, waitBanner;

  // Events (shellcore/events): the idle timer, screen blanking, function keys, the clock
  // of the main-menu header.
  int idleSeconds = 0;
  bool screenBlanked = false, functionKeysOff = false, blankingSuspended = false;
  int functionKeyPressed = 0;
  // Where the cursor stood, and whether it showed, when the screen was blanked.
  int blankedCursorRow = 1, blankedCursorColumn = 1;
  bool blankedCursorVisible = false;
  int clockHour = 0, clockSecond = 0, lastSecondShown = -1;

  // The field editor (input/): its slots, the entry being edited, its templates.
  std::array<FieldSlot, kFieldSlots + 1> fieldSlots{};  // 1 to 18
  int fieldSlot = 0, geometrySlot = 0, textIndex = 0, commandNumber = 0;
  int cursorRow = 0, cursorColumn = 0;
  bool insertMode = false;
  int entryMode = 0;
  bool entryChanged = false;
  bool defaultToggle = false;
  // Constant texts of the date, time and keyboard-typing entries (SetEntryTemplates).
  std::string dateTemplate, timeTemplate, columnRuler;
  // The DOS command shell's entry-line code of commands 1 to 25 (3 or 4: both lines).
  std::array<int, 26> entryLineCode{};
  // The DOS command shell's notice on the keyboard-typing screen (row 12, column 28).
  std::string typingNoticeText;

  // Utilities shared by the DOS command shell and the file manager.
  std::string defaultPath;
  int sortKey = 0;
  bool printerEcho = false;
  bool pipeFilesUsed = false;
  std::array<std::string, 6> sortKeyNames{};  // by sortKey 0 to 5, 11 characters each
  // Status banners of the utilities, 52 characters each.
  std::string generatingPrintLinesText, searchingDiskDriveText, sortingDirectoryFilesText;
  // Entry-line captions of the DOS command shell, 18 characters each.
  std::string sourceCaption, targetCaption, attributeCaption;
};

// The one shell state of this run.
ShellState& shellState();
void ResetShellState();

}  // namespace vorn::shellcore
