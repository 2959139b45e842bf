#include "platform/walked_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace vorn::platform {
namespace {

// Drive C with names DOS cannot show (one of them with its alias stored already), hidden,
// system and read-only directories, a link within the drive and one leaving it, a FIFO
// and files of our own.
class WalkedDirectories : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vorn-walk-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
    // writable buffer.
    base_ = ::mkdtemp(t.data());
    for (const char* dir : {"DOCS/Sub Folder/deeper", "Long Directory Name", "another long dir", "hidden", "system",
                            "LOCKED"})
      fs::create_directories(c() / dir);
    fs::create_directories(base_ / "outside" / "secret");
    std::ofstream(c() / "readme.txt") << "x";
    std::ofstream(c() / "Long File Name.text") << "x";
    // The stored number is 5 because numbering from scratch would start at ~1; seeing ANOTHE~5
    // later shows that the table was read.
    std::ofstream(c() / ".vorn-aliases") << "vorn-aliases 1\nANOTHE~5\tanother long dir\n";
    std::ofstream(c() / ".vorn-label") << "FIXTURE\n";
    std::ofstream(c() / "DOCS" / ".vorn-tmp.ABCDEF") << "left by a writer";
    ASSERT_EQ(::mkfifo((c() / "pipe").c_str(), 0600), 0);
    fs::create_directory_symlink("DOCS", c() / "inside");
    fs::create_directory_symlink(base_ / "outside", c() / "leaving");
    // Taking away the owner's write bit is what makes this directory show up as read-only in the
    // walk.
    fs::permissions(c() / "LOCKED", fs::perms::owner_write, fs::perm_options::remove);
    // The values combine the directory bit 0x10 with hidden 0x02 and system 0x04. Where the
    // temporary file system takes no user attributes, xattrs_ stays false and the checks that
    // depend on it are left out.
    xattrs_ = SetDosAttributes("hidden", "0x12") && SetDosAttributes("system", "0x14");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overloads keep a failed cleanup from throwing out of TearDown.
    fs::permissions(c() / "LOCKED", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base_, ec);
  }
  fs::path c() const { return base_ / "c"; }
  bool SetDosAttributes(const char* dir, const char* value) {
    return ::setxattr((c() / dir).c_str(), "user.DOSATTRIB", value, std::strlen(value), 0) == 0;
  }
  Drives freshDrives() const {
    Drives drives;
    drives.configure({{'C', c()}});
    return drives;
  }

  fs::path base_;
  bool xattrs_ = false;
};

using Named = std::tuple<std::string, std::string, uint8_t>;  // DOS name, host name, attributes

// Walks every directory below `directory` and checks each against what the directory
// cache of `cached` lists and finds there; gives the DOS paths walked.
void WalkAndCompare(const Drives& walking, const WalkedDirectory& directory, const std::string& dosPath,
                    const Drives& cached, std::set<std::string>& walked) {
  SCOPED_TRACE(dosPath);
  walked.insert(dosPath);
  // names and listed cover files and directories; directories and found add the attributes but
  // leave files out, since the walk does not read a plain file's attributes. As vectors they must
  // also agree in order.
  std::vector<std::pair<std::string, std::string>> names, listed;
  std::vector<Named> directories, found;
  for (const DosDirEntry& e : directory.entries()) {
    names.emplace_back(e.name, e.hostName);
    if (e.attributes & kAttrDirectory) directories.emplace_back(e.name, e.hostName, e.attributes);
  }
  for (const DosDirEntry& e : cached.list(directory.host())) listed.emplace_back(e.name, e.hostName);
  // The root path already ends in a backslash: "C:\" becomes "C:\*.*", while "C:\DOCS" becomes
  // "C:\DOCS\*.*".
  const std::string pattern = dosPath + (dosPath.back() == '\\' ? "*.*" : "\\*.*");
  for (const DosDirEntry& e : cached.find(pattern, kAttrDirectory | kAttrHidden | kAttrSystem | kAttrReadOnly))
    if (e.attributes & kAttrDirectory) found.emplace_back(e.name, e.hostName, e.attributes);
  EXPECT_EQ(names, listed);
  EXPECT_EQ(directories, found);

  for (const DosDirEntry& e : directory.entries()) {
    if (!(e.attributes & kAttrDirectory)) continue;
    // The recursion ends at directories without subdirectories. The link INSIDE leads to DOCS,
    // which holds no link back, so the tree has no cycle.
    const WalkedDirectory sub = walking.walkInto(directory, e);
    // EXPECT rather than ASSERT: a directory that cannot be entered is reported and its siblings
    // are still walked.
    EXPECT_TRUE(sub) << e.hostName;
    if (sub) WalkAndCompare(walking, sub, dosPath + (dosPath.back() == '\\' ? "" : "\\") + e.name, cached, walked);
  }
}

TEST_F(WalkedDirectories, NamesAndAttributesAsTheDirectoryCacheGivesThem) {
  const Drives cached = freshDrives();
  const Drives walking = freshDrives();
  const WalkedDirectory root = walking.walkRoot('C');
  ASSERT_TRUE(root);
  EXPECT_EQ(root.host(), c());
  std::set<std::string> walked;
  WalkAndCompare(walking, root, "C:\\", cached, walked);
  // The link within the drive is walked like the directory it leads to; the one leaving
  // it, the FIFO and our own files are not there.
  EXPECT_EQ(walked, (std::set<std::string>{"C:\\", "C:\\ANOTHE~5", "C:\\DOCS", "C:\\DOCS\\SUBFOL~1",
                                           "C:\\DOCS\\SUBFOL~1\\DEEPER", "C:\\HIDDEN", "C:\\INSIDE",
                                           "C:\\INSIDE\\SUBFOL~1", "C:\\INSIDE\\SUBFOL~1\\DEEPER", "C:\\LOCKED",
                                           "C:\\LONGDI~1", "C:\\SYSTEM"}));
  std::map<std::string, uint8_t> attributes;
  for (const DosDirEntry& e : root.entries()) attributes[e.name] = e.attributes;
  EXPECT_EQ(attributes.count("PIPE") + attributes.count("LEAVING"), 0u);
  EXPECT_EQ(attributes.at("LOCKED"), kAttrDirectory | kAttrReadOnly);
  EXPECT_EQ(attributes.at("LONGFI~1.TEX"), 0) << "a plain file's attributes are not read";
  if (xattrs_) {
    EXPECT_EQ(attributes.at("HIDDEN"), kAttrDirectory | kAttrHidden);
    EXPECT_EQ(attributes.at("SYSTEM"), kAttrDirectory | kAttrSystem);
  }
  // A name that exists is matched in any case and comes back in the host's spelling; one that does
  // not exist comes back in upper case, ready for a new file.
  EXPECT_EQ(root.hostNameOf("readme.TXT"), "readme.txt");
  EXPECT_EQ(root.hostNameOf("new.txt"), "NEW.TXT");
}

TEST_F(WalkedDirectories, AnAliasTheWalkGivesIsStoredForLaterReads) {
  {
    // The scope ends this Drives object before the tree changes, so the later read can know
    // LONGDI~1 only from what was stored on the drive.
    const Drives walking = freshDrives();
    const WalkedDirectory root = walking.walkRoot('C');
    ASSERT_TRUE(root);
    EXPECT_EQ(root.hostNameOf("LONGDI~1"), "Long Directory Name");
  }
  // A name that sorts first would take ~1 in a directory read without the stored table.
  fs::create_directory(c() / "Long Directory Aaa");
  std::map<std::string, std::string> names;
  for (const DosDirEntry& e : freshDrives().list(c())) names[e.hostName] = e.name;
  EXPECT_EQ(names["Long Directory Name"], "LONGDI~1");
  EXPECT_EQ(names["Long Directory Aaa"], "LONGDI~2");
  EXPECT_EQ(names["another long dir"], "ANOTHE~5");
}

TEST_F(WalkedDirectories, NoWalkWhereThereIsNoDrive) {
  Drives drives;
  // D is mapped to a directory that does not exist and E is not mapped at all; neither can be
  // walked.
  drives.configure({{'C', c()}, {'D', base_ / "missing"}});
  EXPECT_FALSE(drives.walkRoot('D'));
  EXPECT_FALSE(drives.walkRoot('E'));
  const WalkedDirectory root = drives.walkRoot('C');
  ASSERT_TRUE(root);
  auto entry = [&](const std::string& hostName) {
    for (const DosDirEntry& e : root.entries())
      if (e.hostName == hostName) return e;
    // Reports the missing entry, then returns an empty one because the lambda has to give a value.
    ADD_FAILURE() << hostName << " not walked";
    return DosDirEntry{};
  };
  EXPECT_FALSE(drives.walkInto(root, entry("readme.txt"))) << "a file is no directory";
  // The entry is fetched while the directory still exists and used after its removal, so walkInto
  // has to notice the change on disk and not rely on the entry.
  const DosDirEntry hidden = entry("hidden");
  fs::remove_all(c() / "hidden");
  EXPECT_FALSE(drives.walkInto(root, hidden)) << "gone meanwhile";
}

// A directory that gave its descriptor back is opened again beneath its nearest open
// parent, or from the drive's directory; never when something else stands there now.
TEST_F(WalkedDirectories, ADirectoryGivenBackIsOpenedAgainOnlyWhileItIsTheSame) {
  const Drives drives = freshDrives();
  auto sub = [&](const WalkedDirectory& in, const std::string& host) {
    for (const DosDirEntry& e : in.entries())
      if (e.hostName == host) return drives.walkInto(in, e);
    return WalkedDirectory();
  };
  WalkedDirectory root = drives.walkRoot('C');
  WalkedDirectory docs = sub(root, "DOCS");
  WalkedDirectory folder = sub(docs, "Sub Folder");
  ASSERT_TRUE(folder);
  docs.close();
  folder.close();
  EXPECT_FALSE(folder);
  ASSERT_TRUE(drives.reopenWalked(folder));  // through DOCS, opened on the way only
  EXPECT_TRUE(sub(folder, "deeper"));
  EXPECT_FALSE(docs);
  root.close();
  ASSERT_TRUE(drives.reopenWalked(docs));  // from the drive's directory
  EXPECT_EQ(docs.entries().size(), 1u);

  folder.close();
  fs::rename(c() / "DOCS" / "Sub Folder", c() / "moved");
  fs::create_directory(c() / "DOCS" / "Sub Folder");
  EXPECT_FALSE(drives.reopenWalked(folder));
}

}  // namespace
}  // namespace vorn::platform
