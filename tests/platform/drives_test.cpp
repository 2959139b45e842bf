/*
 * Checks how DOS paths, names, attributes and labels map onto host directories, and what a program
 * sees when the host side changes underneath. Most tests share a fixture that builds a temporary
 * host tree, maps it as drive C: and then calls the drives object of a headless PC. Results are
 * compared both with DOS-side values, such as short names and error codes, and with the host files
 * themselves. Files are written in two steps, an open new file and then a commit that puts it in
 * place, and several tests change the host between or after those steps. Expectations on hidden
 * and system attributes depend on whether the host file system accepts user extended attributes.
 */
#include "platform/drives.h"

#include <map>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/machine.h"

namespace vorn::platform {
namespace {

// Owns a throwaway host directory for the lifetime of one test. mkdtemp rewrites the X characters
// in place, which is why it is given the string's own writable buffer.
struct TempTree {
  TempTree() {
    std::string t = (fs::temp_directory_path() / "vorn-drives-XXXXXX").string();
    base = ::mkdtemp(t.data());
  }
  ~TempTree() {
    // The error_code overloads keep the destructor from throwing. Owner rights are added back
    // first because entries cannot be removed from a directory that lacks write and search
    // permission.
    std::error_code ec;
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base, ec);
  }
  // Creates missing parent directories, so callers can name nested files directly. The default
  // content is a single byte, and later size checks of 1 rely on it.
  void file(const fs::path& rel, const std::string& text = "x") {
    fs::create_directories((base / rel).parent_path());
    std::ofstream(base / rel, std::ios::binary) << text;
  }
  fs::path base;
};

// Drive C: with long, mixed-case and linked names; drive D: mapped to a missing directory.
class DrivesTest : public ::testing::Test {
 protected:
  // The tree is complete before the drives are configured. The links cover three situations: a
  // directory link that leaves the drive, a directory link that stays within it, and a file link
  // that leaves it. D: is mapped as removable to a directory that is not created, which makes it a
  // known but unready drive.
  void SetUp() override {
    tree.file("c/readme.txt");
    tree.file("c/Sub Dir/inner.dat");
    tree.file("c/DOCS/LETTER.TXT", "hello");
    tree.file("c/testlongname.txt");
    tree.file("c/.vorn-label", "SYSTEM\n");
    tree.file("outside/secret.txt");
    fs::create_directory_symlink(tree.base / "outside", tree.base / "c/escape");
    fs::create_directory_symlink(tree.base / "c/DOCS", tree.base / "c/lnk");
    fs::create_symlink("/etc/passwd", tree.base / "c/PASSWD");
    pc.drives.configure({{'C', tree.base / "c", false}, {'D', tree.base / "missing", true}});
  }
  fs::path c() const { return tree.base / "c"; }
  // Declared before pc, so it is destroyed after it: the host directories outlive the object that
  // works on them.
  TempTree tree;
  HeadlessPc pc;
};

// Resolution ignores case, accepts generated short names, cuts long components to eight plus three
// characters and stops ".." at the root. For example, "longfilename.text" becomes LONGFILE.TEX,
// and three ".." after DOCS still end at C:\README.TXT. A missing last component is no error,
// since the caller may want to create it, but a missing or non-directory parent is PathNotFound. A
// forward slash does not separate components.
TEST_F(DrivesTest, Resolve) {
  struct Case {
    const char* cwd;
    const char* path;
    DosError error;
    const char* dosPath;
    // False together with DosError::None means the path is usable for a new file; the host path
    // then carries the upper-case DOS name.
    bool exists;
    const char* hostRel;  // relative to drive C's root
  } cases[] = {
      {"", "C:\\README.TXT", DosError::None, "C:\\README.TXT", true, "readme.txt"},
      {"", "readme.TXT", DosError::None, "C:\\README.TXT", true, "readme.txt"},
      {"", "c:docs\\letter.txt", DosError::None, "C:\\DOCS\\LETTER.TXT", true, "DOCS/LETTER.TXT"},
      {"", "\\SUBDIR~1\\INNER.DAT", DosError::None, "C:\\SUBDIR~1\\INNER.DAT", true, "Sub Dir/inner.dat"},
      {"", "C:\\", DosError::None, "C:\\", true, ""},
      {"", "C:\\DOCS\\..\\..\\..\\README.TXT", DosError::None, "C:\\README.TXT", true, "readme.txt"},
      {"", "..\\.\\DOCS\\", DosError::None, "C:\\DOCS", true, "DOCS"},
      {"DOCS", "LETTER.TXT", DosError::None, "C:\\DOCS\\LETTER.TXT", true, "DOCS/LETTER.TXT"},
      {"DOCS", "..\\README.TXT", DosError::None, "C:\\README.TXT", true, "readme.txt"},
      {"DOCS", "\\README.TXT", DosError::None, "C:\\README.TXT", true, "readme.txt"},
      {"", "new.txt", DosError::None, "C:\\NEW.TXT", false, "NEW.TXT"},
      {"", "longfilename.text", DosError::None, "C:\\LONGFILE.TEX", false, "LONGFILE.TEX"},
      {"", "LNK\\LETTER.TXT", DosError::None, "C:\\LNK\\LETTER.TXT", true, "lnk/LETTER.TXT"},
      {"", "C:\\NOPE\\X.TXT", DosError::PathNotFound, "", false, ""},
      {"", "README.TXT\\X", DosError::PathNotFound, "", false, ""},
      {"", "ESCAPE\\SECRET.TXT", DosError::PathNotFound, "", false, ""},
      {"", "ESCAPE", DosError::None, "C:\\ESCAPE", false, "ESCAPE"},  // a new name beside the link "escape"
      {"", "PASSWD", DosError::AccessDenied, "", false, ""},  // the host name is held by a link out
      {"", "DOCS/LETTER.TXT", DosError::PathNotFound, "", false, ""},
      {"", "Q:\\X", DosError::InvalidDrive, "", false, ""},
      {"", "1:\\X", DosError::InvalidDrive, "", false, ""},
      {"", "D:\\X", DosError::NotReady, "", false, ""},
  };
  for (const auto& k : cases) {
    // The current directory is planted straight in the PC's state, without drive letter or leading
    // backslash; an empty string is the root. The array is indexed from A, so C is element 2.
    std::strcpy(pc.state().currentDirectory['C' - 'A'], k.cwd);
    ResolvedPath r = pc.drives.resolve(k.path);
    SCOPED_TRACE(std::string(k.cwd) + " | " + k.path);
    EXPECT_EQ(r.error, k.error);
    // Rows that expect an error leave their remaining columns as filler, so nothing else is
    // compared for them.
    if (k.error != DosError::None) continue;
    EXPECT_EQ(r.dosPath, k.dosPath);
    EXPECT_EQ(r.exists, k.exists);
    // The root needs its own branch: appending an empty path would add a trailing separator, and
    // the two paths would no longer compare equal.
    EXPECT_EQ(r.host, *k.hostRel ? c() / k.hostRel : c());
  }
}

// Control bytes are refused at two levels: resolve() reports PathNotFound for a DOS path, while
// the calls that take a host path directly report AccessDenied.
TEST_F(DrivesTest, NamesWithControlBytesNeverReachTheHost) {
  // The lengths are given explicitly because a string built from a plain literal would stop at the
  // embedded NUL and lose the part under test.
  for (std::string path : {std::string("..\0\\X", 5), std::string("A\0B", 3), std::string("A\nB")})
    EXPECT_EQ(pc.drives.resolve(path).error, DosError::PathNotFound);
  // Host paths built from what a file holds (a backup set's names) are refused too, by
  // every way of making an entry; nothing is made.
  for (const std::string name : {"A\nB.TXT", "TAB\tX", "ESC\x1b[2J", "DEL\x7f"}) {
    SCOPED_TRACE(name);
    DosError error{};
    EXPECT_FALSE(pc.drives.createFile(c() / name, 0644, &error));
    EXPECT_EQ(error, DosError::AccessDenied);
    // The same request with the last flag set, so the refusal is shown to hold in both modes of
    // createFile.
    EXPECT_FALSE(pc.drives.createFile(c() / name, 0644, &error, true));
    EXPECT_FALSE(pc.drives.openFile(c() / name, O_WRONLY | O_CREAT, &error));
    EXPECT_EQ(error, DosError::AccessDenied);
    EXPECT_EQ(pc.drives.makeDirectory(c() / name), DosError::AccessDenied);
    // Here the source is an ordinary file and only the target name is bad, so the check further
    // down that readme.txt still exists proves that the refused rename left it alone.
    EXPECT_EQ(pc.drives.rename(c() / "readme.txt", c() / name), DosError::AccessDenied);
    EXPECT_FALSE(fs::exists(c() / name));
    EXPECT_TRUE(fs::exists(c() / "readme.txt"));
  }
  // A host file that has such a name already may still be written over.
  tree.file("c/old\nname", "old");
  // The refusal concerns making new names. This name is already on the host, so the file opens,
  // takes the bytes and replaces the old content at commit.
  NewFile over = pc.drives.createFile(c() / "old\nname", 0644);
  ASSERT_TRUE(over);
  ASSERT_EQ(::write(over.fd(), "new", 3), 3);
  EXPECT_EQ(over.commit(false), DosError::None);
  std::ifstream in(c() / "old\nname");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

// Comparing whole maps checks absence as well as presence: .vorn-label, escape and PASSWD exist on
// the host but are missing from the expected listing, while lnk stays because its target lies
// inside the drive.
TEST_F(DrivesTest, ListShowsDosNamesAndHidesOwnFilesAndEscapingLinks) {
  std::map<std::string, std::string> seen;
  for (const auto& e : pc.drives.list(c())) seen[e.name] = e.hostName;
  // A short name keeps up to six characters before the tilde. "Sub Dir" loses its space and
  // becomes SUBDIR~1; testlongname.txt is cut to TESTLO and becomes TESTLO~1.TXT.
  std::map<std::string, std::string> expected = {{"DOCS", "DOCS"},        {"LNK", "lnk"},
                                                 {"README.TXT", "readme.txt"}, {"SUBDIR~1", "Sub Dir"},
                                                 {"TESTLO~1.TXT", "testlongname.txt"}};
  EXPECT_EQ(seen, expected);
  auto docs = pc.drives.list(c() / "DOCS");
  ASSERT_EQ(docs.size(), 1u);
  // LETTER.TXT holds "hello", hence five bytes.
  EXPECT_EQ(docs[0].size, 5u);
  EXPECT_GT(docs[0].modifiedMs, 0);
}

// Three files share the stem TESTLO and therefore compete for numbers. Once given, a number must
// not move to another file, or a program holding a short name would suddenly open the wrong one.
TEST_F(DrivesTest, AliasesStayStableAcrossProgramsAndDeletions) {
  tree.file("c/testlongother.txt");
  tree.file("c/testlongthird.txt");
  // Maps host name to short name and keeps just the names with a tilde, so files whose names
  // already fit DOS do not take part.
  auto names = [&](const Drives& d) {
    std::map<std::string, std::string> m;
    for (const auto& e : d.list(c()))
      if (e.name.find('~') != std::string::npos) m[e.hostName] = e.name;
    return m;
  };
  auto first = names(pc.drives);
  Drives other;  // another program of the same PC
  other.configure(pc.drives.all());
  EXPECT_EQ(names(other), first);

  // Pins down who holds number 1. The last check needs it, because deleting this file is what
  // frees the number.
  ASSERT_EQ(first["testlongname.txt"], "TESTLO~1.TXT");
  fs::remove(c() / "testlongname.txt");
  // Read through the second object although the deletion happened behind both: the two remaining
  // files must keep their numbers rather than close the gap.
  auto after = names(other);
  EXPECT_EQ(after["testlongother.txt"], first["testlongother.txt"]);
  EXPECT_EQ(after["testlongthird.txt"], first["testlongthird.txt"]);
  tree.file("c/testlongzzz.txt");
  EXPECT_EQ(names(pc.drives)["testlongzzz.txt"], "TESTLO~1.TXT");  // lowest free number
}

// Name and extension are matched as separate fields. A star fills the rest of its field and
// whatever follows it there is ignored, so "R*E.TXT" accepts RX.TXT. A question mark also accepts
// the blank past the end of a field, so "FILE.?" accepts FILE, but "A?C" rejects AC because C
// stands in the wrong position. A star without a dot leaves the extension blank and so rejects
// README.TXT.
TEST(WildcardMatch, DosFcbRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},  {"*.*", "NOEXT", true},       {"*", "NOEXT", true},
      {"*", "README.TXT", false},   {"*.", "NOEXT", true},        {"*.TXT", "README.TXT", true},
      {"*.TXT", "README.TX", false}, {"R*.T*", "README.TXT", true}, {"R*E.TXT", "RX.TXT", true},  // after * ignored
      {"FILE.?", "FILE.C", true},   {"FILE.?", "FILE", true},     {"FILE.?", "FILE.CC", false},
      {"FIL?", "FIL", true},        {"FIL?", "FILE", true},       {"FIL?", "FILES", false},
      {"??????.TXT", "README.TXT", true}, {"readme.txt", "README.TXT", true}, {"A?C", "ABC", true},
      {"A?C", "AC", false},         {"", "A", false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(Drives::WildcardMatch(k.pattern, k.name), k.match) << k.pattern << " vs " << k.name;
}

// The mask adds kinds of entries and does not filter down to them: with 0 the ordinary files come
// back, with the directory bit the directories join them. The vectors are compared in order, so
// the results must also arrive sorted by DOS name.
TEST_F(DrivesTest, FindMatchesPatternsAndAttributeMask) {
  auto names = [&](const char* pattern, uint8_t mask, DosError* err = nullptr) {
    std::vector<std::string> out;
    for (const auto& e : pc.drives.find(pattern, mask, err)) out.push_back(e.name);
    return out;
  };
  EXPECT_EQ(names("C:\\*.TXT", 0), (std::vector<std::string>{"README.TXT", "TESTLO~1.TXT"}));
  EXPECT_EQ(names("*.*", 0), (std::vector<std::string>{"README.TXT", "TESTLO~1.TXT"}));
  EXPECT_EQ(names("*.*", kAttrDirectory),
            (std::vector<std::string>{"DOCS", "LNK", "README.TXT", "SUBDIR~1", "TESTLO~1.TXT"}));
  // The pattern's directory part is resolved first and is not repeated in the returned names.
  EXPECT_EQ(names("DOCS\\L*.*", 0), (std::vector<std::string>{"LETTER.TXT"}));
  DosError err = DosError::None;
  // Both failures give an empty result, and the error tells them apart: PathNotFound when the
  // directory is missing, FileNotFound when it exists but nothing matches.
  EXPECT_TRUE(names("NOPE\\*.*", 0, &err).empty());
  EXPECT_EQ(err, DosError::PathNotFound);
  EXPECT_TRUE(names("*.BAK", 0, &err).empty());
  EXPECT_EQ(err, DosError::FileNotFound);
}

// The names alone of a directory's files, then its entries: the files left unread by the
// first look show their sizes and stored attributes all the same.
TEST_F(DrivesTest, FileNamesFirstThenEntriesOfTheSameDirectory) {
  // Setting the attributes doubles as the test for support. If either call is refused, the
  // expectations below fall back to what the file system can show. The length 3 stores the text
  // without its terminating NUL.
  const bool xattrs = ::setxattr((c() / "readme.txt").c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0 &&
                      ::setxattr((c() / "DOCS").c_str(), "user.DOSATTRIB", "0x4", 3, 0) == 0;
  tree.file("c/big.dat", std::string(1000, 'b'));
  auto names = [](const std::vector<DosDirEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
  };
  // This call has to come first: the rest of the test is about entries asked for after a look that
  // gathered names alone.
  EXPECT_FALSE(pc.drives.fileNames(c()).empty());  // names only: the files stay unread

  // Asks for a single entry by its DOS name before the whole directory is listed, so both ways of
  // completing the entries are covered.
  const std::optional<DosDirEntry> big = pc.drives.entry(c(), "BIG.DAT");
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->size, 1000u);
  EXPECT_EQ(big->attributes, kAttrArchive);
  std::map<std::string, DosDirEntry> listed;
  for (const auto& e : pc.drives.list(c())) listed[e.name] = e;
  ASSERT_EQ(listed.count("README.TXT"), 1u);
  std::vector<DosDirEntry> directories;
  // The mask asks for hidden and read-only entries but not for system ones. DOCS carries the
  // stored value 0x4, so it and LNK drop out and SUBDIR~1 remains.
  for (const auto& e : pc.drives.find("C:\\*.*", kAttrDirectory | kAttrHidden | kAttrReadOnly))
    if (e.attributes & kAttrDirectory) directories.push_back(e);
  if (xattrs) {  // DOCS, and LNK that leads to it, are system directories
    EXPECT_EQ(names(directories), (std::vector<std::string>{"SUBDIR~1"}));
  }
  EXPECT_EQ(listed["README.TXT"].size, 1u);
  EXPECT_EQ(listed["README.TXT"].hostName, "readme.txt");
  // A stored value replaces the archive default instead of adding to it, so 0x2 reads back as
  // hidden alone.
  EXPECT_EQ(listed["README.TXT"].attributes, xattrs ? kAttrHidden : kAttrArchive);
  EXPECT_EQ(listed["TESTLO~1.TXT"].size, 1u);
  EXPECT_EQ(listed["BIG.DAT"].size, 1000u);
  // With mask 0 the hidden README.TXT is left out, but just where its attribute could be stored.
  EXPECT_EQ(names(pc.drives.find("*.*", 0)),
            xattrs ? (std::vector<std::string>{"BIG.DAT", "TESTLO~1.TXT"})
                   : (std::vector<std::string>{"BIG.DAT", "README.TXT", "TESTLO~1.TXT"}));
}

// Files this program puts in place in a directory it keeps are listed as they are (new
// names, a file written over under its host name), and what another program does to
// them after that, before the next look, is seen all the same.
TEST_F(DrivesTest, OwnFilesPutInPlaceShowAsTheyAreAndLaterChangesAreSeen) {
  const fs::path docs = c() / "DOCS";
  tree.file("c/DOCS/lower.txt", "old old");
  // The listing must happen before any file is put in place, since the test is about updating a
  // directory already looked at. LETTER.TXT and lower.txt make two.
  ASSERT_EQ(pc.drives.list(docs).size(), 2u);  // kept, and watched
  // Writes a file through the program's own route: create, write to the descriptor, commit. A
  // failing ASSERT in here leaves this lambda but not the test, which goes on to the checks below.
  auto put = [&](const std::string& host, const std::string& bytes) {
    NewFile file = pc.drives.createFile(docs / host, 0644);
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteAllBytes(file.fd(), bytes));
    ASSERT_EQ(file.commit(false), DosError::None);
  };
  put("NEW.TXT", "12345");
  put("lower.txt", "abc");
  put("GROWN.TXT", "x");
  put("SWAPPED.TXT", "y");
  put("GONE.TXT", "z");
  // Changes made with plain host calls stand in for another program. The one byte "x" plus "more"
  // gives the size 5 expected below.
  std::ofstream(docs / "GROWN.TXT", std::ios::app) << "more";
  tree.file("c/other.tmp", "swapped in");
  // Renaming over the file swaps in a different one under the same name. Its ten bytes must show,
  // not the single byte committed before.
  fs::rename(c() / "other.tmp", docs / "SWAPPED.TXT");
  fs::remove(docs / "GONE.TXT");
  std::map<std::string, DosDirEntry> listed;
  for (const auto& e : pc.drives.list(docs)) listed[e.name] = e;
  // Counted before the lookups below, because operator[] inserts an empty entry for a missing
  // name. The five are LETTER, LOWER, NEW, GROWN and SWAPPED; GONE was deleted.
  EXPECT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed["NEW.TXT"].size, 5u);
  EXPECT_EQ(listed["NEW.TXT"].attributes, kAttrArchive);
  // Writing over the file keeps its lower-case host name, while its size drops from seven bytes to
  // three.
  EXPECT_EQ(listed["LOWER.TXT"].hostName, "lower.txt");
  EXPECT_EQ(listed["LOWER.TXT"].size, 3u);
  EXPECT_EQ(listed["GROWN.TXT"].size, 5u);
  EXPECT_EQ(listed["SWAPPED.TXT"].size, 10u);
  EXPECT_EQ(listed.count("GONE.TXT"), 0u);
  EXPECT_EQ(listed["LETTER.TXT"].size, 5u);
}

// Hidden, system and archive live in user.DOSATTRIB; a file system that refuses user
// attributes still gets read-only and directory right.
TEST_F(DrivesTest, AttributesFromPermissionsAndXattr) {
  fs::path f = c() / "readme.txt";
  // Probes with an unrelated attribute name so that user.DOSATTRIB stays unset and the default can
  // be checked next.
  bool xattrs = ::setxattr(f.c_str(), "user.vorn-probe", "1", 1, 0) == 0;
  EXPECT_EQ(pc.drives.attributes(f), kAttrArchive);  // no stored value: archive
  EXPECT_EQ(pc.drives.attributes(c() / "DOCS"), kAttrDirectory);

  EXPECT_EQ(pc.drives.setAttributes(f, kAttrReadOnly | kAttrHidden), DosError::None);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // Read-only is expressed as a missing owner write bit. Looking at the mode instead of trying to
  // write makes the check hold for root too, whom permissions do not stop.
  EXPECT_FALSE(st.st_mode & S_IWUSR);
  EXPECT_TRUE(pc.drives.attributes(f) & kAttrReadOnly);
  if (xattrs) {
    EXPECT_EQ(pc.drives.attributes(f), kAttrReadOnly | kAttrHidden);
    char buf[16] = {};
    // getxattr adds no terminator, so one byte of the zeroed buffer is held back to keep the text
    // a valid C string.
    ASSERT_GT(::getxattr(f.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1), 0);
    // Read-only is 1 and hidden is 2, which together are stored as the text 0x3.
    EXPECT_STREQ(buf, "0x3");
    // A hidden file is left out unless the mask asks for it.
    EXPECT_TRUE(pc.drives.find("README.TXT", 0).empty());
    EXPECT_EQ(pc.drives.find("README.TXT", kAttrHidden).size(), 1u);
    // A foreign value with extra bits is masked.
    ASSERT_EQ(::setxattr((c() / "DOCS").c_str(), "user.DOSATTRIB", "0xff", 4, 0), 0);
    // The read-only bit in 0xff has no effect because that attribute comes from the permissions,
    // and the directory bit comes from the file type. Hidden, system and archive are what the
    // stored value contributes.
    EXPECT_EQ(pc.drives.attributes(c() / "DOCS"), kAttrDirectory | kAttrHidden | kAttrSystem | kAttrArchive);
  } else {
    GTEST_LOG_(INFO) << "file system refuses user xattrs; hidden/system not checked";
  }
  // Setting replaces the whole set: leaving out read-only gives the owner write permission back,
  // and the hidden bit disappears as well.
  EXPECT_EQ(pc.drives.setAttributes(f, kAttrArchive), DosError::None);
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_EQ(pc.drives.attributes(f), kAttrArchive);
  EXPECT_EQ(pc.drives.setAttributes(c() / "gone.txt", 0), DosError::FileNotFound);
}

TEST_F(DrivesTest, CurrentDirectoryAndDrive) {
  EXPECT_EQ(pc.drives.changeDirectory("subdir~1"), DosError::None);
  // The directory is kept in upper case under its short name, without drive or leading backslash,
  // while currentHostDirectory() leads to the real host name.
  EXPECT_EQ(pc.drives.currentDirectory('C'), "SUBDIR~1");
  EXPECT_EQ(pc.drives.currentHostDirectory(), c() / "Sub Dir");
  EXPECT_EQ(pc.drives.changeDirectory("..\\DOCS"), DosError::None);
  EXPECT_EQ(pc.drives.currentDirectory('c'), "DOCS");
  EXPECT_EQ(pc.drives.changeDirectory("C:\\README.TXT"), DosError::PathNotFound);
  EXPECT_EQ(pc.drives.changeDirectory("C:\\NOPE"), DosError::PathNotFound);
  EXPECT_EQ(pc.drives.changeDirectory("Q:\\"), DosError::InvalidDrive);
  // The three refused changes above, to a file, a missing directory and an unknown drive, must
  // leave the previous directory in force.
  EXPECT_EQ(pc.drives.currentDirectory('C'), "DOCS");
  EXPECT_EQ(pc.drives.changeDirectory("\\"), DosError::None);
  EXPECT_EQ(pc.drives.currentDirectory('C'), "");

  EXPECT_EQ(pc.drives.currentDrive(), 'C');
  EXPECT_FALSE(pc.drives.setCurrentDrive('Q'));
  // A mapped drive can be selected even though its directory is missing; ready() is what reports
  // that state. Q: is refused because it is not mapped at all.
  EXPECT_TRUE(pc.drives.setCurrentDrive('d'));
  EXPECT_EQ(pc.drives.currentDrive(), 'D');
  EXPECT_FALSE(pc.drives.ready('D'));
  EXPECT_TRUE(pc.drives.ready('C'));
  EXPECT_TRUE(pc.drives.removable('D'));
  EXPECT_FALSE(pc.drives.removable('C'));
}

TEST_F(DrivesTest, DosPathOfHostPaths) {
  // The reverse of resolve(): each host component turns into its DOS name, the root keeps its
  // backslash, and a path outside the mapped drives gives no value.
  EXPECT_EQ(pc.drives.dosPathOf(c() / "Sub Dir" / "inner.dat"), "C:\\SUBDIR~1\\INNER.DAT");
  EXPECT_EQ(pc.drives.dosPathOf(c()), "C:\\");
  EXPECT_EQ(pc.drives.dosPathOf(tree.base / "outside"), std::nullopt);
}

TEST_F(DrivesTest, LabelAndFreeSpace) {
  // The label comes from the .vorn-label file written in SetUp, with its line end removed.
  EXPECT_EQ(pc.drives.label('C'), "SYSTEM");
  EXPECT_EQ(pc.drives.setLabel('C', "work disk"), DosError::None);
  EXPECT_EQ(pc.drives.label('C'), "WORK DISK");
  EXPECT_EQ(pc.drives.setLabel('C', ""), DosError::None);
  EXPECT_EQ(pc.drives.label('C'), "");
  // Two different failures: D: is mapped but its directory is absent, Q: is not mapped.
  EXPECT_EQ(pc.drives.setLabel('D', "X"), DosError::NotReady);
  EXPECT_EQ(pc.drives.setLabel('Q', "X"), DosError::InvalidDrive);

  // The host's true figures, not DOS's 2 GB.
  FreeSpace space = pc.drives.freeSpace('C');
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(tree.base.c_str(), &vfs), 0);
  // statvfs counts blocks in units of f_frsize, with f_bsize as the fallback when that is zero.
  // The cast comes before the multiplication so that it is done in 64 bits.
  EXPECT_EQ(space.totalBytes, static_cast<uint64_t>(vfs.f_blocks) * (vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize));
  EXPECT_GT(space.totalBytes, 0u);
  // Free space can change while the test runs, so it is checked against a bound and not against an
  // exact figure.
  EXPECT_LE(space.freeBytes, space.totalBytes);
}

// Several host errors may share one DOS error, as EACCES and EROFS do, and EIO becomes the general
// failure.
TEST(DosError, MessagesAndErrnoMapping) {
  EXPECT_EQ(DosErrorMessage(DosError::FileNotFound), "File not found");
  EXPECT_EQ(DosErrorMessage(DosError::InvalidDrive), "Invalid drive specification");
  EXPECT_EQ(DosErrorMessage(DosError::DiskFull), "Insufficient disk space");
  EXPECT_EQ(DosErrorMessage(DosError::InputPastEnd), "Input past end of file");
  struct Case {
    int err;
    DosError dos;
  } cases[] = {{ENOENT, DosError::FileNotFound}, {ENOTDIR, DosError::PathNotFound}, {EACCES, DosError::AccessDenied},
               {EROFS, DosError::AccessDenied},  {ENOSPC, DosError::DiskFull},      {EEXIST, DosError::FileExists},
               {EIO, DosError::GeneralFailure}};
  for (const auto& k : cases) EXPECT_EQ(DosErrorFromErrno(k.err), k.dos) << std::strerror(k.err);
}

}  // namespace
}  // namespace vorn::platform

namespace vorn::platform {
namespace {

// A file written while its drive's directory goes away is never put in place: commit()
// says the drive is not ready, and neither the new nor the moved directory keeps it.
TEST(DriveGoneWhileWriting, CommitRefusesAndLeavesNothing) {
  enum class Gone { Renamed, Removed, Replaced, Unmounted };
  for (Gone gone : {Gone::Renamed, Gone::Removed, Gone::Replaced, Gone::Unmounted}) {
    for (bool existing : {false, true}) {
      TempTree tree;
      const fs::path drive = tree.base / "c";
      fs::create_directories(drive);
      // Mounting needs privileges, so this case is skipped where the call is refused. It comes
      // before OUT.TXT is written so that the old file lies on the mounted file system.
      if (gone == Gone::Unmounted && ::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=64k") != 0) continue;
      if (existing) std::ofstream(drive / "OUT.TXT") << "old";
      HeadlessPc pc;
      pc.drives.configure({{'C', drive, false}});
      ResolvedPath out = pc.drives.resolve("C:\\OUT.TXT");
      DosError error{};
      // The new file is opened and filled while the drive is still there; the directory goes away
      // between the write and the commit.
      NewFile file = pc.drives.createFile(out.host, 0644, &error, true);
      ASSERT_TRUE(file);
      ASSERT_TRUE(WriteAllBytes(file.fd(), "new"));
      switch (gone) {
        case Gone::Renamed: fs::rename(drive, tree.base / "moved"); break;
        case Gone::Removed: fs::remove_all(drive); break;
        // The hardest case to notice: a directory exists at the drive's path again, but it is not
        // the one the file was created in.
        case Gone::Replaced:
          fs::rename(drive, tree.base / "moved");
          fs::create_directory(drive);
          break;
        // A lazy unmount succeeds even though the new file is still open there, where an ordinary
        // one would fail as busy.
        case Gone::Unmounted: ::umount2(drive.c_str(), MNT_DETACH); break;
      }
      // Gives each combination its own number for failure messages: Replaced is 2, so with an
      // existing file it is 2 * 2 + 1 = 5.
      const int caseNumber = static_cast<int>(gone) * 2 + existing;
      EXPECT_EQ(file.commit(false), DosError::NotReady) << caseNumber;
      EXPECT_EQ(file.drive(), 'C');
      for (const fs::path& place : {drive, tree.base / "moved"}) {
        std::error_code ec;
        // With the error_code overload a place that does not exist simply yields no entries. The
        // one file allowed to remain is an OUT.TXT that was there before; a leftover under another
        // name fails the test.
        for (const auto& entry : fs::directory_iterator(place, ec))
          EXPECT_TRUE(existing && entry.path().filename() == "OUT.TXT") << caseNumber << " " << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace vorn::platform
