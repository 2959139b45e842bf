// DOS's buffered line input: the template keys (F1 and Right copy one character of the
// last line, F2 and a character copy up to that character, F3 the rest, F4 and a
// character skip up to it, Del skips one, Ins inserts typed characters before the rest of
// the template, F5 makes the line typed the template), Backspace and Left, Esc to start
// over, Up and Down for the lines entered before, Ctrl+C to give up.
#include <algorithm>

#include "interpreter/session.h"
#include "platform/machine.h"
#include "platform/pc_state.h"

namespace vorn::interpreter {
using namespace platform::scan;

namespace {

// One line being typed: its characters, where in the template the next copy comes from,
// whether Ins is on, and which earlier line Up and Down have shown.
class LineEdit {
 public:
  LineEdit(Session& session, size_t maxLength, bool withHistory)
      : session_(session), maxLength_(maxLength), withHistory_(withHistory), historyPos_(session.history.size()) {}

  // An extended key, by its scan code; false when the line is given up (Ctrl+C).
  bool extendedKey(int scan) {
    if (scan != kIns) inserting_ = false;
    switch (scan) {
      case kF1:
      case kRight: copyOne(); return true;
      case kF2:
      case kF4: return copyOrSkipUpToNextKey(scan == kF4);
      case kF3: copyFromTemplate(templateLine().size()); return true;
      case kDel: skipTemplate(); return true;
      case kIns: inserting_ = !inserting_; return true;
      case kF5: makeTemplate(); return true;
      case kLeft: eraseLast(); return true;
      case kF6: append(0x1A, false); return true;
      case kUp:
      case kDown: recallHistory(scan); return true;
      default: return true;
    }
  }

  // A character key; true when it ends the line (Enter).
  bool character(char c) {
    if (c == '\r' || c == '\n') return true;
    if (c == '\b' || c == 0x7F) {
      eraseLast();
    } else if (c == 0x1B) {
      startOver();
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == 0x1A) {
      append(c, false);
    }
    return false;
  }

  // Enter: the line is echoed to its end, becomes the template and joins the history.
  std::string enter() {
    session_.console.write("\r\n");
    templateLine() = line_;
    if (withHistory_ && !Trim(line_).empty()) session_.history.push_back(line_);
    return line_;
  }

 private:
  std::string& templateLine() { return session_.templateLine; }

  void append(char c, bool fromTemplate) {
    if (line_.size() >= maxLength_) {
      if (platform::machine().speaker) platform::machine().speaker->errorSignal();
      return;
    }
    line_ += c;
    session_.console.write(c == 0x1A ? std::string("^Z") : std::string(1, c));
    if (fromTemplate || !inserting_) ++templatePos_;
  }

  // F1 and Right: the template's next character (a full line beeps).
  void copyOne() {
    if (templatePos_ < templateLine().size()) append(templateLine()[templatePos_], true);
  }

  // F3 and F2: the template's characters up to (not including) `end`, as many as fit.
  void copyFromTemplate(size_t end) {
    end = std::min(end, templateLine().size());
    while (templatePos_ < end && line_.size() < maxLength_) append(templateLine()[templatePos_], true);
  }

  // F2 and F4 take the next key: the template's next such character, after the current one.
  bool copyOrSkipUpToNextKey(bool skip) {
    std::optional<std::string> key = session_.readKey();
    if (!key) return false;  // Ctrl+C
    if (key->size() != 1 || templatePos_ >= templateLine().size()) return true;
    const size_t at = templateLine().find((*key)[0], templatePos_ + 1);
    if (at == std::string::npos) return true;
    if (skip)
      templatePos_ = at;
    else
      copyFromTemplate(at);
    return true;
  }

  // Del: one character of the template is passed over.
  void skipTemplate() {
    if (templatePos_ < templateLine().size()) ++templatePos_;
  }

  // F5: the line typed becomes the template; it is not run, and editing starts afresh.
  void makeTemplate() {
    session_.console.write("@\r\n");
    templateLine() = line_;
    line_.clear();
    templatePos_ = 0;
  }

  // Backspace and Left: the last character goes, and the template steps back with it.
  void eraseLast() {
    if (line_.empty()) return;
    line_.pop_back();
    session_.console.write("\b \b");
    if (templatePos_ > 0) --templatePos_;
  }

  // Esc: the line is given up where it stands and typing starts again below it.
  void startOver() {
    session_.console.write("\\\r\n");
    line_.clear();
    templatePos_ = 0;
    inserting_ = false;
  }

  // Up and Down: an earlier line in place of the one typed. historyPos_ == history.size()
  // means no earlier line is shown: Down from there, or from the newest line, leaves the
  // line as it is.
  void recallHistory(int scan) {
    const std::vector<std::string>& history = session_.history;
    if (!withHistory_ || history.empty()) return;
    if (scan == kUp && historyPos_ > 0) --historyPos_;
    if (scan == kDown) {
      if (historyPos_ + 1 >= history.size()) return;
      ++historyPos_;
    }
    while (!line_.empty()) {
      line_.pop_back();
      session_.console.write("\b \b");
    }
    for (char c : history[historyPos_].substr(0, maxLength_)) append(c, true);
    templatePos_ = line_.size();
  }

  Session& session_;
  const size_t maxLength_;
  const bool withHistory_;
  std::string line_;
  size_t templatePos_ = 0;
  size_t historyPos_;
  bool inserting_ = false;  // Ins: typed characters leave the template where it is
};

}  // namespace

std::optional<std::string> Session::readLine(size_t maxLength, bool withHistory) {
  if (platform::pcState().breakRequested) return std::nullopt;
  // The echo of typed keys is no place to look for Ctrl+C: readKey takes it.
  ++readingKeys_;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{readingKeys_};
  LineEdit edit(*this, maxLength, withHistory);
  while (true) {
    std::optional<std::string> key = readKey();
    if (!key) return std::nullopt;
    if (key->size() == 2 && (*key)[0] == '\0') {
      if (!edit.extendedKey(static_cast<unsigned char>((*key)[1]))) return std::nullopt;
    } else if (edit.character((*key)[0])) {
      return edit.enter();
    }
  }
}

}  // namespace vorn::interpreter
