// What the commands print, word for word and line for line, as a DOS 3.x user knows it.
#include "interpreter_fixture.h"

namespace vorn::interpreter::testing {
namespace {

// Runs command lines and compares the console text byte for byte, line ends and column padding
// included. The tests start from the same small tree of files. The tables run their lines in order
// on one drive, so what a case leaves behind is there for the next. The prompt tests queue their
// keys first and then let the prompt loop read them until EXIT.
class DosWording : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    write("DATA/LETTER.TXT", "Dear Sir,\r\n");
    write("DATA/NOTE.TXT", "note\r\n");
    write("A.TXT", "a\r\n");
    write("B.TXT", "b\r\n");
    fs::create_directory(host("FULL"));
    // This file is what makes RD FULL refuse; an empty FULL would be removed, and the DIR FULL
    // check needs it still there.
    write("FULL/KEEP", "");
  }
};

TEST_F(DosWording, ShortCommandsPrintTheirDosTexts) {
  // Only A: gets a label, so the two VOL cases cover both wordings.
  ASSERT_EQ(pc.drives.setLabel('A', "WORK DISK"), platform::DosError::None);
  const std::pair<const char*, const char*> cases[] = {
      {"VOL", "\r\n Volume in drive C has no label\r\n"},
      {"VOL A:", "\r\n Volume in drive A is WORK DISK\r\n"},
      {"VER", "\r\nVORN-DOS Version 3.30\r\n"},
      {"ECHO", "ECHO is on\r\n"},
      {"PATH", "No Path\r\n"},
      {"RD FULL", "Invalid path, not directory,\r\nor directory not empty\r\n"},
      {"RD NONE", "Invalid path, not directory,\r\nor directory not empty\r\n"},
      {"CD", "C:\\\r\n"},
      {"CD NONE", "Invalid directory\r\n"},
      {"REN A.TXT B.TXT", "Duplicate file name or File not found\r\n"},
      {"COPY A.TXT", "File cannot be copied onto itself\r\n        0 File(s) copied\r\n"},
      {"DIR \\NONE\\*.*", "\r\n Volume in drive C has no label\r\n Directory of  C:\\NONE\r\n\r\nFile not found\r\n"},
  };
  for (const auto& [line, printed] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run(line), printed);
  }
  // The volume line of DIR is preceded by the same blank line.
  EXPECT_TRUE(run("DIR FULL").starts_with("\r\n Volume in drive C has no label\r\n")) << console.text;
}

TEST_F(DosWording, CopyListsFilesWithThePathAsTyped) {
  fs::create_directory(host("BACK"));
  // Order matters: A: is filled by the fourth case and read by the last, and AB.TXT must come
  // after COPY *.TXT or it would be listed there too. Names typed in lower case are listed in
  // capitals.
  const std::pair<const char*, const char*> cases[] = {
      {"COPY *.TXT BACK", "A.TXT\r\nB.TXT\r\n        2 File(s) copied\r\n"},
      {"copy data\\*.txt back", "DATA\\LETTER.TXT\r\nDATA\\NOTE.TXT\r\n        2 File(s) copied\r\n"},
      {"COPY DATA BACK", "DATA\\LETTER.TXT\r\nDATA\\NOTE.TXT\r\n        2 File(s) copied\r\n"},
      {"COPY C:\\DATA\\*.* A:", "C:\\DATA\\LETTER.TXT\r\nC:\\DATA\\NOTE.TXT\r\n        2 File(s) copied\r\n"},
      {"COPY A.TXT+C:B.TXT AB.TXT", "A.TXT\r\nC:B.TXT\r\n        1 File(s) copied\r\n"},
      {"COPY A: BACK", "A:LETTER.TXT\r\nA:NOTE.TXT\r\n        2 File(s) copied\r\n"},
  };
  for (const auto& [line, printed] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run(line), printed);
  }
  EXPECT_EQ(read("BACK/NOTE.TXT"), "note\r\n");
  // Neither source holds a Ctrl+Z; joining as text adds the one at the end.
  EXPECT_EQ(read("AB.TXT"), "a\r\nb\r\n\x1a");
}

TEST_F(DosWording, EchoOffAtThePromptHidesThePrompt) {
  pc.keyboard.keys("ECHO OFF\rVER\rECHO ON\rEXIT\r");
  interpreter->runInteractive();
  // With echo off the typed VER still shows, but neither the prompt nor its blank line does; both
  // return after ECHO ON.
  EXPECT_EQ(console.text,
            "C>ECHO OFF\r\n"
            "VER\r\n\r\nVORN-DOS Version 3.30\r\n"
            "ECHO ON\r\n"
            "\r\nC>EXIT\r\n");
}

TEST_F(DosWording, PromptBackspaceErasesTheCharacterBefore) {
  run("PROMPT $N$G$H");
  pc.keyboard.keys("EXIT\r");
  interpreter->runInteractive();
  // $H prints back, blank, back, so the > just written is wiped and EXIT lands in its place.
  EXPECT_EQ(console.text, "C>\b \bEXIT\r\n");
}

}  // namespace
}  // namespace vorn::interpreter::testing
