/*
 * Checks how DOS variables are stored, and that they survive being encoded as text and passed on
 * through the process environment.
 */
#include "platform/dos_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vorn::platform {
namespace {

TEST(DosEnvironment, NamesAreUpperCaseAndKeepTheirOrder) {
  DosEnvironment env;
  env.set("path", "C:\\SYS;C:\\DOS");
  env.set("Prompt", "$p$g");
  env.set("COMSPEC", "C:\\COMMAND.COM");
  env.set("PATH", "C:\\");  // replaces in place
  EXPECT_EQ(env.get("path"), "C:\\");
  ASSERT_EQ(env.entries().size(), 3u);
  EXPECT_EQ(env.entries()[0].first, "PATH");
  EXPECT_EQ(env.entries()[1].first, "PROMPT");
  env.set("prompt", "");  // an empty value removes it
  EXPECT_EQ(env.get("PROMPT"), std::nullopt);
  EXPECT_EQ(env.entries().size(), 2u);
}

TEST(DosEnvironment, EncodeDecodeRoundTripsAnyValue) {
  DosEnvironment env;
  env.set("A", "x=y=z");
  // The length is given because the text holds a NUL: 17 characters and the closing NUL make 18.
  env.set("B", std::string("nul\0in\x1e" "the\x1dmiddle", 18));
  env.set("WEIRD=NAME", "v");
  env.set("C", "\r\n\t \xff");
  DosEnvironment back = DosEnvironment::decode(env.encode());
  EXPECT_EQ(back.entries(), env.entries());

  env.exportToProcess();
  EXPECT_EQ(DosEnvironment::fromProcess().entries(), env.entries());
  ::unsetenv("VORN_DOSENV");
  EXPECT_TRUE(DosEnvironment::fromProcess().entries().empty());
  // The first piece has no equals sign and the second no name, so neither becomes an entry.
  EXPECT_TRUE(DosEnvironment::decode("no separator\x1e=\x1e").entries().empty());
}

}  // namespace
}  // namespace vorn::platform
