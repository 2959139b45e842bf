// vorn: boots a DOS VORN PC, makes a new one, or runs one command line on one.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "platform/pc_state.h"
#include "platform/terminal_display.h"

namespace {

const char* kUsage =
    "Usage: vorn [--pc DIR] [--cp437] [--command LINE]\n"
    "       vorn --init DIR\n"
    "       vorn --help | --version\n";

const char* kHelp =
    "vorn boots a DOS VORN PC: a directory whose pc.ini maps drive letters to host\n"
    "directories and names the printer and the sound. The PC runs C:\\AUTOEXEC.BAT,\n"
    "which starts the DOS VORN menu shell; when the shell is left for good you are at\n"
    "the DOS prompt, where VORN starts the shell again and EXIT leaves vorn.\n"
    "\n"
    "  vorn                     boot the PC in $XDG_DATA_HOME/vorn/pc (default\n"
    "                           ~/.local/share/vorn/pc), making the demo PC there first\n"
    "                           when there is none\n"
    "  vorn --pc DIR            boot the PC in DIR\n"
    "  vorn --cp437             send the screen's characters as the PC's own bytes\n"
    "                           (code page 437), for terminals that show them\n"
    "  vorn --pc DIR --command LINE\n"
    "                           run one DOS command line on the PC without booting it\n"
    "                           (no AUTOEXEC.BAT), on drive C: in its root directory;\n"
    "                           what it shows goes to standard output (UTF-8) and vorn\n"
    "                           exits with its ERRORLEVEL\n"
    "  vorn --init DIR          make a new demo PC in DIR (DIR must not exist or be\n"
    "                           empty; an existing PC is never overwritten)\n"
    "  vorn --help              this text\n"
    "  vorn --version           the version of DOS VORN\n"
    "\n"
    "The screen follows the terminal: colours as terminfo has them, none with NO_COLOR\n"
    "set or a terminal of fewer than 8 colours (then the PC's monochrome attributes),\n"
    "and its lines and boxes in UTF-8, or in plain ASCII (+ - |) when the locale's\n"
    "character set is another.\n"
    "\n"
    "Keys: F12 switches the PC's Caps Lock (with it on, letters typed without Shift\n"
    "are capitals and letters typed with Shift small, as on a PC); so does the Caps\n"
    "Lock key in terminals that report it (the kitty keyboard protocol).\n"
    "\n"
    "A PC boots once at a time: booting it, or --command on it, while it runs in\n"
    "another terminal is refused. Inside a PC, vorn boots another PC only when --pc\n"
    "names it.\n"
    "\n"
    "Exit codes: 0 done (or the command's ERRORLEVEL), 1 the PC could not be made,\n"
    "loaded or booted, 2 bad arguments.\n";

// Bad arguments: what was wrong, then the usage.
int Usage(const std::string& problem = {}) {
  if (!problem.empty()) std::cerr << "vorn: " << problem << "\n";
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn::launcher;
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::string> pc, command, init;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      if (args.size() != 1) return Usage(arg + " stands alone");
      std::cout << (arg == "--version" ? "vorn (DOS VORN) " VORN_VERSION "\n" : kHelp);
      return 0;
    }
    if (arg == "--cp437") {
      // For every program of the PC, which all draw on this terminal.
      ::setenv(vorn::platform::kCp437Variable, "1", 1);
      continue;
    }
    std::optional<std::string>* target = arg == "--pc" ? &pc : arg == "--command" ? &command : arg == "--init" ? &init : nullptr;
    if (!target) return Usage((arg.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'");
    if (*target) return Usage(arg + " is given twice");
    if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(arg + (arg == "--command" ? " needs a command line" : " needs a directory"));
    *target = args[++i];
  }
  if (init) {
    if (pc || command) return Usage("--init DIR stands alone");
    const std::string failure = InitPc(*init);
    if (!failure.empty()) {
      std::cerr << "vorn: " << failure << "\n";
      return 1;
    }
    std::cout << "A new PC is in " << *init << "; boot it with: vorn --pc " << *init << "\n";
    return 0;
  }

  // A host-program lookup inside a PC that reaches this program must not quietly boot a
  // second PC in the first.
  if (!pc && std::getenv(vorn::platform::kPcVariable) != nullptr) {
    std::cerr << "vorn: this is already a DOS VORN PC; to boot another one inside it, name it with --pc DIR\n";
    return 1;
  }
  fs::path directory = pc ? fs::path(*pc) : DefaultPcDirectory();
  if (!pc && IsFreeForPc(directory)) {
    // First use: the demo PC is made where vorn looks for its PC.
    const std::string failure = InitPc(directory);
    if (!failure.empty()) {
      std::cerr << "vorn: " << failure << "\n";
      return 1;
    }
  }
  return command ? RunCommandOnPc(directory, *command) : BootPc(directory);
}
