#pragma once
// The catalogue of the DOS command shell: the 25 commands with their names, entry-line
// codes, prompts, option and note lines, and the fixed texts of its screens. All
// constant; texts have their full width (names 21, titles 39, prompts and messages 52,
// option and note texts 40 characters).
#include <array>
#include <string>

namespace vorn::commandshell {

inline constexpr int kCommands = 25;

// One command of the catalogue.
struct ShellCommand {
  std::string name;
  std::string prompt;
  int entryLineCode = 0;            // which entry lines it takes (the field editor's rules)
  std::array<int, 6> optionLines{};  // numbers of its option texts
  std::array<int, 4> noteLines{};    // numbers of its note texts
};

struct CommandTables {
  std::array<ShellCommand, kCommands + 1> commands;  // 1 to 25
  std::array<std::string, 4> screenTitles;         // 1 to 3
  std::array<std::string, 26> optionTexts;         // 0 to 25
  std::array<std::string, 18> noteTexts;           // 0 to 17
  std::array<std::string, 18> messages;            // 1 to 17
  std::string printerTopOfForm;
  std::string formatWarning, removeWarning, renameWarning;
  std::string copyHint, deleteHint, moveHint, backupHint;
};

// Filled once, on the first use.
const CommandTables& Tables();
// The DOS command shell's number tables (entry-line codes, note and option lines), loaded
// when the shell prepares its utilities.
void LoadCommandShellTables();

// A text with `leading` blanks in front, padded with blanks (or cut) to `width`.
std::string Padded(int leading, const std::string& text, int width = 52);

}  // namespace vorn::commandshell
