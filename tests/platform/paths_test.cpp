// Path mapping, code page, wildcards, attributes, directory searches and the
// operations on files and folders by name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/full_disk.h"
#include "support/current_folder.h"
#include "support/host_files.h"

namespace paths_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

namespace fs = std::filesystem;

// Gives bare names in byte order, because the order of a directory_iterator is unspecified.
// Capitals come before small letters: "A.TXT", "Sub", "b.txt".
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test works in a fresh temporary folder that is the current folder.
class TPathsTest : public torvtest::CurrentFolderTest {
 protected:
  std::string Dos(const std::string& rel) const {
    std::string d = plat::DosPathOf(root_) + "\\" + rel;
    for (char& c : d)
      if (c == '/') c = '\\';
    return d;
  }
};

TEST_F(TPathsTest, MapsNamesOntoExistingEntriesIgnoringCase) {
  WriteHostFile(Host("Layer3.TMP"), "x");
  fs::create_directory(Host("Sub"));
  WriteHostFile(Host("Sub/Inner.txt"), "y");
  WriteHostFile(Host("M\xC3\xBCller.txt"), "z");  // "Müller.txt" in UTF-8
  // The target is relative to the folder holding the link. The mapped path is expected to keep the
  // name LinkSub and not to be resolved to Sub.
  fs::create_directory_symlink("Sub", Host("LinkSub"));
  const std::string rootDos = plat::DosPathOf(root_);  // "Z:\tmp\torv_paths_..."
  // Cutting off the two characters "Z:" leaves a path that starts with a backslash, used below
  // both without a drive and behind "C:".
  const std::string rootNoDrive = rootDos.substr(2);

  struct TCase { std::string dos, host; };
  // Names that exist take their spelling from the disk; from the first missing name on, the
  // caller's spelling stays, so "SUB\New\X.TXT" becomes Sub/New/X.TXT. The drive letter does not
  // change the result, and ".." at the root stays at the root.
  const TCase cases[] = {
      {"LAYER3.tmp", Host("Layer3.TMP")},
      {"layer3.TMP", Host("Layer3.TMP")},
      {"new.TXT", Host("new.TXT")},  // a new file keeps its spelling
      {"SUB\\INNER.TXT", Host("Sub/Inner.txt")},
      {"sub/inner.txt", Host("Sub/Inner.txt")},
      {"SUB\\New\\X.TXT", Host("Sub/New/X.TXT")},
      {"Sub\\Inner.txt", Host("Sub/Inner.txt")},  // every name as spelled
      {"Sub\\INNER.txt", Host("Sub/Inner.txt")},  // only the last name in another case
      {"Sub\\new.txt", Host("Sub/new.txt")},
      {"sub\\Inner.txt", Host("Sub/Inner.txt")},  // only a folder in another case
      {"LinkSub\\inner.TXT", Host("LinkSub/Inner.txt")},  // through a linked folder
      {"Layer3.TMP\\x", Host("Layer3.TMP/x")},  // a file is no folder
      {"Sub\\Inner.txt\\..\\INNER.TXT", Host("Sub/Inner.txt")},
      {".\\SUB\\..\\layer3.tmp", Host("Layer3.TMP")},
      {"SUB\\", Host("Sub")},
      {rootDos + "\\LAYER3.TMP", Host("Layer3.TMP")},
      {"C:" + rootNoDrive + "\\layer3.tmp", Host("Layer3.TMP")},
      {rootNoDrive + "\\SUB", Host("Sub")},
      {"X:sub", Host("Sub")},  // drive-relative: current folder
      {"M\x9A" "LLER.TXT", Host("M\xC3\xBCller.txt")},  // DOS "MÜLLER.TXT"
      {"m\x81ller.TXT", Host("M\xC3\xBCller.txt")},      // DOS "müller.TXT"
      {"", root_},
      {"C:\\", "/"},
      {"\\", "/"},
      {"C:\\..\\..", "/"},
  };
  for (const TCase& c : cases) EXPECT_EQ(plat::HostPathOf(c.dos), c.host) << "DOS name: " << c.dos;
  EXPECT_EQ(plat::HostPathOf(".."), fs::path(root_).parent_path().string());
}

TEST_F(TPathsTest, PrefersTheExactSpellingThenTheFirstSortedMatch) {
  WriteHostFile(Host("dup.txt"), "1");
  WriteHostFile(Host("DUP.TXT"), "2");
  WriteHostFile(Host("Dup.txt"), "3");
  EXPECT_EQ(plat::HostPathOf("dup.txt"), Host("dup.txt"));
  EXPECT_EQ(plat::HostPathOf("Dup.txt"), Host("Dup.txt"));
  // No entry is spelled this way, and all three match when case is ignored. In byte order
  // "DUP.TXT" comes before "Dup.txt" and "dup.txt", so it wins whatever order the folder is read
  // in.
  EXPECT_EQ(plat::HostPathOf("dUP.txt"), Host("DUP.TXT"));
}

TEST_F(TPathsTest, ShowsHostPathsAsDriveZ) {
  struct TCase { std::string host, dos; };
  // Doubled and trailing slashes vanish, except that the root keeps its backslash. A relative path
  // is completed from the current folder, and ü and ß become the DOS bytes 0x81 and 0xE1.
  const TCase cases[] = {
      {"/", "Z:\\"},
      {"/a/b", "Z:\\a\\b"},
      {"/a/b/", "Z:\\a\\b"},
      {"/a//b", "Z:\\a\\b"},
      {"/data/M\xC3\xBCller/\xC3\x9F", "Z:\\data\\M\x81ller\\\xE1"},
      {"rel", plat::DosPathOf(root_) + "\\rel"},
  };
  for (const TCase& c : cases) EXPECT_EQ(plat::DosPathOf(c.host), c.dos) << "host path: " << c.host;
  // The literal is split before the "e" because a hex escape takes every hex digit that follows;
  // unsplit, "\x9Fe" would be read as one escape.
  fs::create_directory(Host("Stra\xC3\x9F" "e"));
  EXPECT_EQ(plat::HostPathOf(plat::DosPathOf(Host("Stra\xC3\x9F" "e"))), Host("Stra\xC3\x9F" "e"));
}

TEST_F(TPathsTest, ConvertsGermanLettersBetweenCodePages) {
  // The same pair of strings is checked in both directions, so the two conversions have to be each
  // other's inverse for these seven letters.
  const std::string dos = "\x81\x84\x8E\x94\x99\x9A\xE1";
  const std::string utf8 = "\xC3\xBC\xC3\xA4\xC3\x84\xC3\xB6\xC3\x96\xC3\x9C\xC3\x9F";  // üäÄöÖÜß
  EXPECT_EQ(plat::Utf8FromDos(dos), utf8);
  EXPECT_EQ(plat::DosFromUtf8(utf8), dos);
  // 0xE9 is not among the letters above, so it stands for U+00E9, which UTF-8 writes as C3 A9.
  EXPECT_EQ(plat::Utf8FromDos("A\xE9"), "A\xC3\xA9");  // other bytes as Latin-1
  EXPECT_EQ(plat::DosFromUtf8("A\xC3\xA9"), "A\xE9");
  // No DOS byte or a broken sequence: "?" each, the rest still converted.
  EXPECT_EQ(plat::DosFromUtf8("\xE2\x82\xAC" "x"), "?x");       // euro sign
  // 0xFF can never begin a UTF-8 sequence, and the final 0xC3 lacks its second byte. Each gives
  // one "?", and the "b" between them survives.
  EXPECT_EQ(plat::DosFromUtf8("a\xFF" "b\xC3"), "a?b?");        // stray and cut-off bytes
  // Both bytes are refused one by one, hence two marks, while the valid four-byte character below
  // counts as a single one.
  EXPECT_EQ(plat::DosFromUtf8("\xC0\xAF" "c"), "??c");          // overlong "/"
  EXPECT_EQ(plat::DosFromUtf8("\xF0\x9F\x98\x80"), "?");        // one character, one "?"
}

TEST_F(TPathsTest, ProgramFolderComesFromTorvHomeOrTheExecutable) {
  const char* old = getenv("TORV_HOME");
  // Copied at once, because the pointer from getenv may no longer hold the old value after setenv
  // or unsetenv.
  const std::string saved = old ? old : "";
  const std::string exeFolder = fs::canonical(fs::path(TORV_BINARY_DIR) / "tests").string();
  setenv("TORV_HOME", root_.c_str(), 1);
  // The folder is given with a closing backslash, so a file name can be appended directly.
  EXPECT_EQ(plat::ProgramFolder(), plat::DosPathOf(root_) + "\\");
  // The shipped data files are still found beside the executable.
  EXPECT_EQ(plat::ExecutableFolder(), plat::DosPathOf(exeFolder) + "\\");
  unsetenv("TORV_HOME");
  EXPECT_EQ(plat::ProgramFolder(), plat::DosPathOf(exeFolder) + "\\");
  // Only a variable that was set before needs restoring; otherwise the unsetenv above has already
  // left things as they were.
  if (old) setenv("TORV_HOME", saved.c_str(), 1);
}

// The session's folder for scratch files: made once under $TMPDIR, the
// user's alone, and gone with its files when the process ends. Made in a
// child, whose normal end is the one that removes it.
TEST_F(TPathsTest, TheSessionTempFolderIsPrivateAndGoesWithTheProcess) {
  const std::string tmp = Host("tmp");
  fs::create_directory(tmp);
  // The child changes TMPDIR in its own copy of the environment, so the tests that run later in
  // the parent do not see it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TMPDIR", tmp.c_str(), 1);
    const std::string folder = plat::SessionTempFolder();
    const std::string host = plat::HostPathOf(folder);
    struct stat st{};
    // A failed expectation in the child would not reach the parent's test result, so the exit code
    // carries the number of the first check that failed.
    int code = 0;
    // The test for empty comes first because back() on an empty string is undefined.
    if (folder.empty() || folder.back() != '\\') code = 1;
    else if (plat::SessionTempFolder() != folder) code = 2;
    else if (host.rfind(tmp + "/torv-", 0) != 0) code = 3;
    else if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 0777) != 0700) code = 4;
    else {
      std::ofstream(host + "/VekAR4.TMP") << "scratch";
      if (!fs::exists(host + "/VekAR4.TMP")) code = 5;
    }
    // Leaving here also keeps the child from returning into the test runner and running the
    // remaining tests a second time.
    std::exit(code);  // normally: the exit handlers run
  }
  int status = 0;
  // The folder is removed while the child exits, so the parent has to wait before it looks into
  // tmp.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only after a normal exit, not after death by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 no folder, 2 another one, 3 not in TMPDIR, 4 not private, 5 no file";
  EXPECT_TRUE(EntriesOf(tmp).empty()) << "the folder and its files are gone";
}

TEST_F(TPathsTest, SetCurrentFolderMovesTheProcessToo) {
  fs::create_directory(Host("Work"));
  WriteHostFile(Host("plain"), "");
  EXPECT_EQ(plat::CurrentFolder(), plat::DosPathOf(root_) + "\\");
  ASSERT_TRUE(plat::SetCurrentFolder("WORK"));
  EXPECT_EQ(plat::CurrentFolder(), plat::DosPathOf(Host("Work")) + "\\");
  char buf[PATH_MAX];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  // The process's own folder is compared, spelled as on disk although "WORK" was asked for. Since
  // getcwd resolves links, the comparison also needs root_ to be free of them.
  EXPECT_EQ(std::string(buf), Host("Work"));
  EXPECT_EQ(plat::HostPathOf("x.txt"), Host("Work/x.txt"));
  // Neither a missing folder nor a file can become the current folder.
  EXPECT_FALSE(plat::SetCurrentFolder("..\\missing"));
  EXPECT_FALSE(plat::SetCurrentFolder("..\\plain"));
  // The two refused calls must leave the earlier folder in force.
  EXPECT_EQ(plat::CurrentFolder(), plat::DosPathOf(Host("Work")) + "\\");
  ASSERT_TRUE(plat::SetCurrentFolder(".."));
  EXPECT_EQ(plat::CurrentFolder(), plat::DosPathOf(root_) + "\\");
  ASSERT_TRUE(plat::SetCurrentFolder("C:\\"));
  EXPECT_EQ(plat::CurrentFolder(), "Z:\\");
}

TEST(TWildcardTest, MatchesDosPatternsIgnoringCase) {
  struct TCase { const char* pattern; const char* name; bool match; };
  // "*.*" also takes names without a point, while a pattern ending in a point takes only those.
  // "?" stands for one character at most, so "A?.TMP" takes "A.TMP" but not "ABC.TMP". "*.HZE"
  // needs the point, so plain "hze" fails.
  const TCase cases[] = {
      {"*.*", "anything.txt", true},
      {"*.*", "NOEXT", true},
      {"*", "a.b.c", true},
      {"*.HZE", "g1500010.hze", true},
      {"*.HZE", "g1500010.hzx", false},
      {"*.HZE", "hze", false},
      {"A?.TMP", "AB.TMP", true},
      {"A?.TMP", "ab.tmp", true},
      {"A?.TMP", "A.TMP", true},  // "?" may stand for nothing before the point
      {"A?.TMP", "ABC.TMP", false},
      {"A.*", "A", true},
      {"A.*", "a.txt", true},
      {"A.*", "AB.txt", false},
      {"*.", "NOEXT", true},
      {"*.", "x.txt", false},
      {"LAYER?.TMP", "Layer3.tmp", true},
      {"*3.TMP", "Layer3.TMP", true},
      {"*3.TMP", "Layer4.TMP", false},
      {"M\x9A*", "m\x81ller", true},  // DOS Ü matches ü
      {"exact.txt", "EXACT.TXT", true},
      {"exact.txt", "exact.txt2", false},
      {"*.*", "", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST_F(TPathsTest, FindListsMatchesSortedAndHonoursTheMask) {
  WriteHostFile(Host("g1500010.hze"), "12345");
  WriteHostFile(Host("B.HZE"), "");
  WriteHostFile(Host("a.hze"), "");
  WriteHostFile(Host("c.txt"), "");
  WriteHostFile(Host(".hidden.hze"), "");
  fs::create_directory(Host("dir.hze"));

  // Collects a whole search: FindFirst and FindNext return 0 as long as there is a match, and any
  // other result ends the loop. FindClose follows even when nothing was found.
  auto names = [](const std::string& pattern, uint32_t mask) {
    std::vector<std::string> out;
    plat::TSearchRec rec;
    for (int r = plat::FindFirst(pattern, mask, rec); r == 0; r = plat::FindNext(rec)) out.push_back(rec.name);
    plat::FindClose(rec);
    return out;
  };
  using V = std::vector<std::string>;
  // Mask 0 leaves out the hidden file and the folder. The order ignores case; by bytes "B.HZE"
  // would come before "a.hze".
  EXPECT_EQ(names("*.HZE", 0), (V{"a.hze", "B.HZE", "g1500010.hze"}));
  // The mask adds kinds to the plain files and does not restrict the list to them.
  EXPECT_EQ(names("*.hze", plat::kAttrDirectory), (V{"a.hze", "B.HZE", "dir.hze", "g1500010.hze"}));
  EXPECT_EQ(names("*.*", plat::kAttrAnyFile),
            (V{".hidden.hze", "a.hze", "B.HZE", "c.txt", "dir.hze", "g1500010.hze"}));
  EXPECT_EQ(names("G1500010.HZE", 0), (V{"g1500010.hze"}));

  plat::TSearchRec rec;
  ASSERT_EQ(plat::FindFirst("*.hze", plat::kAttrAnyFile, rec), 0);
  EXPECT_EQ(rec.name, ".hidden.hze");
  // The hidden bit follows from the leading point of the name. A folder, as checked below, carries
  // the directory bit alone, without archive.
  EXPECT_EQ(rec.attr, uint32_t(plat::kAttrHidden | plat::kAttrArchive));
  ASSERT_EQ(plat::FindNext(rec), 0);
  // The three steps pass "a.hze" and "B.HZE" and arrive at "dir.hze"; "c.txt" does not match the
  // pattern.
  ASSERT_EQ(plat::FindNext(rec), 0);
  ASSERT_EQ(plat::FindNext(rec), 0);
  EXPECT_EQ(rec.name, "dir.hze");
  EXPECT_EQ(rec.attr, uint32_t(plat::kAttrDirectory));
  ASSERT_EQ(plat::FindNext(rec), 0);
  EXPECT_EQ(rec.name, "g1500010.hze");
  EXPECT_EQ(rec.size, 5);
  // 18 is the DOS code for no more files. Asking again gives it again, and the search does not
  // start over.
  EXPECT_EQ(plat::FindNext(rec), 18);
  EXPECT_EQ(plat::FindNext(rec), 18);
  plat::FindClose(rec);
}

TEST_F(TPathsTest, FindInASubFolderGivesDosTimeAndSize) {
  fs::create_directory(Host("Project"));
  WriteHostFile(Host("Project/A.SLD"), std::string(13 * 7, 'x'));
  struct tm lt = {};
  lt.tm_year = 2021 - 1900;
  lt.tm_mon = 5;
  lt.tm_mday = 15;
  lt.tm_hour = 13;
  lt.tm_min = 45;
  // An odd second on purpose: DOS time counts in steps of two seconds, so 31 is stored as 15 and
  // would read back as 30.
  lt.tm_sec = 31;
  // With -1 mktime works out itself whether daylight saving time applies; a wrong flag could shift
  // the hour.
  lt.tm_isdst = -1;
  const time_t t = mktime(&lt);
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  // Set after the file is written, since writing would replace the time with the present one.
  ASSERT_EQ(utimensat(AT_FDCWD, Host("Project/A.SLD").c_str(), times, 0), 0);

  plat::TSearchRec rec;
  ASSERT_EQ(plat::FindFirst("PROJECT\\*.sld", 0, rec), 0);
  EXPECT_EQ(rec.name, "A.SLD");
  EXPECT_EQ(rec.size, 91);
  // The DOS date packs the years since 1980, 2021 - 1980 = 41, above the month and the day. The
  // month counts from 1 here and from 0 in tm_mon, so 5 becomes 6: 41 * 512 + 6 * 32 + 15 = 21199.
  const uint32_t date = (41u << 9) | (6u << 5) | 15u;
  const uint32_t tod = (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(static_cast<uint32_t>(rec.time), (date << 16) | tod);
  plat::FindClose(rec);
}

TEST_F(TPathsTest, FailedFindLeavesTheRecordMarkedEmpty) {
  WriteHostFile(Host("a.txt"), "");
  plat::TSearchRec rec;
  // A successful search fills the record first, so that the -1 seen afterwards can only come from
  // the failed one.
  ASSERT_EQ(plat::FindFirst("*.txt", 0, rec), 0);
  ASSERT_NE(rec.time, -1);
  EXPECT_EQ(plat::FindFirst("*.TMP", plat::kAttrAnyFile, rec), 18);
  EXPECT_EQ(rec.time, -1);
  EXPECT_EQ(plat::FindNext(rec), 18);
  // A missing folder gives 3, path not found, while a folder without a match gives 18.
  EXPECT_EQ(plat::FindFirst("MISSING\\*.*", plat::kAttrAnyFile, rec), 3);
  EXPECT_EQ(rec.time, -1);
  plat::FindClose(rec);
  plat::FindClose(rec);  // closing twice is harmless
}

TEST_F(TPathsTest, AttributesFollowTheOwnerWriteBitAndTheName) {
  WriteHostFile(Host("File.dat"), "1");
  WriteHostFile(Host(".dot"), "1");
  fs::create_directory(Host("Folder"));
  uint32_t attr = 0;
  ASSERT_EQ(plat::GetFileAttr("file.DAT", attr), 0);
  EXPECT_EQ(attr, uint32_t(plat::kAttrArchive));
  ASSERT_EQ(plat::GetFileAttr(".DOT", attr), 0);
  EXPECT_EQ(attr, uint32_t(plat::kAttrArchive | plat::kAttrHidden));
  ASSERT_EQ(plat::GetFileAttr("folder", attr), 0);
  EXPECT_EQ(attr, uint32_t(plat::kAttrDirectory));
  // 2 means the file is missing and 3 that a folder on the way to it is.
  EXPECT_EQ(plat::GetFileAttr("missing.dat", attr), 2);
  EXPECT_EQ(plat::GetFileAttr("missing\\x.dat", attr), 3);

  ASSERT_EQ(plat::SetFileAttr("FILE.DAT", plat::kAttrReadOnly | plat::kAttrArchive), 0);
  struct stat st;
  ASSERT_EQ(stat(Host("File.dat").c_str(), &st), 0);
  // Read-only takes the write permission from owner, group and others alike; taking the attribute
  // away again is only required to give it back to the owner.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(plat::GetFileAttr("file.dat", attr), 0);
  EXPECT_EQ(attr, uint32_t(plat::kAttrReadOnly | plat::kAttrArchive));
  ASSERT_EQ(plat::SetFileAttr("file.dat", plat::kAttrArchive), 0);
  ASSERT_EQ(stat(Host("File.dat").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(plat::SetFileAttr("missing.dat", 0), 2);
}

TEST_F(TPathsTest, ExistenceAndSizeByName) {
  WriteHostFile(Host("Data.BIN"), "abc");
  fs::create_directory(Host("Folder"));
  EXPECT_TRUE(plat::FileExists("DATA.bin"));
  EXPECT_FALSE(plat::FileExists("folder"));
  // The star is taken as part of a literal name, although "Data.BIN" would match it as a pattern.
  EXPECT_FALSE(plat::FileExists("*.bin"));  // no wildcards
  EXPECT_FALSE(plat::FileExists(""));
  EXPECT_TRUE(plat::FolderExists("FOLDER"));
  EXPECT_FALSE(plat::FolderExists("data.bin"));
  EXPECT_FALSE(plat::FolderExists(""));
  EXPECT_EQ(plat::FileSizeBytes("data.bin"), 3);
  // -1 and not 0, so that a folder or a missing file is told apart from an empty file.
  EXPECT_EQ(plat::FileSizeBytes("folder"), -1);
  EXPECT_EQ(plat::FileSizeBytes("none.bin"), -1);
  // Links count as what they name; a link to nothing is no file.
  fs::create_symlink("Data.BIN", Host("ToData"));
  fs::create_symlink("Folder", Host("ToFolder"));
  // The link itself is an entry in the folder, but following it fails, so it counts neither as a
  // file nor as a folder.
  fs::create_symlink("gone.bin", Host("ToNothing"));
  EXPECT_TRUE(plat::FileExists("todata"));
  EXPECT_EQ(plat::FileSizeBytes("TODATA"), 3);
  EXPECT_FALSE(plat::FileExists("ToFolder"));
  EXPECT_TRUE(plat::FolderExists("tofolder"));
  EXPECT_EQ(plat::FileSizeBytes("ToFolder"), -1);
  EXPECT_FALSE(plat::FileExists("ToNothing"));
  EXPECT_FALSE(plat::FolderExists("ToNothing"));
  EXPECT_EQ(plat::FileSizeBytes("tonothing"), -1);
  EXPECT_EQ(plat::FileSizeBytes("FOLDER\\none.bin"), -1);
  EXPECT_EQ(plat::FileSizeBytes("nofolder\\none.bin"), -1);
}

TEST_F(TPathsTest, CreateAndRemoveFolders) {
  WriteHostFile(Host("afile"), "");
  EXPECT_EQ(plat::CreateFolder("Project"), 0);
  EXPECT_TRUE(fs::is_directory(Host("Project")));
  // A name already taken gives 5, access denied, whether a folder or a file holds it, and in
  // whatever case it is spelled.
  EXPECT_EQ(plat::CreateFolder("PROJECT"), 5);
  EXPECT_EQ(plat::CreateFolder("AFILE"), 5);
  // Only the last folder of a path is created; a missing parent gives 3 and is not made along the
  // way.
  EXPECT_EQ(plat::CreateFolder("Missing\\Sub"), 3);
  EXPECT_FALSE(fs::exists(Host("Missing")));
  EXPECT_EQ(plat::CreateFolder("project\\Sub"), 0);
  EXPECT_TRUE(fs::is_directory(Host("Project/Sub")));

  EXPECT_EQ(plat::RemoveFolder("PROJECT"), 5);  // not empty
  EXPECT_EQ(plat::RemoveFolder("none"), 3);
  EXPECT_EQ(plat::RemoveFolder("afile"), 5);
  ASSERT_TRUE(plat::SetCurrentFolder("project\\sub"));
  // 16 is the DOS code for an attempt to remove the current folder. The name passed here ends in a
  // backslash, which must not hinder the comparison.
  EXPECT_EQ(plat::RemoveFolder(plat::CurrentFolder()), 16);
  // The current folder has to be left before it can be removed, and then Sub goes before its
  // parent, since a folder with contents is refused.
  ASSERT_TRUE(plat::SetCurrentFolder(plat::DosPathOf(root_)));
  EXPECT_EQ(plat::RemoveFolder("project\\SUB"), 0);
  EXPECT_EQ(plat::RemoveFolder("project"), 0);
  EXPECT_FALSE(fs::exists(Host("Project")));
}

TEST_F(TPathsTest, DeleteByName) {
  WriteHostFile(Host("Old.TMP"), "x");
  WriteHostFile(Host("Kept.TMP"), "x");
  fs::create_directory(Host("Folder"));
  EXPECT_EQ(plat::DeleteFileByName("old.tmp"), 0);
  EXPECT_FALSE(fs::exists(Host("Old.TMP")));
  EXPECT_EQ(plat::DeleteFileByName("old.tmp"), 2);
  EXPECT_EQ(plat::DeleteFileByName("nofolder\\old.tmp"), 3);
  EXPECT_EQ(plat::DeleteFileByName("folder"), 5);
  // On Linux the permission to delete belongs to the folder, not to the file, so the system alone
  // would let this file go. The refusal has to come from DeleteFileByName itself.
  ASSERT_EQ(plat::SetFileAttr("kept.tmp", plat::kAttrReadOnly), 0);
  EXPECT_EQ(plat::DeleteFileByName("kept.tmp"), 5);
  EXPECT_TRUE(fs::exists(Host("Kept.TMP")));
}

TEST_F(TPathsTest, MoveByNameRefusesToReplaceAndAllowsCaseChanges) {
  WriteHostFile(Host("a.txt"), "A");
  WriteHostFile(Host("b.txt"), "B");
  fs::create_directory(Host("Sub"));
  // The system's rename would silently replace b.txt, so an existing target must be noticed
  // beforehand.
  EXPECT_EQ(plat::MoveFileByName("A.TXT", "B.TXT"), 5);
  EXPECT_EQ(ReadHostFile(Host("a.txt")), "A");
  EXPECT_EQ(ReadHostFile(Host("b.txt")), "B");
  // Ignoring case, the target name finds the source itself. That must not count as an existing
  // other file, and the new spelling has to reach the disk instead of being mapped back to
  // "a.txt".
  EXPECT_EQ(plat::MoveFileByName("a.txt", "A.TXT"), 0);
  EXPECT_EQ(EntriesOf(root_), (std::vector<std::string>{"A.TXT", "Sub", "b.txt"}));
  EXPECT_EQ(plat::MoveFileByName("b.txt", "sub\\C.txt"), 0);
  EXPECT_EQ(ReadHostFile(Host("Sub/C.txt")), "B");
  EXPECT_FALSE(fs::exists(Host("b.txt")));
  EXPECT_EQ(plat::MoveFileByName("none.txt", "x.txt"), 2);
  // The target folder is missing, which gives 3; the source must still be there with its contents,
  // as checked below.
  EXPECT_EQ(plat::MoveFileByName("a.txt", "nofolder\\x.txt"), 3);
  EXPECT_EQ(ReadHostFile(Host("A.TXT")), "A");
}

TEST_F(TPathsTest, MoveByNameCopiesAcrossDevices) {
  struct stat here, shm;
  // A rename cannot cross devices, so the move has to copy the file and then delete the source.
  // With both folders on one device this path would not be taken, and the test is skipped.
  if (stat("/dev/shm", &shm) != 0 || stat(root_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "needs /dev/shm on a device other than " << root_;
  // A writable array, because mkdtemp puts the real name in place of the X characters.
  char templ[] = "/dev/shm/torv_move_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string other = templ;
  WriteHostFile(other + "/Far.dat", "far away");
  EXPECT_EQ(plat::MoveFileByName(plat::DosPathOf(other) + "\\FAR.DAT", "near.dat"), 0);
  EXPECT_EQ(ReadHostFile(Host("near.dat")), "far away");
  EXPECT_FALSE(fs::exists(other + "/Far.dat"));
  // With an error code remove_all reports a failure there and does not throw for it.
  std::error_code ec;
  fs::remove_all(other, ec);
}

TEST_F(TPathsTest, CopyByNameKeepsTheSourceSafe) {
  WriteHostFile(Host("Src.dat"), "source bytes");
  WriteHostFile(Host("Old.dat"), "a much longer old content");
  // A moment in 2001, so a copy stamped with the present time could not pass the check below.
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("Src.dat").c_str(), times, 0), 0);

  EXPECT_EQ(plat::CopyFileByName("SRC.DAT", "copy.dat"), 0);
  EXPECT_EQ(ReadHostFile(Host("copy.dat")), "source bytes");
  struct stat st;
  ASSERT_EQ(stat(Host("copy.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  // The old content has 25 bytes and the new one 12; without truncation the old tail would remain.
  EXPECT_EQ(plat::CopyFileByName("src.dat", "OLD.DAT"), 0);  // replaces, shorter
  EXPECT_EQ(ReadHostFile(Host("Old.dat")), "source bytes");

  // Copying a file onto itself (in any case) must not empty it.
  EXPECT_EQ(plat::CopyFileByName("src.dat", "SRC.DAT"), 5);
  EXPECT_EQ(ReadHostFile(Host("Src.dat")), "source bytes");
  ASSERT_EQ(plat::SetFileAttr("old.dat", plat::kAttrReadOnly), 0);
  // The source is changed, so that a copy made in spite of the read-only target would show in
  // Old.dat.
  WriteHostFile(Host("Src.dat"), "new");
  EXPECT_EQ(plat::CopyFileByName("src.dat", "old.dat"), 5);
  EXPECT_EQ(ReadHostFile(Host("Old.dat")), "source bytes");
  EXPECT_EQ(plat::CopyFileByName("none.dat", "x.dat"), 2);
  // A failed copy must not leave an empty target behind.
  EXPECT_FALSE(fs::exists(Host("x.dat")));
  EXPECT_EQ(plat::CopyFileByName("src.dat", "nofolder\\x.dat"), 3);
}

TEST_F(TPathsTest, DiskSpaceOfTheCurrentDriveAndTheRoot) {
  // Drive 0 is the current drive, and 3 is C: in the DOS count that starts with A: as 1. Numbers
  // that name no drive give -1, as checked after the loop.
  for (int drive : {0, 3}) {
    const int64_t total = plat::DiskTotalBytes(drive), free = plat::DiskFreeBytes(drive);
    EXPECT_GT(total, 0) << drive;
    EXPECT_GE(free, 0) << drive;
    EXPECT_LE(free, total) << drive;
  }
  EXPECT_EQ(plat::DiskFreeBytes(-1), -1);
  EXPECT_EQ(plat::DiskTotalBytes(99), -1);
}

// A simulated disk size limits the free space every drive reports, as it
// limits every write: a check before a write sees the same full disk.
TEST_F(TPathsTest, TheSimulatedDiskSizeIsTheFreeSpaceOfEveryDrive) {
  // The limit is global to the process and is put back at the end. The checks between are EXPECT
  // and not ASSERT, so a failing one does not skip that last line.
  const int64_t before = plat::gDiskBytesLeft;
  // 0 is a full disk and not the absence of a limit; that is -1, set further down.
  for (const int64_t left : {int64_t(0), int64_t(4096)}) {
    plat::gDiskBytesLeft = left;
    for (int drive : {0, 1, 3}) EXPECT_EQ(plat::DiskFreeBytes(drive), left) << drive << " " << left;
    // The file does not exist, so the answer has to come from the place where it would be created.
    EXPECT_EQ(plat::DiskFreeBytesAt("NEW.DAT"), left);
    EXPECT_EQ(plat::DiskFreeBytesAt(plat::DosPathOf("/tmp")), left);
  }
  // The limit is still 4096 from the last round of the loop, so a larger figure below shows that
  // the host's own free space is reported.
  plat::gFreeSpaceIgnoresSimulatedDisk = true;  // a disk filled meanwhile by another program
  EXPECT_GT(plat::DiskFreeBytes(0), 4096);
  plat::gFreeSpaceIgnoresSimulatedDisk = false;
  plat::gDiskBytesLeft = -1;
  EXPECT_GT(plat::DiskFreeBytes(0), 4096) << "the host's own free space without a limit";
  EXPECT_EQ(plat::DiskFreeBytes(-1), -1);
  plat::gDiskBytesLeft = before;
}

}  // namespace

}  // namespace paths_test
