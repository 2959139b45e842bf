// TYPE, ERASE/DEL and RENAME/REN.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "interpreter/file_specs.h"
#include "interpreter/internal_commands.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

namespace vorn::interpreter {
namespace {

// Arguments that begin with '/' are left out without a message, so a switch never counts towards
// the number of names the callers check.
std::vector<std::string> FileArguments(const CommandRun& run) {
  std::vector<std::string> names;
  for (const std::string& arg : run.args)
    if (arg[0] != '/') names.push_back(arg);
  return names;
}

}  // namespace

// The name is tried as a device before the wildcard and drive tests, so a device name never waits
// for a drive to be ready. Only after those tests is the path resolved and the file opened.
int CommandType(CommandRun& run) {
  std::vector<std::string> names = FileArguments(run);
  if (names.empty()) return run.fail(platform::DosError::RequiredParameterMissing);
  if (names.size() > 1) return run.fail(platform::DosError::InvalidNumberOfParameters);
  if (auto device = DeviceName(names[0])) {
    // TYPE CON copies typed lines to the output until Ctrl+Z; NUL and the like give nothing.
    if (*device != "CON") return 0;
    // The loop also ends when readLine has no line to give.
    while (std::optional<std::string> line = run.readLine(127)) {
      size_t eof = line->find('\x1a');
      // Without a Ctrl+Z, eof is npos and substr returns the whole line. With one, the text before
      // it is still printed as a line of its own: "AB", Ctrl+Z, "CD" prints "AB" and ends.
      run.printLine(line->substr(0, eof));
      if (eof != std::string::npos) break;
    }
    return 0;
  }
  if (HasWildcards(names[0])) return run.fail(platform::DosError::FileNotFound);
  if (!CheckDrive(run, DriveOf(names[0]), false)) return 1;
  platform::ResolvedPath path = platform::pcDrives().resolve(names[0]);
  if (path.error == platform::DosError::InvalidDrive) return run.fail(platform::DosError::InvalidDrive);
  if (path.error != platform::DosError::None || !path.exists) return run.fail(platform::DosError::FileNotFound);
  platform::DosError error{};
  platform::UniqueFd file = platform::pcDrives().openFile(path.host, O_RDONLY, &error);
  if (!file) {
    // A directory is reported as a file not found, even when opening it failed with access denied.
    const bool directory = platform::pcDrives().attributes(path.host) & platform::kAttrDirectory;
    return run.fail(error == platform::DosError::AccessDenied && !directory ? platform::DosError::AccessDenied
                                                                          : platform::DosError::FileNotFound);
  }
  char buffer[16384];
  ssize_t n;
  // The file passes through one 16384-byte buffer, so its size does not affect the memory used.
  // The break key is looked at once per block, after that block has been printed.
  while ((n = ::read(file.get(), buffer, sizeof buffer)) > 0) {
    std::string_view chunk(buffer, static_cast<size_t>(n));
    size_t eof = chunk.find('\x1a');  // a text file ends at Ctrl+Z
    run.print(chunk.substr(0, eof));
    if (eof != std::string_view::npos || run.breakPressed()) break;
  }
  return 0;
}

int CommandErase(CommandRun& run) {
  std::vector<std::string> names = FileArguments(run);
  if (names.empty()) return run.fail(platform::DosError::RequiredParameterMissing);
  if (names.size() > 1) return run.fail(platform::DosError::InvalidNumberOfParameters);
  if (!CheckDrive(run, DriveOf(names[0]), true)) return 1;
  FileSpec fileSpec = ResolveFileSpec(names[0], false);
  if (fileSpec.error != platform::DosError::None) return run.fail(fileSpec.error);
  // Only a pattern that covers every name needs a confirmation; "*.TXT" goes straight to the
  // deletion.
  if (IsAllFiles(fileSpec.pattern)) {
    while (true) {
      run.print(Message(Msg::AreYouSure));
      std::optional<std::string> answer = run.readLine(127);
      // When no answer can be read, nothing is deleted and the level is 1; a plain "N" also
      // deletes nothing but returns 0. Any reply other than Y or N asks again.
      if (!answer) return 1;
      std::string reply = ToUpper(Trim(*answer));
      if (reply == "N") return 0;
      if (reply == "Y") break;
    }
  }
  // The matches are collected before the first removal. Directories, hidden files and system files
  // are not among them, so ERASE leaves those alone.
  std::vector<platform::DosDirEntry> entries = MatchEntries(fileSpec, false);
  if (entries.empty()) return run.fail(platform::DosError::FileNotFound);
  int level = 0;
  for (const platform::DosDirEntry& entry : entries) {
    // The read-only attribute is tested first, so removeFile is never called for such a file. A
    // refusal prints its message and sets the level to 1, and the remaining files are still tried.
    if ((entry.attributes & platform::kAttrReadOnly) ||
        platform::pcDrives().removeFile(fileSpec.directory.host / entry.hostName) != platform::DosError::None) {
      run.printLine(platform::DosErrorMessage(platform::DosError::AccessDenied));
      level = 1;
    }
  }
  return level;
}

int CommandRename(CommandRun& run) {
  std::vector<std::string> names = FileArguments(run);
  if (names.size() != 2) return run.fail(platform::DosError::InvalidNumberOfParameters);
  const std::string& newPattern = names[1];
  // The new name must be a bare name: files are renamed within their own directory, so a drive or
  // path has no place here.
  if (newPattern.find_first_of("\\:") != std::string::npos) return run.fail(platform::DosError::InvalidParameter);
  if (!CheckDrive(run, DriveOf(names[0]), true)) return 1;
  FileSpec fileSpec = ResolveFileSpec(names[0], false);
  if (fileSpec.error == platform::DosError::InvalidDrive) return run.fail(fileSpec.error);
  const std::string_view kRefused = Message(Msg::DuplicateOrNotFound);
  std::vector<platform::DosDirEntry> entries = MatchEntries(fileSpec, false);
  // A path that was not found arrives here as an empty list, since MatchEntries returns nothing
  // for a spec with an error. A source that names a whole directory is refused too.
  if (entries.empty() || fileSpec.wholeDirectory) return run.fail(kRefused);
  int level = 0;
  for (const platform::DosDirEntry& entry : entries) {
    // With "*.BAK" as the new pattern, REPORT.TXT becomes REPORT.BAK.
    std::string newName = ApplyWildcards(ToUpper(newPattern), entry.name);
    bool taken = false;
    std::filesystem::path target = HostPathFor(fileSpec.directory, newName, &taken);
    // The taken test must come before the rename, because a POSIX rename replaces an existing
    // target without asking. A file renamed to its own name finds itself and is refused as taken.
    if (!platform::Drives::IsValid83(newName) || platform::Drives::IsDeviceName(newName) || taken ||
        platform::pcDrives().rename(fileSpec.directory.host / entry.hostName, target) != platform::DosError::None) {
      run.printLine(kRefused);
      level = 1;
    }
  }
  return level;
}

}  // namespace vorn::interpreter
