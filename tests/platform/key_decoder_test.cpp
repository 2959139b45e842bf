/*
 * Checks how terminal bytes turn into the key strings a DOS program expects, first in the decoder
 * alone and then in the keyboards that read a file descriptor. The decoder receives its time as an
 * argument, so the tests can place bytes before or after the Esc delay without sleeping. Bytes go
 * in through feed(), which returns the finished keys, and flush() settles what is still open once
 * its deadline has passed. The keyboard tests send bytes through a pipe and also cover Caps Lock,
 * Ctrl-C and the end of input.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace vorn::platform {
namespace {

using Keys = std::vector<std::string>;

// Keeps the tables short: plain characters are written as strings, extended keys by their scan
// code.
std::string X(int scan) { return ExtendedKey(scan); }

// Feeds everything at time 0 and then lets the Esc delay pass.
Keys DecodeAll(std::string_view bytes) {
  // The delay is 10 ms, so the flush at 1000 lies far past any deadline and must leave nothing
  // pending. Keys from both calls are joined in order. EXPECT is used because ASSERT cannot appear
  // in a function that returns a value.
  KeyDecoder d(10);
  Keys keys = d.feed(bytes, 0);
  Keys rest = d.flush(1000);
  keys.insert(keys.end(), rest.begin(), rest.end());
  EXPECT_FALSE(d.pending());
  return keys;
}

// The bytes are a std::string rather than a C string so that a case can contain a NUL, as the
// ctrl-@ one does.
struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesBytesIntoPcKeys) {
  EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().keys) << GetParam().name;
}

// In the modified sequences the parameter 2 is Shift, 3 is Alt and 5 is Ctrl, so Home changes from
// scan code 71 to 119 with Ctrl. In "\r\n\n" the first line feed belongs to the carriage return
// and the second is a key of its own, which makes two Enters. Literals such as "\x1b" "A" are
// split because a hex escape would otherwise take the following hex digit as part of itself.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTable,
    ::testing::Values(
        Case{"plain text", "aZ 9", {"a", "Z", " ", "9"}},
        Case{"enter cr, lf, crlf once", "\r\n\n", {"\r", "\r"}},
        Case{"backspace 127 and 8, tab", "\x7f\b\t", {"\b", "\b", "\t"}},
        Case{"ctrl letters stay control codes", "\x01\x03", {"\x01", "\x03"}},
        Case{"csi arrows home end", "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F",
             {X(72), X(80), X(77), X(75), X(71), X(79)}},
        Case{"ss3 arrows and F1-F4", "\x1bOA\x1bOD\x1bOP\x1bOQ\x1bOR\x1bOS\x1bOH\x1bOF",
             {X(72), X(75), X(59), X(60), X(61), X(62), X(71), X(79)}},
        Case{"tilde keys", "\x1b[1~\x1b[7~\x1b[4~\x1b[8~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
             {X(71), X(71), X(79), X(79), X(82), X(83), X(73), X(81)}},
        Case{"function keys F1-F12 by tilde",
             "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
             {X(59), X(63), X(64), X(68), X(133), X(134)}},
        Case{"linux console F1-F5", "\x1b[[A\x1b[[E", {X(59), X(63)}},
        Case{"ctrl modifiers", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~\x1b[1;5D\x1b[1;5C",
             {X(119), X(117), X(132), X(118), X(115), X(116)}},
        Case{"shift and alt modifiers", "\x1b[1;2P\x1b[1;3A\x1b[15;2~", {X(84), X(152), X(88)}},
        Case{"alt letters either case", "\x1bq\x1bM\x1bz\x1b" "A", {X(16), X(50), X(44), X(30)}},
        Case{"alt digits", "\x1b" "1\x1b" "9\x1b" "0", {X(120), X(128), X(129)}},
        Case{"esc esc prefix is alt", "\x1b\x1b[A\x1b\x1bOP", {X(152), X(104)}},
        Case{"kitty caps lock key, press and release", "\x1b[57358u\x1b[57358;65:3u\x1b[57358;1:1u",
             {X(58), X(58)}},
        Case{"lone esc at the end", "\x1b", {"\x1b"}},
        Case{"two lone escs", "\x1b\x1b", {"\x1b", "\x1b"}},
        Case{"esc then alt letter", "\x1b\x1bx", {"\x1b", X(45)}},
        Case{"esc before enter is two keys", "\x1b\r", {"\x1b", "\r"}},
        Case{"utf-8 with cp437 glyph", "\xc3\xa9\xe2\x96\x91\xc3\x87", {"\x82", "\xb0", "\x80"}},
        Case{"utf-8 without glyph dropped", "a\xe2\x82\xac" "b\xf0\x9f\x98\x80", {"a", "b"}},
        Case{"utf-8 glyph of a control code dropped", "\xe2\x98\xba\xe2\x8c\x82", {}},
        Case{"invalid utf-8 dropped", "\xff\x80x\xc3y", {"x", "y"}},
        Case{"unknown csi dropped whole", "\x1b[?25hq\x1b[200~\x1b[<0;3;4M\x1b[I", {"q"}},
        Case{"csi cut by a control byte", "\x1b[12\rz", {"\r", "z"}},
        Case{"unfinished csi at the end dropped", "k\x1b[1;5", {"k"}},
        Case{"overlong sequence dropped", "\x1b[" + std::string(40, '1') + "~a", {"a"}},
        Case{"overlong ss3 dropped", "\x1bO" + std::string(40, '2') + "Pb", {"b"}},
        Case{"application keypad", "\x1bOM\x1bOq\x1bOk", {"\r", "1", "+"}},
        Case{"shift tab and ctrl-@", std::string("\x1b[Z") + '\0', {X(15), X(3)}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so everything else
      // becomes an underscore. Two case names must not end up equal after that.
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The sequence is Ctrl+Home followed by a two-byte character, cut at each of its seven inner
// positions. The second part arrives at 5 ms, inside the delay of 10, so a cut right after Esc
// must not yield a separate Esc key.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  const std::string seq = "\x1b[1;5H\xc3\xa9";
  for (size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d(10);
    Keys keys = d.feed(seq.substr(0, cut), 0);
    Keys more = d.feed(seq.substr(cut), 5);
    keys.insert(keys.end(), more.begin(), more.end());
    EXPECT_EQ(keys, (Keys{X(119), "\x82"})) << "cut at " << cut;
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelayOnly) {
  KeyDecoder d(10);
  EXPECT_TRUE(d.feed("\x1b", 100).empty());
  EXPECT_TRUE(d.pending());
  // The deadline is the arrival time plus the delay, 100 + 10. It is inclusive: flush(109) returns
  // nothing, flush(110) returns the key.
  EXPECT_EQ(d.deadlineMs(), 110);
  EXPECT_TRUE(d.flush(109).empty());
  EXPECT_EQ(d.flush(110), Keys{"\x1b"});
  EXPECT_FALSE(d.pending());
}

// The same two inputs differ in timing alone: x after 5 ms makes Alt+X, scan code 45, while x
// after 50 ms makes two keys.
TEST(KeyDecoder, LetterWithinDelayIsAltLetterAfterItIsEscAndLetter) {
  KeyDecoder quick(10);
  EXPECT_TRUE(quick.feed("\x1b", 0).empty());
  EXPECT_EQ(quick.feed("x", 5), Keys{X(45)});

  // No flush in between: the late letter still finds the Esc resolved first.
  KeyDecoder slow(10);
  EXPECT_TRUE(slow.feed("\x1b", 0).empty());
  EXPECT_EQ(slow.feed("x", 50), (Keys{"\x1b", "x"}));
}

// A value that is not a number gives the same default of 10 as an unset variable. The variable is
// removed at the end so that the values set here do not reach later tests in the process.
TEST(KeyDecoder, EscDelayComesFromTheEnvironment) {
  ::setenv("ESCDELAY", "25", 1);
  EXPECT_EQ(KeyDecoder::EscDelayFromEnvironment(), 25);
  ::setenv("ESCDELAY", "soon", 1);
  EXPECT_EQ(KeyDecoder::EscDelayFromEnvironment(), 10);
  ::unsetenv("ESCDELAY");
  EXPECT_EQ(KeyDecoder::EscDelayFromEnvironment(), 10);
}

// These are the first two bytes of a three-byte character. On timeout they are dropped without
// producing a key, and the decoder must then accept ordinary text again.
TEST(KeyDecoder, UnfinishedUtf8TimesOutWithoutStrayBytes) {
  KeyDecoder d(10);
  EXPECT_TRUE(d.feed("\xe2\x96", 0).empty());
  EXPECT_TRUE(d.flush(20).empty());
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.feed("a", 30), Keys{"a"});
}

}  // namespace
}  // namespace vorn::platform

// The keyboards over a file descriptor, fed through a pipe.
#include <unistd.h>

#include "platform/pc_state.h"
#include "platform/terminal_keyboard.h"

namespace vorn::platform {
namespace {

// Owns both ends of a pipe. The write end can be closed early to signal the end of input; -1 then
// marks it as closed so that the destructor does not close the number a second time.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void send(std::string_view bytes) { EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void close() { ::close(fds[1]), fds[1] = -1; }
  int fds[2];
};

TEST(TerminalKeyboard, DecodesCapsLockCtrlCLoneEscAndEnd) {
  PcState& state = pcState();
  // The state is shared by the whole process, so it is reset on entry and again at the end to keep
  // flags from leaking between tests.
  ResetPcState(state);
  Pipe pipe;
  // Created after the pipe and therefore destroyed before it, while the descriptor is still open.
  TerminalKeyboard keyboard(pipe.fds[0]);
  EXPECT_EQ(keyboard.readKey(0), std::nullopt);

  state.keyboardFlags = 0x40;  // Caps Lock on
  EXPECT_EQ(state.breakRequested, 0);
  pipe.send("a\x1b[A\x03");
  // Caps Lock is applied by the keyboard, turning the received a into A. This first read may wait;
  // the next two ask with no wait, because all three keys were sent together.
  EXPECT_EQ(keyboard.readKey(100), "A");
  EXPECT_EQ(keyboard.readKey(0), ExtendedKey(72));
  EXPECT_EQ(keyboard.readKey(0), "\x03");
  EXPECT_EQ(state.breakRequested, 0);  // a key: the program that reads it decides
  state.keyboardFlags = 0;

  // A lone Esc comes even to a caller that does not wait.
  pipe.send("\x1b");
  EXPECT_EQ(keyboard.readKey(0), "\x1b");

  pipe.send("z");
  pipe.close();
  // Closing the pipe is not yet the end while z is unread. The end is reported once the remaining
  // key has been taken and a further read has found nothing.
  EXPECT_FALSE(keyboard.endOfInput());
  EXPECT_EQ(keyboard.readKey(100), "z");
  EXPECT_EQ(keyboard.readKey(100), std::nullopt);
  EXPECT_TRUE(keyboard.endOfInput());
  ResetPcState(state);
}

// No escape decoding is expected here: a line feed, alone or after a carriage return, comes out as
// a single Enter.
TEST(StreamKeyboard, BytesAreKeysLineEndsAreEnterAndTheEndDoesNotWait) {
  Pipe pipe;
  StreamKeyboard keyboard(pipe.fds[0]);
  pipe.send("a\nb\r\nc");
  pipe.close();
  std::vector<std::string> keys;
  while (auto key = keyboard.readKey(1000)) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "\r", "b", "\r", "c"}));
  EXPECT_TRUE(keyboard.endOfInput());
  EXPECT_EQ(keyboard.readKey(60000), std::nullopt);  // returns at once, or the test hangs
}

}  // namespace
}  // namespace vorn::platform
