#include "platform/key_decoder.h"

#include <cstdlib>
#include <optional>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace vorn::platform {
namespace {

constexpr char kEsc = 0x1b;
constexpr size_t kLongestSequence = 32;  // longer "sequences" are garbage

// The keys that arrive as sequences, with their PC scan codes plain, with Shift, with
// Ctrl and with Alt (0: the PC has no code for that combination).
enum NamedKey { kUp, kDown, kRight, kLeft, kHome, kEnd, kIns, kDel, kPgUp, kPgDn, kF1 };
struct ScanCodes {
  int plain, shift, ctrl, alt;
};
// F1 to F10: each form of F2 to F10 follows F1's in steps of one.
constexpr ScanCodes FunctionKey(int n) {
  return {scan::kF1 + n, scan::kShiftF1 + n, scan::kCtrlF1 + n, scan::kAltF1 + n};
}
constexpr ScanCodes kNamedKeys[] = {
    {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns},
    {scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel},
    {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
    {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
    FunctionKey(0), FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4),
    FunctionKey(5), FunctionKey(6), FunctionKey(7), FunctionKey(8), FunctionKey(9),
    {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12},
};
constexpr int kNamedKeyCount = sizeof kNamedKeys / sizeof kNamedKeys[0];

// PC scan codes of the letter keys, a to z.
constexpr int kLetterScanCodes[26] = {
    scan::kAltA, scan::kAltB, scan::kAltC, scan::kAltD, scan::kAltE, scan::kAltF, scan::kAltG,
    scan::kAltH, scan::kAltI, scan::kAltJ, scan::kAltK, scan::kAltL, scan::kAltM, scan::kAltN,
    scan::kAltO, scan::kAltP, scan::kAltQ, scan::kAltR, scan::kAltS, scan::kAltT, scan::kAltU,
    scan::kAltV, scan::kAltW, scan::kAltX, scan::kAltY, scan::kAltZ};

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4).
void EmitNamed(int key, int modifierParam, bool alt, std::vector<std::string>& out) {
  if (key < 0 || key >= kNamedKeyCount) return;
  int mods = modifierParam > 1 ? modifierParam - 1 : 0;
  const ScanCodes& codes = kNamedKeys[key];
  int scan = (mods & 4) ? codes.ctrl : (alt || (mods & 2)) ? codes.alt : (mods & 1) ? codes.shift : codes.plain;
  if (scan != 0) out.push_back(ExtendedKey(scan));
}

std::optional<int> AltScanCode(unsigned char c) {
  if (c >= 'a' && c <= 'z') return kLetterScanCodes[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScanCodes[c - 'A'];
  if (c >= '1' && c <= '9') return scan::kAlt1 + (c - '1');
  if (c == '0') return scan::kAlt0;
  if (c == '-') return scan::kAltMinus;
  if (c == '=') return scan::kAltEquals;
  return std::nullopt;
}

// Splits "1;5" into numbers (an empty field is 0; "?" and other markers make it invalid).
std::optional<std::vector<int>> ParseParameters(std::string_view text) {
  std::vector<int> values{0};
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (values.back() < 10000) values.back() = values.back() * 10 + (c - '0');
    } else if (c == ';') {
      values.push_back(0);
    } else {
      return std::nullopt;
    }
  }
  return values;
}

int TildeKey(int code) {
  switch (code) {
    case 1: case 7: return kHome;
    case 4: case 8: return kEnd;
    case 2: return kIns;
    case 3: return kDel;
    case 5: return kPgUp;
    case 6: return kPgDn;
    default: break;
  }
  if (code >= 11 && code <= 15) return kF1 + (code - 11);
  if (code >= 17 && code <= 21) return kF1 + 5 + (code - 17);
  if (code == 23) return kF1 + 10;
  if (code == 24) return kF1 + 11;
  return -1;
}

// Final byte of CSI or SS3 naming a key without parameters (arrows, Home, End, F1-F4).
int LetterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    default: return -1;
  }
}

}  // namespace

int KeyDecoder::EscDelayFromEnvironment() {
  if (const char* text = std::getenv("ESCDELAY"); text && *text) {
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    if (end && *end == '\0' && ms >= 0 && ms <= 10000) return static_cast<int>(ms);
  }
  return 10;
}

KeyDecoder::KeyDecoder(int escDelayMs) : escDelayMs_(escDelayMs < 0 ? 0 : escDelayMs) {}

std::vector<std::string> KeyDecoder::feed(std::string_view bytes, int64_t nowMs) {
  std::vector<std::string> out;
  // What was held before these bytes and has waited long enough stands alone.
  if (pending() && nowMs >= deadlineMs()) decodeHeld(out, true);
  if (bytes.empty()) return out;
  held_.append(bytes);
  lastByteMs_ = nowMs;
  decodeHeld(out, false);
  return out;
}

std::vector<std::string> KeyDecoder::feedContinuation(std::string_view bytes) {
  std::vector<std::string> out;
  held_.append(bytes);
  decodeHeld(out, false);
  return out;
}

std::vector<std::string> KeyDecoder::flush(int64_t nowMs) {
  std::vector<std::string> out;
  if (pending() && nowMs >= deadlineMs()) decodeHeld(out, true);
  return out;
}

void KeyDecoder::decodeHeld(std::vector<std::string>& out, bool timedOut) {
  while (!held_.empty()) {
    size_t used = 0;
    if (decodeOne(out, used, timedOut) == Parse::NeedMore) {
      // An unfinished sequence that can no longer be completed is dropped whole.
      if (timedOut) held_.clear();
      return;
    }
    held_.erase(0, used);
  }
}

KeyDecoder::Parse KeyDecoder::decodeOne(std::vector<std::string>& out, size_t& used, bool timedOut) {
  const unsigned char c = static_cast<unsigned char>(held_[0]);
  if (skippingSequence_) {
    used = 0;
    while (used < held_.size()) {
      const unsigned char b = static_cast<unsigned char>(held_[used]);
      if (b >= 0x20 && b <= 0x3f) {
        ++used;
        continue;
      }
      if (b >= 0x40 && b <= 0x7e) ++used;
      skippingSequence_ = false;
      break;
    }
    return Parse::Complete;
  }
  if (c == kEsc) {
    lastWasCr_ = false;
    return decodeEscape(out, used, timedOut);
  }
  if (c >= 0x80) {
    lastWasCr_ = false;
    return decodeUtf8(out, used);
  }
  used = 1;
  const bool afterCr = lastWasCr_;
  lastWasCr_ = (c == '\r');
  switch (c) {
    case '\r': out.emplace_back("\r"); break;
    case '\n': if (!afterCr) out.emplace_back("\r"); break;
    case 127: case 8: out.emplace_back("\b"); break;
    case 0: out.push_back(ExtendedKey(scan::kCtrlAt)); break;  // as the PC gives it
    default: out.emplace_back(1, static_cast<char>(c)); break;
  }
  return Parse::Complete;
}

KeyDecoder::Parse KeyDecoder::decodeEscape(std::vector<std::string>& out, size_t& used, bool timedOut) {
  auto loneEsc = [&] {
    out.emplace_back(1, kEsc);
    used = 1;
    return Parse::Complete;
  };
  if (held_.size() == 1) return timedOut ? loneEsc() : Parse::NeedMore;
  const unsigned char next = static_cast<unsigned char>(held_[1]);
  if (next == '[') return decodeCsi(2, false, out, used);
  if (next == 'O') {
    if (held_.size() == 2) {
      if (!timedOut) return Parse::NeedMore;
      out.push_back(ExtendedKey(scan::kAltO));  // Alt+Shift+O
      used = 2;
      return Parse::Complete;
    }
    return decodeSs3(2, false, out, used);
  }
  if (next == kEsc) {
    // ESC ESC before a sequence is Alt with that key; otherwise the first Esc is alone.
    if (held_.size() == 2) return timedOut ? loneEsc() : Parse::NeedMore;
    const unsigned char third = static_cast<unsigned char>(held_[2]);
    if (third == '[') return decodeCsi(3, true, out, used);
    if (third == 'O' && held_.size() > 3) return decodeSs3(3, true, out, used);
    if (third == 'O' && !timedOut) return Parse::NeedMore;
    return loneEsc();
  }
  if (next >= 0x20 && next < 0x7f) {
    // Alt with a printable key; the ones the PC has no code for are dropped.
    if (auto scan = AltScanCode(next)) out.push_back(ExtendedKey(*scan));
    used = 2;
    return Parse::Complete;
  }
  // Esc followed by a control key or a non-ASCII byte: two keys typed quickly.
  return loneEsc();
}

KeyDecoder::Parse KeyDecoder::decodeCsi(size_t start, bool alt, std::vector<std::string>& out, size_t& used) {
  // The Linux console's F1 to F5: CSI [ A to CSI [ E.
  if (start < held_.size() && held_[start] == '[') {
    if (start + 1 >= held_.size()) return Parse::NeedMore;
    char final = held_[start + 1];
    if (final >= 'A' && final <= 'E') EmitNamed(kF1 + (final - 'A'), 1, alt, out);
    used = start + 2;
    return Parse::Complete;
  }
  size_t i = start;
  while (i < held_.size()) {
    unsigned char b = static_cast<unsigned char>(held_[i]);
    if (b >= 0x40 && b <= 0x7e) break;        // final byte
    if (b < 0x20 || b >= 0x7f) {              // not part of any sequence: drop what came
      used = i;
      return Parse::Complete;
    }
    if (i - start >= kLongestSequence) {  // garbage: skip it up to its final byte
      used = i;
      skippingSequence_ = true;
      return Parse::Complete;
    }
    ++i;
  }
  if (i >= held_.size()) return Parse::NeedMore;
  used = i + 1;
  const char final = held_[i];
  std::string_view body(held_.data() + start, i - start);
  // The kitty keyboard protocol reports the Caps Lock key itself as CSI 57358 u (with
  // ";modifiers:event" after it; event 3 is the release).
  if (final == 'u' && body.substr(0, 5) == "57358" && (body.size() == 5 || body[5] == ';')) {
    if (body.substr(body.size() >= 2 ? body.size() - 2 : 0) != ":3") out.push_back(ExtendedKey(scan::kCapsLock));
    return Parse::Complete;
  }
  auto params = ParseParameters(body);
  if (!params) return Parse::Complete;  // private or intermediate forms: not keys
  int first = (*params)[0];
  int modifier = params->size() > 1 ? (*params)[1] : 1;
  if (final == '~') {
    EmitNamed(TildeKey(first), modifier, alt, out);
  } else if (final == 'Z') {
    out.push_back(ExtendedKey(scan::kShiftTab));
  } else {
    EmitNamed(LetterKey(final), modifier, alt, out);
  }
  return Parse::Complete;
}

KeyDecoder::Parse KeyDecoder::decodeSs3(size_t start, bool alt, std::vector<std::string>& out, size_t& used) {
  size_t i = start;
  // Some terminals put a modifier between SS3 and the final byte ("ESC O 5 P").
  while (i < held_.size() && ((held_[i] >= '0' && held_[i] <= '9') || held_[i] == ';')) {
    if (i - start >= kLongestSequence) {
      used = i;
      skippingSequence_ = true;
      return Parse::Complete;
    }
    ++i;
  }
  if (i >= held_.size()) return Parse::NeedMore;
  const unsigned char final = static_cast<unsigned char>(held_[i]);
  if (final < 0x40 || final > 0x7e) {
    used = i;
    return Parse::Complete;
  }
  used = i + 1;
  auto params = ParseParameters(std::string_view(held_.data() + start, i - start));
  int modifier = 1;
  if (params) modifier = params->size() > 1 ? (*params)[1] : ((*params)[0] > 0 ? (*params)[0] : 1);
  if (int key = LetterKey(static_cast<char>(final)); key >= 0) {
    EmitNamed(key, modifier, alt, out);
    return Parse::Complete;
  }
  // The keypad in application mode.
  static constexpr std::string_view kKeypad = "jklmnopqrstuvwxy";
  static constexpr std::string_view kKeypadChars = "*+,-./0123456789";
  if (final == 'M') {
    out.emplace_back("\r");
  } else if (final == 'X') {
    out.emplace_back("=");
  } else if (auto at = kKeypad.find(static_cast<char>(final)); at != std::string_view::npos) {
    out.emplace_back(1, kKeypadChars[at]);
  }
  return Parse::Complete;
}

KeyDecoder::Parse KeyDecoder::decodeUtf8(std::vector<std::string>& out, size_t& used) {
  const unsigned char lead = static_cast<unsigned char>(held_[0]);
  size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
  if (length == 0) {  // a stray continuation byte or an invalid lead
    used = 1;
    return Parse::Complete;
  }
  char32_t cp = lead & (0x7f >> length);
  for (size_t k = 1; k < length; ++k) {
    if (k >= held_.size()) return Parse::NeedMore;
    const unsigned char b = static_cast<unsigned char>(held_[k]);
    if ((b & 0xc0) != 0x80) {  // broken character: drop its lead, decode the rest anew
      used = 1;
      return Parse::Complete;
    }
    cp = (cp << 6) | (b & 0x3f);
  }
  used = length;
  // Only glyphs of the upper half: a character shown as a control code (a smiley
  // is CP437 byte 1) must not arrive as Ctrl+A or Ctrl+C.
  if (auto byte = UnicodeToCp437(cp); byte && *byte >= 0x80) out.emplace_back(1, static_cast<char>(*byte));
  return Parse::Complete;
}

}  // namespace vorn::platform
