#include "interpreter/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "interpreter/internal_commands.h"
#include "interpreter/outputs.h"
#include "interpreter/session.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc_state.h"
#include "platform/site.h"
#include "platform/terminal_keyboard.h"

namespace vorn::interpreter {
namespace {

// CALL nesting deeper than this is refused (chaining never nests).
constexpr int kMaxBatchNesting = 32;

// The external command a name stands for: "SORT", "SORT.EXE", "C:\DOS\MORE.COM".
const Command* FindExternalCommand(std::string_view name) {
  std::string upper = ToUpper(name);
  size_t slash = upper.find_last_of("\\:");
  if (slash != std::string::npos) upper = upper.substr(slash + 1);
  size_t dot = upper.find('.');
  if (dot != std::string::npos) {
    std::string extension = upper.substr(dot + 1);
    if (extension != "COM" && extension != "EXE") return nullptr;
    upper = upper.substr(0, dot);
  }
  const Command* command = FindCommand(upper);
  return command != nullptr && command->kind == CommandKind::External ? command : nullptr;
}

bool IsDriveOnly(std::string_view name) {
  return name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// The input a "<" redirection names, opened through the drive layer to be read as the
// command goes; nullopt for the keyboard (CON) or, with `failed` and a message, when it
// cannot be read.
std::optional<CommandInput> OpenInputFile(const std::string& name, platform::ConsoleOutput& console, bool& failed) {
  failed = false;
  if (auto device = DeviceName(name)) {
    if (*device == "CON") return std::nullopt;  // the keyboard
    return CommandInput();                      // NUL and the others give no text
  }
  platform::ResolvedPath path = platform::pcDrives().resolve(name);
  if (path.error == platform::DosError::InvalidDrive) {
    console.write(platform::DosErrorMessage(platform::DosError::InvalidDrive) + "\r\n");
    failed = true;
    return std::nullopt;
  }
  // A directory or an unreadable file is no input: "File not found", as DOS says.
  platform::UniqueFd file;
  struct stat st {};
  if (path.error == platform::DosError::None && path.exists)
    file = platform::pcDrives().openFile(path.host, O_RDONLY, nullptr, 0666, &st);
  if (!file || !S_ISREG(st.st_mode)) {
    console.write(platform::DosErrorMessage(platform::DosError::FileNotFound) + "\r\n");
    failed = true;
    return std::nullopt;
  }
  return CommandInput(std::move(file));
}

// Opens the target of a ">" redirection; nullptr with a message when it cannot.
std::unique_ptr<platform::ConsoleOutput> OpenOutput(const std::string& name, bool append,
                                                    platform::ConsoleOutput& console) {
  if (auto device = DeviceName(name)) {
    if (*device == "PRN" || *device == "LPT1") return std::make_unique<PrinterOutput>();
    if (*device == "CON") return nullptr;  // the console itself
    return std::make_unique<NullOutput>();
  }
  platform::ResolvedPath path = platform::pcDrives().resolve(name);
  if (path.error == platform::DosError::InvalidDrive) {
    console.write(platform::DosErrorMessage(platform::DosError::InvalidDrive) + "\r\n");
    return nullptr;
  }
  if (path.error != platform::DosError::None || path.name.empty() || !platform::Drives::IsValid83(path.name)) {
    console.write(platform::DosErrorMessage(platform::DosError::FileCreationError) + "\r\n");
    return nullptr;
  }
  platform::DosError error{};
  std::unique_ptr<FileOutput> output;
  if (append) {
    platform::UniqueFd fd = platform::pcDrives().openFile(path.host, O_WRONLY | O_CREAT | O_APPEND, &error);
    if (fd) output = std::make_unique<FileOutput>(std::move(fd));
  } else {
    // A file written over keeps its permission bits, as it would when truncated in place.
    const auto old = path.exists ? platform::pcDrives().status(path.host) : std::nullopt;
    // A new name shows the file empty until the command ends, as DOS shows it.
    platform::NewFile file =
        platform::pcDrives().createFile(path.host, old ? old->st_mode & 0777 : 0666, &error, true);
    if (file) output = std::make_unique<FileOutput>(std::move(file));
  }
  if (!output) {
    const bool denied = error == platform::DosError::AccessDenied;
    console.write(platform::DosErrorMessage(denied ? error : platform::DosError::FileCreationError) + "\r\n");
  }
  return output;
}

}  // namespace

Session::Session(platform::ConsoleOutput& screen, platform::DosEnvironment environment)
    : watchedConsole(screen, *this), console(watchedConsole), environment(std::move(environment)) {}

// A line typed at the prompt (or given to COMMAND /C) runs as typed: DOS 3.3 replaces
// %NAME% with the environment's value in batch files only.
int Session::runLine(std::string_view line) { return runExpanded(line); }

int Session::runExpanded(std::string_view line, bool callMode) {
  ParsedLine parsed = ParseCommandLine(line);
  if (!parsed.error.empty()) {
    console.write(parsed.error + "\r\n");
    return errorLevel;
  }
  std::optional<CommandInput> piped;
  for (size_t i = 0; i < parsed.stages.size(); ++i) {
    const PipeStage& stage = parsed.stages[i];
    const bool last = i + 1 == parsed.stages.size();

    std::optional<CommandInput> input = std::move(piped);
    piped.reset();
    if (stage.redirections.input) {
      bool failed = false;
      input = OpenInputFile(*stage.redirections.input, console, failed);
      if (failed) return errorLevel;
    }

    std::unique_ptr<platform::ConsoleOutput> redirected;
    if (stage.redirections.output) {
      redirected = OpenOutput(*stage.redirections.output, stage.redirections.append, console);
      if (!redirected && !DeviceName(*stage.redirections.output)) return errorLevel;
    }
    // A stage whose output goes to a file gives the next one no text.
    std::optional<PipeOutput> toNextStage;
    if (!last && !redirected) toNextStage.emplace();
    platform::ConsoleOutput* out = redirected ? redirected.get() : toNextStage ? &*toNextStage : &console;

    errorLevel = runCommand(stage.command, *out, std::move(input), callMode);
    if (auto* file = dynamic_cast<FileOutput*>(redirected.get())) file->finish();
    if (redirected && !redirected->ok()) {
      const bool printer = dynamic_cast<PrinterOutput*>(redirected.get()) != nullptr;
      console.write(printer ? std::string(Message(Msg::PrinterWriteFault)) + "\r\n"
                            : platform::DosErrorMessage(platform::DosError::DiskFull) + "\r\n");
    }
    if (exitRequested || batchReplaced) break;
    if (last) break;
    if (!toNextStage) {
      piped = CommandInput();
    } else if (toNextStage->ok()) {
      piped = toNextStage->input();
    } else {
      // The text between the commands did not all arrive: the rest of the line is not run
      // on a part of it.
      console.write(std::string(Message(Msg::PipeFileError)) + "\r\n");
      return errorLevel;
    }
  }
  return errorLevel;
}

int Session::runCommand(std::string_view command, platform::ConsoleOutput& out, std::optional<CommandInput> input,
                        bool callMode) {
  CommandWords words = SplitCommandName(command, IsInternalName);
  if (words.name.empty()) return errorLevel;
  CommandRun run(*this, out, std::move(input));
  run.name = ToUpper(words.name);
  run.tail = words.tail;
  run.args = SplitArguments(words.tail);
  run.callMode = callMode;
  try {
    if (IsDriveOnly(words.name)) return ChangeDrive(run, run.name[0]);  // "C: garbage": the rest is ignored
    // The lookup order is the one command.h describes.
    const Command* command = FindCommand(run.name);
    if (command != nullptr && command->kind == CommandKind::Internal) return command->handler(run);
    const Command* external = FindExternalCommand(words.name);
    if (auto file = FindProgramFile(words.name, environment)) {
      if (file->extension == "BAT") {
        std::vector<std::string> parameters{words.name};
        for (std::string& p : SplitBatchParameters(words.tail)) parameters.push_back(std::move(p));
        return startBatch(file->host, std::move(parameters), callMode || batches.empty());
      }
      return RunProgram(run, file->host, true);
    }
    if (external != nullptr) {
      run.name = external->name;
      return external->handler(run);
    }
    if (auto host = FindHostProgram(words.name)) return RunProgram(run, *host, true);
    out.write(platform::DosErrorMessage(platform::DosError::BadCommand) + "\r\n");
    return errorLevel;
  } catch (const platform::ScriptEnded&) {
    throw;
  } catch (const platform::DosException& e) {
    out.write(platform::DosErrorMessage(e.error) + "\r\n");
  } catch (const std::bad_alloc&) {
    out.write(platform::DosErrorMessage(platform::DosError::InsufficientMemory) + "\r\n");
  } catch (...) {
    out.write(platform::DosErrorMessage(platform::DosError::GeneralFailure) + "\r\n");
  }
  return 1;
}

int Session::startBatch(const std::filesystem::path& host, std::vector<std::string> parameters, bool push) {
  if (!push) {
    // Chaining: the running batch file is replaced and never continues.
    batches.back() = BatchFrame{.host = host, .parameters = std::move(parameters)};
    batchReplaced = true;
    return errorLevel;
  }
  if (callDepth_ >= kMaxBatchNesting) {
    console.write(platform::DosErrorMessage(platform::DosError::InsufficientMemory) + "\r\n");
    return 1;
  }
  // The caller's echo state comes back when the batch file ends (CALL, the prompt).
  const bool callerEcho = echoOn;
  const size_t base = batches.size();
  batches.push_back(BatchFrame{.host = host, .parameters = std::move(parameters)});
  ++callDepth_;
  struct Unwind {
    Session& s;
    size_t base;
    ~Unwind() {
      if (s.batches.size() > base) s.batches.resize(base);
      --s.callDepth_;
    }
  } unwind{*this, base};
  runBatchFrames(base);
  batchReplaced = false;
  echoOn = callerEcho;
  return errorLevel;
}

std::optional<std::string> Session::nextBatchLine(BatchFrame& frame, bool& missing) {
  missing = false;
  // Looked up again for each line, as DOS does: the file may change while it runs. What
  // was read of it stands while the watch on its directory has seen no change to it.
  const platform::Drives& drives = platform::pcDrives();
  const std::optional<uint64_t> stamp = drives.changeStamp(frame.host);
  if (!frame.file || !stamp || stamp != frame.stamp) {
    frame.block.clear();
    if (!frame.file || !drives.stillNames(frame.host, frame.opened)) {
      platform::UniqueFd opened = drives.openFile(frame.host, O_RDONLY);
      if (!opened || ::fstat(opened.get(), &frame.opened) != 0) {
        frame.file.reset();
        missing = true;
        return std::nullopt;
      }
      frame.file = std::make_shared<const platform::UniqueFd>(std::move(opened));
    }
    // A file with other names may change through them, which no watch here sees.
    frame.stamp = frame.opened.st_nlink == 1 ? stamp : std::nullopt;
  }
  // The byte at `at`, from the block or a block read from there; EOF past the file's end.
  auto byteAt = [&frame](uint64_t at) -> int {
    if (at - frame.blockStart >= frame.block.size()) {
      constexpr size_t kBlockSize = 8192;
      frame.block.resize(kBlockSize);
      ssize_t n;
      do n = ::pread(frame.file->get(), frame.block.data(), kBlockSize, static_cast<off_t>(at));
      while (n < 0 && errno == EINTR);
      frame.block.resize(n > 0 ? static_cast<size_t>(n) : 0);
      frame.blockStart = at;
      if (n <= 0) return EOF;
    }
    return static_cast<unsigned char>(frame.block[at - frame.blockStart]);
  };
  std::string text;
  uint64_t at = frame.offset;
  int c;
  while ((c = byteAt(at)) != EOF) {
    if (c == 0x1A) break;  // Ctrl+Z ends a DOS text file
    ++at;
    if (c == '\n') break;
    if (c == '\r') {
      if (byteAt(at) == '\n') ++at;
      break;
    }
    // Overlong lines are cut as DOS cuts them; the rest is read past.
    if (text.size() < kMaxLineLength) text += static_cast<char>(c);
  }
  if (at == frame.offset) return std::nullopt;
  frame.offset = at;
  return text;
}

bool Session::gotoLabel(std::string_view label) {
  BatchFrame* frame = currentBatch();
  if (frame == nullptr) return false;
  std::string wanted = ToUpper(label).substr(0, 8);
  BatchFrame scan = *frame;
  scan.offset = 0;
  bool missing = false;
  while (auto line = nextBatchLine(scan, missing)) {
    std::string text = Trim(*line);
    if (text.empty() || text[0] != ':') continue;
    size_t end = text.find_first_of(" \t,;=", 1);
    std::string name = ToUpper(text.substr(1, end == std::string::npos ? std::string::npos : end - 1)).substr(0, 8);
    if (name == wanted) {
      *frame = std::move(scan);  // on from the line after the label, with what was read
      return true;
    }
  }
  return false;
}

bool Session::askTerminateBatch() {
  while (true) {
    console.write(Message(Msg::TerminateBatchJob));
    std::optional<std::string> key = readKey();
    clearBreak();
    if (!key) return true;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*key)[0])));
    if (c == 'Y' || c == 'N') {
      console.write(std::string(1, c) + "\r\n");
      return c == 'Y';
    }
    console.write("\r\n");
  }
}

void Session::runBatchFrames(size_t baseDepth) {
  while (batches.size() > baseDepth && !exitRequested) {
    BatchFrame& frame = batches.back();
    bool missing = false;
    std::optional<std::string> line = nextBatchLine(frame, missing);
    if (missing) {
      console.write(std::string(Message(Msg::BatchFileMissing)) + "\r\n");
      batches.pop_back();
      continue;
    }
    if (!line) {
      batches.pop_back();
      continue;
    }
    std::string text = std::move(*line);
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == ':') continue;  // blank lines and labels
    bool quiet = text[first] == '@';
    if (quiet) text.erase(0, first + 1);
    std::string expanded = ExpandVariables(text, environment, &frame.parameters);
    if (Trim(expanded).empty()) continue;
    if (echoOn && !quiet) console.write("\r\n" + promptText() + expanded + "\r\n");
    batchReplaced = false;
    runExpanded(expanded);
    batchReplaced = false;
    if (stopBatchOnBreak()) break;
  }
}

bool Session::stopBatchOnBreak() {
  if (!pollBreak()) return false;
  clearBreak();
  if (!askTerminateBatch()) return false;
  batches.clear();
  return true;
}

int Session::runBatch(const std::string& dosName, const std::vector<std::string>& args) {
  platform::ResolvedPath path = platform::pcDrives().resolve(dosName);
  std::filesystem::path host = path.host;
  if (path.error != platform::DosError::None || !path.exists) {
    std::optional<ProgramFile> file = FindProgramFile(dosName, environment);
    if (!file || file->extension != "BAT") {
      console.write(platform::DosErrorMessage(platform::DosError::BadCommand) + "\r\n");
      return errorLevel;
    }
    host = file->host;
  }
  std::vector<std::string> parameters{dosName};
  parameters.insert(parameters.end(), args.begin(), args.end());
  return startBatch(host, std::move(parameters), true);
}

void Session::showScreen() {
  if (!IsScreen(console)) return;
  if (platform::Display* display = platform::machine().display) display->present(platform::pcState());
}

// How long a site lets a user sit without a key before the login ends (0: for ever).
int64_t LogoutMs() {
  const platform::Site* site = platform::CurrentSite();
  return site ? static_cast<int64_t>(site->settings.lockdown.logoutMinutes) * 60000 : 0;
}

std::optional<std::string> Session::readKey() {
  if (consoleIsNul) return std::nullopt;  // CTTY NUL: the console gives no keys either
  // A login that has ended gives no more keys: the prompt and the batch files stop.
  if (platform::pcState().loginEnded) {
    exitRequested = true;
    return std::nullopt;
  }
  showScreen();
  // A command that reads after a break was seen on its output stops there.
  if (readingKeys_ == 0 && platform::pcState().breakRequested) return std::nullopt;
  platform::Keyboard* keyboard = platform::machine().keyboard;
  ++readingKeys_;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{readingKeys_};
  const int64_t logoutMs = LogoutMs();
  platform::Clock& clock = *platform::machine().clock;
  const int64_t logoutAt = clock.monotonicMs() + logoutMs;
  while (true) {
    if (keyboard->endOfInput()) return std::nullopt;
    int waitMs = platform::kWaitForever;
    if (logoutMs > 0) {
      const int64_t left = logoutAt - clock.monotonicMs();
      if (left <= 0) {
        // The site's logout time has passed without a key: the login ends here too.
        platform::pcState().loginEnded = 1;
        exitRequested = true;
        return std::nullopt;
      }
      waitMs = static_cast<int>(std::min<int64_t>(left, 60000));
    }
    std::optional<std::string> key = keyboard->readKey(waitMs);
    if (!key || key->empty()) continue;
    if (*key == "\x03") {
      platform::pcState().breakRequested = 1;
      console.write(std::string(Message(Msg::Break)) + "\r\n");
      breakEchoed = true;
      return std::nullopt;
    }
    return key;
  }
}

bool Session::pollBreak() {
  platform::PcState& state = platform::pcState();
  if (state.breakRequested) return true;
  platform::Keyboard* keyboard = platform::machine().keyboard;
  // Piped standard input is data, not a user at the keys: it is left to the commands.
  if (readingKeys_ > 0 || keyboard == nullptr ||
      dynamic_cast<platform::StreamKeyboard*>(keyboard) != nullptr)
    return false;
  ++readingKeys_;
  std::optional<std::string> key;
  try {
    key = keyboard->readKey(0);
  } catch (const platform::ScriptEnded&) {
    // A test script with no keys left: nobody pressed anything.
  }
  if (key && *key == "\x03") {
    state.breakRequested = 1;
    console.write(std::string(Message(Msg::Break)) + "\r\n");
    breakEchoed = true;
  } else if (key && !key->empty()) {
    keyboard->unread(std::move(*key));  // any other key stays typed ahead
  }
  --readingKeys_;
  return state.breakRequested != 0;
}

void BreakWatchingConsole::write(std::string_view cp437) {
  if (!session_.consoleIsNul) inner_.write(cp437);
  session_.pollBreak();
}

platform::ConsoleOutput& Underlying(platform::ConsoleOutput& out) {
  if (auto* watched = dynamic_cast<BreakWatchingConsole*>(&out)) return watched->inner();
  return out;
}

bool IsScreen(platform::ConsoleOutput& out) { return dynamic_cast<platform::ScreenConsole*>(&Underlying(out)) != nullptr; }

void Session::runInteractive() {
  // A site that keeps its users from the DOS prompt: the prompt ends as it would start.
  if (!platform::DosPromptAllowed()) return;
  // A program that started us may have left the cursor mid-line ("Enter EXIT to return
  // ..."): the first prompt starts on a line of its own, as after DOS's start-up banner.
  if (IsScreen(console) && platform::pcState().screen.cursorColumn != 0) console.write("\r\n");
  bool spaceBeforePrompt = false;
  while (!exitRequested) {
    consoleIsNul = false;  // a user at the prompt always sees it: CTTY NUL lasts for one line
    // ECHO OFF typed at the prompt hides the prompt itself until ECHO ON.
    ++readingKeys_;  // a Ctrl+C typed now belongs to the line being read, not to a command
    if (echoOn) console.write(spaceBeforePrompt ? "\r\n" + promptText() : promptText());
    --readingKeys_;
    clearBreak();
    std::optional<std::string> line = readLine(kMaxLineLength, true);
    clearBreak();
    if (!line) {
      if (platform::machine().keyboard->endOfInput()) break;
      spaceBeforePrompt = false;
      continue;
    }
    spaceBeforePrompt = !Trim(*line).empty();
    if (spaceBeforePrompt) runLine(*line);
  }
}

// --- CommandRun ---

platform::DosEnvironment& CommandRun::environment() { return session.environment; }
std::optional<std::string> CommandRun::readKey() { return session.readKey(); }
std::optional<std::string> CommandRun::readLine(size_t maxLength) { return session.readLine(maxLength, false); }
// With BREAK OFF, as on DOS, a command's disk steps see only a Ctrl+C its console output
// already noticed; BREAK ON looks at the keyboard at every step.
bool CommandRun::breakShown() const { return session.breakEchoed; }

void Session::clearBreak() {
  platform::pcState().breakRequested = 0;
  breakEchoed = false;
}

bool CommandRun::breakPressed() {
  return platform::pcState().breakChecking ? session.pollBreak() : platform::pcState().breakRequested != 0;
}

char CommandRun::criticalError(std::string_view what, bool writing, char drive) {
  platform::ConsoleOutput& screen = session.console;
  screen.write(Message(writing ? Msg::ErrorWritingDrive : Msg::ErrorReadingDrive, {what, std::string(1, drive)}) +
               "\r\n");
  while (true) {
    screen.write(Message(Msg::AbortRetryFail));
    std::optional<std::string> key = session.readKey();
    if (!key) {  // Ctrl+C, or no key can come: as Abort
      screen.write("\r\n");
      return 'A';
    }
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*key)[0])));
    if (c == 'A' || c == 'R' || c == 'F') {
      screen.write(std::string(1, c) + "\r\n");
      return c;
    }
    screen.write("\r\n");
  }
}

// --- Interpreter ---

struct Interpreter::Impl {
  Impl(platform::ConsoleOutput& console, platform::DosEnvironment environment)
      : session(console, std::move(environment)) {}
  Session session;
};

Interpreter::Interpreter(platform::ConsoleOutput& console, platform::DosEnvironment environment)
    : impl_(std::make_unique<Impl>(console, std::move(environment))) {}
Interpreter::~Interpreter() = default;

int Interpreter::runLine(std::string_view line) { return impl_->session.runLine(line); }
int Interpreter::runBatch(const std::string& dosName, const std::vector<std::string>& args) {
  return impl_->session.runBatch(dosName, args);
}
void Interpreter::runInteractive() { impl_->session.runInteractive(); }
platform::DosEnvironment& Interpreter::environment() { return impl_->session.environment; }
int Interpreter::errorLevel() const { return impl_->session.errorLevel; }
bool Interpreter::exitRequested() const { return impl_->session.exitRequested; }

}  // namespace vorn::interpreter
