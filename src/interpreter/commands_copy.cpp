// COPY: files to a directory or a file, wildcards, concatenation with '+', the devices,
// /A (text up to Ctrl+Z) and /B (binary) and /V (read back and compare).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "interpreter/file_copy.h"
#include "interpreter/file_specs.h"
#include "interpreter/internal_commands.h"
#include "interpreter/outputs.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "platform/pc_state.h"
#include "platform/short_names.h"

namespace vorn::interpreter {
namespace {

namespace fs = std::filesystem;

struct CopyName {
  std::string name;
  bool joined = false;  // came after a '+'
  bool ascii = false;
};

struct Source {
  std::string shownName;  // as COPY lists it
  fs::path host;          // empty for the keyboard (CON)
  bool ascii = false;
};

struct CopyFailure {
  std::string message;
};

std::string ReadHostFile(const fs::path& host, bool ascii) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CopyFailure{platform::DosErrorMessage(platform::DosError::FileNotFound)};
  std::string data;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) throw CopyFailure{"Read fault error reading drive"};
  if (ascii) data = data.substr(0, data.find('\x1a'));
  return data;
}

std::string ReadSource(CommandRun& run, const Source& source) {
  std::string data;
  if (source.host.empty()) {  // COPY CON: lines typed until Ctrl+Z
    while (std::optional<std::string> line = run.readLine(127)) {
      size_t eof = line->find('\x1a');
      data += line->substr(0, eof);
      if (eof != std::string::npos) return data;
      data += "\r\n";
    }
    throw CopyFailure{""};
  }
  return ReadHostFile(source.host, source.ascii);
}

// Writes the new content beside the target and renames it into place, so that a full
// disk or another failure leaves the old file as it was.
void WriteTarget(const fs::path& target, const std::string& data, const fs::path* timesFrom, bool verify) {
  verify = verify || platform::pcState().verifyWrites;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && !(old.st_mode & S_IWUSR))
    throw CopyFailure{platform::DosErrorMessage(platform::DosError::AccessDenied)};
  std::string temporary = (target.parent_path() / ".vorn-copy-XXXXXX").string();
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    throw CopyFailure{
        platform::DosErrorMessage(errno == ENOSPC ? platform::DosError::DiskFull : platform::DosError::AccessDenied)};
  std::string_view rest = data;
  bool ok = true;
  while (ok && !rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) ok = false;
    else rest.remove_prefix(static_cast<size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  if (ok && timesFrom != nullptr) {
    struct stat source {};
    if (::stat(timesFrom->c_str(), &source) == 0) {
      struct timespec times[2] = {source.st_atim, source.st_mtim};
      ::futimens(fd, times);  // COPY keeps the file's date and time
    }
  }
  ::fchmod(fd, 0644);
  if (ok && verify) {
    std::string back(data.size(), '\0');
    ok = ::pread(fd, back.data(), back.size(), 0) == static_cast<ssize_t>(back.size()) && back == data;
  }
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw CopyFailure{verify && ok ? "Verify error" : platform::DosErrorMessage(platform::DosError::DiskFull)};
  }
}

void WriteDevice(CommandRun& run, const std::string& device, const std::string& data) {
  if (device == "CON") {
    run.print(data);
  } else if (device == "PRN" || device == "LPT1") {
    PrinterOutput printer;
    printer.write(data);
    if (!printer.ok()) throw CopyFailure{"Write fault error writing device PRN"};
  }
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// The files one source argument names (a file, a pattern or a directory).
std::vector<Source> ExpandSource(const CopyName& name, bool& wildcard) {
  if (auto device = DeviceName(name.name)) {
    if (*device == "CON") return {Source{"CON", {}, true}};
    return {};
  }
  FileSpec fileSpec = ResolveFileSpec(name.name, false);
  if (fileSpec.error == platform::DosError::InvalidDrive) throw CopyFailure{platform::DosErrorMessage(fileSpec.error)};
  wildcard = wildcard || HasWildcards(fileSpec.pattern) || fileSpec.wholeDirectory;
  // Files are listed with the drive and path as the user typed them ("DATA\LETTER.TXT").
  std::string shown = ToUpper(name.name);
  if (fileSpec.wholeDirectory) {
    if (shown.back() != '\\' && shown.back() != ':') shown += '\\';
  } else {
    size_t split = shown.find_last_of("\\:");
    shown = split == std::string::npos ? "" : shown.substr(0, split + 1);
  }
  std::vector<Source> out;
  for (const platform::DosDirEntry& entry : MatchEntries(fileSpec, false))
    out.push_back(Source{shown + entry.name, fileSpec.directory.host / entry.hostName, name.ascii});
  return out;
}

std::string BaseName(const std::string& shown) { return shown.substr(shown.find_last_of("\\:") + 1); }

}  // namespace

std::string FilesCopiedLine(int count) {
  char number[16];
  std::snprintf(number, sizeof number, "%9d", count);
  return number + platform::DosErrorMessage(platform::DosError::FilesCopied);
}

std::optional<std::string> ReadFileForCopy(const fs::path& host, bool ascii, std::string& error) {
  try {
    return ReadHostFile(host, ascii);
  } catch (const CopyFailure& failure) {
    error = failure.message;
    return std::nullopt;
  }
}

std::string WriteCopiedFile(const fs::path& target, const std::string& data, const fs::path* timesFrom, bool verify) {
  try {
    WriteTarget(target, data, timesFrom, verify);
    return {};
  } catch (const CopyFailure& failure) {
    return failure.message;
  }
}

int CommandCopy(CommandRun& run) {
  // Words: names, '+' between names, and switches that apply to the name before them.
  std::string spaced;
  for (char c : run.tail) spaced += c == '+' ? std::string(" + ") : std::string(1, c);
  std::vector<CopyName> names;
  bool verify = false, asciiMode = false, nextJoined = false, asciiGiven = false;
  for (const std::string& word : SplitArguments(spaced)) {
    std::string upper = ToUpper(word);
    if (upper == "+") {
      nextJoined = true;
    } else if (upper == "/V") {
      verify = true;
    } else if (upper == "/A" || upper == "/B") {
      asciiMode = upper == "/A";
      if (!names.empty()) names.back().ascii = asciiMode;
      asciiGiven = true;
    } else if (upper[0] == '/') {
      return run.fail(platform::DosError::InvalidParameter);
    } else {
      names.push_back(CopyName{word, nextJoined, asciiMode});
      nextJoined = false;
    }
  }
  if (names.empty()) return run.fail(platform::DosError::RequiredParameterMissing);

  size_t sourceCount = 1;
  while (sourceCount < names.size() && names[sourceCount].joined) ++sourceCount;
  if (names.size() > sourceCount + 1) return run.fail(platform::DosError::InvalidNumberOfParameters);
  const bool concatenating = sourceCount > 1;
  std::optional<CopyName> destination;
  if (names.size() > sourceCount) destination = names[sourceCount];

  int copied = 0;
  try {
    for (size_t i = 0; i < names.size(); ++i)
      if (!DeviceName(names[i].name) && !CheckDrive(run, DriveOf(names[i].name), i == sourceCount)) return 1;
    bool wildcard = false;
    std::vector<Source> sources;
    for (size_t i = 0; i < sourceCount; ++i)
      for (Source& s : ExpandSource(names[i], wildcard)) sources.push_back(std::move(s));
    if (sources.empty()) throw CopyFailure{platform::DosErrorMessage(platform::DosError::FileNotFound)};

    // Where it goes: a device, a directory (keeping the names), or one file.
    // "COPY A+B" goes into the first file's name in the current directory.
    std::string destText = destination ? destination->name : concatenating ? BaseName(ToUpper(names[0].name)) : "";
    std::optional<std::string> destDevice = destText.empty() ? std::nullopt : DeviceName(destText);
    FileSpec dest = ResolveFileSpec(destText.empty() ? std::string(1, platform::machine().drives->currentDrive()) + ":"
                                                     : destText,
                                    false);
    if (!destDevice && dest.error != platform::DosError::None)
      throw CopyFailure{platform::DosErrorMessage(
          dest.error == platform::DosError::PathNotFound ? platform::DosError::InvalidPath : dest.error)};
    const bool intoDirectory = !destDevice && dest.wholeDirectory;
    const bool joinAll = !destDevice && !intoDirectory && !HasWildcards(dest.pattern) && (concatenating || wildcard);
    // Files joined into one are text unless /B is given: each is read up to its Ctrl+Z,
    // and the target ends with one.
    bool destinationAscii = destination && destination->ascii;
    if ((joinAll || concatenating) && !asciiGiven) {
      destinationAscii = true;
      for (Source& source : sources) source.ascii = true;
    }
    // A name longer than 8.3 is cut to it, as DOS cuts every name it is given.
    const std::string destPattern = platform::TruncateTo83(dest.pattern);

    auto targetFor = [&](const Source& source, bool* exists) {
      std::string name = intoDirectory ? BaseName(source.shownName) : ApplyWildcards(destPattern, BaseName(source.shownName));
      if (!platform::Drives::IsValid83(name))
        throw CopyFailure{platform::DosErrorMessage(platform::DosError::FileCreationError)};
      return HostPathFor(dest.directory, name, exists);
    };

    if (joinAll || (concatenating && destDevice)) {
      std::string data;
      fs::path target;
      if (!destDevice) target = HostPathFor(dest.directory, destPattern, nullptr);
      for (size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        const bool isTarget = !destDevice && SameFile(source.host, target);
        if (isTarget && !concatenating) continue;
        if (wildcard || concatenating) run.printLine(source.shownName);
        // The first source may be the target (appending to it); a later one would already
        // have been overwritten when its turn came, as on DOS: it is left out.
        if (isTarget && i > 0) {
          run.printLine(platform::DosErrorMessage(platform::DosError::DestinationLost));
          continue;
        }
        data += ReadSource(run, source);
      }
      if (destinationAscii && !destDevice) data += '\x1a';
      if (destDevice) WriteDevice(run, *destDevice, data);
      else WriteTarget(target, data, nullptr, verify);
      copied = 1;
    } else {
      for (const Source& source : sources) {
        if (run.breakPressed()) break;
        if (wildcard) run.printLine(source.shownName);
        if (destDevice) {
          WriteDevice(run, *destDevice, ReadSource(run, source));
          ++copied;
          continue;
        }
        bool exists = false;
        fs::path target = targetFor(source, &exists);
        if (!source.host.empty() && SameFile(source.host, target)) throw CopyFailure{"File cannot be copied onto itself"};
        std::string data = ReadSource(run, source);
        if (destination && destination->ascii && asciiGiven) data += '\x1a';
        WriteTarget(target, data, source.host.empty() ? nullptr : &source.host, verify);
        ++copied;
      }
    }
  } catch (const CopyFailure& failure) {
    if (!failure.message.empty()) run.printLine(failure.message);
    run.printLine(FilesCopiedLine(copied));
    return 1;
  }
  run.printLine(FilesCopiedLine(copied));
  return 0;
}

}  // namespace vorn::interpreter
