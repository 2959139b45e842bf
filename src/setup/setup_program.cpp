#include "setup/setup_program.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "platform/host_process.h"
#include "setup/setup_files.h"
#include "setup/terminal_prompts.h"

namespace vorn::setup {
namespace {

const char* kUsage =
    "Usage: VN5-B010 [--compile|--decompile|--check] [SITE]\n"
    "       VN5-B010 --help\n";

const char* kHelp =
    "VN5-B010, the DOS VORN set-up program, writes the menu shell's configuration.\n"
    "\n"
    "The configuration lives in a readable site file (SITE.TOM in the shell's home\n"
    "directory). VN5-B010 compiles it into VN5-S001 (the configuration) and VN5-S002\n"
    "(the scrambled passwords) in the same directory.\n"
    "\n"
    "  VN5-B010                 edit the site file of the current directory in your editor\n"
    "                           ($VISUAL, $EDITOR, editor, nano or vi), check it, and write\n"
    "                           the configuration when it has no errors; then the shell\n"
    "                           starts again (00.BAT runs VORN). Without a site file, one\n"
    "                           is first written from VN5-S001 (or a fresh one).\n"
    "  VN5-B010 --compile [SITE]    check SITE and write VN5-S001 and VN5-S002 beside it\n"
    "  VN5-B010 --decompile [SITE]  write SITE from VN5-S001 and VN5-S002 beside it (an\n"
    "                               old SITE is kept as SITE.BAK)\n"
    "  VN5-B010 --check [SITE]      only check SITE\n"
    "  VN5-B010 --help              this text\n"
    "\n"
    "Passwords are never shown: the site file keeps them scrambled, and ask_password = true\n"
    "makes VN5-B010 ask for one without echo. Files holding passwords are readable by their\n"
    "owner only.\n";

void PrintProblems(const fs::path& site, const SetupOutcome& outcome, std::ostream& out) {
  auto print = [&](const SiteProblem& p, const char* kind) {
    out << site.filename().string();
    if (p.line > 0) out << " line " << p.line;
    out << ": " << kind << p.message << "\n";
  };
  for (const SiteProblem& p : outcome.errors) print(p, "");
  for (const SiteProblem& p : outcome.warnings) print(p, "warning: ");
  if (!outcome.failure.empty()) out << outcome.failure << "\n";
}

PasswordAsker TerminalAsker() {
  if (!::isatty(STDIN_FILENO)) return {};
  return [](const std::string& label) { return AskPassword(label); };
}

// The host program that edits files: the user's choice, else a common editor.
std::optional<std::vector<std::string>> EditorCommand() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::istringstream words(value);
    std::vector<std::string> command;
    for (std::string word; words >> word;) command.push_back(word);
    if (!command.empty()) return command;
  }
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  std::vector<std::string> dirs;
  for (std::string dir; std::getline(directories, dir, ':');) dirs.push_back(dir.empty() ? "." : dir);
  for (const char* editor : {"editor", "nano", "vi"})
    for (const std::string& dir : dirs)
      if (::access((fs::path(dir) / editor).c_str(), X_OK) == 0) return std::vector<std::string>{(fs::path(dir) / editor).string()};
  return std::nullopt;
}

fs::path ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(directories, dir, ':');) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

bool Edit(const fs::path& site) {
  const auto editor = EditorCommand();
  if (!editor) {
    std::cout << "No editor found: set EDITOR to the editor you use.\n";
    return false;
  }
  platform::HostCommand command;
  command.program = ProgramPath(editor->front());
  command.args.assign(editor->begin() + 1, editor->end());
  command.args.push_back(site.string());
  command.directory = fs::current_path();
  if (platform::RunHostProgram(command) < 0) {
    std::cout << "The editor " << editor->front() << " could not be started.\n";
    return false;
  }
  return true;
}

// Leaves 00.BAT for the launcher: "VORN" brings the shell back; empty stops the cycle.
void LeaveLaunchBatch(const fs::path& home, bool restartShell) {
  const std::string failure = WriteWholeFile(FileInDirectory(home, "00.BAT"), restartShell ? "VORN\r\n" : "", false);
  if (!failure.empty()) std::cout << failure << "\n";
}

fs::path SiteArgument(const std::vector<std::string>& args) {
  return args.size() > 1 ? fs::path(args[1]) : FileInDirectory(fs::current_path(), kSiteFileName);
}

int Interactive() {
  const fs::path home = fs::current_path();
  const fs::path site = FileInDirectory(home, kSiteFileName);
  UserTerminal terminal;
  std::error_code ec;
  if (!fs::exists(site, ec)) {
    const SetupOutcome made = HasConfiguration(home) ? DecompileSite(site) : SetupOutcome{};
    if (!made.ok) {
      const std::string failure = WriteWholeFile(site, FormatSiteFile(DefaultSite()), false);
      if (!failure.empty()) {
        std::cout << failure << "\nThe configuration is unchanged.\n";
        LeaveLaunchBatch(home, HasConfiguration(home));
        return 1;
      }
    }
  }
  for (;;) {
    Edit(site);
    const SetupOutcome outcome = CompileSite(site, TerminalAsker());
    PrintProblems(site, outcome, std::cout);
    if (outcome.ok) {
      std::cout << "The configuration is written.\n";
      if (!outcome.warnings.empty()) AskLine("Press Enter to continue ");
      LeaveLaunchBatch(home, true);
      return 0;
    }
    std::optional<std::string> answer;
    do {
      answer = AskLine("E = edit again, A = abandon (the configuration stays as it was): ");
    } while (answer && *answer != "E" && *answer != "e" && *answer != "A" && *answer != "a");
    if (!answer || *answer == "A" || *answer == "a") {
      const bool configured = HasConfiguration(home);
      if (!configured) std::cout << "There is no configuration yet: type VORN to start the shell again.\n";
      LeaveLaunchBatch(home, configured);
      return 1;
    }
  }
}

}  // namespace

int RunSetupProgram(const std::vector<std::string>& args) {
  if (args.empty()) return Interactive();
  const std::string& form = args[0];
  if (form == "--help" || form == "-h") {
    std::cout << kHelp;
    return 0;
  }
  if (args.size() > 2 || (form != "--compile" && form != "--decompile" && form != "--check")) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path site = SiteArgument(args);
  SetupOutcome outcome;
  if (form == "--check") outcome = CheckSite(site);
  else if (form == "--compile") outcome = CompileSite(site, TerminalAsker());
  else outcome = DecompileSite(site);
  PrintProblems(site, outcome, outcome.ok ? std::cout : std::cerr);
  if (outcome.ok) {
    if (form == "--check") std::cout << site.filename().string() << ": no errors\n";
    if (form == "--compile") std::cout << "VN5-S001 and VN5-S002 written.\n";
    if (form == "--decompile") std::cout << site.filename().string() << " written.\n";
  }
  return outcome.ok ? 0 : 1;
}

}  // namespace vorn::setup
