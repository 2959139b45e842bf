// Program files: the DOS lookup (current directory, then PATH; .COM, .EXE, .BAT), the
// host's own programs, and starting them with translated arguments and redirection.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "interpreter/outputs.h"
#include "interpreter/session.h"
#include "platform/cp437.h"
#include "platform/fd_io.h"
#include "platform/host_process.h"
#include "platform/machine.h"
#include "platform/site.h"

namespace vorn::interpreter {
namespace fs = std::filesystem;

std::optional<ProgramFile> FindProgramFile(std::string_view name, const platform::DosEnvironment& environment) {
  std::string upper = ToUpper(name);
  if (upper.empty() || HasWildcards(upper) || DeviceName(upper)) return std::nullopt;
  size_t split = upper.find_last_of("\\:");
  std::string directory = split == std::string::npos ? "" : upper.substr(0, split + 1);
  std::string base = split == std::string::npos ? upper : upper.substr(split + 1);
  if (base.empty()) return std::nullopt;

  std::vector<std::string> candidates;
  size_t dot = base.find('.');
  if (dot != std::string::npos) {
    std::string extension = base.substr(dot + 1);
    if (extension != "COM" && extension != "EXE" && extension != "BAT") return std::nullopt;
    candidates.push_back(base);
  } else {
    for (const char* extension : {".COM", ".EXE", ".BAT"}) candidates.push_back(base + extension);
  }

  std::vector<std::string> directories{directory};
  if (directory.empty()) {
    std::string path = environment.get("PATH").value_or("");
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(';', start);
      std::string entry = Trim(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (!entry.empty()) {
        if (entry.back() != '\\' && entry.back() != ':') entry += '\\';
        directories.push_back(entry);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

  const platform::Drives& drives = platform::pcDrives();
  for (const std::string& dir : directories) {
    for (const std::string& candidate : candidates) {
      if (!platform::Drives::IsValid83(candidate)) continue;
      platform::ResolvedPath found = drives.resolve(dir + candidate);
      if (found.error != platform::DosError::None || !found.exists) continue;
      if (drives.attributes(found.host) & platform::kAttrDirectory) continue;
      return ProgramFile{found.host, found.dosPath, candidate.substr(candidate.find('.') + 1)};
    }
  }
  return std::nullopt;
}

// Only a bare name passes: '/', '\', ':' and blanks all fail the character test, so the name
// cannot lead out of the PATH directories. A host program with capitals in its file name is not
// found, because the name is lowered first.
std::optional<fs::path> FindHostProgram(std::string_view name) {
  if (name.empty() || name[0] == '.' || name[0] == '-') return std::nullopt;
  std::string lower;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '_' && c != '-' && c != '+') return std::nullopt;
    lower += static_cast<char>(std::tolower(u));
  }
  const char* hostPath = std::getenv("PATH");
  std::string_view path = hostPath ? hostPath : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    std::string_view dir = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Empty and relative entries are skipped, since the host would take them from the process's
    // own working directory, not the DOS one.
    if (!dir.empty() && dir[0] == '/') {
      fs::path candidate = fs::path(dir) / lower;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

namespace {

// A program file on a drive must be a host executable or a stub of ours; a real DOS
// program or any other file cannot run here.
bool LooksExecutable(const fs::path& file) {
  platform::UniqueFd in = platform::pcDrives().openFile(file, O_RDONLY);
  char head[4] = {};
  ssize_t n = in ? ::read(in.get(), head, 4) : 0;
  if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
  return n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

// A DOS path argument as the host program needs it; anything else unchanged.
std::string TranslateArgument(const std::string& arg) {
  if (arg.empty() || arg[0] == '-' || arg[0] == '/' || HasWildcards(arg) || DeviceName(arg)) return arg;
  const platform::Drives& drives = platform::pcDrives();
  const bool looksLikePath = arg.find('\\') != std::string::npos ||
                             (arg.size() >= 2 && arg[1] == ':' && drives.exists(DriveOf(arg)));
  platform::ResolvedPath found = drives.resolve(arg);
  if (found.error != platform::DosError::None) return arg;
  if (found.exists) return found.host.string();
  if (looksLikePath && platform::Drives::IsValid83(found.name))
    return (found.host.parent_path() / platform::Drives::HostNameForNew(found.name)).string();
  return arg;
}

// COMMAND /C: the rest of the line after the switch goes to the interpreter as typed,
// quotes and all; `tail` keeps what came before the switch.
std::optional<std::string> TakeCommandLine(std::string_view& tail) {
  // For `/K /C DIR "A B"` the result is `DIR "A B"` and `tail` becomes "/K ". A "/C" inside a
  // word, as in "X/C", is no switch. Just one blank after the switch is dropped, and "/CDIR" works
  // without any.
  for (size_t i = 0; i + 1 < tail.size(); ++i) {
    const bool atWordStart = i == 0 || IsBlank(tail[i - 1]);
    if (tail[i] != '/' || std::toupper(static_cast<unsigned char>(tail[i + 1])) != 'C' || !atWordStart) continue;
    std::string_view rest = tail.substr(i + 2);
    if (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    tail = tail.substr(0, i);
    return std::string(rest);
  }
  return std::nullopt;
}

}  // namespace

int RunProgram(CommandRun& run, const fs::path& program, bool translateArguments) {
  const bool onDrive = platform::pcDrives().dosPathOf(program).has_value();
  if (onDrive && !LooksExecutable(program)) return run.fail(Message(Msg::ExecFailure));
  fs::path executable = platform::ResolveProgram(program);
  const bool own = platform::IsOwnProgram(executable);
  // A site that names its host programs runs no other, by name or from a drive.
  if (!own && !platform::HostProgramAllowed(onDrive ? std::string() : executable.filename().string())) {
    run.printLine(platform::DosErrorMessage(platform::DosError::BadCommand));
    return run.session.errorLevel;
  }

  platform::HostCommand command;
  command.program = executable;
  std::string_view tail = run.tail;
  std::optional<std::string> commandLine;
  if (own && executable.filename() == "vorn-command") commandLine = TakeCommandLine(tail);
  for (const std::string& arg : SplitHostArguments(tail))
    command.args.push_back(translateArguments && !own ? TranslateArgument(arg) : arg);
  if (commandLine) {
    command.args.push_back("/C");
    command.args.push_back(*commandLine);
  }
  command.directory = platform::pcDrives().currentHostDirectory();

  platform::UniqueFd input, captured;
  if (const std::optional<CommandInput>& given = run.input()) {
    // The program reads the file itself, from its start (no text: an empty file).
    if (given->fd() < 0) input = platform::AnonymousTemporaryFile();
    const int fd = given->fd() >= 0 ? given->fd() : input.get();
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return run.fail(platform::DosError::DiskFull);
    command.stdinFd = fd;
  }
  platform::ConsoleOutput& out = run.out();
  platform::ConsoleOutput& device = Underlying(out);
  if (auto* file = dynamic_cast<FileOutput*>(&out)) {
    command.stdoutFd = file->fd();
  } else if (!dynamic_cast<platform::ScreenConsole*>(&device) && !dynamic_cast<platform::StreamConsole*>(&device)) {
    captured = platform::AnonymousTemporaryFile();  // a pipe stage, the printer, NUL or memory
    if (!captured) return run.fail(platform::DosError::DiskFull);
    command.stdoutFd = captured.get();
  }

  run.session.environment.exportToProcess();
  int code = platform::RunHostProgram(command);
  if (captured) {
    // Host programs speak UTF-8: passed on a block at a time, a character cut by the
    // block's end waiting for the rest of it.
    std::string text;
    CommandInput(std::move(captured)).read([&](std::string_view block) {
      text.append(block);
      const size_t whole = platform::Utf8WholeLength(text);
      out.write(platform::Utf8ToCp437(std::string_view(text).substr(0, whole)));
      text.erase(0, whole);
      return true;
    });
    if (!text.empty()) out.write(platform::Utf8ToCp437(text));
  }
  if (code < 0) {
    run.printLine(Message(Msg::ExecFailure));
    return run.session.errorLevel;
  }
  return code & 0xFF;
}

}  // namespace vorn::interpreter
