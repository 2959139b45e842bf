// PRINT: DOS's print queue on a single-user PC. Files are printed at once, each ending
// with a form feed, and the queue is then shown as DOS shows it: empty. /T and /C find
// nothing left to cancel; /P (the default) adds the files that follow it.
#include "interpreter/file_copy.h"
#include "interpreter/file_specs.h"
#include "interpreter/session.h"
#include "interpreter/utility_commands.h"
#include "interpreter/utilities/utility_support.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "platform/printer.h"

namespace vorn::interpreter::utilities {

namespace {

using platform::DosError;
using platform::DosErrorMessage;

// The text as it goes to the printer: up to its Ctrl+Z, tabs expanded to every eighth
// column, a form feed at the end.
std::string PrinterText(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::string out;
  size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      do out += ' ';
      while (++column % 8 != 0);
      continue;
    }
    out += c;
    column = (c == '\r' || c == '\n' || c == '\f') ? 0 : column + 1;
  }
  return out + '\f';
}

bool IsResidentSetting(const std::string& sw) {
  for (const char* prefix : {"B:", "U:", "M:", "S:", "Q:", "D:"})
    if (sw.rfind(prefix, 0) == 0 && sw.size() > 2) return true;
  return false;
}

}  // namespace

int RunPrint(CommandContext& ctx) {
  // Switches act on the names after them, as DOS's PRINT reads its line left to right.
  bool cancelling = false;
  int level = 0;
  platform::Printer* printer = platform::machine().printer;
  for (const std::string& word : ctx.args) {
    const std::string upper = Upper(word);
    if (upper[0] == '/') {
      const std::string sw = upper.substr(1);
      if (sw == "C") {
        cancelling = true;
      } else if (sw == "P") {
        cancelling = false;
      } else if (sw == "T") {
        continue;  // nothing waits in the queue: there is nothing to cancel
      } else if (sw.rfind("D:", 0) == 0) {
        std::optional<std::string> device = DeviceName(sw.substr(2));
        if (!device || (*device != "PRN" && *device != "LPT1")) {
          ctx.printLine(DosErrorMessage(DosError::InvalidDevice));
          return 1;
        }
      } else if (!IsResidentSetting(sw)) {
        ctx.printLine(DosErrorMessage(DosError::InvalidParameter));
        return 1;
      }
      continue;
    }
    if (cancelling) continue;  // a file not in the queue: nothing to cancel
    FileSpec fileSpec = ResolveFileSpec(word, false);
    std::vector<platform::DosDirEntry> entries = fileSpec.wholeDirectory ? std::vector<platform::DosDirEntry>{} : MatchEntries(fileSpec, false);
    if (fileSpec.error != DosError::None || entries.empty()) {
      ctx.printLine(Message(Msg::FileNotFoundNamed, {Upper(word)}));
      level = 1;
      continue;
    }
    for (const platform::DosDirEntry& entry : entries) {
      if (ctx.breakPressed()) {
        PrintBreak(ctx);
        return 1;
      }
      const std::string dosPath = JoinDosPath(fileSpec.directory.dosPath, entry.name);
      std::string error;
      std::optional<std::string> text = ReadFileForCopy(fileSpec.directory.host / entry.hostName, false, error);
      if (!text) {
        ctx.printLine(Message(Msg::AccessDeniedNamed, {dosPath}));
        level = 1;
        continue;
      }
      if (printer == nullptr || !printer->ready() || !printer->print(PrinterText(*text))) {
        ctx.printLine(Message(Msg::PrintDeviceOffline));
        return 1;
      }
      ctx.printLine(Message(Msg::PrintBeingPrinted, {dosPath}));
    }
  }
  ctx.printLine(Message(Msg::PrintQueueEmpty));
  return level;
}

}  // namespace vorn::interpreter::utilities
