// The syntax help file: the shipped source compiles to 25 records of 188 bytes, and a
// source that does not fit the layout is refused with its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "launcher/help_file.h"

namespace vorn::launcher {
namespace {

std::string ShippedSource() {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/data/" + kHelpSourceName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HelpFile, ShippedSourceCompilesToTwentyFiveRecords) {
  const CompiledHelp help = CompileHelpFile(ShippedSource());
  ASSERT_EQ(help.error, "");
  ASSERT_EQ(help.bytes.size(), 25u * 188u);
  // Record 20 is File - Copy, record 4 Disk - Format: their syntax lines.
  EXPECT_EQ(help.bytes.substr(19 * 188, 5), "COPY ");
  EXPECT_EQ(help.bytes.substr(3 * 188, 7), "FORMAT ");
  for (unsigned char ch : help.bytes) ASSERT_TRUE(ch >= ' ' && ch <= '~');
}

TEST(HelpFile, SourcesThatDoNotFitAreRefused) {
  std::string record = "SYNTAX\nNOTE 1\nNOTE 2\nNOTE 3\n\n";
  std::string good;
  for (int i = 0; i < 25; ++i) good += record;
  ASSERT_EQ(CompileHelpFile(good).error, "");
  EXPECT_NE(CompileHelpFile(good.substr(record.size())).error.find("24 records instead of 25"), std::string::npos);
  EXPECT_NE(CompileHelpFile(std::string(48, 'x') + "\n" + good).error.find("line 1: longer than 47"), std::string::npos);
  EXPECT_NE(CompileHelpFile("A\nB\nC\nD\nE\n" + good).error.find("line 5"), std::string::npos);
  EXPECT_NE(CompileHelpFile("A\tB\nB\nC\nD\n\n" + good).error.find("printable"), std::string::npos);
}

}  // namespace
}  // namespace vorn::launcher
