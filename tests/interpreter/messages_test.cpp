// The message table fills a text's "%1", "%2", ... from what the caller gives, once.
#include "interpreter/messages.h"

#include <gtest/gtest.h>

namespace vorn::interpreter {
namespace {

TEST(Messages, FillsEachPlaceOnceAndLeavesTheRestAsItIs) {
  struct Case {
    Msg message;
    std::initializer_list<std::string_view> fills;
    std::string expected;
  };
  const Case cases[] = {
      {Msg::VolumeIs, {"C", "WORK"}, "Volume in drive C is WORK"},
      // A fill holding "%1" or "%2" is a file name, not a place to fill again.
      {Msg::NamedError, {"\\100%2.TXT", "Access denied"}, "\\100%2.TXT - Access denied"},
      {Msg::FileNotFoundNamed, {"%1"}, "File not found - %1"},
      // A place with no fill gives nothing; a text without places is unchanged.
      {Msg::FindInvalidParameter, {}, "FIND: Invalid Parameter "},
      {Msg::CannotRemoveDirectory, {"ignored"}, "Invalid path, not directory,\r\nor directory not empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.message, c.fills), c.expected);
}

}  // namespace
}  // namespace vorn::interpreter
