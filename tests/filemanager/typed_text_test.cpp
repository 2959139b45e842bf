// What a user types into the path, name and target entries becomes part of the DIR,
// COPY and BACKUP lines the interpreter runs: none of it may add a command, a
// redirection, a pipe or a variable there.
#include <gtest/gtest.h>

#include "filemanager/manager_state.h"
#include "manager_fixture.h"

namespace vorn::filemanager::testing {
namespace {

constexpr int kDown = 80, kUp = 72, kF1 = 59, kCtrlEnd = 117, kAltC = 46, kAltB = 48, kAltR = 19;

class TypedTextTest : public ManagerTest {
 protected:
  void SetUp() override {
    fs::create_directories(root / "SRC");
    file(root / "SRC" / "F1", "data of file 1");
    fs::create_directories(root / "DEST");
  }
  // Nothing the typed text tried to make exists, inside the drive or beside the PC.
  void expectNothingRan(const std::string& typedText) {
    for (const fs::path& made : {root / "PWNED", root / "OUT.TXT", root / "SRC" / "OUT.TXT", root / "DEST" / "OUT.TXT",
                                 root.parent_path() / "INJECTED", root / "INJECTED", root / "SRC" / "INJECTED"})
      EXPECT_FALSE(fs::exists(made)) << typedText << ": " << made;
  }
  std::string message() const { return textAt(21, 24, 56); }
  const std::string pathError = "                    DRIVE:PATH Error                    ";
};

TEST_F(TypedTextTest, TheTargetEntryTakesNoCommandRedirectionPipeOrVariable) {
  const char* const targets[] = {
      "A:\\ |MD C:\\PWNED",
      "C:\\DEST |TOUCH ../INJECTED",
      "C:\\DEST|TOUCH INJECTED",
      "C:\\DEST >C:\\OUT.TXT",
      "C:\\DEST>>OUT.TXT",
      "C:\\DEST <C:\\SRC\\F1",
      "C:\\%COMSPEC%",
      "C:\\DEST%1",
  };
  for (int operation : {kAltC, kAltB}) {
    for (const char* target : targets) {
      SCOPED_TRACE(std::string(operation == kAltC ? "copy to " : "back up to ") + target);
      ResetShellState();
      std::vector<std::string> keys{key(operation), key(kDown), key(kDown), key(kF1), key(kCtrlEnd)};
      for (const std::string& k : typed(target)) keys.push_back(k);
      keys.push_back(key(kUp));
      keys.push_back("\r");
      keys.push_back("Y");
      shellState().sortKey = 1;
      runManager(keys, "C:\\SRC");
      ASSERT_TRUE(ended);
      EXPECT_EQ(message(), pathError);
      expectNothingRan(target);
      EXPECT_TRUE(fs::is_empty(root / "DEST"));
      EXPECT_TRUE(fs::is_empty(driveA()));
    }
  }
}

TEST_F(TypedTextTest, ThePathAndNameEntriesTakeNoCommandRedirectionPipeOrVariable) {
  struct Case {
    std::string path, name;  // name empty: the name entry keeps *.*
  };
  const Case cases[] = {
      {"C:\\SRC |MD C:\\PWNED", ""},
      {"C:\\SRC>OUT.TXT", ""},
      {"C:\\%PATH%", ""},
      {"C:\\SRC", "*|MD PWNED"},
      {"C:\\SRC", "*>C:\\OUT.TXT"},
      {"C:\\SRC", "<C:\\SRC\\F1"},
      {"C:\\SRC", "%COMSPEC%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.name);
    ResetShellState();
    std::vector<std::string> keys = typed(c.path);
    if (!c.name.empty()) {
      keys.push_back(key(kDown));  // to the name entry, typed over
      for (const std::string& k : typed(c.name + std::string(12 - c.name.size(), ' '))) keys.push_back(k);
    }
    keys.push_back(key(kAltR));
    runManager(keys);
    ASSERT_TRUE(ended);
    EXPECT_EQ(message(), pathError);
    EXPECT_EQ(managerState().fileCount, 0);
    expectNothingRan(c.path + c.name);
  }
  // The same entries with plain text list the directory.
  ResetShellState();
  std::vector<std::string> keys = typed("C:\\SRC");
  keys.push_back(key(kAltR));
  runManager(keys);
  EXPECT_EQ(managerState().fileCount, 1);
}

}  // namespace
}  // namespace vorn::filemanager::testing
