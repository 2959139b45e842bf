// SORT: column keys on DOS directory listing lines, reverse order, DOS's case folding,
// stability, short lines, input forms and bad switches.
#include <cstdio>

#include "interpreter/utility_commands.h"
#include "utilities_test_context.h"

namespace vorn::interpreter::testing {
namespace {

using utilities::RunSort;

// A DIR listing line: name 1-8, extension 10-12, size 13-21, date 24-31, time 34-39.
std::string ListingLine(const char* name, const char* ext, int size, const char* date, const char* time) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-8s %-3s%9d  %s  %s", name, ext, size, date, time);
  return buf;
}

std::string Listing() {
  return ListingLine("ZETA", "TXT", 300, "01-05-88", "10:00a") + "\r\n" +
         ListingLine("ALPHA", "DOC", 12000, "03-01-87", " 9:15p") + "\r\n" +
         ListingLine("MIDDLE", "BAK", 45, "12-31-86", "11:30a") + "\r\n" +
         ListingLine("BETA", "COM", 7, "06-15-88", " 8:00a") + "\r\n";
}

// The first word of every output line, in order.
std::string Names(const std::string& out) {
  std::string names;
  std::istringstream s(out);
  std::string line;
  while (std::getline(s, line)) {
    auto word = line.substr(0, line.find(' '));
    if (!word.empty()) names += (names.empty() ? "" : " ") + word;
  }
  return names;
}

struct SortCase {
  std::string switches;
  std::string expected;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << "SORT " << c.switches; }

class SortColumns : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortColumns, OrdersListingLinesByTheTextFromTheColumnOn) {
  platform::HeadlessPc pc;
  TestContext ctx("SORT " + GetParam().switches);
  ctx.stdinText = Listing();
  EXPECT_EQ(RunSort(ctx), 0);
  EXPECT_EQ(Names(ctx.text()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Listing, SortColumns,
    ::testing::Values(SortCase{"", "ALPHA BETA MIDDLE ZETA"},              // name
                      SortCase{"/+10", "MIDDLE BETA ALPHA ZETA"},          // extension
                      SortCase{"/+13", "BETA MIDDLE ZETA ALPHA"},          // size: more blanks first
                      SortCase{"/+24", "ZETA ALPHA BETA MIDDLE"},          // date text
                      SortCase{"/+34", "BETA ALPHA ZETA MIDDLE"},          // time text
                      SortCase{"/+39", "ZETA MIDDLE BETA ALPHA"},          // a before p, ties keep order
                      SortCase{"/R", "ZETA MIDDLE BETA ALPHA"},            // reversed names
                      SortCase{"/R/+39", "ALPHA ZETA MIDDLE BETA"},        // reversed, ties still in order
                      SortCase{"/+100", "ZETA ALPHA MIDDLE BETA"}));       // all keys empty: input order

TEST(Sort, FoldsCaseAndAccentedLettersAsDosCollates) {
  platform::HeadlessPc pc;
  TestContext ctx("SORT");
  // "\x84pfel" is a-umlaut in code page 437; "\x87" is c-cedilla, "\xA4" n-tilde.
  ctx.stdinText = "banana\r\nApricot\r\n\x84pfel\r\napple\r\n\x87\x41T\r\nCAB\r\nNUT\r\n\xA4U\r\n";
  EXPECT_EQ(RunSort(ctx), 0);
  EXPECT_EQ(ctx.text(), "\x84pfel\r\napple\r\nApricot\r\nbanana\r\nCAB\r\n\x87\x41T\r\n\xA4U\r\nNUT\r\n");
}

TEST(Sort, KeepsEqualKeysInInputOrderAndShortLinesFirst) {
  platform::HeadlessPc pc;
  TestContext ctx("SORT /+3");
  ctx.stdinText = "xxB2\nyyb1\nz\nwwA\n\nvvb0\n";
  EXPECT_EQ(RunSort(ctx), 0);
  // "z" and the empty line have no third column: they sort as empty keys, in input order.
  EXPECT_EQ(ctx.text(), "z\r\n\r\nwwA\r\nvvb0\r\nyyb1\r\nxxB2\r\n");
}

// Keys that agree in their first eight collated bytes are told apart (or kept in input
// order) by what follows; a NUL sorts after the key's end, as any byte does.
TEST(Sort, OrdersKeysAlikeInTheirFirstBytesByTheRest) {
  platform::HeadlessPc pc;
  struct Case {
    const char* switches;
    std::string input, expected;
  };
  const Case cases[] = {
      {"", "prefix12c\nPREFIX12B\nprefix12\nPrefix12b\n", "prefix12\r\nPREFIX12B\r\nPrefix12b\r\nprefix12c\r\n"},
      {"/R", "prefix12c\nPREFIX12B\nprefix12\nPrefix12b\n", "prefix12c\r\nPREFIX12B\r\nPrefix12b\r\nprefix12\r\n"},
      {"/+3", "xxSAME-KEY-LONG-2\nyysame-key-long-1\nzzSAME-KEY-LONG-2\n",
       "yysame-key-long-1\r\nxxSAME-KEY-LONG-2\r\nzzSAME-KEY-LONG-2\r\n"},
      {"", std::string("AB\0\nAB\nA\0B\n", 10), std::string("A\0B\r\nAB\r\nAB\0\r\n", 14)},
  };
  for (const Case& c : cases) {
    TestContext ctx(std::string("SORT ") + c.switches);
    ctx.stdinText = c.input;
    EXPECT_EQ(RunSort(ctx), 0);
    EXPECT_EQ(ctx.text(), c.expected) << c.switches << " " << c.input;
  }
}

TEST(Sort, StopsAtCtrlZAndWritesCrLfLines) {
  platform::HeadlessPc pc;
  TestContext ctx("SORT");
  ctx.stdinText = "b\rc\na\x1Aignored\r\n";
  EXPECT_EQ(RunSort(ctx), 0);
  EXPECT_EQ(ctx.text(), "a\r\nb\r\nc\r\n");
}

TEST(Sort, ReadsTypedLinesUntilCtrlZ) {
  platform::HeadlessPc pc;
  UtilityRun run(RunSort, "SORT", {}, {"pear", "fig", "\x1A", "never read"});
  EXPECT_EQ(run.level, 0);
  EXPECT_NE(run.text().find("fig\r\npear\r\n"), std::string::npos);
  EXPECT_EQ(run.ctx.lines.size(), 1u);
}

TEST(Sort, RefusesBadSwitchesAndParameters) {
  platform::HeadlessPc pc;
  for (std::string line : {"SORT /+0", "SORT /+X", "SORT /Q", "SORT FILE.TXT"}) {
    TestContext ctx(line);
    ctx.stdinText = "b\r\na\r\n";
    EXPECT_EQ(RunSort(ctx), 1) << line;
    EXPECT_EQ(ctx.text(), "Invalid parameter\r\n") << line;
  }
}

}  // namespace
}  // namespace vorn::interpreter::testing
