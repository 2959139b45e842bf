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

// Turns the command line into one action: print help, make a PC or a site, check or compile a
// site, or boot a PC or run a line on it. Parsing fills one Arguments value, and main then tests
// the standalone actions one after another, each returning before the next is tried. What is left
// settles on a site or none, then on a PC directory, and hands that directory to the launcher.
// Failures are reported on standard error with exit code 1, bad arguments with 2.
const char* kUsage =
    "Usage: vorn [--pc DIR | --site DIR] [--cp437] [--command LINE | -c LINE]\n"
    "       vorn --init DIR\n"
    "       vorn --init-site DIR [--group GROUP]\n"
    "       vorn --site DIR --check [FILE] | --compile\n"
    "       vorn --help | --version\n";

// Goes to standard output as the answer to a request, unlike the usage text. It promises defaults
// and exit codes that main carries out, so a change to either has to be made in both.
const char* kHelp =
    "vorn boots a DOS VORN PC: a directory whose pc.ini maps drive letters to host\n"
    "directories and names the printer and the sound. The PC runs C:\\AUTOEXEC.BAT,\n"
    "which starts the DOS VORN menu shell; when the shell is left for good you are at\n"
    "the DOS prompt, where VORN starts the shell again and EXIT leaves vorn.\n"
    "\n"
    "  vorn                     boot the PC in $XDG_DATA_HOME/vorn/pc (default\n"
    "                           ~/.local/share/vorn/pc), making the demo PC there first\n"
    "                           when there is none; with a default site named in\n"
    "                           /etc/vorn/vorn.conf (site = DIR), your PC of that site\n"
    "  vorn --pc DIR            boot the PC in DIR\n"
    "  vorn --cp437             send the screen's characters as the PC's own bytes\n"
    "                           (code page 437), for terminals that show them\n"
    "  vorn --pc DIR --command LINE\n"
    "                           run one DOS command line on the PC without booting it\n"
    "                           (no AUTOEXEC.BAT), on drive C: in its root directory;\n"
    "                           what it shows goes to standard output (UTF-8) and vorn\n"
    "                           exits with its ERRORLEVEL\n"
    "  vorn -c LINE             the same on your PC (as a login shell runs commands);\n"
    "                           a site runs command lines only when it allows them\n"
    "  vorn --init DIR          make a new demo PC in DIR (DIR must not exist or be\n"
    "                           empty; an existing PC is never overwritten)\n"
    "\n"
    "A site is one configuration and one activity log shared by many users, each with a\n"
    "PC of their own (made on first use in $XDG_DATA_HOME/vorn/sites):\n"
    "  vorn --init-site DIR [--group GROUP]\n"
    "                           make a site from the demo site, its configuration\n"
    "                           readable and its log writable by GROUP (default: your\n"
    "                           own group); you administer it\n"
    "  vorn --site DIR          boot your PC of the site in DIR\n"
    "  vorn --site DIR --check [FILE]\n"
    "                           check FILE (default DIR/site.toml): exit 0 when it has no\n"
    "                           errors, 1 when it has\n"
    "  vorn --site DIR --compile\n"
    "                           compile DIR/site.toml into the site's configuration\n"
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
    "loaded or booted, or a command line was refused, 2 bad arguments.\n";

// Bad arguments: what was wrong, then the usage.
int Usage(const std::string& problem = {}) {
  if (!problem.empty()) std::cerr << "vorn: " << problem << "\n";
  // Standard error keeps the usage out of standard output, where a command's own output is
  // expected.
  std::cerr << kUsage;
  return 2;
}

// What sshd asks of a login shell for a file transfer: scp's remote end, sftp's server.
bool IsFileTransfer(const std::string& line) {
  // Looks only at the first word and drops its directories: " /usr/lib/sftp-server -e" gives start
  // 1, the word "/usr/lib/sftp-server" and the name "sftp-server". With no blank after the word,
  // the oversized count makes substr take the rest of the line.
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const std::string program = std::filesystem::path(line.substr(start, line.find_first_of(" \t", start) - start)).filename().string();
  return program == "scp" || program == "sftp-server" || program == "internal-sftp" || program == "rsync";
}

// An unset optional means the option was absent. The file after --check may be left out, so check
// alone could not tell a bare --check from none; checkGiven records that.
struct Arguments {
  std::optional<std::string> pc, site, command, init, initSite, group, check;
  bool compile = false, checkGiven = false;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vorn::launcher;
  namespace platform = vorn::platform;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Arguments a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      if (args.size() != 1) return Usage(arg + " stands alone");
      // VORN_VERSION has to be a string literal macro: it is joined to its neighbours at compile
      // time.
      std::cout << (arg == "--version" ? "vorn (DOS VORN) " VORN_VERSION "\n" : kHelp);
      return 0;
    }
    if (arg == "--cp437") {
      // For every program of the PC, which all draw on this terminal.
      ::setenv(vorn::platform::kCp437Variable, "1", 1);
      continue;
    }
    if (arg == "--compile") {
      a.compile = true;
      continue;
    }
    if (arg == "--check") {
      a.checkGiven = true;
      // The file is optional, so the next argument is taken only when it does not begin with a
      // dash. In "--check --compile" the second word stays an option and is refused later as a
      // combination; a file named "-x" has to be written "./-x".
      if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) a.check = args[++i];
      continue;
    }
    // Both spellings of the command option share one target, so "-c VER --command DIR" counts as
    // given twice.
    std::optional<std::string>* target = arg == "--pc"          ? &a.pc
                                         : arg == "--site"      ? &a.site
                                         : arg == "--command"   ? &a.command
                                         : arg == "-c"          ? &a.command
                                         : arg == "--init"      ? &a.init
                                         : arg == "--init-site" ? &a.initSite
                                         : arg == "--group"     ? &a.group
                                                                : nullptr;
    if (!target) return Usage((arg.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'");
    if (*target) return Usage(arg + " is given twice");
    const bool needsLine = arg == "--command" || arg == "-c";
    // An empty value is refused like a missing one. A value may begin with a dash, though: "--pc
    // --site" names a directory called "--site".
    if (i + 1 >= args.size() || args[i + 1].empty())
      return Usage(arg + (needsLine ? " needs a command line" : arg == "--group" ? " needs a group" : " needs a directory"));
    *target = args[++i];
  }
  if (a.init) {
    // Two arguments are exactly the option and its value, so anything more, even --cp437, is
    // refused before a directory is made.
    if (args.size() != 2) return Usage("--init DIR stands alone");
    // The launcher's making and preparing functions return the failure text; an empty string means
    // success.
    const std::string failure = InitPc(*a.init);
    if (!failure.empty()) {
      std::cerr << "vorn: " << failure << "\n";
      return 1;
    }
    std::cout << "A new PC is in " << *a.init << "; boot it with: vorn --pc " << *a.init << "\n";
    return 0;
  }
  if (a.initSite) {
    if (a.pc || a.site || a.command || a.compile || a.checkGiven) return Usage("--init-site DIR takes only --group");
    const std::string failure = InitSite(*a.initSite, a.group.value_or(""));
    if (!failure.empty()) {
      std::cerr << "vorn: " << failure << "\n";
      return 1;
    }
    std::cout << "A new site is in " << *a.initSite << "; its users boot it with: vorn --site " << *a.initSite << "\n";
    return 0;
  }
  // The --init-site branch has returned by now, so a group still set has no site to belong to.
  if (a.group) return Usage("--group goes with --init-site");
  if (a.compile || a.checkGiven) {
    if (!a.site) return Usage(std::string(a.compile ? "--compile" : "--check") + " needs --site DIR");
    if ((a.compile && a.checkGiven) || a.pc || a.command) return Usage("--check and --compile stand alone with --site DIR");
    // The result becomes the exit code directly. Without a file, nullopt leaves the choice of the
    // default to CheckSiteFile.
    return a.compile ? CompileSharedSite(*a.site) : CheckSiteFile(*a.site, a.check ? std::optional<fs::path>(*a.check) : std::nullopt);
  }
  // Under sshd's ForceCommand the command the client asked for comes in the environment.
  if (!a.command && args.empty())
    if (const char* asked = std::getenv("SSH_ORIGINAL_COMMAND"); asked && *asked) a.command = asked;

  // A host-program lookup inside a PC that reaches this program must not quietly boot a
  // second PC in the first.
  if (!a.pc && !a.site && std::getenv(platform::kPcVariable) != nullptr) {
    // A command line alone names no PC, so "vorn -c LINE" inside a PC is refused here as well.
    std::cerr << "vorn: this is already a DOS VORN PC; to boot another one inside it, name it with --pc DIR\n";
    return 1;
  }
  // The site: named, or the system's default one when no PC is named.
  std::optional<fs::path> site = a.site ? std::optional<fs::path>(*a.site) : std::nullopt;
  // Naming a PC with --pc alone bypasses the default site and its settings. An empty result
  // without a problem means no default site, and the user's own PC is used.
  if (!site && !a.pc) {
    std::string problem;
    site = platform::SystemDefaultSite(problem);
    if (!problem.empty()) {
      std::cerr << "vorn: " << problem << "\n";
      return 1;
    }
  }
  fs::path directory;
  if (site) {
    const platform::LoadedSite loaded = platform::LoadSite(*site);
    if (!loaded.site) {
      std::cerr << "vorn: " << loaded.error << "\n";
      return 1;
    }
    const platform::SiteLockdown& lock = loaded.site->settings.lockdown;
    // Decided before the PC is prepared, so a refused command leaves no new PC behind. A command
    // taken from SSH_ORIGINAL_COMMAND is in the same field and meets the same test.
    if (a.command && !lock.commandLines && !platform::IsSiteAdministrator(*loaded.site)) {
      // The kind of command only picks the wording; the refusal is already settled.
      std::cerr << (IsFileTransfer(*a.command) ? "vorn: this site offers no file transfers (scp, sftp)\n"
                                               : "vorn: this site runs no command lines; log in without one to use its menu\n");
      return 1;
    }
    directory = a.pc ? fs::path(*a.pc) : SitePcDirectory(loaded.site->directory);
    if (const std::string failure = PrepareSitePc(loaded.site->directory, directory); !failure.empty()) {
      std::cerr << "vorn: " << failure << "\n";
      return 1;
    }
  } else {
    directory = a.pc ? fs::path(*a.pc) : DefaultPcDirectory();
    // Only the default location is filled on first use. A directory named with --pc goes on as it
    // is, so a mistyped name does not create a demo PC.
    if (!a.pc && IsFreeForPc(directory)) {
      // First use: the demo PC is made where vorn looks for its PC.
      const std::string failure = InitPc(directory);
      if (!failure.empty()) {
        std::cerr << "vorn: " << failure << "\n";
        return 1;
      }
    }
  }
  // Both calls supply the process's exit code; for a command line that is its ERRORLEVEL.
  return a.command ? RunCommandOnPc(directory, *a.command) : BootPc(directory);
}
