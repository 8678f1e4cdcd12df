// Checked file wrappers and the command journal.
#include "frame/checked_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "frame/defaults.h"
#include "support/host_files.h"
#include "support/journal_folder.h"

namespace checked_files_test {

namespace fs = std::filesystem;

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

// Each test works in a fresh folder that is the current folder and holds an
// empty journal.
class CheckedFilesTest : public torvtest::JournalFolderTest {
 protected:
  // The I/O result, the file mode and ErrorCode are globals shared by all tests in the process, so
  // each test starts them from known values. A fatal failure in the base SetUp only returns from
  // that function, hence the wrapping macro, which ends this one too.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(torvtest::JournalFolderTest::SetUp());
    // Fetching the result number also clears it, so this discards one an earlier test may have
    // left pending.
    plat::IoResult();
    plat::gFileMode = 2;
    ErrorCode = 0;
  }
  // The folder's permissions are opened up before the base class takes over. The error_code
  // overload keeps a folder that is already gone from throwing here.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    torvtest::JournalFolderTest::TearDown();
    ErrorCode = 0;
  }
};

// --- failures of every wrapper ---------------------------------------------------------

struct TFailureCase {
  const char* name;
  // Runs the wrapper so that it fails; returns its result (0 for procedures).
  std::function<int64_t(TFileRec& f)> run;
  // ErrorCode after the failure. It names the kind of wrapper, not the cause: erase gives 1005,
  // while a rename and a move both give 1006.
  TErrorCode code;
  // The cause as an I/O result number, such as 2 for a missing file or 103 for a file that is not
  // open. It is expected in the journal and in LastIoFailure.
  int ioResult;
  // The wrapper's own journal text, without the quote character that stands before it in the
  // journal line.
  const char* text;
};

// A failing wrapper leaves its code in ErrorCode, the I/O number in LastIoFailure and two lines in
// the journal: first the number, then the wrapper's text. Each row provokes one failure and all
// traces are compared by the same loop.
TEST_F(CheckedFilesTest, EveryWrapperReportsItsFailureThreeWays) {
  char buffer[16] = {};
  std::string line;
  // The lambdas that read or write capture buffer and line by reference, which is sound because
  // they run only inside this test.
  const std::vector<TFailureCase> cases = {
      {"reset missing", [](TFileRec& f) { AssignFileChecked(f, "MISSING.DAT"); ResetFileChecked(f, 1, 2); return 0; },
       1001, 2, " -> Reset()"},
      {"rewrite in missing folder",
       [](TFileRec& f) { AssignFileChecked(f, "NOFOLDER\\NEW.DAT"); RewriteFileChecked(f, 1); return 0; }, 1008, 3,
       " -> Rewrite()"},
      {"reset text missing",
       [](TFileRec& f) { AssignFileChecked(f, "MISSING.TXT"); return int64_t(ResetTextChecked(f)); }, 1003, 2,
       " -> ResetTX()"},
      {"rewrite text in missing folder",
       [](TFileRec& f) { AssignFileChecked(f, "NOFOLDER\\NEW.TXT"); RewriteTextChecked(f); return 0; }, 1002, 3,
       " -> RewriteT()"},
      {"close unopened", [](TFileRec& f) { AssignFileChecked(f, "A.DAT"); CloseFileChecked(f); return 0; }, 1004, 103,
       " -> Close()"},
      {"erase missing", [](TFileRec& f) { AssignFileChecked(f, "MISSING.DAT"); EraseFileChecked(f); return 0; }, 1005,
       2, " -> Erase()"},
      {"rename missing",
       [](TFileRec& f) { AssignFileChecked(f, "MISSING.DAT"); RenameFileChecked(f, "NEW.DAT"); return 0; }, 1006, 2,
       " -> ReName(NEW.DAT)"},
      {"move missing", [](TFileRec&) { MoveFileChecked("OLD.DAT", "NEW.DAT"); return 0; }, 1006, 2,
       " -> ReNameFile(OLD.DAT,NEW.DAT)"},
      {"set attributes of missing", [](TFileRec&) { SetFileAttrChecked("MISSING.DAT", 0x20); return 0; }, 1009, 2,
       " -> SetFAttr()"},
      {"position of unopened",
       [](TFileRec& f) { AssignFileChecked(f, "A.DAT"); return int64_t(GetFilePosChecked(f)); }, 1010, 103,
       " -> FilePos()"},
      {"size of unopened",
       [](TFileRec& f) { AssignFileChecked(f, "A.DAT"); return int64_t(GetFileSizeChecked(f)); }, 1010, 103,
       " -> FileSize()"},
      {"block read closed",
       [&](TFileRec& f) { AssignFileChecked(f, "A.DAT"); return int64_t(ReadBlockChecked(f, buffer, 4)); }, 1011, 103,
       " -> BlockRead()"},
      {"long block read closed",
       [&](TFileRec& f) { AssignFileChecked(f, "A.DAT"); return int64_t(ReadBlockLongChecked(f, buffer, 4)); }, 1011,
       103, " -> BlockRdL()"},
      {"block write closed",
       [&](TFileRec& f) { AssignFileChecked(f, "A.DAT"); return int64_t(WriteBlockChecked(f, buffer, 4)); }, 1011, 103,
       " -> BlockWrite()"},
      {"long block write closed",
       [&](TFileRec& f) { AssignFileChecked(f, "A.DAT"); return int64_t(WriteBlockLongChecked(f, buffer, 4)); }, 1011,
       103, " -> BlockWrL()"},
      {"line read closed", [&](TFileRec& f) { AssignFileChecked(f, "A.TXT"); ReadLineChecked(f, line, 80); return 0; },
       1007, 103, " -> ReadLn()"},
      {"LF line read closed",
       [&](TFileRec& f) { AssignFileChecked(f, "A.TXT"); ReadLfLineChecked(f, line, 80); return 0; }, 1007, 103,
       " -> ReadLnU()"},
      {"CR line read closed",
       [&](TFileRec& f) { AssignFileChecked(f, "A.TXT"); ReadCrLineChecked(f, line, 80); return 0; }, 1007, 103,
       " -> ReadLnU()"},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal is compared as a whole, so the lines of the previous case have to go first.
    WriteHostFile(dir_ / "MENUREC.TXT", "");
    // A.DAT and A.TXT do exist, so the 103 in their rows comes from the file never having been
    // opened and not from a missing file.
    WriteHostFile(dir_ / "A.DAT", "0123456789");
    WriteHostFile(dir_ / "A.TXT", "line\r\n");
    ErrorCode = 0;
    TFileRec f;
    const int64_t result = c.run(f);
    // The wrappers that return a value must give 0 on failure. For ResetTextChecked this differs
    // from its success value, which is 1.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ErrorCode, c.code);
    // For the first row this is "#0000 : IOFehler 2" followed by a line with a quote and " ->
    // Reset()". Both lines carry code 0; the wrapper's 1001 goes to ErrorCode only.
    EXPECT_EQ(Journal(), "#0000 : IOFehler " + std::to_string(c.ioResult) + "\r\n#0000 : \"" + c.text + "\r\n");
    EXPECT_EQ(LastIoFailure, c.ioResult) << "kept for the failure box";
    EXPECT_EQ(plat::IoResult(), 0) << "the result number must have been fetched";
  }
}

// The name is refused before any file operation, so the record stays unassigned and the journal
// gets a single line with no IOFehler line before it.
TEST_F(CheckedFilesTest, EmptyNameIsNotAssigned) {
  TFileRec f;
  AssignFileChecked(f, "");
  EXPECT_EQ(ErrorCode, 1007);
  EXPECT_EQ(f.state, plat::kFileUnassigned);
  EXPECT_EQ(Journal(), "#0000 : Assign(\"leer\")\r\n");
}

TEST_F(CheckedFilesTest, SuccessLeavesCodeAndJournalAlone) {
  // Any nonzero value serves here: it shows that a successful wrapper neither sets nor clears the
  // code, so a failure earlier in a sequence is still visible at its end.
  ErrorCode = 42;
  TFileRec f;
  AssignFileChecked(f, "NEW.DAT");
  RewriteFileChecked(f, 1);
  EXPECT_EQ(WriteBlockChecked(f, "abcdef", 6), 6);
  // With a record size of 1, six bytes are six records, and the position after the write is the
  // end of the file.
  EXPECT_EQ(GetFileSizeChecked(f), 6);
  EXPECT_EQ(GetFilePosChecked(f), 6);
  CloseFileChecked(f);
  MoveFileChecked("NEW.DAT", "MOVED.DAT");
  EXPECT_EQ(ErrorCode, 42);
  EXPECT_EQ(Journal(), "");
  EXPECT_EQ(ReadHostFile(dir_ / "MOVED.DAT"), "abcdef");
}

TEST_F(CheckedFilesTest, ShortReadIsNoFailure) {
  WriteHostFile(dir_ / "FIVE.DAT", "12345");
  TFileRec f;
  AssignFileChecked(f, "FIVE.DAT");
  ResetFileChecked(f, 1, 0);
  char buffer[10] = {};
  // Five of the ten records asked for exist. The second read starts at the end of the file and
  // gets 0, which is no failure either.
  EXPECT_EQ(ReadBlockChecked(f, buffer, 10), 5);
  EXPECT_EQ(ReadBlockLongChecked(f, buffer, 10), 0);
  CloseFileChecked(f);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Journal(), "");
}

// A write the full disk cuts short is no I/O result, only a short count; the
// caller that checks the count reports it as the write wrapper's failure
// with the file and the full disk as its cause.
TEST_F(CheckedFilesTest, AShortWriteIsReportedWithTheFileAndAFullDisk) {
  TFileRec f;
  AssignFileChecked(f, "FULL.DAT");
  // Counts are in records of 13 bytes. Two records need 26 bytes, but only 20 are left on the
  // disk, so one whole record fits and the write returns 1.
  RewriteFileChecked(f, 13);
  const char record[26] = {};
  plat::gDiskBytesLeft = 20;
  const int32_t written = WriteBlockLongChecked(f, record, 2);
  // The limit is a global as well. It is lifted before FailShortWrite, which has journal lines to
  // write.
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(written, 1);
  EXPECT_EQ(ErrorCode, 0) << "a short count alone is no failure";
  // The record is passed so that the failure can name its file: LastIoFailureFile is expected to
  // hold FULL.DAT. The code and text are those of the block write wrapper, with 101 as the cause.
  FailShortWrite(f);
  CloseFileChecked(f);
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_EQ(LastIoFailure, 101);
  EXPECT_EQ(LastIoFailureFile, "FULL.DAT");
  EXPECT_EQ(Journal(), "#0000 : IOFehler 101\r\n#0000 : \" -> BlockWrite()\r\n");
}

// The two contents differ, so the check shows which file survived under the target's name.
TEST_F(CheckedFilesTest, MoveReplacesAnExistingTarget) {
  WriteHostFile(dir_ / "OLD.DAT", "new content");
  WriteHostFile(dir_ / "TARGET.DAT", "old content");
  MoveFileChecked("OLD.DAT", "TARGET.DAT");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ReadHostFile(dir_ / "TARGET.DAT"), "new content");
  EXPECT_FALSE(fs::exists(dir_ / "OLD.DAT"));
}

// A move that fails leaves an existing target whole: it is replaced in one
// step, never erased first. A change of case only, or the same name, is a
// move of the file onto itself and keeps it.
TEST_F(CheckedFilesTest, AFailedMoveKeepsTheTargetAndACaseChangeKeepsTheFile) {
  struct TMoveCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;  // host name, content
    // Marks the file named by "to" read-only once the files are written, which makes the
    // replacement fail with both files present.
    bool readOnlyTarget;
    const char* from;
    const char* to;
    TErrorCode code;
    std::vector<std::pair<const char*, const char*>> after;  // host name, content; "" for gone
  };
  // In the last row the target is found although its case differs from the name given. The new
  // content then stands under the existing host name target.dat, whereas the row that changes only
  // the case renames the file to LOW.DAT.
  const std::vector<TMoveCase> cases = {
      {"missing source", {{"TARGET.DAT", "kept"}}, false, "MISSING.DAT", "TARGET.DAT", 1006,
       {{"TARGET.DAT", "kept"}}},
      {"read-only target", {{"OLD.DAT", "new"}, {"TARGET.DAT", "kept"}}, true, "OLD.DAT", "TARGET.DAT", 1006,
       {{"OLD.DAT", "new"}, {"TARGET.DAT", "kept"}}},
      {"case change only", {{"low.dat", "content"}}, false, "low.dat", "LOW.DAT", 0, {{"LOW.DAT", "content"}}},
      {"onto itself", {{"SAME.DAT", "content"}}, false, "SAME.DAT", "SAME.DAT", 0, {{"SAME.DAT", "content"}}},
      {"target of another case", {{"OLD.DAT", "new"}, {"target.dat", "old"}}, false, "OLD.DAT", "TARGET.DAT", 0,
       {{"OLD.DAT", ""}, {"target.dat", "new"}}},
  };
  for (const TMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      // One case marks its target read-only, so write permission is given back before the file is
      // removed. The journal stays, as this test does not compare it.
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write);
      if (e.path().filename() != "MENUREC.TXT") fs::remove(e.path());
    }
    for (const auto& [name, content] : c.files) WriteHostFile(dir_ / name, content);
    if (c.readOnlyTarget) {
      ASSERT_EQ(plat::SetFileAttr(c.to, plat::kAttrReadOnly), 0);
    }
    ErrorCode = 0;
    MoveFileChecked(c.from, c.to);
    EXPECT_EQ(ErrorCode, c.code);
    for (const auto& [name, content] : c.after) {
      // An empty content stands for a file that must be gone, so a row cannot ask for an existing
      // empty file.
      if (*content == 0) {
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
      } else {
        EXPECT_EQ(ReadHostFile(dir_ / name), content) << name;
      }
    }
  }
}

// From another device the file is copied beside the target and put in its
// place; nothing is left beside it.
TEST_F(CheckedFilesTest, AMoveFromAnotherDeviceReplacesTheTarget) {
  struct stat here, shm;
  // Equal device numbers would mean an ordinary rename within one file system, and the copying
  // path would not be reached. The test is then skipped.
  if (stat("/dev/shm", &shm) != 0 || stat(dir_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "needs /dev/shm on a device other than " << dir_;
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char templ[] = "/dev/shm/torv_checked_move_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string other = templ;
  WriteHostFile(other + "/FAR.DAT", "far away");
  WriteHostFile(dir_ / "NEAR.DAT", "old");
  MoveFileChecked(plat::DosPathOf(other) + "\\FAR.DAT", "NEAR.DAT");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ReadHostFile(dir_ / "NEAR.DAT"), "far away");
  EXPECT_FALSE(fs::exists(other + "/FAR.DAT"));
  // This is the name beside the target that must not remain once the move is done.
  EXPECT_FALSE(fs::exists(dir_ / "NEAR.DAT$"));
  // This folder lies outside dir_, so the test removes it itself.
  fs::remove_all(other);
}

// CheckIoResult journals the number and returns it but leaves ErrorCode alone; setting a code is
// up to the wrapper. The plat calls are used directly here so that the result is still pending
// when it is checked.
TEST_F(CheckedFilesTest, CheckIoResultReportsAndClears) {
  EXPECT_EQ(CheckIoResult(), 0);
  EXPECT_EQ(Journal(), "");
  TFileRec f;
  plat::Assign(f, "MISSING.DAT");
  plat::Reset(f, 1);
  ErrorCode = 7;
  EXPECT_EQ(CheckIoResult(), 2);
  EXPECT_EQ(ErrorCode, 7);
  // The first call fetched the number, so the second finds nothing and adds no journal line.
  // LastIoFailure still holds 2 afterwards: a clean check does not reset it.
  EXPECT_EQ(CheckIoResult(), 0);
  EXPECT_EQ(Journal(), "#0000 : IOFehler 2\r\n");
  EXPECT_EQ(LastIoFailure, 2);
}

// --- file mode ---------------------------------------------------------------------------

TEST_F(CheckedFilesTest, ResetWithModeZeroOpensReadOnlyFileAndRestoresMode) {
  // The mode passed to ResetFileChecked applies to that one open. The global mode must be 2 again
  // afterwards, whether the open succeeds or fails, or later opens would inherit mode 0.
  WriteHostFile(dir_ / "RO.DAT", "x");
  ASSERT_EQ(plat::SetFileAttr("RO.DAT", plat::kAttrReadOnly), 0);
  TFileRec f;
  AssignFileChecked(f, "RO.DAT");
  ResetFileChecked(f, 1, 2);  // read/write is refused
  EXPECT_EQ(ErrorCode, 1001);
  EXPECT_EQ(plat::gFileMode, 2);
  ErrorCode = 0;
  ResetFileChecked(f, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(f.state, plat::kFileInput);
  EXPECT_EQ(plat::gFileMode, 2);
  CloseFileChecked(f);

  TFileRec missing;
  AssignFileChecked(missing, "MISSING.DAT");
  // The same restoring on the failure path: the open with mode 0 fails and the global mode is
  // still 2.
  ResetFileChecked(missing, 1, 0);
  EXPECT_EQ(ErrorCode, 1001);
  EXPECT_EQ(plat::gFileMode, 2);
  plat::SetFileAttr("RO.DAT", plat::kAttrArchive);
}

// --- opening an existing file --------------------------------------------------------------

// One call for assign-then-reset: a code left by earlier work is cleared on
// success; a failure gives the failed step's code and journal lines; an
// empty name is not reset at all.
TEST_F(CheckedFilesTest, OpenExistingFileClearsTheCodeOrReportsTheFailedStep) {
  struct TCase {
    const char* name;
    uint8_t fileMode;
    // Expected return value; on true the file is open and the caller has to close it.
    bool opened;
    TErrorCode code;
    int state;
    const char* journal;
  };
  // The state tells how far the call came: closed means the name was assigned but the reset
  // failed, unassigned means that even the name was refused. Result 5 is the refusal to open a
  // read-only file for writing.
  const TCase cases[] = {
      {"FOUR.DAT", 0, true, 0, plat::kFileInput, ""},
      {"FOUR.DAT", 2, true, 0, plat::kFileInOut, ""},
      {"RO.DAT", 2, false, 1001, plat::kFileClosed, "#0000 : IOFehler 5\r\n#0000 : \" -> Reset()\r\n"},
      {"MISSING.DAT", 0, false, 1001, plat::kFileClosed, "#0000 : IOFehler 2\r\n#0000 : \" -> Reset()\r\n"},
      {"", 0, false, 1007, plat::kFileUnassigned, "#0000 : Assign(\"leer\")\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.fileMode));
    WriteHostFile(dir_ / "MENUREC.TXT", "");
    WriteHostFile(dir_ / "FOUR.DAT", "abcd");
    WriteHostFile(dir_ / "RO.DAT", "x");
    ASSERT_EQ(plat::SetFileAttr("RO.DAT", plat::kAttrReadOnly), 0);
    // Stands for a code left by earlier work. Unlike the single wrappers, this call must replace
    // it with 0 on success.
    ErrorCode = 42;
    TFileRec f;
    EXPECT_EQ(OpenExistingFileChecked(f, c.name, 2, c.fileMode), c.opened);
    EXPECT_EQ(ErrorCode, c.code);
    EXPECT_EQ(f.state, c.state);
    EXPECT_EQ(plat::gFileMode, 2);
    EXPECT_EQ(Journal(), c.journal);
    if (c.opened) {
      // FOUR.DAT holds 4 bytes, which makes two records of 2 bytes.
      EXPECT_EQ(GetFileSizeChecked(f), 2) << "records of the size given";
      CloseFileChecked(f);
    }
    // The read-only mark is taken off again because the next round writes RO.DAT anew.
    plat::SetFileAttr("RO.DAT", plat::kAttrArchive);
  }
}

// --- text lines ---------------------------------------------------------------------------

std::vector<std::string> ReadAllLines(const std::string& name, int mode, int maxLen) {
  std::vector<std::string> lines;
  TFileRec f;
  AssignFileChecked(f, name);
  if (ResetTextChecked(f) != 1) return lines;
  for (int guard = 0; guard < 1000 && !plat::EofText(f); ++guard) {
    std::string s;
    ReadLineByMode(f, mode, s, maxLen);
    lines.push_back(s);
  }
  CloseFileChecked(f);
  return lines;
}

TEST_F(CheckedFilesTest, LineEndsByMode) {
  using V = std::vector<std::string>;
  WriteHostFile(dir_ / "ABCD.TXT", "AB\r\nCD\n");
  // By LF, the CR before the first LF is dropped. By CR, the second line is everything after the
  // CR, LF CD LF, and loses both LF characters. Both modes therefore give AB and CD.
  EXPECT_EQ(ReadAllLines("ABCD.TXT", 2, 255), (V{"AB", "CD"}));
  EXPECT_EQ(ReadAllLines("ABCD.TXT", 1, 255), (V{"AB", "CD"}));

  WriteHostFile(dir_ / "MIXED.TXT", "A\rB\nC");
  // In modes 1 and 2 the other line end character does not split a line but vanishes from it: by
  // CR the rest "B\nC" becomes BC, by LF the start "A\rB" becomes AB.
  EXPECT_EQ(ReadAllLines("MIXED.TXT", 1, 255), (V{"A", "BC"}));
  EXPECT_EQ(ReadAllLines("MIXED.TXT", 2, 255), (V{"AB", "C"}));
  EXPECT_EQ(ReadAllLines("MIXED.TXT", 0, 255), (V{"A", "B", "C"}));
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(CheckedFilesTest, LongLinesAreCutAndTheRestSkipped) {
  WriteHostFile(dir_ / "LONG.TXT", "ABCDEF\nGH\n");
  using V = std::vector<std::string>;
  // DEF lies beyond the limit of 3 and is skipped up to the line end, so the next read starts at
  // GH.
  EXPECT_EQ(ReadAllLines("LONG.TXT", 2, 3), (V{"ABC", "GH"}));
  EXPECT_EQ(ReadAllLines("LONG.TXT", 0, 3), (V{"ABC", "GH"}));
  // A line longer than a string can hold ends after 255 characters.
  WriteHostFile(dir_ / "HUGE.TXT", std::string(300, 'x') + "\n");
  // Here the 255 character limit applies before the 1000 asked for, and the rest is not skipped:
  // the remaining 300 - 255 = 45 characters come back as the next line.
  std::vector<std::string> lines = ReadAllLines("HUGE.TXT", 2, 1000);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[1].size(), 45u);
  // A line of exactly 255 characters: its line end is read as an empty line
  // of its own, wherever the read buffer (4 KB) happens to end.
  for (const size_t before : {size_t(0), size_t(4096 - 255), size_t(4096 - 256)}) {
    SCOPED_TRACE(before);
    // Short lines up to the long one's start.
    std::string text;
    // Counts the filler lines and so doubles as the index of the long line in the result.
    size_t first = 0;
    for (; text.size() + 10 <= before; ++first) text += "aaaaaaaaa\n";
    // Fills the remainder with one shorter line. For 3841 bytes, 384 lines of 10 give 3840, and
    // the last byte is a bare line end, so first becomes 385. The long line then ends at byte 4096
    // and its LF opens the next buffer; with 3840 bytes before it, the LF is the buffer's last
    // byte.
    if (text.size() < before) text += std::string(before - text.size() - 1, 'b') + "\n", ++first;
    WriteHostFile(dir_ / "FULL.TXT", text + std::string(255, 'y') + "\nZ\n");
    lines = ReadAllLines("FULL.TXT", 2, 1000);
    // Three lines follow the filler: the 255 characters, the empty line made of their line end,
    // and Z.
    ASSERT_EQ(lines.size(), first + 3);
    EXPECT_EQ(lines[first], std::string(255, 'y'));
    EXPECT_EQ(lines[first + 1], "");
    EXPECT_EQ(lines[first + 2], "Z");
  }
}

// Lines that run across the reader's 4 KB buffer: each whole, its dropped
// line end character gone wherever the buffer ends, in both line modes.
TEST_F(CheckedFilesTest, LinesAcrossTheReadBufferStayWhole) {
  std::string bytes;
  std::vector<std::string> expected;
  // Lengths of 150 to 179 plus two line end bytes each add up to 4995 bytes. The line for i = 24
  // starts at offset 3924 and ends at 4100, so it runs across the 4096 boundary. The growing
  // lengths and changing letters make a lost or doubled character show.
  for (int i = 0; i < 30; ++i) {
    expected.push_back(std::string(size_t(150 + i), char('a' + i % 26)));
    bytes += expected.back() + "\r\n";
  }
  WriteHostFile(dir_ / "RUN.TXT", bytes);
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    TFileRec f;
    AssignFileChecked(f, "RUN.TXT");
    ASSERT_EQ(ResetTextChecked(f), 1);
    std::vector<std::string> lines;
    for (int guard = 0; guard < 40 && !plat::EofText(f); ++guard) {
      std::string s;
      ReadLineByMode(f, mode, s, 255);
      lines.push_back(s);
    }
    CloseFileChecked(f);
    // Read by CR, the last LF is a line of its own.
    std::vector<std::string> want = expected;
    // Every CR ends a line and leaves its LF to the next one. After the last CR only an LF
    // remains, which is dropped and leaves an empty line.
    if (mode == 1) want.push_back("");
    EXPECT_EQ(lines, want);
  }
  EXPECT_EQ(ErrorCode, 0);
}

// --- the journal ------------------------------------------------------------------------------

TEST_F(CheckedFilesTest, JournalLineFormat) {
  struct TCase {
    uint16_t code;
    std::string text;
    std::string line;
  };
  // The code is padded with zeros to four digits, and a longer one is written in full. The text is
  // cut to 70 characters, so with a four digit code the longest line is 8 + 70 + 2 = 80 bytes,
  // line end included.
  const std::vector<TCase> cases = {
      {42, "x", "#0042 : x\r\n"},
      {7, "Abbruch", "#0007 : Abbruch\r\n"},
      {0, "", "#0000 : \r\n"},
      {12345, "y", "#12345 : y\r\n"},
      {65535, "z", "#65535 : z\r\n"},
      {0, std::string(100, 'a'), "#0000 : " + std::string(70, 'a') + "\r\n"},
      {0, std::string(70, 'b'), "#0000 : " + std::string(70, 'b') + "\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    WriteHostFile(dir_ / "MENUREC.TXT", "");
    WriteJournalLine(c.code, c.text);
    EXPECT_EQ(Journal(), c.line);
    EXPECT_LE(Journal().size(), 80u);
  }
}

TEST_F(CheckedFilesTest, JournalAppendsAndKeepsTheErrorCode) {
  WriteHostFile(dir_ / "MENUREC.TXT", "#0000 : earlier\r\n");
  // The journal is itself written through file operations, yet it must not disturb the code of the
  // failure being reported.
  ErrorCode = 1011;
  WriteJournalLine(3, "later");
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_EQ(Journal(), "#0000 : earlier\r\n#0003 : later\r\n");
}

TEST_F(CheckedFilesTest, JournalThatCannotBeOpenedKeepsTheErrorCode) {
  fs::remove(dir_ / "MENUREC.TXT");
  // A folder under the journal's name makes opening it fail, both for appending and for creating.
  fs::create_directory(dir_ / "MENUREC.TXT");
  ErrorCode = 1011;
  WriteJournalLine(0, "lost");
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_TRUE(fs::is_directory(dir_ / "MENUREC.TXT"));
  EXPECT_TRUE(fs::is_empty(dir_ / "MENUREC.TXT"));

  // A wrapper failing while the journal cannot be opened still sets its code.
  ErrorCode = 0;
  TFileRec f;
  AssignFileChecked(f, "MISSING.DAT");
  ResetFileChecked(f, 1, 2);
  EXPECT_EQ(ErrorCode, 1001);
  // The failed attempt to open the journal must not leave its own result pending, or the next
  // check would blame an unrelated operation.
  EXPECT_EQ(plat::IoResult(), 0);
}

TEST_F(CheckedFilesTest, MissingJournalIsCreated) {
  fs::remove(dir_ / "MENUREC.TXT");
  ErrorCode = 5;
  WriteJournalLine(0, "first");
  EXPECT_EQ(ErrorCode, 5);
  EXPECT_EQ(Journal(), "#0000 : first\r\n");
}

TEST_F(CheckedFilesTest, JournalInAMissingFolderIsLostQuietly) {
  ASSERT_TRUE(plat::SetCurrentFolder(plat::DosPathOf(dir_.string()) + "\\"));
  fs::create_directory(dir_ / "SUB");
  ASSERT_TRUE(plat::SetCurrentFolder(plat::DosPathOf((dir_ / "SUB").string())));
  // The host lets a process remove its own current folder. The journal's relative name then has
  // nowhere to lead, and it can be neither opened nor created.
  fs::remove(dir_ / "SUB");  // the current folder is gone
  ErrorCode = 1011;
  WriteJournalLine(0, "lost");
  EXPECT_EQ(ErrorCode, 1011);
  EXPECT_EQ(plat::IoResult(), 0);
}

}  // namespace

}  // namespace checked_files_test
