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
#include "platform/fd_io.h"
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

platform::Drives& TheDrives() { return *platform::machine().drives; }

constexpr size_t kBlock = 64 * 1024;  // COPY streams: never more than this in memory

// The lines typed for COPY CON, until Ctrl+Z.
std::string ReadKeyboard(CommandRun& run) {
  std::string data;
  while (std::optional<std::string> line = run.readLine(127)) {
    size_t eof = line->find('\x1a');
    data += line->substr(0, eof);
    if (eof != std::string::npos) return data;
    data += "\r\n";
  }
  throw CopyFailure{""};
}

platform::UniqueFd OpenSource(const Source& source) {
  platform::UniqueFd fd = TheDrives().openFile(source.host, O_RDONLY);
  if (!fd) throw CopyFailure{"File not found"};
  return fd;
}

// Passes the blocks of a source to `sink`; /A stops at the first Ctrl+Z.
template <typename Sink>
void StreamSource(CommandRun& run, const Source& source, Sink&& sink) {
  if (source.host.empty()) {
    sink(std::string_view(ReadKeyboard(run)));
    return;
  }
  platform::UniqueFd fd = OpenSource(source);
  char buffer[kBlock];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CopyFailure{"Read fault error reading drive"};
    if (n == 0) return;
    std::string_view chunk(buffer, static_cast<size_t>(n));
    size_t eof = source.ascii ? chunk.find('\x1a') : std::string_view::npos;
    sink(chunk.substr(0, eof));
    if (eof != std::string_view::npos) return;
  }
}

std::string ReadSource(CommandRun& run, const Source& source) {
  std::string data;
  StreamSource(run, source, [&](std::string_view chunk) { data.append(chunk); });
  return data;
}


// Whether the bytes of a file equal those of the sources (for /V).
bool SameAsWritten(int written, CommandRun& run, const std::vector<const Source*>& sources) {
  off_t offset = 0;
  char back[kBlock];
  bool same = true;
  for (const Source* source : sources) {
    StreamSource(run, *source, [&](std::string_view chunk) {
      while (same && !chunk.empty()) {
        ssize_t n = ::pread(written, back, std::min(chunk.size(), sizeof back), offset);
        if (n <= 0 || std::string_view(back, static_cast<size_t>(n)) != chunk.substr(0, static_cast<size_t>(n))) {
          same = false;
          return;
        }
        offset += n;
        chunk.remove_prefix(static_cast<size_t>(n));
      }
    });
  }
  return same;
}

// Streams the sources into a new file beside the target and renames it into place, so
// that a full disk or another failure leaves the old file as it was.
void WriteTarget(CommandRun& run, const fs::path& target, const std::vector<const Source*>& sources,
                 std::string_view trailer, bool keepTimes, bool verify) {
  // The copy takes the first source's permission bits (never read-only; the umask still
  // applies), and its date when `keepTimes`; what is typed gets 0666.
  struct stat first {};
  first.st_mode = 0666;
  if (!sources.front()->host.empty()) {
    if (auto st = TheDrives().status(sources.front()->host)) first = *st;
  }
  platform::DosError error{};
  platform::NewFile file = TheDrives().createFile(target, (first.st_mode & 0777) | S_IWUSR, &error);
  if (!file) throw CopyFailure{error == platform::DosError::DiskFull ? "Insufficient disk space" : "Access denied"};
  bool ok = true;
  for (const Source* source : sources)
    StreamSource(run, *source, [&](std::string_view chunk) { ok = ok && platform::WriteAllBytes(file.fd(), chunk); });
  ok = ok && platform::WriteAllBytes(file.fd(), trailer);
  if (ok && keepTimes && !sources.front()->host.empty()) {
    struct timespec times[2] = {first.st_atim, first.st_mtim};
    ::futimens(file.fd(), times);  // COPY keeps the file's date and time
  }
  if (!ok) throw CopyFailure{"Insufficient disk space"};
  if (verify && !SameAsWritten(file.fd(), run, sources)) throw CopyFailure{"Verify error"};
  // As DOS and cp do, a copy is not forced to the disk: hundreds of files would wait.
  if (file.commit(false) != platform::DosError::None) throw CopyFailure{"Insufficient disk space"};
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
  auto sa = TheDrives().status(a), sb = TheDrives().status(b);
  return sa && sb && sa->st_dev == sb->st_dev && sa->st_ino == sb->st_ino;
}

// The files one source argument names (a file, a pattern or a directory).
std::vector<Source> ExpandSource(const CopyName& name, bool& wildcard) {
  if (auto device = DeviceName(name.name)) {
    if (*device == "CON") return {Source{"CON", {}, true}};
    return {};
  }
  FileSpec fileSpec = ResolveFileSpec(name.name, false);
  if (fileSpec.error == platform::DosErrorMessage(platform::DosError::InvalidDrive)) throw CopyFailure{fileSpec.error};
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
      return run.fail("Invalid parameter");
    } else {
      names.push_back(CopyName{word, nextJoined, asciiMode});
      nextJoined = false;
    }
  }
  if (names.empty()) return run.fail("Required parameter missing");

  size_t sourceCount = 1;
  while (sourceCount < names.size() && names[sourceCount].joined) ++sourceCount;
  if (names.size() > sourceCount + 1) return run.fail("Invalid number of parameters");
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
    if (sources.empty()) throw CopyFailure{"File not found"};

    // Where it goes: a device, a directory (keeping the names), or one file.
    // "COPY A+B" appends to the first file.
    std::string destText = destination ? destination->name : concatenating ? names[0].name : "";
    std::optional<std::string> destDevice = destText.empty() ? std::nullopt : DeviceName(destText);
    FileSpec dest = ResolveFileSpec(destText.empty() ? std::string(1, platform::machine().drives->currentDrive()) + ":"
                                                     : destText,
                                    false);
    if (!destDevice && !dest.error.empty()) throw CopyFailure{dest.error == "Path not found" ? "Invalid path" : dest.error};
    const bool intoDirectory = !destDevice && dest.wholeDirectory;
    const bool joinAll = !destDevice && !intoDirectory && !HasWildcards(dest.pattern) && (concatenating || wildcard);

    auto targetFor = [&](const Source& source, bool* exists) {
      std::string name = intoDirectory ? BaseName(source.shownName) : ApplyWildcards(dest.pattern, BaseName(source.shownName));
      if (!platform::Drives::IsValid83(name) || platform::Drives::IsDeviceName(name))
        throw CopyFailure{"File creation error"};
      return HostPathFor(dest.directory, name, exists);
    };

    if (joinAll || (concatenating && destDevice)) {
      std::string trailer = destination && destination->ascii ? "\x1a" : "";
      if (destDevice) {
        std::string data;
        for (const Source& source : sources) {
          if (wildcard || concatenating) run.printLine(source.shownName);
          data += ReadSource(run, source);
        }
        WriteDevice(run, *destDevice, data + trailer);
      } else {
        fs::path target = HostPathFor(dest.directory, dest.pattern, nullptr);
        std::vector<const Source*> parts;
        for (const Source& source : sources) {
          if (!concatenating && SameFile(source.host, target)) continue;
          if (wildcard || concatenating) run.printLine(source.shownName);
          parts.push_back(&source);
        }
        if (!parts.empty()) WriteTarget(run, target, parts, trailer, false, verify);
      }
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
        if (exists && !source.host.empty() && SameFile(source.host, target)) throw CopyFailure{"File cannot be copied onto itself"};
        std::string trailer = destination && destination->ascii && asciiGiven ? "\x1a" : "";
        WriteTarget(run, target, {&source}, trailer, true, verify);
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
