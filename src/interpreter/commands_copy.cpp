// COPY: files to a directory or a file, wildcards, concatenation with '+', the devices,
// /A (text up to Ctrl+Z) and /B (binary) and /V (read back and compare).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "interpreter/file_specs.h"
#include "interpreter/internal_commands.h"
#include "interpreter/outputs.h"
#include "platform/dos_error.h"
#include "platform/machine.h"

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
  int fd = ::open(source.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CopyFailure{msg::kFileNotFound};
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) throw CopyFailure{"Read fault error reading drive"};
  if (source.ascii) data = data.substr(0, data.find('\x1a'));
  return data;
}

// Writes the new content beside the target and renames it into place, so that a full
// disk or another failure leaves the old file as it was.
void WriteTarget(const fs::path& target, const std::string& data, const fs::path* timesFrom, bool verify) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && !(old.st_mode & S_IWUSR)) throw CopyFailure{msg::kAccessDenied};
  std::string temporary = (target.parent_path() / ".vorn-copy-XXXXXX").string();
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw CopyFailure{errno == ENOSPC ? msg::kInsufficientDiskSpace : msg::kAccessDenied};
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
    throw CopyFailure{verify && ok ? "Verify error" : msg::kInsufficientDiskSpace};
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
      return run.fail(msg::kInvalidParameter);
    } else {
      names.push_back(CopyName{word, nextJoined, asciiMode});
      nextJoined = false;
    }
  }
  if (names.empty()) return run.fail(msg::kRequiredParameterMissing);

  size_t sourceCount = 1;
  while (sourceCount < names.size() && names[sourceCount].joined) ++sourceCount;
  if (names.size() > sourceCount + 1) return run.fail(msg::kInvalidNumberOfParameters);
  const bool concatenating = sourceCount > 1;
  std::optional<CopyName> destination;
  if (names.size() > sourceCount) destination = names[sourceCount];

  int copied = 0;
  try {
    for (size_t i = 0; i < names.size(); ++i)
      if (!DeviceName(names[i].name) && !CheckDrive(run, DriveOf(names[i].name), i == sourceCount)) return 1;
    bool wildcard = false;
    std::vector<Source> sources;
    for (size_t i = 0; i < sourceCount; ++i) {
      CopyName name = names[i];
      if (concatenating && !asciiGiven) name.ascii = true;  // joined files are text unless /B
      for (Source& s : ExpandSource(name, wildcard)) sources.push_back(std::move(s));
    }
    if (sources.empty()) throw CopyFailure{msg::kFileNotFound};

    // Where it goes: a device, a directory (keeping the names), or one file.
    // "COPY A+B" appends to the first file.
    std::string destText = destination ? destination->name : concatenating ? names[0].name : "";
    std::optional<std::string> destDevice = destText.empty() ? std::nullopt : DeviceName(destText);
    FileSpec dest = ResolveFileSpec(destText.empty() ? std::string(1, platform::machine().drives->currentDrive()) + ":"
                                                     : destText,
                                    false);
    if (!destDevice && dest.error != platform::DosError::None)
      throw CopyFailure{dest.error == platform::DosError::PathNotFound ? msg::kInvalidPath : platform::DosErrorMessage(dest.error)};
    const bool intoDirectory = !destDevice && dest.wholeDirectory;
    const bool joinAll = !destDevice && !intoDirectory && !HasWildcards(dest.pattern) && (concatenating || wildcard);

    auto targetFor = [&](const Source& source, bool* exists) {
      std::string name = intoDirectory ? BaseName(source.shownName) : ApplyWildcards(dest.pattern, BaseName(source.shownName));
      if (!platform::Drives::IsValid83(name)) throw CopyFailure{msg::kFileCreationError};
      return HostPathFor(dest.directory, name, exists);
    };

    if (joinAll || (concatenating && destDevice)) {
      std::string data;
      fs::path target;
      if (!destDevice) target = HostPathFor(dest.directory, dest.pattern, nullptr);
      for (const Source& source : sources) {
        if (!destDevice && !concatenating && SameFile(source.host, target)) continue;
        if (wildcard || concatenating) run.printLine(source.shownName);
        data += ReadSource(run, source);
      }
      if (destination && destination->ascii) data += '\x1a';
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
    char line[64];
    std::snprintf(line, sizeof line, "%9d File(s) copied", copied);
    run.printLine(line);
    return 1;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%9d File(s) copied", copied);
  run.printLine(line);
  return 0;
}

}  // namespace vorn::interpreter
