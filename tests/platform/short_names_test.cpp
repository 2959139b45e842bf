#include "platform/short_names.h"

#include <gtest/gtest.h>

namespace vorn::platform {
namespace {

TEST(ShortNames, AliasFromHostName) {
  struct Case {
    const char* host;
    int n;
    const char* alias;
  } cases[] = {
      {"testlongname.txt", 1, "TESTLO~1.TXT"},
      {"testlongname.txt", 2, "TESTLO~2.TXT"},
      {"testlongname.txt", 12, "TESTL~12.TXT"},
      {"My Document.html", 1, "MYDOCU~1.HTM"},  // blanks dropped, extension cut to 3
      {"..hidden.", 1, "HIDDEN~1"},             // leading and trailing dots dropped
      {"a.b.c.tar.gz", 1, "ABCTAR~1.GZ"},       // the last dot gives the extension
      {"x+y=z,[1];2.c", 1, "X_Y_Z_~1.C"},       // forbidden characters become '_'
      {"caf\xc3\xa9.txt", 1, "CAF_~1.TXT"},     // one '_' per non-ASCII character
      {"tab\there\x01.txt", 1, "TAB_HE~1.TXT"}, // control bytes
      {"...", 1, "_~1"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeAlias(AliasPartsOf(c.host), c.n), c.alias) << c.host;
}

TEST(ShortNames, ValidShortNamesAndTruncation) {
  for (const char* ok : {"README.TXT", "readme.txt", "A", "12345678.123", "TESTLO~1.TXT", "$#@!.{}"})
    EXPECT_TRUE(IsShortName(ok)) << ok;
  for (const char* bad : {"", "123456789", "A.1234", "A.B.C", "NAME.", ".TXT", "A B", "A+B", "caf\xc3\xa9", "*.TXT"})
    EXPECT_FALSE(IsShortName(bad)) << bad;
  EXPECT_EQ(TruncateTo83("longfilename.text"), "LONGFILE.TEX");
  EXPECT_EQ(TruncateTo83("a.b.c"), "A.B");
  EXPECT_EQ(TruncateTo83("*.*"), "*.*");
}

TEST(ShortNames, ValidNamesShowAsTheyAreAndClashesGetAliases) {
  std::map<std::string, std::string> table;
  std::vector<std::string> hosts = {"readme.txt", "README.TXT", "Readme.Txt", "notes", "TESTLO~1.TXT",
                                    "testlongname.txt"};
  auto names = AssignDosNames(hosts, table);
  EXPECT_EQ(names[1], "README.TXT");  // the exact upper-case spelling keeps the name
  EXPECT_EQ(names[3], "NOTES");
  EXPECT_EQ(names[4], "TESTLO~1.TXT");  // a real file named like an alias wins
  EXPECT_EQ(names[5], "TESTLO~2.TXT");
  EXPECT_NE(names[0], names[2]);
  EXPECT_EQ(names[0].substr(0, 7), "README~");
  EXPECT_EQ(names[2].substr(0, 7), "README~");
  EXPECT_EQ(table.size(), 3u);  // only the aliased names are remembered
}

TEST(ShortNames, AliasesStayAndTheLowestFreeNumberIsReused) {
  std::map<std::string, std::string> table;
  auto first = AssignDosNames({"testlongname.txt", "testlongother.txt", "testlongthird.txt"}, table);
  EXPECT_EQ(first, (std::vector<std::string>{"TESTLO~1.TXT", "TESTLO~2.TXT", "TESTLO~3.TXT"}));

  // The first one is deleted: the others keep their numbers, whatever the order.
  auto second = AssignDosNames({"testlongthird.txt", "testlongother.txt"}, table);
  EXPECT_EQ(second, (std::vector<std::string>{"TESTLO~3.TXT", "TESTLO~2.TXT"}));
  EXPECT_EQ(table.count("testlongname.txt"), 0u);  // gone names are forgotten

  // A new long name takes the lowest free number.
  auto third = AssignDosNames({"testlongother.txt", "testlongthird.txt", "testlongnew.txt"}, table);
  EXPECT_EQ(third[2], "TESTLO~1.TXT");
  EXPECT_EQ(third[0], "TESTLO~2.TXT");
  EXPECT_EQ(third[1], "TESTLO~3.TXT");
}

TEST(ShortNames, ManySimilarNamesAllGetDistinctAliases) {
  std::map<std::string, std::string> table;
  std::vector<std::string> hosts;
  for (int i = 0; i < 120; ++i) hosts.push_back("photograph-" + std::to_string(i) + ".jpeg");
  auto names = AssignDosNames(hosts, table);
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), hosts.size());
  for (const auto& n : names) EXPECT_TRUE(IsShortName(n)) << n;
  EXPECT_TRUE(distinct.count("PHOTOG~9.JPE"));
  EXPECT_TRUE(distinct.count("PHOTO~99.JPE"));
  EXPECT_TRUE(distinct.count("PHOT~100.JPE"));
}

}  // namespace
}  // namespace vorn::platform
