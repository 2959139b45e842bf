/*
 * Runs the set-up program, either as one command-line action or as an interactive cycle of editing
 * and compiling. The command line goes through RunSetupForm, which prints the outcome and turns it
 * into an exit code. Without arguments Interactive picks a dialogue, on the PC's screen or the
 * host terminal, and EditFor decides which site file applies and whether this user may change it.
 * EditSite then loops over a private copy: the editor changes it, CompileSiteTextAs checks it, and
 * the real files are written only when it is valid. The interactive endings also leave 00.BAT for
 * the launcher.
 */
#include "setup/setup_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>

#include "platform/ending_cleanup.h"
#include "platform/fd_io.h"
#include "platform/host_process.h"
#include "platform/pc_processes.h"
#include "platform/pc_state.h"
#include "platform/real_machine.h"
#include "platform/site.h"
#include "setup/setup_files.h"
#include "setup/terminal_prompts.h"

namespace vorn::setup {
namespace {

// "SIGKILL" for 9: the name users know the signal by.
std::string SignalName(int signal) {
  // The library returns "KILL" without the prefix, and null for a number it has no name for; the
  // bare number is shown then.
  if (const char* abbreviation = ::sigabbrev_np(signal)) return std::string("SIG") + abbreviation;
  return std::to_string(signal);
}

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
    "  VN5-B010                 edit a copy of the site file of the current directory in\n"
    "                           your editor ($VISUAL, $EDITOR, editor, nano or vi) and\n"
    "                           check it; only a valid copy you keep replaces the site file\n"
    "                           and the configuration (E edits again, A abandons and leaves\n"
    "                           both as they were); then the shell starts again (00.BAT\n"
    "                           runs VORN). Without a site file, the copy starts from\n"
    "                           VN5-S001 (or a fresh site).\n"
    "  VN5-B010 --compile [SITE]    check SITE and write VN5-S001 and VN5-S002 beside it\n"
    "  VN5-B010 --decompile [SITE]  write SITE from VN5-S001 and VN5-S002 beside it (an\n"
    "                               old SITE is kept as SITE.BAK)\n"
    "  VN5-B010 --check [SITE]      only check SITE\n"
    "  VN5-B010 --help              this text\n"
    "\n"
    "Passwords are never shown: a password typed into the site file is replaced there by\n"
    "its scrambled form when the file is kept, and ask_password = true makes VN5-B010 ask\n"
    "for one without echo. Files holding passwords are readable by their owner only. An empty\n"
    "site file (or one of only comments) replaces a menu only when you confirm it.\n";

// "SITE.TOM line 35, column 16: idle_minutes must be ...", one problem a line.
std::string Problems(const fs::path& site, const SetupOutcome& outcome) {
  std::string out;
  auto add = [&](const SiteProblem& p, const char* kind) {
    out += site.filename().string();
    if (p.line > 0) out += " line " + std::to_string(p.line);
    if (p.line > 0 && p.column > 0) out += ", column " + std::to_string(p.column);
    out += std::string(": ") + kind + p.message + "\n";
  };
  for (const SiteProblem& p : outcome.errors) add(p, "");
  for (const SiteProblem& p : outcome.warnings) add(p, "warning: ");
  if (!outcome.failure.empty()) out += outcome.failure + "\n";
  return out;
}

PasswordAsker TerminalAsker() {
  // Returns an empty function when standard input is no terminal. Compiling then reports each
  // requested password as an error instead of waiting for input.
  if (!::isatty(STDIN_FILENO)) return {};
  return [](const std::string& label) { return AskPassword(label); };
}

// Asks on the terminal; without one nobody can confirm.
Confirmation TerminalConfirmation() {
  if (!::isatty(STDIN_FILENO)) return {};
  // Anything other than Y, including no answer at all, counts as no.
  return [](const std::string& question) { return HostDialogue().choose(question + " Y = yes, N = no: ", "YN") == 'Y'; };
}

// The host program that edits files: the user's choice, else a common editor.
std::optional<std::vector<std::string>> EditorCommand() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // The value is split at white space with no regard for quotes: "nano -w" becomes the program
    // nano and the argument -w. A value of blanks only gives no words, and the next variable is
    // tried.
    std::istringstream words(value);
    std::vector<std::string> command;
    for (std::string word; words >> word;) command.push_back(word);
    if (!command.empty()) return command;
  }
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  std::vector<std::string> dirs;
  for (std::string dir; std::getline(directories, dir, ':');) dirs.push_back(dir.empty() ? "." : dir);
  // The editor's rank counts before the directory's: nano in the last directory of PATH is chosen
  // over vi in the first. An empty PATH entry means the current directory.
  for (const char* editor : {"editor", "nano", "vi"})
    for (const std::string& dir : dirs)
      if (::access((fs::path(dir) / editor).c_str(), X_OK) == 0) return std::vector<std::string>{(fs::path(dir) / editor).string()};
  return std::nullopt;
}

// A name with a slash is used as it stands, others are looked up in PATH. If nothing is found the
// bare name comes back, so that the attempt to start it produces the error.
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

// Leaves 00.BAT for the launcher: "VORN" brings the shell back; empty stops the cycle.
std::string LeaveLaunchBatch(const fs::path& home, bool restartShell) {
  // The file is written in both cases: without a restart it is emptied, so that a "VORN" line left
  // from an earlier run does not stay in it.
  return WriteWholeFile(FileInDirectory(home, "00.BAT"), restartShell ? "VORN\r\n" : "", false);
}

// args[0] is the action, so the site is args[1]. Without it the site file of the current directory
// is taken, in whatever case its name is written.
fs::path SiteArgument(const std::vector<std::string>& args) {
  return args.size() > 1 ? fs::path(args[1]) : FileInDirectory(fs::current_path(), kSiteFileName);
}

// A directory only the user can enter, holding the copy that is edited (and whatever
// the editor leaves beside it); removed with it on every ending, an ending signal too.
class PrivateCopy {
 public:
  // On failure directory_ stays empty, which is what ok() tests, and EditSite reports the reason
  // from errno. The directory is recorded only after mkdtemp has made it, so the destructor never
  // removes something this object did not create.
  PrivateCopy() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = parent + "/vn5-b010-XXXXXX";
    parent_.reset(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // mkdtemp fills in the X's within pattern itself and creates the directory with mode 0700.
    if (!parent_ || !::mkdtemp(pattern.data())) return;
    directory_ = pattern;
    platform::CatchEndingSignals(nullptr);
    removedAtEnding_.emplace(parent_.get(), directory_.filename().string(), platform::RemovedAtEnding::Kind::Directory);
  }
  ~PrivateCopy() {
    // The registration for ending signals is withdrawn first; after that the directory is removed
    // in the ordinary way.
    removedAtEnding_.reset();
    std::error_code ec;
    if (!directory_.empty()) fs::remove_all(directory_, ec);
  }
  // A second object with the same path would remove the directory while the first still uses it.
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  bool ok() const { return !directory_.empty(); }
  fs::path file() const { return directory_ / kSiteFileName; }

 private:
  // removedAtEnding_ was given this descriptor, so it must be declared after parent_: members are
  // destroyed in reverse order, and the descriptor is closed last.
  platform::UniqueFd parent_;
  fs::path directory_;
  std::optional<platform::RemovedAtEnding> removedAtEnding_;
};

// The cycle for the PC this program runs on: its own site file, or its site's for an
// administrator, or the refusal for any other user of a site.
int EditFor(const fs::path& home, Dialogue& dialogue) {
  // Relies on the site having been installed beforehand, as Interactive does. For a shared site
  // the file edited lies in the site's directory, while 00.BAT still goes to the user's own home.
  if (const platform::Site* site = platform::CurrentSite()) {
    if (!platform::IsSiteAdministrator(*site)) return RefuseSiteEdit(home, dialogue);
    return EditSite(EditTarget{site->directory / platform::kSiteFileName, home, true}, dialogue, UsersEditor());
  }
  return EditSite(home, dialogue, UsersEditor());
}

int Interactive() {
  // The home directory is wherever the program was started; the site file of a PC and 00.BAT are
  // looked for there.
  const fs::path home = fs::current_path();
  const char* pc = std::getenv(platform::kPcVariable);
  // Started by the menu shell on a PC: the PC's screen and keyboard. From a host shell
  // (or with the PC not loadable) the host terminal.
  if (pc && *pc && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && platform::pcState().terminalShared &&
      platform::InstallMachineOfThisPc("VN5-B010")) {
    PcDialogue dialogue;
    return EditFor(home, dialogue);
  }
  // On a PC without its screen: the PC's site still decides who may edit.
  if (pc && *pc)
    if (auto config = platform::LoadConfigOfThisPc("VN5-B010")) platform::InstallSite(config->site);
  // Comes after the site is installed, because EditFor asks CurrentSite who may edit.
  HostDialogue dialogue;
  return EditFor(home, dialogue);
}

}  // namespace

// The returned function runs the editor, waits for it and gives an empty string on success, else a
// sentence for the user. The environment is looked at on each call.
Editor UsersEditor() {
  return [](const fs::path& file) -> std::string {
    const auto editor = EditorCommand();
    if (!editor) return "No editor found: set EDITOR to the editor you use.";
    platform::HostCommand command;
    // Only the first word is searched for in PATH. The other words stay in front and the file
    // comes last: "nano -w" runs nano with -w and the file. EditorCommand never returns an empty
    // list, so front() is valid.
    command.program = ProgramPath(editor->front());
    command.args.assign(editor->begin() + 1, editor->end());
    command.args.push_back(file.string());
    command.directory = fs::current_path();
    int signal = 0;
    const int code = platform::RunHostProgram(command, &signal);
    if (code < 0) return "The editor " + editor->front() + " could not be started: " + std::strerror(errno) + ".";
    // Tested before the exit code, so that an editor ended by a signal is reported by that
    // signal's name.
    if (signal != 0)
      return "The editor " + editor->front() + " was ended by signal " + std::to_string(signal) + " (" +
             SignalName(signal) + ").";
    if (code != 0) return "The editor " + editor->front() + " ended with exit code " + std::to_string(code) + ".";
    return {};
  };
}

// The form for a PC of its own: site file, configuration and 00.BAT all belong to the same
// directory.
int EditSite(const fs::path& home, Dialogue& dialogue, const Editor& editor) {
  return EditSite(EditTarget{FileInDirectory(home, kSiteFileName), home, false}, dialogue, editor);
}

int RefuseSiteEdit(const fs::path& launchHome, Dialogue& dialogue) {
  dialogue.say("Only the site's administrators change its configuration.\n");
  // The shell is started again although nothing was edited; a refused user returns to the menu.
  const std::string failure = LeaveLaunchBatch(launchHome, true);
  if (!failure.empty()) dialogue.say(failure + "\n");
  dialogue.waitForKey();
  return 1;
}

// Returns 0 once the configuration is written and 1 when the user or a problem ends the cycle
// earlier. Every early ending goes through abandon, which also settles what 00.BAT says.
int EditSite(const EditTarget& target, Dialogue& dialogue, const Editor& editor) {
  const fs::path& site = target.siteFile;
  const fs::path home = target.launchHome;
  const fs::path configurationHome = site.parent_path().empty() ? fs::path(".") : site.parent_path();
  const std::string name = site.filename().string();
  // A shared site counts as configured without a look at its files, so abandoning there always
  // brings the shell back.
  const bool configured = target.shared || HasConfiguration(configurationHome);
  // Nothing has changed: says so, keeps the message on the screen, and lets the cycle go
  // on only when there is a configuration to go back to.
  const auto abandon = [&](const std::string& why) {
    dialogue.say(why);
    dialogue.say(name + " and the configuration are as they were.\n");
    if (!configured) dialogue.say("There is no configuration yet: type VORN to start the shell again.\n");
    const std::string failure = LeaveLaunchBatch(home, configured);
    if (!failure.empty()) dialogue.say(failure + "\n");
    dialogue.waitForKey();
    return 1;
  };

  std::string text;
  std::error_code ec;
  // symlink_status does not follow links, so even a link that leads nowhere counts as present.
  // ReadSiteText then refuses it, and it is not taken for a missing site file.
  if (fs::symlink_status(site, ec).type() != fs::file_type::not_found) {
    const SiteText read = ReadSiteText(site);
    if (!read.text) return abandon(read.failure + "\n");
    text = *read.text;
  } else {
    std::string failure;
    // With no site file, a configured PC starts from the text its configuration gives. A shared
    // site, or a PC without a configuration, starts from the default site.
    const auto decompiled = configured && !target.shared ? DecompiledSiteText(configurationHome, failure) : std::nullopt;
    text = decompiled.value_or(FormatSiteFile(DefaultSite()));
  }
  // Lives until EditSite returns, so "edit again" reopens the user's own text with its mistakes,
  // and each return removes the copy.
  PrivateCopy copy;
  if (!copy.ok()) return abandon(std::string("No private copy of ") + name + " can be made: " + std::strerror(errno) + ".\n");
  const std::string copyFailure = WriteWholeFile(copy.file(), text, true);
  if (!copyFailure.empty()) return abandon(copyFailure + "\n");

  const PasswordAsker ask = [&](const std::string& label) { return dialogue.askPassword(label); };
  const Confirmation confirm = [&](const std::string& question) {
    return dialogue.choose(question + " Y = yes, N = no: ", "YN") == 'Y';
  };
  for (;;) {
    const std::string problem = editor(copy.file());
    if (!problem.empty()) return abandon(problem + "\n");
    // The copy passes the same tests as a real site file, since an editor can save it too long, in
    // another encoding or as a link. Such a failure still leads to the question below, and the
    // user can correct it.
    const SiteText edited = ReadSiteText(copy.file());
    SetupOutcome outcome;
    if (edited.text)
      outcome = CompileSiteTextAs(target.shared ? SiteForm::Shared : SiteForm::Pc, site, *edited.text, false, ask, confirm);
    else outcome.failure = edited.failure;
    // Shown on success too, because warnings may accompany a valid site. Problems with a line are
    // listed under the real site file's name, not the copy's.
    dialogue.say(Problems(site, outcome));
    if (outcome.ok) {
      // The configuration is already written here, so trouble with 00.BAT is only reported and the
      // result stays 0.
      const std::string failure = LeaveLaunchBatch(home, true);
      dialogue.say("The configuration is written.\n" + (failure.empty() ? std::string() : failure + "\n"));
      dialogue.waitForKey();
      return 0;
    }
    const std::optional<char> answer = dialogue.choose("E = edit again, A = abandon: ", "EA");
    // Only E goes round again; no answer at all abandons, so the loop cannot spin when input has
    // ended.
    if (answer != 'E') return abandon("Abandoned. ");
  }
}

// args does not include the program's name. Help is tested before the number of arguments, so it
// is given whatever follows it. This way in compiles in the PC form only.
int RunSetupProgram(const std::vector<std::string>& args) {
  if (args.empty()) return Interactive();
  const std::string& form = args[0];
  if (form == "--help" || form == "-h") {
    std::cout << kHelp;
    return kSetupDone;
  }
  if (args.size() > 2 || (form != "--compile" && form != "--decompile" && form != "--check")) {
    std::cerr << kUsage;
    return kSetupBadUsage;
  }
  return RunSetupForm(form, SiteArgument(args), SiteForm::Pc);
}

int RunSetupForm(const std::string& form, const fs::path& site, SiteForm siteForm) {
  SetupOutcome outcome;
  if (form == "--check") outcome = CheckSite(site);
  else if (form == "--compile") outcome = CompileSite(site, TerminalAsker(), TerminalConfirmation(), siteForm);
  else outcome = DecompileSite(site);
  (outcome.ok ? std::cout : std::cerr) << Problems(site, outcome);
  // The confirming line appears only on success and after any warnings. A failed run has already
  // sent its problems to standard error.
  if (outcome.ok) {
    if (form == "--check") std::cout << site.filename().string() << ": no errors\n";
    if (form == "--compile")
      std::cout << (siteForm == SiteForm::Shared ? "The site's configuration is written.\n" : "VN5-S001 and VN5-S002 written.\n");
    if (form == "--decompile") std::cout << site.filename().string() << " written.\n";
  }
  return outcome.ok ? kSetupDone : kSetupFailed;
}

}  // namespace vorn::setup
