// The utilities are found by the interpreter as commands, and work in its pipes.
#include "interpreter/interpreter.h"
#include "utilities_test_context.h"

namespace vorn::interpreter::testing {
namespace {

class Registration : public UtilityTest {};

TEST_F(Registration, EveryUtilityIsACommandOfTheInterpreter) {
  platform::MemoryConsole console;
  Interpreter interpreter(console);
  // EXPECT_NE goes on after a miss, so one run names each utility not found.
  for (const char* name : {"SORT", "MORE", "TREE", "CHKDSK", "LABEL", "FORMAT", "DISKCOPY", "DISKCOMP", "COMP",
                           "BACKUP", "RESTORE", "RECOVER"})
    EXPECT_NE(FindCommand(name), nullptr) << name;
}

TEST_F(Registration, SortTakesPipedInputFromTheInterpreter) {
  // Column 3 holds B, A, C while the first two columns already ascend, so a SORT that lost its /+3
  // would keep the input order and fail.
  WriteFile(c() / "LIST.TXT", "xxB\r\nyyA\r\nzzC\r\n");
  platform::MemoryConsole console;
  Interpreter interpreter(console);
  // LIST.TXT needs no drive letter because SetUp made C: current, the drive on the c() folder.
  EXPECT_EQ(interpreter.runLine("TYPE LIST.TXT|SORT /+3"), 0);
  EXPECT_NE(console.text.find("yyA\r\nxxB\r\nzzC\r\n"), std::string::npos) << console.text;
}

}  // namespace
}  // namespace vorn::interpreter::testing
