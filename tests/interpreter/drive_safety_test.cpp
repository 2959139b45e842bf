// What the interpreter's commands may do to host files: nothing outside the drive, even
// with links swapped in while they run; our own files that are no files ignored; the
// cache of directories following host changes; permission bits kept.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "interpreter_fixture.h"
#include "platform/fd_io.h"

namespace vorn::interpreter::testing {
namespace {

class DriveSafety : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    outside = root / "outside.txt";
    std::ofstream(outside) << "secret";
    write("A.TXT", "a text");
  }
  bool outsideUntouched() {
    std::ifstream in(outside, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) == "secret";
  }
  mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  fs::path outside;
};

// Links DOS cannot see, and our own files made links: every command refuses or ignores
// them, and nothing outside the drive is read or written.
TEST_F(DriveSafety, EscapeAttemptsTouchNothingOutside) {
  struct Case {
    const char* link;  // relative to C:, a link to the outside file
    const char* line;
    const char* expected;  // what the command prints (a part of it)
  };
  const Case cases[] = {
      {"LNK.TXT", "TYPE C:\\LNK.TXT", "File not found"},
      {"LNK.TXT", "ECHO x > C:\\LNK.TXT", "File creation error"},
      {"LNK.TXT", "ECHO x >> C:\\LNK.TXT", "File creation error"},
      {"LNK.TXT", "COPY C:\\A.TXT C:\\LNK.TXT", "Access denied"},
      {"T/LNK.TXT", "COPY C:\\S\\*.* C:\\T", "Access denied"},  // many files, one open directory
      {"LNK.TXT", "REN C:\\A.TXT LNK.TXT", "Duplicate file name or File not found"},
      {"LNK.TXT", "DEL C:\\LNK.TXT", "File not found"},
      {".vorn-label", "VOL C:", "Volume in drive C has no label"},
      {".vorn-aliases", "DIR C:\\", "File(s)"},
  };
  write("S/B.TXT", "b");
  write("S/LNK.TXT", "s");
  fs::create_directories(host("T"));
  for (const Case& c : cases) {
    fs::create_symlink(outside, host(c.link));
    EXPECT_NE(run(c.line).find(c.expected), std::string::npos) << c.line << ": " << console.text;
    EXPECT_TRUE(outsideUntouched()) << c.line;
    EXPECT_TRUE(fs::is_symlink(host(c.link))) << c.line;
    fs::remove(host(c.link));
  }
  // A long name gets its alias without writing through a linked alias table.
  write("a long name.txt", "x");
  fs::create_symlink(outside, host(".vorn-aliases"));
  EXPECT_NE(run("DIR C:\\").find("ALONGN~1 TXT"), std::string::npos) << console.text;
  EXPECT_TRUE(outsideUntouched());
}

// A host thread swaps a link to an outside file in and out of the name the interpreter
// writes and reads; the kernel holds every access inside the drive.
TEST_F(DriveSafety, LinkSwappedInWhileCommandsRunNeverLeadsOutside) {
  fs::create_directory(host("R"));
  write("R/plain", "inside");
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    const std::string name = host("R/F.TXT"), link = host("R/link.swap"), plain = host("R/plain");
    for (int round = 0; round < 3000; ++round) {
      ::symlink(outside.c_str(), link.c_str());
      ::rename(link.c_str(), name.c_str());
      ::link(plain.c_str(), (plain + ".swap").c_str());
      ::rename((plain + ".swap").c_str(), name.c_str());
    }
    done = true;
  });
  bool leaked = false;
  while (!done) {
    run("ECHO x > C:\\R\\F.TXT");
    leaked = leaked || run("TYPE C:\\R\\F.TXT").find("secret") != std::string::npos;
    run("COPY C:\\A.TXT C:\\R\\F.TXT");
  }
  swapper.join();
  EXPECT_FALSE(leaked);
  EXPECT_TRUE(outsideUntouched());
}

// Our own files as FIFOs, devices and huge files: the drive goes on working.
TEST_F(DriveSafety, OwnFilesThatAreNoFilesAreIgnored) {
  write("a long name.txt", "x");
  ASSERT_EQ(::mkfifo(host(".vorn-aliases").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(host(".vorn-label").c_str(), 0600), 0);
  EXPECT_NE(run("DIR C:\\").find("ALONGN~1 TXT"), std::string::npos);
  EXPECT_NE(run("VOL C:").find("has no label"), std::string::npos);
  fs::remove(host(".vorn-aliases"));
  fs::create_symlink("/dev/zero", host(".vorn-aliases"));
  EXPECT_NE(run("DIR C:\\").find("ALONGN~1 TXT"), std::string::npos);
  fs::remove(host(".vorn-label"));
  std::ofstream(host(".vorn-label")) << std::string(1 << 20, 'L');
  EXPECT_NE(run("VOL C:").find("has no label"), std::string::npos);
}

// The directory cache follows what the host does between two commands, and what the
// drive layer itself writes.
TEST_F(DriveSafety, CacheFollowsHostChangesAndOwnWrites) {
  fs::create_directory(host("D"));
  write("D/OLD.TXT", "old");
  EXPECT_NE(run("DIR C:\\D").find("OLD      TXT"), std::string::npos);
  struct Case {
    std::function<void()> change;
    const char* present;
    const char* absent;
  };
  const Case cases[] = {
      {[&] { write("D/NEW.TXT", "n"); }, "NEW      TXT", nullptr},
      {[&] { fs::remove(host("D/NEW.TXT")); }, "OLD      TXT", "NEW      TXT"},
      {[&] { fs::rename(host("D/OLD.TXT"), host("D/moved.txt")); }, "MOVED    TXT", "OLD      TXT"},
      {[&] { write("D/MOVED.TXT", "longer text"); }, "MOVED    TXT       11", nullptr},
      {[&] { run("COPY C:\\A.TXT C:\\D\\COPIED.TXT"); }, "COPIED   TXT", nullptr},
      {[&] { run("REN C:\\D\\COPIED.TXT RENAMED.TXT"); }, "RENAMED  TXT", "COPIED   TXT"},
      {[&] { fs::rename(host("D"), host("E")); fs::create_directory(host("D")); }, "2 File(s)", "RENAMED"},
      // Removed and made again while it is kept open for its entries.
      {[&] { fs::remove_all(host("D")); write("D/AGAIN.TXT", "a"); }, "AGAIN    TXT", nullptr},
      {[&] { write("D/a very long name", "x"); std::ofstream(host("D/.vorn-aliases")) << "garbage\n"; },
       "AVERYL~1", nullptr},
  };
  for (const Case& c : cases) {
    c.change();
    std::string listing = run("DIR C:\\D");
    EXPECT_NE(listing.find(c.present), std::string::npos) << c.present << "\n" << listing;
    if (c.absent) {
      EXPECT_EQ(listing.find(c.absent), std::string::npos) << c.absent << "\n" << listing;
    }
  }
  // A directory whose alias table cannot be written still lists its long names.
  write("RO/another long name", "x");
  fs::permissions(host("RO"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_NE(run("DIR C:\\RO").find("ANOTHE~1"), std::string::npos);
  fs::permissions(host("RO"), fs::perms::owner_all);
}

TEST_F(DriveSafety, CopyKeepsPermissionBitsAndRefusesDeviceNames) {
  struct Case {
    mode_t source;
    mode_t copy;
  };
  const mode_t mask = ::umask(022);
  for (const Case& c : {Case{0600, 0600}, Case{0640, 0640}, Case{0644, 0644}, Case{0444, 0644}, Case{0666, 0644}}) {
    fs::permissions(host("A.TXT"), static_cast<fs::perms>(c.source));
    run("COPY C:\\A.TXT C:\\B.TXT");
    EXPECT_EQ(modeOf(host("B.TXT")), c.copy) << std::oct << c.source;
  }
  ::umask(mask);
  fs::permissions(host("A.TXT"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(host("WORK"));
  write("WORK/NOTES.TXT", "notes");
  struct Refusal {
    const char* line;
    const char* message;
  };
  for (const Refusal& r : {Refusal{"REN C:\\WORK\\NOTES.TXT NUL", "Duplicate file name or File not found"},
                           Refusal{"REN C:\\WORK\\NOTES.TXT COM3.TXT", "Duplicate file name or File not found"},
                           Refusal{"MD NUL", "Unable to create directory"},
                           Refusal{"MD C:\\WORK\\CON", "Unable to create directory"},
                           Refusal{"MD C:\\WORK\\LPT3.X", "Unable to create directory"}}) {
    EXPECT_NE(run(r.line).find(r.message), std::string::npos) << r.line << ": " << console.text;
  }
  EXPECT_EQ(read("WORK/NOTES.TXT"), "notes");
  EXPECT_EQ(std::distance(fs::directory_iterator(host("WORK")), fs::directory_iterator()), 1);
}

// A temporary left by a killed program goes the next time the drive writes there; one
// still held, a fresh one and a user's file of a similar name stay.
TEST_F(DriveSafety, LeftTemporariesAreRemovedOnTheNextWrite) {
  fs::create_directory(host("T"));
  auto make = [&](const char* name, bool old) {
    std::ofstream(host(std::string("T/") + name)) << std::string(1000, 'z');
    if (old) fs::last_write_time(host(std::string("T/") + name), fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  make(".vorn-copy-Ab12Cd", true);
  make(".vorn-write.Qq99Zz", true);
  make(".vorn-tmp.FRESH1", false);
  make(".vorn-copy-mine.txt", true);
  make(".vorn-tmp.HELD01", true);
  platform::UniqueFd held(::open(host("T/.vorn-tmp.HELD01").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  EXPECT_EQ(run("DIR C:\\T").find("vorn"), std::string::npos);
  run("COPY C:\\A.TXT C:\\T");
  EXPECT_FALSE(fs::exists(host("T/.vorn-copy-Ab12Cd")));
  EXPECT_FALSE(fs::exists(host("T/.vorn-write.Qq99Zz")));
  EXPECT_TRUE(fs::exists(host("T/.vorn-tmp.FRESH1")));
  EXPECT_TRUE(fs::exists(host("T/.vorn-copy-mine.txt")));
  EXPECT_TRUE(fs::exists(host("T/.vorn-tmp.HELD01")));
  EXPECT_EQ(read("T/A.TXT"), "a text");
}

}  // namespace
}  // namespace vorn::interpreter::testing
