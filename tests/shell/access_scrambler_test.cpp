#include <gtest/gtest.h>

#include <string>

#include "services/password_scrambler.h"

namespace {

using vorn::services::ScramblePassword;
using vorn::services::UnscramblePassword;

TEST(PasswordScrambler, RoundTripsEveryKindOfPassword) {
  const std::string cases[] = {"SECRET12", "A", "", "        ", "ZZZZZZZZ", "\xFE\xFF\x01 ab,\"|", "TOOLONGPASSWORD"};
  for (const std::string& plain : cases) {
    std::string expected = plain.substr(0, 8);
    expected.resize(8, ' ');
    const std::string scrambled = ScramblePassword(plain);
    EXPECT_EQ(scrambled.size(), 8u) << plain;
    EXPECT_NE(scrambled, expected) << "scrambling must change the text: " << plain;
    EXPECT_EQ(UnscramblePassword(scrambled), expected) << plain;
  }
}

TEST(PasswordScrambler, ShufflesPositionsAndShiftsCodes) {
  // One character in an otherwise fixed text moves to another position, and no scrambled
  // character equals its plain one.
  const std::string a = ScramblePassword("AAAAAAAA");
  const std::string b = ScramblePassword("BAAAAAAA");
  int differing = 0, position = -1;
  for (int i = 0; i < 8; ++i)
    if (a[i] != b[i]) ++differing, position = i;
  EXPECT_EQ(differing, 1);
  EXPECT_NE(position, 0);
  for (char c : a) EXPECT_NE(c, 'A');
  // Printable passwords never scramble into a double quote or a line end.
  for (int code = 32; code < 127; ++code) {
    const std::string s = ScramblePassword(std::string(8, static_cast<char>(code)));
    EXPECT_EQ(s.find_first_of("\"\r\n"), std::string::npos) << code;
  }
}

}  // namespace
