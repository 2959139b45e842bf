#include "commandshell/printing.h"

#include <cstdio>

#include "commandshell/command_screen.h"
#include "commandshell/command_shell_state.h"
#include "commandshell/command_tables.h"
#include "commandshell/error_traps.h"
#include "commandshell/run_support.h"
#include "services/dos_files.h"
#include "services/dos_operations.h"
#include "services/dos_services.h"
#include "services/listing_files.h"
#include "services/video.h"
#include "shellcore/screen_services.h"
#include "shellcore/shell_state.h"
#include "shellcore/text_table.h"

namespace vorn::commandshell {

using namespace shellcore;

using namespace vorn::services;

namespace {

bool PrinterIsReady() {
  int ready = 0;
  PrinterReady(1, ready);
  return ready != 0;
}

// "ALT P" at its place on screens 1 and 2.
void ShowPrinterKey(bool blinking) {
  auto& s = shellState();
  if (blinking)
    HeaderBlinking();
  else
    HeaderColours();
  if (s.utilityScreen == 1) PrintAt(25, 7, "ALT P");
  if (s.utilityScreen == 2) PrintAt(7, 54, "ALT P");
}

// Under the printer-feed trap: any failure only makes the key loop click.
void SendToPrinterFeed(const std::string& bytes) {
  SelectTrap(Trap::PrinterFeed);
  if (int e = PrintOnPrinter(1, bytes); e != 0) TrapFailure(e);
  RemoveTrap();
}

// The column at which SORT compares the lines of a DOS directory listing: by sortKey 1 to
// 5 (name, extension, size, date, time).
std::string Column(int entry) {
  static constexpr int kSortColumns[] = {1, 10, 13, 24, 34};
  return std::to_string(kSortColumns[entry - 1]);
}

// The date pass leaves lines whose column 30 and 31 hold the year: each item without its
// leading blanks, cut to 31 characters. The listing's two-digit years and twelve-hour
// times do not sort as text, so the date and time passes also put the file lines into
// the order of their dates (four-digit years) or times of day.
std::vector<std::string> DatePass(std::vector<std::string> items) {
  for (std::string& line : items) {
    const size_t first = line.find_first_not_of(' ');
    line.erase(0, first == std::string::npos ? line.size() : first);
  }
  OrderKeyedLines(items, ListingDateKey);  // while the lines still hold their times
  for (std::string& line : items)
    if (line.size() > 31) line.resize(31);
  return items;
}

std::vector<std::string> TimePass(std::vector<std::string> lines) {
  OrderKeyedLines(lines, ListingTimeKey);
  return lines;
}
}  // namespace

void TogglePrinterEcho() {
  auto& s = shellState();
  if (s.printerEcho == 1) {
    s.printerEcho = 0;
    EntryColours();
    PrintAt(12, 28, std::string(52, ' '));
    ShowPrinterKey(false);
  } else if (!PrinterIsReady()) {
    ShowMessage(4);
    ErrorBeep();
  } else {
    s.printerEcho = 1;
    EntryBlinking();
    PrintAt(12, 28, Tables().printerTopOfForm);
    ShowPrinterKey(true);
  }
  EntryColours();
}

void FormFeed() { PrintOnPrinter(1, "\x0C"); }

void PrinterFormFeed() { SendToPrinterFeed("\x0C"); }

void FeedPrinterLines() {
  std::string lines;
  for (int i = 0; i < shellState().printerBlankLines; ++i) lines += "\r\n";
  SendToPrinterFeed(lines);
}

void CycleSortKey() {
  auto& s = shellState();
  s.sortKey = s.sortKey >= 5 ? 0 : s.sortKey + 1;
  HeaderColours();
  PrintAt(9, 42, s.sortKeyNames[s.sortKey]);
  if (s.sortKey > 0) HeaderBlinking();
  PrintAt(9, 54, "ALT S");
  EntryColours();
}

void DirectoryListing(const std::string& listing) {
  auto& s = shellState();
  const int key = s.sortKey;
  const bool printing = s.printerEcho == 1;
  const std::string dir = "DIR " + listing;
  if (key == 0 && !printing) {
    RunLine(dir + commandShellState().commandSwitches + "/P");
    RunPause();
    return;
  }
  ShowBanner(printing ? s.generatingPrintLinesText : s.sortingDirectoryFilesText);
  PrintLine();
  HiddenCursorAt(25, 1);
  const std::string sort = printing ? "|SORT /+" : "|SORT/+";
  if (key == 0) {
    RunLine(dir + ">PRN");
    FormFeed();
    return;
  }
  s.pipeFilesUsed = 1;
  commandShellState().pipeFilesBefore = PipeFilesIn(s.defaultPath[0]);
  if (key <= 3) {
    if (printing) {
      RunLine(dir + sort + Column(key) + ">PRN");
      FormFeed();
    } else {
      RunLine(dir + sort + Column(key) + "|MORE");
      RunPause();
    }
    return;
  }
  RunLine(dir + sort + Column(key) + ">" + kSortWorkFile);
  if (key == 4)
    RewriteSortWorkFile(DatePass, true);
  else
    RewriteSortWorkFile(TimePass, false);
  const std::string second = std::string("TYPE ") + kSortWorkFile;
  if (printing) {
    RunLine(second + ">PRN");
    FormFeed();
  } else {
    RunLine(second + "|MORE");
    RunPause();
  }
  DeleteDosFile(kSortWorkFile);
}

bool PrintTypedLine() {
  auto& s = shellState();
  auto& t = commandShellState();
  if (!PrinterIsReady()) return false;
  std::string& line = s.textTable[kFirstEntryLine];
  line.resize(80, ' ');
  SelectTrap(Trap::Printer);
  if (int e = PrintOnPrinter(1, line + "\r\n"); e != 0) TrapFailure(e);
  line = std::string(80, ' ');
  EntryColours();
  PrintAt(21, 1, line);
  ++t.typedLineCount;
  char number[8];
  std::snprintf(number, sizeof number, "%03d", t.typedLineCount % 1000);
  PrintAt(7, 45, number);
  if (s.printerEcho == 1) {
    s.textTable[kSecondEntryLine] = s.columnRuler;
    PrintAt(23, 1, s.columnRuler);
    SetColours(s.entryBackground, s.entryForeground);
    PrintAt(23, 1, ".");
    s.cursorColumn = 1;
  }
  EntryColours();
  return true;
}

void PipeFileCleanUp() {
  auto& s = shellState();
  s.pipeFilesUsed = 0;
  const Trap trap = commandShellState().trap;
  SelectTrap(Trap::Ignore);
  RestoreShellScreen();
  // Only what the listing's own commands left: its work files where a broken-off
  // listing left them, and new pipe files in the root of the default drive.
  RemoveListingWorkFiles();
  RemoveNewPipeFiles(s.defaultPath[0], commandShellState().pipeFilesBefore);
  SelectTrap(trap);
  RemoveTrap();
}

}  // namespace vorn::commandshell
