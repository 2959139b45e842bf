#include <cctype>

#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/machine.h"

namespace vorn::interpreter::utilities {

namespace {

std::string Trimmed(std::string_view text) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(" \t");
  return std::string(text.substr(b, e - b + 1));
}

bool Store(CommandContext& ctx, char drive, const std::string& label) {
  auto error = platform::pcDrives().setLabel(drive, label);
  if (error == platform::DosError::None) return true;
  ctx.printLine(platform::DosErrorMessage(error));
  return false;
}

}  // namespace

// LABEL [d:][label]: sets the volume label of a drive, or shows it and asks for a new one.
// The label lives with the drive, so DIR, VOL, CHKDSK and TREE show the same one.
int RunLabel(CommandContext& ctx) {
  auto& drives = platform::pcDrives();
  // The tail is taken whole: a label may hold blanks, and DOS's separators are refused
  // as characters of a label rather than split at.
  std::string rest = Trimmed(ctx.tail);
  char drive = drives.currentDrive();
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    rest = Trimmed(rest.substr(2));
  }
  if (!CheckDrive(ctx, drive, true)) return 1;

  if (!rest.empty()) {
    std::string label = Upper(rest).substr(0, 11);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (!ValidVolumeLabel(label)) {
      ctx.printLine(platform::DosErrorMessage(platform::DosError::InvalidLabelCharacters));
      return 1;
    }
    return Store(ctx, drive, label) ? 0 : 1;
  }

  std::string current = drives.label(drive);
  ctx.printLine();
  const std::string letter(1, drive);
  ctx.printLine(current.empty() ? Message(Msg::VolumeHasNoLabel, {letter}) : Message(Msg::VolumeIs, {letter, current}));
  ctx.printLine();
  auto label = AskVolumeLabel(ctx);
  if (!label) {
    PrintBreak(ctx);
    return 1;
  }
  if (label->empty()) {
    if (current.empty()) return 0;
    char answer = AskYesNo(ctx, Message(Msg::DeleteVolumeLabel));
    if (answer == 0) {
      PrintBreak(ctx);
      return 1;
    }
    if (answer == 'N') return 0;
  }
  return Store(ctx, drive, *label) ? 0 : 1;
}

}  // namespace vorn::interpreter::utilities
