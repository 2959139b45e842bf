#include "platform/terminal_display.h"

// Only this file sees terminfo: <term.h> defines macros with everyday names.
#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <term.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace vorn::platform {
namespace {

std::string Csi(const std::string& body) { return "\x1b[" + body; }

// Padding and delays ("$<5>") are terminfo's to carry out, through tputs: it sends the
// pad characters the terminal needs, or nothing where flow control makes them needless.
std::string* gPadded = nullptr;
// tputs passes its callback nothing but the character, so the target string has to be reached
// through a global; calls must not overlap.
int AppendPadded(int c) {
  gPadded->push_back(static_cast<char>(c));
  return c;
}
std::string Padded(const char* value) {
  std::string out;
  gPadded = &out;
  if (tputs(value, 1, AppendPadded) == ERR) out.clear();
  gPadded = nullptr;
  return out;
}

// The capability as given (padding marks still in), for tiparm.
std::string TerminfoFormat(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  // Null means the capability is absent, (char*)-1 that the name is no string capability; both
  // become an empty string.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string TerminfoString(const char* name) {
  const std::string format = TerminfoFormat(name);
  return format.empty() ? format : Padded(format.c_str());
}

std::string Param2(const std::string& format, int a, int b) {
  if (format.empty()) return {};
  char* value = tiparm(format.c_str(), a, b);
  // tiparm's result lies in storage that its next call may overwrite, so it is copied out at once.
  return value ? Padded(value) : std::string();
}

// NO_COLOR set to anything but the empty text: the user wants no colours.
bool NoColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value && *value;
}

// "UTF-8", "utf8", "UTF8" alike.
bool IsUtf8(std::string codeset) {
  std::erase_if(codeset, [](char c) { return c == '-' || c == '_'; });
  for (char& c : codeset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return codeset == "UTF8";
}

}  // namespace

TerminalCharset ChosenTerminalCharset() {
  if (const char* cp437 = std::getenv(kCp437Variable); cp437 && *cp437) return TerminalCharset::Cp437;
  // The user's locale, looked at without becoming this program's.
  std::string codeset;
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
  } else {
    // A locale this system does not have: the character set its name gives
    // ("en_US.UTF-8"), which is what the user's terminal shows.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (!name || !*name) continue;
      const std::string text = name;
      const size_t dot = text.find('.');
      if (dot != std::string::npos) codeset = text.substr(dot + 1, text.find('@', dot) - dot - 1);
      break;
    }
  }
  return IsUtf8(codeset) ? TerminalCharset::Utf8 : TerminalCharset::Ascii;
}

std::string TerminalShortcoming(int fd) {
  const std::string needed =
      "DOS VORN needs a terminal with cursor addressing (such as xterm, linux, screen or tmux) named by TERM";
  const char* term = std::getenv("TERM");
  if (!term || !*term) return needed + ", and TERM is not set";
  if (std::string_view(term) == "dumb") return needed + ", and TERM is dumb";
  int error = 0;
  // A terminal terminfo does not know gets xterm's sequences: most such are alike.
  if (setupterm(term, fd, &error) != OK) return {};
  if (TerminfoFormat("cup").empty()) return needed + ", and TERM=" + term + " has no cursor addressing";
  return {};
}

TerminalCapabilities TerminalCapabilities::Xterm() {
  TerminalCapabilities caps;
  caps.enterScreen = Csi("?1049h");
  caps.exitScreen = Csi("?1049l");
  caps.hideCursor = Csi("?25l");
  caps.showCursor = Csi("?25h");
  caps.resetAttributes = Csi("0m");
  caps.blink = Csi("5m");
  caps.bold = Csi("1m");
  caps.underline = Csi("4m");
  caps.reverse = Csi("7m");
  caps.clearScreen = Csi("H") + Csi("2J");
  caps.sixteenColours = true;
  // The title through OSC 2, the user's own kept on xterm's title stack.
  caps.titleStart = "\x1b]2;";
  caps.titleEnd = "\x07";
  caps.saveTitle = Csi("22;2t");
  caps.restoreTitle = Csi("23;2t");
  caps.moveTo.resize(kRows * kColumns);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      caps.moveTo[r * kColumns + c] = Csi(std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H");
  for (int i = 0; i < 8; ++i) {
    caps.foreground[i] = Csi(std::to_string(30 + i) + "m");
    caps.foreground[8 + i] = Csi(std::to_string(90 + i) + "m");
    caps.background[i] = Csi(std::to_string(40 + i) + "m");
  }
  return caps;
}

TerminalCapabilities TerminalCapabilities::FromTerminfo(int fd) {
  TerminalCapabilities caps = Xterm();
  caps.charset = ChosenTerminalCharset();
  caps.monochrome = NoColourWanted();
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return caps;
  auto take = [](std::string& field, const char* name) {
    if (std::string value = TerminfoString(name); !value.empty()) field = value;
  };
  take(caps.enterScreen, "smcup");
  take(caps.exitScreen, "rmcup");
  take(caps.hideCursor, "civis");
  take(caps.showCursor, "cnorm");
  take(caps.resetAttributes, "sgr0");
  take(caps.blink, "blink");
  take(caps.bold, "bold");
  take(caps.clearScreen, "clear");
  // The monochrome display's underline and reverse video only where the terminal has them.
  caps.underline = TerminfoString("smul");
  caps.reverse = TerminfoString("rev");
  // A title: the status line terminfo describes (tsl/fsl), else xterm's where the
  // terminal is one of its kind; none elsewhere (the Linux console, a serial line).
  const std::string tsl = TerminfoString("tsl"), fsl = TerminfoString("fsl");
  const char* termName = std::getenv("TERM");
  if (!tsl.empty() && !fsl.empty()) {
    caps.titleStart = tsl;
    caps.titleEnd = fsl;
    caps.saveTitle = caps.restoreTitle = "";
  } else if (!termName || std::string_view(termName).rfind("xterm", 0) != 0) {
    caps.titleStart = caps.titleEnd = caps.saveTitle = caps.restoreTitle = "";
  }
  if (std::string cup = TerminfoFormat("cup"); !cup.empty()) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (std::string at = Param2(cup, r, c); !at.empty()) caps.moveTo[r * kColumns + c] = at;
  }
  const int colours = tigetnum(const_cast<char*>("colors"));
  const std::string setaf = TerminfoFormat("setaf");
  const std::string setab = TerminfoFormat("setab");
  if (colours < 8 || setaf.empty() || setab.empty()) caps.monochrome = true;
  else {
    caps.sixteenColours = colours >= 16;
    for (int i = 0; i < 8; ++i) {
      caps.foreground[i] = Param2(setaf, i, 0);
      caps.background[i] = Param2(setab, i, 0);
      if (caps.sixteenColours) caps.foreground[8 + i] = Param2(setaf, 8 + i, 0);
    }
  }
  return caps;
}

std::string TerminalRestoreBytes(const TerminalCapabilities& caps) {
  if (caps.exitScreen.empty()) return {};  // a terminal used for keys only
  return kForeignModesOff + caps.resetAttributes + caps.showCursor + caps.exitScreen + caps.restoreTitle;
}

}  // namespace vorn::platform
