/*
 * Checks how the pc.ini file in a PC's directory is read into a configuration and a list of
 * errors. Each test writes a file into a temporary directory, loads it and looks at both parts of
 * the result, because errors do not stop the valid lines from being used. The later tests cover a
 * missing file, binary content, a FIFO in place of the file, and messages that quote control
 * bytes.
 */
#include "platform/pc_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace vorn::platform {
namespace {

struct PcDir {
  PcDir() {
    std::string t = (std::filesystem::temp_directory_path() / "vorn-pc-XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~PcDir() { std::filesystem::remove_all(dir); }
  // Replaces any earlier pc.ini, so one directory can serve several loads. The stream is a
  // temporary that closes at the end of its statement, which puts the text on disk before it is
  // read.
  PcConfigResult load(const std::string& ini) {
    std::ofstream(dir / "pc.ini", std::ios::binary) << ini;
    return LoadPcConfig(dir);
  }
  std::filesystem::path dir;
};

TEST(PcConfig, ReadsAllSections) {
  PcDir pc;
  // The input mixes accepted variants: a CRLF line end, a comment, a drive letter with a colon and
  // in lower case, and a capitalised section name.
  auto r = pc.load(
      "; the demo PC\r\n"
      "[drives]\n"
      "C = drive_c\n"
      "a: = /media/floppy\n"
      "[removable]\n"
      "A = yes\n"
      "[printer]\n"
      "file = out/printer.txt\n"
      "[Sound]\n"
      "enabled = no\n"
      "[system]\n"
      "directory = c:\\sys\n");
  // The message is evaluated only when the check fails, so indexing the first error does not touch
  // an empty list.
  EXPECT_TRUE(r.errors.empty()) << r.errors[0];
  ASSERT_EQ(r.config.drives.size(), 2u);
  EXPECT_EQ(r.config.drives[0].letter, 'C');
  // Relative paths are taken from the PC's directory, absolute ones stay as they are. Drives keep
  // the order of the file, so C comes before A.
  EXPECT_EQ(r.config.drives[0].root, pc.dir / "drive_c");
  EXPECT_FALSE(r.config.drives[0].removable);
  EXPECT_EQ(r.config.drives[1].letter, 'A');
  EXPECT_EQ(r.config.drives[1].root, "/media/floppy");
  EXPECT_TRUE(r.config.drives[1].removable);
  EXPECT_EQ(r.config.printerFile, (pc.dir / "out/printer.txt").string());
  EXPECT_FALSE(r.config.soundEnabled);
  EXPECT_EQ(r.config.systemDirectory, "C:\\SYS");
}

TEST(PcConfig, ErrorsAreCollectedWithLineNumbers) {
  struct Case {
    const char* ini;
    const char* error;
  } cases[] = {
      {"[drives]\nC = a\nc = b\n", "pc.ini line 3: drive C: is mapped twice"},
      {"[drives]\nCC = a\n", "pc.ini line 2: 'CC' is not a drive letter"},
      {"[drives]\nC =\n", "pc.ini line 2: drive C: has no directory"},
      {"[network]\nx = 1\n", "pc.ini line 1: unknown section [network]"},
      {"[sound]\nvolume = 3\n", "pc.ini line 2: unknown key 'volume' in [sound] (enabled)"},
      {"[sound]\nenabled = loud\n", "pc.ini line 2: expected yes or no, not 'loud'"},
      {"C = x\n", "pc.ini line 1: 'C' outside of any section"},
      {"[drives]\njust text\n", "pc.ini line 2: expected 'key = value'"},
      {"[drives\n", "pc.ini line 1: section header without closing ']'"},
      {"[removable]\nB = yes\n", "pc.ini line 2: drive B: is not mapped in [drives]"},
      {"[system]\ndirectory = SYS\n", "pc.ini line 2: system directory must be a DOS path such as C:\\SYS, not 'SYS'"},
      {"[printer]\nfile = p\ncommand = lp\n", "pc.ini: [printer] names both a file and a command; give one"},
  };
  for (const auto& k : cases) {
    PcDir pc;
    auto r = pc.load(k.ini);
    // Each input has one fault and must give exactly one message, with no follow-up errors. The
    // printer conflict names no line because it arises from two of them.
    ASSERT_EQ(r.errors.size(), 1u) << k.ini;
    EXPECT_EQ(r.errors[0], k.error);
  }
}

TEST(PcConfig, MissingFileAndBinaryGarbageGiveErrorsNotCrashes) {
  PcDir pc;
  auto missing = LoadPcConfig(pc.dir);
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
  // The length is spelled out because the text starts with a NUL, which would otherwise end it at
  // once.
  auto garbage = pc.load(std::string("\0\xff[\x01=\n=\n[drives]\nC = ok\n", 24));
  EXPECT_FALSE(garbage.errors.empty());
  ASSERT_EQ(garbage.config.drives.size(), 1u);  // what is good is still read
  // A FIFO of that name is no configuration and is never waited for.
  std::filesystem::remove(pc.dir / "pc.ini");
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that simply
  // opened it would hang here. The regular file is removed first because mkfifo fails on an
  // existing name.
  ASSERT_EQ(::mkfifo((pc.dir / "pc.ini").c_str(), 0600), 0);
  auto fifo = LoadPcConfig(pc.dir);
  ASSERT_EQ(fifo.errors.size(), 1u);
  EXPECT_NE(fifo.errors[0].find("cannot be read"), std::string::npos);
}

// A diagnostic that quotes the file shows its control bytes escaped, never raw.
TEST(PcConfig, DiagnosticsEscapeTheFilesControlBytes) {
  PcDir pc;
  auto result = pc.load("[drives]\nC = c\n[sound]\nenabled = \x1b[2Jmaybe\x07\n");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("\\x1B[2Jmaybe\\x07"), std::string::npos) << result.errors[0];
  // The loop variable is unsigned: as a signed char, a high byte would be negative and fail the
  // comparison.
  for (unsigned char c : result.errors[0]) EXPECT_GE(c, 0x20) << result.errors[0];
  // High bytes that are no UTF-8 (0x9B is CSI to an 8-bit terminal) and the C1 controls
  // in UTF-8 are escaped as well; UTF-8 text stays readable.
  result = pc.load("[drives]\nC = c\n[sound]\nenabled = \x9b" "2J\xc2\x9b" "1m\xe9 caf\xc3\xa9 \xe2\x94\x80\n");
  ASSERT_EQ(result.errors.size(), 1u);
  // A lone 0x9B and 0xE9 are not valid UTF-8 and are escaped byte by byte. C2 9B is valid but
  // encodes a control character, so both of its bytes are escaped, while the accented letter and
  // the line-drawing character pass unchanged.
  EXPECT_NE(result.errors[0].find("\\x9B2J\\xC2\\x9B1m\\xE9 caf\xc3\xa9 \xe2\x94\x80"), std::string::npos)
      << result.errors[0];
}

}  // namespace
}  // namespace vorn::platform
