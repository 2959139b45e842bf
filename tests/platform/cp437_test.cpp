// Code page 437 to and from UTF-8, whole and a block at a time.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::platform {
namespace {

TEST(Cp437, TextBecomesUtf8WithPlainRunsAndGlyphsInPlace) {
  // Line controls stay themselves; the other control codes, DEL and the upper half are glyphs.
  EXPECT_EQ(Cp437ToUtf8("ab\r\n\t\f"), "ab\r\n\t\f");
  EXPECT_EQ(Cp437ToUtf8("\xB3"), "\u2502");
  EXPECT_EQ(Cp437ToUtf8("\x7F"), "\u2302");
  EXPECT_EQ(Cp437ToUtf8(std::string("x\x01y\0z", 5)), "x\u263Ay z");
  // A text gives what its characters give one by one.
  const std::string text = "plain \x82t\xE9 \x01\x02\r\n\xB3\xC4\xDA end\x7F";
  std::string oneByOne;
  for (char c : text) oneByOne += Cp437ToUtf8(std::string(1, c));
  EXPECT_EQ(Cp437ToUtf8(text), oneByOne);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8("\x82t\xE9 \xB3\xC4")), "\x82t\xE9 \xB3\xC4");
}

TEST(Cp437, Utf8CutAtABlockEndKeepsTheStartOfACharacterBack) {
  const struct {
    std::string text;
    size_t whole;
  } cases[] = {
      {"abc", 3},
      {"ab\xC3", 2},              // the first byte of two
      {"ab\xC3\xA9", 4},          // both
      {"a\xE2\x94", 1},           // two bytes of three
      {"a\xE2\x94\x82", 4},       // all three
      {"a\xF0\x9F\x98", 1},       // three of four
      {"\xF0\x9F\x98\x80", 4},    // all four
      {"ab\x82", 3},              // a stray continuation byte: nothing to wait for
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8WholeLength(c.text), c.whole) << c.text;
}

}  // namespace
}  // namespace vorn::platform
