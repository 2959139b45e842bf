// COPY: files to a directory or a file, wildcards, concatenation with '+', the devices,
// /A (text up to Ctrl+Z) and /B (binary) and /V (read back and compare).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "interpreter/file_copy.h"
#include "interpreter/file_specs.h"
#include "interpreter/internal_commands.h"
#include "interpreter/outputs.h"
#include "platform/directory_chain.h"
#include "platform/dos_error.h"
#include "platform/fd_io.h"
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

constexpr size_t kBlock = 64 * 1024;  // COPY streams: never more than this in memory

platform::UniqueFd OpenSourceFile(const fs::path& host, struct stat* status = nullptr) {
  platform::UniqueFd fd = platform::pcDrives().openFile(host, O_RDONLY, nullptr, 0666, status);
  if (!fd) throw CopyFailure{platform::DosErrorMessage(platform::DosError::FileNotFound)};
  return fd;
}

// Passes the blocks of an open file, from where it stands, to `sink`; `ascii` stops at
// the first Ctrl+Z.
template <typename Sink>
void StreamOpenFile(int fd, bool ascii, Sink&& sink) {
  char buffer[kBlock];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CopyFailure{std::string(Message(Msg::CopyReadFault))};
    if (n == 0) return;
    std::string_view chunk(buffer, static_cast<size_t>(n));
    size_t eof = ascii ? chunk.find('\x1a') : std::string_view::npos;
    sink(chunk.substr(0, eof));
    if (eof != std::string_view::npos) return;
  }
}

template <typename Sink>
void StreamFile(const fs::path& host, bool ascii, Sink&& sink) {
  platform::UniqueFd fd = OpenSourceFile(host);
  StreamOpenFile(fd.get(), ascii, sink);
}

std::string ReadHostFile(const fs::path& host, bool ascii) {
  std::string data;
  StreamFile(host, ascii, [&](std::string_view chunk) { data.append(chunk); });
  return data;
}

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

template <typename Sink>
void StreamSource(CommandRun& run, const Source& source, Sink&& sink) {
  if (source.host.empty()) sink(std::string_view(ReadKeyboard(run)));
  else StreamFile(source.host, source.ascii, sink);
}

std::string ReadSource(CommandRun& run, const Source& source) {
  std::string data;
  StreamSource(run, source, [&](std::string_view chunk) { data.append(chunk); });
  return data;
}

// Makes the target, lets `fill` write it and `check` read it back (for /V). The target
// is written aside and renamed into place once whole, so that a full disk, another
// failure or a signal that ends the copy (SIGKILL too) leaves the old file as it was, or
// no file, under the name. The copy takes the permission bits of `like` (never
// read-only; the umask still applies; 0666 without one) and, with `keepTimes`, its date.
// `make(mode, &error)` creates the file aside (by the target's path, or in a directory
// chain's open directory).
template <typename Make, typename Fill, typename Check>
void WriteAsideBy(Make&& make, const std::optional<struct stat>& like, bool keepTimes, bool verify, Fill&& fill,
                  Check&& check) {
  verify = verify || platform::pcState().verifyWrites;
  platform::DosError error{};
  platform::NewFile file = make(like ? ((like->st_mode & 0777) | S_IWUSR) : 0666, &error);
  if (!file) {
    const bool full = error == platform::DosError::DiskFull;
    throw CopyFailure{platform::DosErrorMessage(full ? error : platform::DosError::AccessDenied)};
  }
  if (!fill(file.fd())) throw CopyFailure{platform::DosErrorMessage(platform::DosError::DiskFull)};
  if (like && keepTimes) {
    struct timespec times[2] = {like->st_atim, like->st_mtim};
    ::futimens(file.fd(), times);  // COPY keeps the file's date and time
  }
  if (verify && !check(file.fd())) throw CopyFailure{std::string(Message(Msg::VerifyError))};
  // As DOS and cp do, a copy is not forced to the disk: hundreds of files would wait.
  if (platform::DosError committed = file.commit(false); committed != platform::DosError::None) {
    // A drive whose directory went away meanwhile is named; anything else is a full disk.
    if (committed == platform::DosError::NotReady)
      throw CopyFailure{Message(Msg::ErrorWritingDrive, {platform::DosErrorMessage(committed), std::string(1, file.drive())})};
    throw CopyFailure{platform::DosErrorMessage(platform::DosError::DiskFull)};
  }
}

// For WriteTarget: no look at the opened source (one named file is checked by its path
// before, joined files may append to the first).
void AnySource(const struct stat&) {}

// The target's makers: by its host path (the drives' cache gave it), or under its DOS
// name in a directory chain's open directory.
auto ByPath(const fs::path& target) {
  return [&target](mode_t mode, platform::DosError* error) { return platform::pcDrives().createFile(target, mode, error); };
}
auto InChain(platform::DirectoryChain& chain, std::string_view name) {
  return [&chain, name](mode_t mode, platform::DosError* error) { return chain.createFile(name, mode, error); };
}

// Whether the bytes written from `offset` on equal `chunk`.
bool WrittenEquals(int fd, off_t& offset, std::string_view chunk) {
  char back[kBlock];
  while (!chunk.empty()) {
    ssize_t n = ::pread(fd, back, std::min(chunk.size(), sizeof back), offset);
    if (n <= 0 || std::string_view(back, static_cast<size_t>(n)) != chunk.substr(0, static_cast<size_t>(n))) return false;
    offset += n;
    chunk.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Streams the sources (and a trailer) into the target `make(mode, &error)` creates
// aside. The first source is opened before the target is made: its status gives the
// copy's permissions and date, and is shown to `opened` first (which may refuse it).
template <typename Make, typename Opened>
void WriteTarget(CommandRun& run, Make&& make, Opened&& opened, const std::vector<const Source*>& sources,
                 std::string_view trailer, bool keepTimes, bool verify) {
  std::optional<struct stat> like;
  platform::UniqueFd first;
  if (!sources.front()->host.empty()) {
    struct stat st {};
    first = OpenSourceFile(sources.front()->host, &st);
    opened(st);
    like = st;
  }
  WriteAsideBy(
      make, like, keepTimes, verify,
      [&](int fd) {
        bool ok = true;
        auto write = [&](std::string_view chunk) { ok = ok && platform::WriteAllBytes(fd, chunk); };
        for (const Source* source : sources) {
          if (source == sources.front() && first) StreamOpenFile(first.get(), source->ascii, write);
          else StreamSource(run, *source, write);
        }
        return ok && platform::WriteAllBytes(fd, trailer);
      },
      [&](int fd) {
        off_t offset = 0;
        bool same = true;
        for (const Source* source : sources)
          StreamSource(run, *source, [&](std::string_view chunk) { same = same && WrittenEquals(fd, offset, chunk); });
        return same && WrittenEquals(fd, offset, trailer);
      });
}

void WriteDevice(CommandRun& run, const std::string& device, const std::string& data) {
  if (device == "CON") {
    run.print(data);
  } else if (device == "PRN" || device == "LPT1") {
    PrinterOutput printer;
    printer.write(data);
    if (!printer.ok()) throw CopyFailure{std::string(Message(Msg::PrinterWriteFault))};
  }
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

bool SameFile(const fs::path& a, const fs::path& b) {
  auto sa = platform::pcDrives().status(a), sb = platform::pcDrives().status(b);
  return sa && sb && sa->st_dev == sb->st_dev && sa->st_ino == sb->st_ino;
}

std::string FilesCopiedLine(int count) {
  char number[16];
  std::snprintf(number, sizeof number, "%9d", count);
  return Message(Msg::FilesCopied, {number});
}

std::optional<std::string> ReadFileForCopy(const fs::path& host, bool ascii, std::string& error) {
  try {
    return ReadHostFile(host, ascii);
  } catch (const CopyFailure& failure) {
    error = failure.message;
    return std::nullopt;
  }
}

std::string StreamFileForCopy(const fs::path& host, bool ascii, const std::function<void(std::string_view)>& sink) {
  try {
    StreamFile(host, ascii, sink);
    return {};
  } catch (const CopyFailure& failure) {
    return failure.message;
  }
}

std::optional<std::string> ReadOpenFileForCopy(int fd, std::string& error) {
  try {
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    StreamOpenFile(fd, false, [&](std::string_view chunk) { data.append(chunk); });
    return data;
  } catch (const CopyFailure& failure) {
    error = failure.message;
    return std::nullopt;
  }
}

std::string WriteCopiedFile(platform::DirectoryChain& chain, std::string_view name, const std::string& data,
                            const struct stat* like, bool verify) {
  try {
    WriteAsideBy(InChain(chain, name), like ? std::optional<struct stat>(*like) : std::nullopt, true, verify,
                 [&](int fd) { return platform::WriteAllBytes(fd, data); },
                 [&](int fd) {
                   off_t offset = 0;
                   return WrittenEquals(fd, offset, data);
                 });
    return {};
  } catch (const CopyFailure& failure) {
    return failure.message;
  }
}

namespace {

// What COPY's command line names: the sources (joined by '+'), the destination if one is
// given, and the switches.
struct CopyLine {
  std::vector<CopyName> names;
  size_t sourceCount = 1;
  std::optional<CopyName> destination;
  bool verify = false, asciiGiven = false;
  bool concatenating() const { return sourceCount > 1; }
};

// Words: names, '+' between names, and switches that apply to the name before them.
// nullopt after DOS's message for a line it refuses.
std::optional<CopyLine> ReadCopyLine(CommandRun& run) {
  std::string spaced;
  for (char c : run.tail) spaced += c == '+' ? std::string(" + ") : std::string(1, c);
  CopyLine line;
  bool asciiMode = false, nextJoined = false;
  for (const std::string& word : SplitArguments(spaced)) {
    std::string upper = ToUpper(word);
    if (upper == "+") {
      nextJoined = true;
    } else if (upper == "/V") {
      line.verify = true;
    } else if (upper == "/A" || upper == "/B") {
      asciiMode = upper == "/A";
      if (!line.names.empty()) line.names.back().ascii = asciiMode;
      line.asciiGiven = true;
    } else if (upper[0] == '/') {
      run.fail(platform::DosError::InvalidParameter);
      return std::nullopt;
    } else {
      line.names.push_back(CopyName{word, nextJoined, asciiMode});
      nextJoined = false;
    }
  }
  if (line.names.empty()) {
    run.fail(platform::DosError::RequiredParameterMissing);
    return std::nullopt;
  }
  while (line.sourceCount < line.names.size() && line.names[line.sourceCount].joined) ++line.sourceCount;
  if (line.names.size() > line.sourceCount + 1) {
    run.fail(platform::DosError::InvalidNumberOfParameters);
    return std::nullopt;
  }
  if (line.names.size() > line.sourceCount) line.destination = line.names[line.sourceCount];
  return line;
}

// Each drive the line names, once: a COPY within one drive names it twice.
bool CheckCopyDrives(CommandRun& run, const CopyLine& line) {
  std::string checked;
  for (size_t i = 0; i < line.names.size(); ++i) {
    if (DeviceName(line.names[i].name)) continue;
    const char drive = DriveOf(line.names[i].name);
    if (checked.find(drive) != std::string::npos) continue;
    if (!CheckDrive(run, drive, i == line.sourceCount)) return false;
    checked += drive;
  }
  return true;
}

std::vector<Source> ExpandSources(const CopyLine& line, bool& wildcard) {
  std::vector<Source> sources;
  for (size_t i = 0; i < line.sourceCount; ++i)
    for (Source& s : ExpandSource(line.names[i], wildcard)) sources.push_back(std::move(s));
  if (sources.empty()) throw CopyFailure{platform::DosErrorMessage(platform::DosError::FileNotFound)};
  return sources;
}

struct CopyDestination {
  std::optional<std::string> device;
  FileSpec resolved;  // the target as the drives resolve it
  bool intoDirectory = false;
  bool joinAll = false;  // every source into one file
  bool ascii = false;    // the target ends with a Ctrl+Z
  std::string pattern;   // the name, cut to 8.3
};

// Where it goes: a device, a directory (keeping the names), or one file.
// "COPY A+B" goes into the first file's name in the current directory.
CopyDestination ResolveDestination(const CopyLine& line, std::vector<Source>& sources, bool wildcard) {
  const std::string destText = line.destination       ? line.destination->name
                               : line.concatenating() ? BaseName(ToUpper(line.names[0].name))
                                                      : "";
  CopyDestination dest;
  dest.device = destText.empty() ? std::nullopt : DeviceName(destText);
  dest.resolved = ResolveFileSpec(
      destText.empty() ? std::string(1, platform::pcDrives().currentDrive()) + ":" : destText, false);
  if (!dest.device && dest.resolved.error != platform::DosError::None)
    throw CopyFailure{platform::DosErrorMessage(
        dest.resolved.error == platform::DosError::PathNotFound ? platform::DosError::InvalidPath : dest.resolved.error)};
  dest.intoDirectory = !dest.device && dest.resolved.wholeDirectory;
  // Files joined into a directory go into one file there, named after the first.
  if (dest.intoDirectory && line.concatenating()) {
    dest.intoDirectory = false;
    dest.resolved.pattern = BaseName(ToUpper(line.names[0].name));
  }
  dest.joinAll = !dest.device && !dest.intoDirectory && !HasWildcards(dest.resolved.pattern) &&
                 (line.concatenating() || wildcard);
  // Files joined into one are text unless /B is given: each is read up to its Ctrl+Z,
  // and the target ends with one.
  dest.ascii = line.destination && line.destination->ascii;
  if ((dest.joinAll || line.concatenating()) && !line.asciiGiven) {
    dest.ascii = true;
    for (Source& source : sources) source.ascii = true;
  }
  // A name longer than 8.3 is cut to it, as DOS cuts every name it is given.
  dest.pattern = platform::TruncateTo83(dest.resolved.pattern);
  return dest;
}

// All sources into one file or device, each listed when there are several.
void JoinSources(CommandRun& run, const CopyLine& line, const CopyDestination& dest,
                 const std::vector<Source>& sources, bool wildcard) {
  fs::path target;
  if (!dest.device) target = HostPathFor(dest.resolved.directory, dest.pattern, nullptr);
  std::vector<const Source*> parts;
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    const bool isTarget = !dest.device && SameFile(source.host, target);
    if (isTarget && !line.concatenating()) continue;
    if (wildcard || line.concatenating()) run.printLine(source.shownName);
    // The first source may be the target (appending to it); a later one would already
    // have been overwritten when its turn came, as on DOS: it is left out.
    if (isTarget && i > 0) {
      run.printLine(platform::DosErrorMessage(platform::DosError::DestinationLost));
      continue;
    }
    parts.push_back(&source);
  }
  if (dest.device) {
    std::string data;
    for (const Source* source : parts) data += ReadSource(run, *source);
    WriteDevice(run, *dest.device, data);
  } else if (!parts.empty()) {
    // Streamed aside: the first source may be the target, read while the copy is made.
    WriteTarget(run, ByPath(target), AnySource, parts, dest.ascii ? "\x1a" : "", false, line.verify);
  }
}

// Where CopyEach makes its files. A copy of many files opens the target directory once
// (a directory chain) and makes each file beneath it, taking the directory's names as
// they were when the first was made; the drives' cache is not asked per file and never
// watches the new files come. One named file is looked up in the cache, as any command
// does, so that a batch of COPY lines that each name one file reads no directory whole.
class CopyTargets {
 public:
  CopyTargets(const platform::ResolvedPath& directory, bool many) : directory_(directory) {
    if (!many) return;
    chain_.emplace(platform::pcDrives());
    chain_->open(directory.dosPath);  // a failure shows as each file's
  }

  // Takes the target `name` for `source`: refused when it is the source itself (a copy
  // onto itself would empty it).
  void take(const Source& source, const std::string& name) {
    if (chain_) {
      // A name the directory did not hold when the copy began is no source's (they were
      // there then): only one it held is looked at, and compared once the source is open.
      bool held = false;
      chain_->hostNameOf(name, &held);
      there_ = held && !source.host.empty() ? chain_->status(name) : std::nullopt;
      return;
    }
    bool exists = false;
    target_ = HostPathFor(directory_, name, &exists);
    if (exists && !source.host.empty() && SameFile(source.host, target_)) RefuseItself();
  }

  // Writes the sources under `name` (taken just before).
  void write(CommandRun& run, const Source& source, const std::string& name, const std::vector<const Source*>& sources,
             std::string_view trailer, bool verify) {
    if (!chain_) return WriteTarget(run, ByPath(target_), AnySource, sources, trailer, true, verify);
    auto notTheTarget = [&](const struct stat& from) {
      if (there_ && from.st_dev == there_->st_dev && from.st_ino == there_->st_ino) RefuseItself();
    };
    try {
      WriteTarget(run, InChain(*chain_, name), notTheTarget, sources, trailer, true, verify);
    } catch (const CopyFailure&) {
      // A source that could not be opened may be the target all the same: that comes first.
      if (std::optional<struct stat> from = there_ ? platform::pcDrives().status(source.host) : std::nullopt)
        notTheTarget(*from);
      throw;
    }
  }

 private:
  [[noreturn]] static void RefuseItself() {
    throw CopyFailure{platform::DosErrorMessage(platform::DosError::CannotCopyOntoItself)};
  }

  const platform::ResolvedPath& directory_;
  std::optional<platform::DirectoryChain> chain_;
  fs::path target_;                     // one named file's
  std::optional<struct stat> there_;    // in a chain: what the name held, when it held one
};

// Each source to a file of its own (or the device); `copied` counts them as they go.
void CopyEach(CommandRun& run, const CopyLine& line, const CopyDestination& dest, const std::vector<Source>& sources,
              bool wildcard, int& copied) {
  std::optional<CopyTargets> targets;
  if (!dest.device) targets.emplace(dest.resolved.directory, sources.size() > 1);
  for (const Source& source : sources) {
    if (run.breakPressed()) break;
    if (wildcard) run.printLine(source.shownName);
    if (dest.device) {
      WriteDevice(run, *dest.device, ReadSource(run, source));
      ++copied;
      continue;
    }
    const std::string name = dest.intoDirectory ? BaseName(source.shownName)
                                                : ApplyWildcards(dest.pattern, BaseName(source.shownName));
    if (!platform::Drives::IsValid83(name) || platform::Drives::IsDeviceName(name))
      throw CopyFailure{platform::DosErrorMessage(platform::DosError::FileCreationError)};
    targets->take(source, name);
    const bool endWithCtrlZ = line.destination && line.destination->ascii && line.asciiGiven;
    targets->write(run, source, name, {&source}, endWithCtrlZ ? "\x1a" : "", line.verify);
    ++copied;
  }
}

}  // namespace

int CommandCopy(CommandRun& run) {
  std::optional<CopyLine> line = ReadCopyLine(run);
  if (!line) return 1;
  int copied = 0;
  try {
    if (!CheckCopyDrives(run, *line)) return 1;
    bool wildcard = false;
    std::vector<Source> sources = ExpandSources(*line, wildcard);
    const CopyDestination dest = ResolveDestination(*line, sources, wildcard);
    if (dest.joinAll || (line->concatenating() && dest.device)) {
      JoinSources(run, *line, dest, sources, wildcard);
      copied = 1;
    } else {
      CopyEach(run, *line, dest, sources, wildcard, copied);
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
