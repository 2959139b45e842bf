#include "platform/foreign_program_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::platform {
namespace {

TEST(AlternateScreenFilter, RemovesOnlyTheScreenSwitches) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"plain text\r\n", "plain text\r\n"},
      {"a\x1b[?1049hb\x1b[?1049lc", "abc"},
      {"\x1b[?1047h\x1b[?1047l\x1b[?47h\x1b[?47l", ""},
      // Other private modes and other sequences pass unchanged.
      {"\x1b[?25l\x1b[?1h\x1b[?2004h", "\x1b[?25l\x1b[?1h\x1b[?2004h"},
      {"\x1b[1;25r\x1b[31mred\x1b[0m\x1b[2J", "\x1b[1;25r\x1b[31mred\x1b[0m\x1b[2J"},
      {"\x1b[?1048h\x1b[?10490h\x1b[?104h", "\x1b[?1048h\x1b[?10490h\x1b[?104h"},
      {"\x1b[?1049r\x1b]0;title\x07\x1b" "7", "\x1b[?1049r\x1b]0;title\x07\x1b" "7"},
      // A switch sharing its sequence with other modes: the others are kept.
      {"\x1b[?1;1049h", "\x1b[?1h"},
      {"\x1b[?1049;25;47l", "\x1b[?25l"},
      {"\x1b[?;h", "\x1b[?;h"},
      // An escape interrupting a sequence starts a new one.
      {"\x1b[?10\x1b[?1049hx", "\x1b[?10x"},
      {"\x1b\x1b[?47hy", "\x1by"},
  };
  for (const Case& c : cases) {
    AlternateScreenFilter filter;
    EXPECT_EQ(filter.feed(c.input), c.expected) << c.input;
  }
}

TEST(AlternateScreenFilter, SequencesSplitAcrossReadsAreStillRecognised) {
  const std::string stream = "top\x1b[?1049h\x1b[?25lfull screen\x1b[?1;1049l\x1b[31mend";
  const std::string expected = "top\x1b[?25lfull screen\x1b[?1l\x1b[31mend";
  // Every way of cutting the stream in two, and byte by byte.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    AlternateScreenFilter filter;
    std::string out = filter.feed(stream.substr(0, cut));
    out += filter.feed(stream.substr(cut));
    EXPECT_EQ(out, expected) << "cut at " << cut;
  }
  AlternateScreenFilter filter;
  std::string out;
  for (char c : stream) out += filter.feed(std::string(1, c));
  EXPECT_EQ(out, expected);
}

TEST(AlternateScreenFilter, AnOverlongParameterListPassesUnchanged) {
  AlternateScreenFilter filter;
  const std::string longSequence = "\x1b[?" + std::string(100, '1') + "h";
  EXPECT_EQ(filter.feed(longSequence + "\x1b[?47h"), longSequence);
}

}  // namespace
}  // namespace vorn::platform
