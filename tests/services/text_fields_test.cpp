#include "services/text_fields.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace vorn::services {
namespace {

std::vector<std::string> AllTexts(const std::string& data) {
  TextFieldReader reader(data);
  std::vector<std::string> out;
  while (!reader.atEnd()) out.push_back(reader.readText());
  return out;
}

TEST(TextFields, TextFieldRules) {
  using V = std::vector<std::string>;
  struct Case {
    std::string data;
    V fields;
  } cases[] = {
      {"\"A, B\",C\r\n", {"A, B", "C"}},                       // quotes protect commas
      {"A, B,C\r\n", {"A", "B", "C"}},                         // unquoted texts are cut at commas
      {"   lead,trail   ,x\r\n", {"lead", "trail   ", "x"}},   // leading blanks dropped, trailing kept
      {"\"q\"   ,next\r\n", {"q", "next"}},                    // blanks after a closing quote skipped
      {"\"q\"junk,next", {"q", "next"}},                       // and anything else before the comma
      {"a\rb\rc", {"a", "b", "c"}},                            // CR-only line ends
      {"a\nb\nc\n", {"a", "b", "c"}},                          // LF-only line ends
      {"a\r\nb\r\n", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},                                // an empty field between commas
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},                      // an empty line is an empty field
      {"\"\",x", {"", "x"}},
      {"\"open quote, to line end\r\nnext", {"open quote, to line end", "next"}},
      {"\"open at end of file", {"open at end of file"}},
      {std::string("nul\0byte,x", 10), {std::string("nul\0byte", 8), "x"}},
      {"", {}},
      {"  \r\n \r\n", {}},
  };
  for (const auto& k : cases) EXPECT_EQ(AllTexts(k.data), k.fields) << k.data;
}

TEST(TextFields, Numbers) {
  TextFieldReader reader("800, -1.5E2 .25,12 34\r\nabc,\"7\",1D3,\r\n");
  std::vector<double> expected = {800, -150, 0.25, 12, 34, 0, 7, 1000};
  for (double e : expected) EXPECT_DOUBLE_EQ(reader.readNumber(), e);
  EXPECT_TRUE(reader.atEnd());
}

TEST(TextFields, ReadingPastTheEndThrowsInputPastEnd) {
  TextFieldReader reader("only\r\n  \r\n");
  EXPECT_EQ(reader.readText(), "only");
  EXPECT_TRUE(reader.atEnd());
  try {
    reader.readText();
    FAIL() << "no exception";
  } catch (const platform::DosException& e) {
    EXPECT_EQ(e.error, platform::DosError::InputPastEnd);
    EXPECT_STREQ(e.what(), "Input past end of file");
  }
  EXPECT_THROW(TextFieldReader("").readNumber(), platform::DosException);
}

TEST(TextFields, OverlongFieldsAreCutTo255AndTheRestSkipped) {
  std::string longText(1000, 'x');
  auto fields = AllTexts(longText + ",next\r\n\"" + longText + "\",last");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], std::string(255, 'x'));
  EXPECT_EQ(fields[1], "next");
  EXPECT_EQ(fields[2], std::string(255, 'x'));
  EXPECT_EQ(fields[3], "last");
}

// DOS text ends lines with CR LF; the filters also end them at a lone CR, the listing and
// tree files only at a line feed (a lone CR is a byte of the line).
TEST(TextLines, LineEndsWithAndWithoutALoneCr) {
  struct Case {
    std::string text;
    std::vector<std::string> loneCrEnds, lineFeedEnds;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"a\nb", {"a", "b"}, {"a", "b"}},
      {"a\r\n\r\nb\r", {"a", "", "b"}, {"a", "", "b"}},
      {"a\rb\r\n", {"a", "b"}, {"a\rb"}},
      {"a\r\r\n", {"a", ""}, {"a\r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTextLines(c.text), c.loneCrEnds) << c.text;
    EXPECT_EQ(SplitTextLines(c.text, false), c.lineFeedEnds) << c.text;
  }
}

}  // namespace
}  // namespace vorn::services
