// A site shared by many users, through the built `vorn`: making it, checking and
// compiling its configuration, each user's own PC of it, what its lock-down refuses, the
// login-shell invocations, and (as root) two real Unix users and what the kernel lets
// each of them do.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/program_runs.h"

namespace {

namespace fs = std::filesystem;

using namespace vorn::launcher::testing;

// A shell command line's output, standard error with it.
ProgramRun Shell(const std::string& command) { return RunShell(command + " 2>&1"); }

std::string VornCommand(const std::vector<std::string>& args, const std::string& argv0 = {}) {
  std::string command = Quoted(std::string(VORN_BIN_DIR) + "/vorn");
  for (const std::string& arg : args) command += " " + Quoted(arg);
  // As sshd starts a login shell: its name with a leading '-'.
  if (!argv0.empty()) return "bash -c " + Quoted("exec -a " + Quoted(argv0) + " " + command);
  return command;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Site : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vorn-site-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("VORN_CONF", (root_ / "vorn.conf").c_str(), 1);  // no system default site
    ::unsetenv("VORN_PC");
    ::unsetenv("SSH_ORIGINAL_COMMAND");
    const ProgramRun made = Shell(VornCommand({"--init-site", site().string()}));
    ASSERT_EQ(made.exitCode, 0) << made.out;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path site() const { return root_ / "site"; }
  fs::path userPc() const { return root_ / "pc"; }

  // The demo site file with these sections added, compiled into the site.
  void setSite(const std::string& extra) {
    if (demoSite_.empty()) demoSite_ = ReadFile(site() / "site.toml");
    std::string text = demoSite_;
    const size_t activities = text.find("[activity.A]");
    text.insert(activities, extra + "\n");
    WriteFile(site() / "site.toml", text);
    const ProgramRun compiled = Shell(VornCommand({"--site", site().string(), "--compile"}));
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
  }
  ProgramRun onSite(const std::string& line) {
    return Shell(VornCommand({"--site", site().string(), "--pc", userPc().string(), "-c", line}));
  }

  fs::path root_;
  std::string demoSite_;
};

// The lines of a file that are not comments.
std::string WithoutComments(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#", 0) != 0) out += line + "\n";
  return out;
}

TEST_F(Site, InitMakesASiteWhoseConfigurationGenerationsReplaceEachOtherWhole) {
  EXPECT_EQ(ReadFile(site() / "CURRENT"), "G0000001\n");
  for (const char* file : {"VN5-S001", "VN5-S002", "VN5-S005"}) {
    struct stat st {};
    ASSERT_EQ(::stat((site() / "G0000001" / file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << file;  // the group reads, only the owner writes
  }
  struct stat log {};
  ASSERT_EQ(::stat((site() / "VNX-L002").c_str(), &log), 0);
  EXPECT_EQ(log.st_mode & 0777, 0660u);  // the group adds to the log
  EXPECT_TRUE(Contains(ReadFile(site() / "site.toml"), "activity_log = true"));

  // Each compile is a new generation; the two before the newest stay for readers still
  // reading them, older ones go.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Shell(VornCommand({"--site", site().string(), "--compile"})).exitCode, 0);
  EXPECT_EQ(ReadFile(site() / "CURRENT"), "G0000005\n");
  EXPECT_FALSE(fs::exists(site() / "G0000002"));
  EXPECT_TRUE(fs::exists(site() / "G0000003") && fs::exists(site() / "G0000004") && fs::exists(site() / "G0000005"));

  // A second site is never made over the first.
  const ProgramRun again = Shell(VornCommand({"--init-site", site().string()}));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(Contains(again.out, "never overwritten")) << again.out;
}

TEST_F(Site, CheckAndCompileServeConfigurationManagement) {
  const ProgramRun good = Shell(VornCommand({"--site", site().string(), "--check"}));
  EXPECT_EQ(good.exitCode, 0) << good.out;
  WriteFile(root_ / "bad.toml", "[lockdown]\nlogout_minutes = -3\ndos_prompt = \"no\"\n");
  const ProgramRun bad = Shell(VornCommand({"--site", site().string(), "--check", (root_ / "bad.toml").string()}));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(Contains(bad.out, "line 2")) << bad.out;
  EXPECT_TRUE(Contains(bad.out, "logout_minutes")) << bad.out;
  EXPECT_TRUE(Contains(bad.out, "dos_prompt")) << bad.out;
  EXPECT_EQ(ReadFile(site() / "CURRENT"), "G0000001\n");  // a check writes nothing

  const ProgramRun usage = Shell(VornCommand({"--compile"}));
  EXPECT_EQ(usage.exitCode, 2) << usage.out;
}

TEST_F(Site, PasswordsAreKeptAsHashesThatNobodyReadsBack) {
  setSite("");
  std::string text = ReadFile(site() / "site.toml");
  text.replace(text.find("[system]\n"), 9, "[system]\npassword = \"master\"\n");
  text.replace(text.find("[activity.A]\n"), 13, "[activity.A]\npassword = \"readme\"\n");
  WriteFile(site() / "site.toml", text);
  ASSERT_EQ(Shell(VornCommand({"--site", site().string(), "--compile"})).exitCode, 0);

  const std::string kept = WithoutComments(ReadFile(site() / "site.toml"));
  EXPECT_FALSE(Contains(kept, "\"master\"") || Contains(kept, "\"readme\"")) << "typed passwords stay in the file";
  EXPECT_FALSE(Contains(kept, "password_scrambled")) << "a scramble can be undone";
  EXPECT_TRUE(Contains(kept, "password_hash = \"$y$"));
  const std::string passwords = ReadFile(site() / "G0000003" / "VN5-S002");
  EXPECT_TRUE(Contains(passwords, "$y$")) << passwords.substr(0, 80);
  EXPECT_FALSE(Contains(passwords, "README") || Contains(ReadFile(site() / "G0000003" / "VN5-S001"), "MASTER"));
  // The kept file compiles again to the same hashes.
  ASSERT_EQ(Shell(VornCommand({"--site", site().string(), "--compile"})).exitCode, 0);
  EXPECT_EQ(ReadFile(site() / "G0000004" / "VN5-S002"), passwords);
}

TEST_F(Site, EachUserBootsAPcOfTheirOwnThatReadsTheSitesConfiguration) {
  const ProgramRun run = onSite("TYPE S:\\CURRENT");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "G0000001")) << run.out;
  struct stat st {};
  ASSERT_EQ(::stat(userPc().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the user's alone
  EXPECT_TRUE(fs::exists(userPc() / "c" / "SYS" / "VN5-R000.EXE"));
  EXPECT_TRUE(Contains(ReadFile(userPc() / "pc.ini"), "[site]\ndirectory = " + fs::absolute(site()).string()));

  // pc.ini edited to leave the site: the next boot of the site names it again.
  WriteFile(userPc() / "pc.ini", "[drives]\nC = c\n[printer]\nfile = printer.txt\n");
  ASSERT_EQ(onSite("VER").exitCode, 0);
  EXPECT_TRUE(Contains(ReadFile(userPc() / "pc.ini"), "[site]\ndirectory = "));
  EXPECT_TRUE(Contains(ReadFile(userPc() / "pc.ini"), "file = printer.txt"));

  // Without --pc, the PC is made under the user's own data directory.
  ASSERT_EQ(Shell(VornCommand({"--site", site().string(), "-c", "VER"})).exitCode, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "data" / "vorn" / "sites"), fs::directory_iterator()), 1);
}

TEST_F(Site, TheDefaultSiteComesFromTheSystemsConfiguration) {
  WriteFile(root_ / "vorn.conf", "# the site of this host\nsite = " + fs::absolute(site()).string() + "\n");
  const ProgramRun run = Shell(VornCommand({"-c", "TYPE S:\\CURRENT"}));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(Contains(run.out, "G0000001")) << run.out;

  // A vorn.conf that names nothing usable: one clear line, nothing made.
  struct Case {
    std::string conf, says;
  };
  for (const Case& c : {Case{"site = relative/dir\n", "absolute"}, Case{"garbage\n", "expected 'site = DIR'"},
                        Case{"site = /nonexistent/site\n", "no such site directory"}, Case{"\n", "names no site"}}) {
    fs::remove_all(root_ / "data" / "vorn");
    WriteFile(root_ / "vorn.conf", c.conf);
    const ProgramRun refused = Shell(VornCommand({"-c", "VER"}));
    EXPECT_EQ(refused.exitCode, 1) << c.conf;
    EXPECT_TRUE(Contains(refused.out, c.says)) << c.conf << refused.out;
    EXPECT_FALSE(fs::exists(root_ / "data" / "vorn" / "sites")) << c.conf;
  }
}

TEST_F(Site, ASiteThatCannotBeUsedIsToldWithWhatToDo) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string says;
  };
  const fs::path saved = root_ / "saved";
  fs::copy(site(), saved, fs::copy_options::recursive);
  const auto restore = [&] {
    fs::remove_all(site());
    fs::copy(saved, site(), fs::copy_options::recursive);
    fs::permissions(site(), fs::perms(0750));
  };
  const std::vector<Case> cases = {
      {"writable by its group", [&] { fs::permissions(site(), fs::perms(0770)); }, "chmod go-w"},
      {"CURRENT missing", [&] { fs::remove(site() / "CURRENT"); }, "not made whole"},
      {"generation missing", [&] { fs::remove_all(site() / "G0000001"); }, "half made"},
      {"a file, not a directory", [&] { fs::remove_all(site()); WriteFile(site(), "x"); }, "is no site directory"},
      {"missing", [&] { fs::remove_all(site()); }, "no such site directory"},
  };
  for (const Case& c : cases) {
    restore();
    fs::remove_all(userPc());
    c.spoil();
    const ProgramRun run = onSite("VER");
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_TRUE(Contains(run.out, c.says)) << c.what << ": " << run.out;
    EXPECT_FALSE(fs::exists(userPc())) << c.what << ": a PC was made";
  }
}

TEST_F(Site, LockDownDecidesWhatUsersRun) {
  // No [lockdown]: nothing is locked.
  EXPECT_EQ(onSite("printf UNLOCKED").exitCode, 0);
  EXPECT_TRUE(Contains(onSite("printf UNLOCKED").out, "UNLOCKED"));

  setSite("[lockdown]\nhost_programs = [\"printf\"]\n");
  WriteFile(userPc() / "c" / "ESCAPE.BAT", "@ECHO OFF\r\nbash -c \"echo ESCAPED\"\r\n");
  struct Case {
    std::string line;
    bool runs;
  };
  for (const Case& c : {Case{"printf ALLOWED", true}, Case{"sh -c \"echo ESCAPED\"", false},
                        Case{"COMMAND /C sh -c \"echo ESCAPED\"", false}, Case{"ESCAPE", false},
                        Case{"C:\\COMMAND.COM /C bash -c \"echo ESCAPED\"", false}}) {
    const ProgramRun run = onSite(c.line);
    if (c.runs) {
      EXPECT_TRUE(Contains(run.out, "ALLOWED")) << c.line << run.out;
    } else {
      EXPECT_FALSE(Contains(run.out, "ESCAPED")) << c.line;
      EXPECT_TRUE(Contains(run.out, "Bad command or file name")) << c.line << run.out;
    }
  }
  // A program on a drive is a host program too: it runs only by a name the site gives.
  fs::copy_file("/bin/true", userPc() / "c" / "TOOL.EXE");
  EXPECT_TRUE(Contains(onSite("TOOL").out, "Bad command or file name"));
}

TEST_F(Site, CommandLinesAndFileTransfersAreTheSitesChoice) {
  setSite("[lockdown]\ncommand_lines = false\n");
  // The site's owner administers it and may still run lines; the refusal is what any
  // other user gets, which the two-user test shows. Here the login-shell forms are
  // checked for what they do as the owner.
  struct Case {
    std::vector<std::string> args;
    std::string argv0;
    std::string says;
  };
  ::setenv("VORN_CONF", (root_ / "vorn.conf").c_str(), 1);
  WriteFile(root_ / "vorn.conf", "site = " + fs::absolute(site()).string() + "\n");
  for (const Case& c : {Case{{"-c", "VER"}, "vorn", "Version 3.30"},
                        Case{{}, "-vorn", "booting a PC needs a terminal"}}) {
    const ProgramRun run = Shell(VornCommand(c.args, c.argv0));
    EXPECT_TRUE(Contains(run.out, c.says)) << c.argv0 << run.out;
  }
  ::setenv("SSH_ORIGINAL_COMMAND", "VER", 1);
  EXPECT_TRUE(Contains(Shell(VornCommand({})).out, "Version 3.30"));  // ForceCommand
  ::unsetenv("SSH_ORIGINAL_COMMAND");
}

// Two real Unix users of one site, made for the test (root only): a member of the
// site's group and one outside it.
class SiteUsers : public Site {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make two Unix users";
    group_ = "vsg" + std::to_string(::getpid() % 100000);
    member_ = group_ + "m";
    outsider_ = group_ + "o";
    ASSERT_EQ(Shell("groupadd " + group_).exitCode, 0);
    ASSERT_EQ(Shell("useradd -M -N -G " + group_ + " " + member_).exitCode, 0);
    ASSERT_EQ(Shell("useradd -M -N " + outsider_).exitCode, 0);
    root_ = fs::path("/var/tmp") / ("vorn-site-users-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::permissions(root_, fs::perms::all);
    ::setenv("VORN_CONF", (root_ / "vorn.conf").c_str(), 1);
    ASSERT_EQ(Shell(VornCommand({"--init-site", site().string(), "--group", group_})).exitCode, 0);
    setSite("[lockdown]\ncommand_lines = true\n");
    // The built programs must be reachable by the users.
    for (fs::path dir = fs::path(VORN_BIN_DIR); dir != dir.root_path(); dir = dir.parent_path()) {
      struct stat st {};
      if (::stat(dir.c_str(), &st) == 0) ::chmod(dir.c_str(), (st.st_mode & 07777) | 0005);
    }
  }
  void TearDown() override {
    if (member_.empty()) return;
    Shell("userdel " + member_);
    Shell("userdel " + outsider_);
    Shell("groupdel " + group_);
    fs::remove_all(root_);
  }
  // A command line as a user, with a data directory of their own.
  ProgramRun as(const std::string& user, const std::string& command) {
    const fs::path home = root_ / user;
    fs::create_directories(home);
    const struct passwd* pw = ::getpwnam(user.c_str());
    if (pw) Shell("chown " + user + " " + Quoted(home.string()) + " && chmod 700 " + Quoted(home.string()));
    return Shell("cd / && setpriv --reuid=" + user + " --regid=" + std::to_string(pw ? pw->pw_gid : 0) +
                 " --init-groups env HOME=" + Quoted(home.string()) + " XDG_DATA_HOME=" + Quoted(home.string()) +
                 " VORN_CONF=/nonexistent " + command);
  }
  std::string group_, member_, outsider_;
};

TEST_F(SiteUsers, TheKernelKeepsTheSiteReadOnlyAndEachPcItsUsersAlone) {
  const std::string vorn = VornCommand({"--site", site().string(), "-c"});
  // The member reads the configuration but changes nothing of the site.
  const ProgramRun reads = as(member_, vorn + " " + Quoted("TYPE S:\\CURRENT"));
  EXPECT_TRUE(Contains(reads.out, "G000000")) << reads.out;
  EXPECT_TRUE(Contains(as(member_, vorn + " " + Quoted("ECHO X>S:\\X.TXT")).out, "Access denied"));
  EXPECT_FALSE(fs::exists(site() / "X.TXT"));
  EXPECT_TRUE(Contains(as(member_, vorn + " " + Quoted("DEL S:\\CURRENT")).out, "Access denied"));
  EXPECT_TRUE(fs::exists(site() / "CURRENT"));
  const ProgramRun compile = as(member_, VornCommand({"--site", site().string(), "--compile"}));
  EXPECT_EQ(compile.exitCode, 1);
  EXPECT_TRUE(Contains(compile.out, "only the site's administrators")) << compile.out;

  // The outsider is told, and nothing is made.
  const ProgramRun outside = as(outsider_, vorn + " VER");
  EXPECT_EQ(outside.exitCode, 1);
  EXPECT_TRUE(Contains(outside.out, "ask the site's administrator")) << outside.out;
  EXPECT_FALSE(fs::exists(root_ / outsider_ / "vorn"));

  // The outsider maps the member's PC as a drive of a PC of their own: the kernel says no.
  const fs::path memberPc = root_ / member_ / "vorn" / "sites";
  ASSERT_TRUE(fs::exists(memberPc));
  const fs::path own = root_ / outsider_ / "own";
  ASSERT_EQ(as(outsider_, VornCommand({"--init", own.string()})).exitCode, 0);
  const fs::path theirs = *fs::directory_iterator(memberPc);
  std::ofstream(own / "pc.ini", std::ios::app) << "[drives]\nM = " << (theirs / "c").string() << "\n";
  Shell("chown -R " + outsider_ + " " + Quoted(own.string()));
  const ProgramRun peek = as(outsider_, VornCommand({"--pc", own.string(), "-c", "DIR M:\\"}));
  EXPECT_FALSE(Contains(peek.out, "AUTOEXEC")) << peek.out;
}

TEST_F(SiteUsers, CommandLinesRefusedForUsersWhenTheSiteSaysSo) {
  setSite("[lockdown]\ncommand_lines = false\n");
  struct Case {
    std::string line, says;
  };
  for (const Case& c : {Case{"VER", "runs no command lines"}, Case{"scp -t /tmp", "no file transfers"},
                        Case{"/usr/lib/openssh/sftp-server", "no file transfers"}}) {
    const ProgramRun run = as(member_, VornCommand({"--site", site().string(), "-c", c.line}));
    EXPECT_EQ(run.exitCode, 1) << c.line;
    EXPECT_TRUE(Contains(run.out, c.says)) << c.line << run.out;
  }
}

}  // namespace
