// Pascal-style record and text files: transfers, positions, result numbers
// and misuse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/current_folder.h"
#include "support/host_files.h"

namespace files_test {

namespace {

using torvtest::ReadHostFile;
using torvtest::WriteHostFile;

namespace fs = std::filesystem;

// Records of 13 bytes whose bytes all carry the record number.
std::string Records13(int count) {
  std::string s;
  for (int i = 0; i < count; i++) s += std::string(13, static_cast<char>('a' + i));
  return s;
}

// Each test works in a fresh temporary folder that is the current folder.
class TPasIoTest : public torvtest::CurrentFolderTest {
 protected:
  void TearDown() override {
    for (plat::TPasFile* f : {&f_, &g_})
      if (f->state >= plat::kFileInput) plat::Close(*f);
    torvtest::CurrentFolderTest::TearDown();
  }

  plat::TPasFile f_, g_;
};

// A read that fails (a failing disk) or comes short (a file cut short while
// it is read) at the start, midway or in the last byte: the whole-file read
// gives nothing and says so, the copy gives no target and says why. With
// every byte readable both work.
TEST_F(TPasIoTest, AReadThatFailsOrComesShortGivesNoWholeFileAndNoCopy) {
  std::string data;
  for (int i = 0; i < 200000; ++i) data += char('a' + i % 23);
  WriteHostFile(Host("SRC.DAT"), data);
  const int64_t size = int64_t(data.size());
  for (const int64_t readable : {int64_t(0), int64_t(65536), size / 2, size - 1}) {
    for (const int err : {EIO, 0}) {
      SCOPED_TRACE(std::to_string(readable) + " bytes readable" + (err == 0 ? ", cut short" : ", failing disk"));
      plat::gReadLimitErrno = err;
      plat::gReadBytesLeft = readable;
      std::vector<uint8_t> bytes{1, 2, 3};
      EXPECT_FALSE(plat::ReadWholeFile("SRC.DAT", bytes, 1u << 20));
      EXPECT_TRUE(bytes.empty());
      plat::gReadBytesLeft = readable;
      EXPECT_EQ(plat::CopyFileByName("SRC.DAT", "COPY.DAT"), err == 0 ? 100 : 5);
      EXPECT_FALSE(fs::exists(Host("COPY.DAT"))) << "a failed copy leaves no target";
      WriteHostFile(Host("BACKUP.DAT"), "the backup before");
      plat::gReadBytesLeft = readable;
      EXPECT_EQ(plat::CopyFileByName("SRC.DAT", "BACKUP.DAT"), err == 0 ? 100 : 5);
      EXPECT_EQ(ReadHostFile(Host("BACKUP.DAT")), "the backup before") << "a failed copy keeps the old target";
      for (const fs::directory_entry& e : fs::directory_iterator(fs::path(Host("BACKUP.DAT")).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".cp~"), std::string::npos) << "a temporary is left";
      fs::remove(Host("BACKUP.DAT"));
      plat::gReadBytesLeft = -1;
      plat::gReadLimitErrno = EIO;
      EXPECT_EQ(ReadHostFile(Host("SRC.DAT")), data) << "the source stays";
    }
  }
  plat::gReadBytesLeft = size;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::ReadWholeFile("SRC.DAT", bytes, 1u << 20));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), data);
  plat::gReadBytesLeft = size;
  EXPECT_EQ(plat::CopyFileByName("SRC.DAT", "COPY.DAT"), 0);
  plat::gReadBytesLeft = -1;
  EXPECT_EQ(ReadHostFile(Host("COPY.DAT")), data);
}

TEST_F(TPasIoTest, FileWrittenInOneCaseIsReadInAnother) {
  plat::Assign(f_, "Layer3.TMP");
  plat::Rewrite(f_, 13);
  ASSERT_EQ(plat::IoResult(), 0);
  const std::string data = Records13(2);
  plat::BlockWrite(f_, data.data(), 2, nullptr);
  plat::Close(f_);
  ASSERT_EQ(plat::IoResult(), 0);

  plat::Assign(g_, "LAYER3.tmp");
  plat::Reset(g_, 13);
  ASSERT_EQ(plat::IoResult(), 0);
  char back[26];
  plat::BlockRead(g_, back, 2, nullptr);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(std::string(back, 26), data);
  plat::Close(g_);
  // Rewriting under another case replaces the same file.
  plat::Rewrite(g_, 1);
  plat::Close(g_);
  EXPECT_EQ(plat::IoResult(), 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Layer3.TMP"});
  EXPECT_EQ(fs::file_size(Host("Layer3.TMP")), 0u);
}

TEST_F(TPasIoTest, FileInASubFolderIsCreatedAsSpelled) {
  ASSERT_EQ(plat::CreateFolder("PROJECT"), 0);
  plat::Assign(f_, "PROJECT\\A.SLD");
  plat::Rewrite(f_, 1);
  plat::BlockWrite(f_, "xyz", 3, nullptr);
  plat::Close(f_);
  ASSERT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("PROJECT/A.SLD")), "xyz");
  plat::Assign(g_, "project\\a.sld");
  plat::Reset(g_, 1);
  EXPECT_EQ(plat::FileSize(g_), 3);
  EXPECT_EQ(plat::IoResult(), 0);
}

TEST_F(TPasIoTest, RecordsOf13BytesSeekAndPosition) {
  plat::Assign(f_, "vec.dat");
  plat::Rewrite(f_, 13);
  const std::string data = Records13(5);
  uint32_t done = 99;
  plat::BlockWrite(f_, data.data(), 5, &done);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(plat::FileSize(f_), 5);
  EXPECT_EQ(plat::FilePos(f_), 5);
  EXPECT_TRUE(plat::Eof(f_));

  plat::Seek(f_, 2);
  EXPECT_EQ(plat::FilePos(f_), 2);
  EXPECT_FALSE(plat::Eof(f_));
  char two[26];
  plat::BlockRead(f_, two, 2, nullptr);
  EXPECT_EQ(std::string(two, 26), data.substr(26, 26));
  EXPECT_EQ(plat::FilePos(f_), 4);

  // Overwrite record 1 in place.
  plat::Seek(f_, 1);
  const std::string z(13, 'Z');
  plat::BlockWrite(f_, z.data(), 1, nullptr);
  EXPECT_EQ(plat::FilePos(f_), 2);
  EXPECT_EQ(plat::FileSize(f_), 5);

  plat::Seek(f_, 5);  // the end is a valid position
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Seek(f_, 2);
  plat::Seek(f_, 6);
  EXPECT_EQ(plat::IoResult(), 100);
  plat::Seek(f_, -1);
  EXPECT_EQ(plat::IoResult(), 100);
  EXPECT_EQ(plat::FilePos(f_), 2);  // a refused seek does not move
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("vec.dat")), data.substr(0, 13) + z + data.substr(26));
}

TEST_F(TPasIoTest, RecordsOfOneByte) {
  plat::Assign(f_, "bytes.bin");
  plat::Rewrite(f_, 1);
  plat::BlockWrite(f_, "HELLO", 5, nullptr);
  plat::Seek(f_, 1);
  char c[3];
  plat::BlockRead(f_, c, 3, nullptr);
  EXPECT_EQ(std::string(c, 3), "ELL");
  EXPECT_EQ(plat::FileSize(f_), 5);
  EXPECT_EQ(plat::FilePos(f_), 4);
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("bytes.bin")), "HELLO");
}

// Byte transfers on a record file: counted in bytes, from and to a place
// inside a record, with the record size kept for the record transfers after
// them; a short read counts the bytes that came, a closed or text file is
// refused as the record transfers refuse it.
TEST_F(TPasIoTest, ByteTransfersIgnoreRecordBoundaries) {
  WriteHostFile(Host("bytes.dat"), Records13(3) + "12345");
  plat::Assign(f_, "bytes.dat");
  plat::Reset(f_, 13);
  char buf[64] = {};
  uint32_t done = 0;
  plat::BlockReadBytes(f_, buf, 20, &done);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(done, 20u);
  EXPECT_EQ(std::string(buf, 20), Records13(2).substr(0, 20));
  plat::BlockReadBytes(f_, buf, 64, &done);
  EXPECT_EQ(done, 24u) << "the rest of the file, the partial record too";
  EXPECT_EQ(std::string(buf, 24), (Records13(3) + "12345").substr(20));
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(f_.recSize, 13u);
  plat::Seek(f_, 1);
  plat::BlockWriteBytes(f_, "XYZ", 3, &done);
  EXPECT_EQ(done, 3u);
  plat::BlockRead(f_, buf, 1, &done);  // records again, from byte 16
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(std::string(buf, 13), Records13(2).substr(16) + Records13(3).substr(26, 3));
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("bytes.dat")), Records13(1) + "XYZ" + Records13(3).substr(16) + "12345");

  plat::BlockReadBytes(f_, buf, 4, &done);
  EXPECT_EQ(plat::IoResult(), 103) << "a closed file";
  EXPECT_EQ(done, 0u);
  plat::ResetText(f_);
  plat::BlockWriteBytes(f_, "ab", 2, &done);
  EXPECT_EQ(plat::IoResult(), 103) << "a text file";
}

TEST_F(TPasIoTest, ShortReadCountsWholeRecordsOnly) {
  WriteHostFile(Host("short.dat"), Records13(3) + "12345");  // a trailing partial record
  plat::Assign(f_, "short.dat");
  plat::Reset(f_, 13);
  EXPECT_EQ(plat::FileSize(f_), 3);

  // Without a count a short read is error 100; the whole records still arrive.
  std::vector<char> buf(13 * 5, 0);
  plat::BlockRead(f_, buf.data(), 5, nullptr);
  EXPECT_EQ(plat::IoResult(), 100);
  EXPECT_EQ(std::string(buf.data(), 39), Records13(3));
  EXPECT_EQ(plat::FilePos(f_), 3);
  EXPECT_TRUE(plat::Eof(f_));

  // With a count it is only a smaller count.
  plat::Seek(f_, 1);
  uint32_t done = 99;
  plat::BlockRead(f_, buf.data(), 5, &done);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(plat::FilePos(f_), 3);
  plat::BlockRead(f_, buf.data(), 1, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(plat::IoResult(), 0);

  // A record written now replaces the partial one and stays aligned.
  const std::string d = Records13(4).substr(39);
  plat::BlockWrite(f_, d.data(), 1, nullptr);
  EXPECT_EQ(plat::FileSize(f_), 4);
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("short.dat")), Records13(4));
}

TEST_F(TPasIoTest, TruncateCutsAtThePosition) {
  WriteHostFile(Host("cut.dat"), Records13(4));
  plat::Assign(f_, "cut.dat");
  plat::Reset(f_, 13);
  plat::Seek(f_, 2);
  plat::Truncate(f_);
  EXPECT_EQ(plat::FileSize(f_), 2);
  EXPECT_TRUE(plat::Eof(f_));
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("cut.dat")), Records13(2));

  plat::gFileMode = 0;
  plat::Reset(f_, 13);
  plat::Seek(f_, 1);
  plat::Truncate(f_);
  EXPECT_EQ(plat::IoResult(), 105);
  EXPECT_EQ(plat::FileSize(f_), 2);
}

TEST_F(TPasIoTest, EraseNeedsAClosedExistingFile) {
  WriteHostFile(Host("Gone.tmp"), "x");
  plat::Assign(f_, "GONE.TMP");
  plat::Reset(f_, 1);
  plat::Erase(f_);
  EXPECT_EQ(plat::IoResult(), 5);
  EXPECT_TRUE(fs::exists(Host("Gone.tmp")));
  plat::Close(f_);
  plat::Erase(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_FALSE(fs::exists(Host("Gone.tmp")));
  plat::Erase(f_);
  EXPECT_EQ(plat::IoResult(), 2);
  plat::Assign(f_, "NoFolder\\x.tmp");
  plat::Erase(f_);
  EXPECT_EQ(plat::IoResult(), 3);
}

TEST_F(TPasIoTest, RenameKeepsExistingTargetsAndTakesTheNewName) {
  WriteHostFile(Host("one.dat"), "1");
  WriteHostFile(Host("two.dat"), "2");
  plat::Assign(f_, "ONE.DAT");
  plat::Rename(f_, "TWO.DAT");
  EXPECT_EQ(plat::IoResult(), 5);
  EXPECT_EQ(ReadHostFile(Host("one.dat")), "1");
  EXPECT_EQ(ReadHostFile(Host("two.dat")), "2");

  plat::Rename(f_, "Three.dat");
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(f_.name, "Three.dat");
  EXPECT_EQ(ReadHostFile(Host("Three.dat")), "1");
  EXPECT_FALSE(fs::exists(Host("one.dat")));
  plat::Reset(f_, 1);  // the record now names the renamed file
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Rename(f_, "four.dat");  // not while open
  EXPECT_EQ(plat::IoResult(), 5);
  plat::Close(f_);

  plat::Rename(f_, "THREE.DAT");  // a change of case only
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_TRUE(fs::exists(Host("THREE.DAT")));
  EXPECT_FALSE(fs::exists(Host("Three.dat")));

  plat::Assign(g_, "missing.dat");
  plat::Rename(g_, "x.dat");
  EXPECT_EQ(plat::IoResult(), 2);
}

TEST_F(TPasIoTest, TextLinesEndInCrLfAndReadAnyLineEnd) {
  plat::Assign(f_, "out.txt");
  plat::RewriteText(f_);
  plat::WriteLine(f_, "abc");
  plat::WriteText(f_, "de");
  plat::WriteText(f_, "f");
  plat::WriteLine(f_, "");
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("out.txt")), "abc\r\ndef\r\n");
  plat::AppendText(f_);
  plat::WriteLine(f_, "g");
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("out.txt")), "abc\r\ndef\r\ng\r\n");

  WriteHostFile(Host("in.txt"), "A\r\nB\nC\rD\n\nlong line here\r\nlast");
  plat::Assign(g_, "IN.TXT");
  plat::ResetText(g_);
  std::vector<std::string> lines;
  std::string s;
  plat::ReadLine(g_, s);
  lines.push_back(s);
  plat::ReadLine(g_, s);
  lines.push_back(s);
  plat::ReadLine(g_, s);
  lines.push_back(s);
  plat::ReadLine(g_, s);
  lines.push_back(s);
  plat::ReadLine(g_, s);
  lines.push_back(s);
  plat::ReadLine(g_, s, 4);  // cut, and the rest of the line is skipped
  lines.push_back(s);
  EXPECT_FALSE(plat::EofText(g_));
  plat::ReadLine(g_, s);
  lines.push_back(s);
  EXPECT_TRUE(plat::EofText(g_));
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "D", "", "long", "last"}));
  plat::ReadLine(g_, s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(plat::IoResult(), 0);
}

// Lines of every length up to beyond the kept part, with the dropped
// character inside and at the end, across many buffer fills: each read
// gives what reading one character at a time gives.
TEST_F(TPasIoTest, LinesEndingAtACharacterMatchReadingByTheCharacter) {
  std::string bytes;
  for (int k = 0; k < 3000; ++k) {
    std::string line(size_t(k * 37 % 240), char('a' + k % 26));
    if (k % 3 == 0 && !line.empty()) line[line.size() / 2] = '\r';
    if (k % 5 == 0) line += '\r';
    bytes += line + '\n';
  }
  bytes += "no line end";
  WriteHostFile(Host("lines.txt"), bytes);
  const struct {
    size_t keep;
    char lineEnd, dropped;
  } cases[] = {{0, '\n', '\r'}, {5, '\n', '\r'}, {80, '\n', '\r'}, {254, '\n', '\r'}, {255, '\n', '\r'},
               {80, '\r', '\n'}};
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (size_t at = 0; at < bytes.size();) {
      std::string s;
      for (; at < bytes.size() && bytes[at] != c.lineEnd; ++at)
        if (bytes[at] != c.dropped && s.size() < c.keep) s += bytes[at];
      if (at < bytes.size()) ++at;
      expected.push_back(s);
    }
    plat::Assign(g_, "LINES.TXT");
    plat::ResetText(g_);
    std::vector<std::string> got;
    std::string s;
    while (!plat::EofText(g_)) {
      plat::ReadLineEndingAt(g_, s, c.keep, 255, c.lineEnd, c.dropped);
      got.push_back(s);
    }
    plat::Close(g_);
    EXPECT_EQ(plat::IoResult(), 0);
    EXPECT_EQ(got, expected) << "keep " << c.keep;
  }
}

TEST_F(TPasIoTest, ReadCharDeliversEveryByteThenStops) {
  std::string bytes = "x\r\n";
  bytes += std::string(5000, 'y');  // more than one buffer
  bytes += '\0';
  WriteHostFile(Host("chars.txt"), bytes);
  plat::Assign(f_, "chars.txt");
  plat::ResetText(f_);
  std::string got;
  char c;
  while (plat::ReadChar(f_, c)) got += c;
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(plat::EofText(f_));
  EXPECT_FALSE(plat::ReadChar(f_, c));
  EXPECT_EQ(plat::IoResult(), 0);
}

TEST_F(TPasIoTest, MissingFilesAndFoldersGive2And3) {
  fs::create_directory(Host("Folder"));
  struct TCase { const char* name; int reset, resetText, rewrite; };
  const TCase cases[] = {
      {"missing.dat", 2, 2, 0},
      {"NoFolder\\x.dat", 3, 3, 3},
      {"NoFolder\\Deeper\\x.dat", 3, 3, 3},
      {"folder", 5, 5, 5},  // a folder is not a file
  };
  for (const TCase& c : cases) {
    plat::TPasFile f;
    plat::Assign(f, c.name);
    plat::Reset(f, 1);
    EXPECT_EQ(plat::IoResult(), c.reset) << c.name;
    EXPECT_EQ(f.state, plat::kFileClosed) << c.name;
    plat::ResetText(f);
    EXPECT_EQ(plat::IoResult(), c.resetText) << c.name;
    plat::Rewrite(f, 1);
    EXPECT_EQ(plat::IoResult(), c.rewrite) << c.name;
    if (f.state != plat::kFileClosed) plat::Close(f);
  }
  plat::AppendText(f_);  // unassigned
  EXPECT_EQ(plat::IoResult(), 102);
  plat::Assign(f_, "missing.txt");
  plat::AppendText(f_);
  EXPECT_EQ(plat::IoResult(), 2);
  EXPECT_FALSE(fs::exists(Host("missing.txt")));
}

// A missing name gives 2 (its errno kept), a name too long for the host 3;
// a link is opened as what it names and rewritten in place, a link to
// nothing gets its target made by a rewrite.
TEST_F(TPasIoTest, MissingLongAndLinkedNames) {
  struct TCase { std::string name; int reset, rewrite, failureErrno; };
  const TCase cases[] = {
      {"missing.dat", 2, 0, ENOENT},
      {std::string(300, 'L') + ".dat", 3, 3, ENAMETOOLONG},
  };
  for (const TCase& c : cases) {
    plat::gLastFailureErrno = 0;
    plat::TPasFile f;
    plat::Assign(f, c.name);
    plat::Reset(f, 1);
    EXPECT_EQ(plat::IoResult(), c.reset) << c.name;
    EXPECT_EQ(plat::gLastFailureErrno, c.failureErrno) << c.name;
    plat::Rewrite(f, 1);
    EXPECT_EQ(plat::IoResult(), c.rewrite) << c.name;
    if (f.state != plat::kFileClosed) plat::Close(f);
  }

  WriteHostFile(Host("Target.dat"), "abcdef");
  fs::create_symlink("Target.dat", Host("Link.dat"));
  fs::create_symlink("Made.dat", Host("Dangling.dat"));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile("LINK.DAT", bytes, 100));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
  EXPECT_FALSE(plat::ReadWholeFile("link.dat", bytes, 5));  // more than allowed
  EXPECT_TRUE(bytes.empty());
  plat::Assign(f_, "link.DAT");
  plat::Rewrite(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  plat::BlockWrite(f_, "xy", 2, nullptr);
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_TRUE(fs::is_symlink(Host("Link.dat")));
  EXPECT_EQ(ReadHostFile(Host("Target.dat")), "xy");

  plat::Assign(f_, "dangling.dat");
  plat::Reset(f_, 1);
  EXPECT_EQ(plat::IoResult(), 2);
  plat::Rewrite(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  plat::Close(f_);
  EXPECT_TRUE(fs::is_symlink(Host("Dangling.dat")));
  EXPECT_TRUE(fs::is_regular_file(Host("Made.dat")));
}

// Read-only is the missing owner write bit; it stops writing for every user,
// also for root, whose permission bits alone would not.
TEST_F(TPasIoTest, ReadOnlyFilesOpenOnlyForReading) {
  WriteHostFile(Host("ro.dat"), "keep");
  ASSERT_EQ(plat::SetFileAttr("RO.DAT", plat::kAttrReadOnly), 0);
  plat::Assign(f_, "ro.dat");
  plat::Reset(f_, 1);  // gFileMode 2
  EXPECT_EQ(plat::IoResult(), 5);
  EXPECT_EQ(f_.state, plat::kFileClosed);
  plat::gFileMode = 1;
  plat::Reset(f_, 1);
  EXPECT_EQ(plat::IoResult(), 5);
  plat::Rewrite(f_, 1);
  EXPECT_EQ(plat::IoResult(), 5);
  plat::AppendText(f_);
  EXPECT_EQ(plat::IoResult(), 5);
  plat::Erase(f_);
  EXPECT_EQ(plat::IoResult(), 5);
  EXPECT_EQ(ReadHostFile(Host("ro.dat")), "keep");

  plat::gFileMode = 0;
  plat::Reset(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  char buf[4];
  plat::BlockRead(f_, buf, 4, nullptr);
  EXPECT_EQ(std::string(buf, 4), "keep");
  plat::BlockWrite(f_, "x", 1, nullptr);
  EXPECT_EQ(plat::IoResult(), 105);
  plat::Close(f_);
  plat::ResetText(f_);  // text input never needs writing
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Close(f_);

  // Without the attribute the same file opens read/write again.
  plat::gFileMode = 2;
  ASSERT_EQ(plat::SetFileAttr("ro.dat", plat::kAttrArchive), 0);
  plat::Reset(f_, 1);
  EXPECT_EQ(plat::IoResult(), 0);

  // Without root the host refuses too (permission bits are real there).
  if (geteuid() != 0) {
    WriteHostFile(Host("noread.dat"), "secret");
    chmod(Host("noread.dat").c_str(), 0);
    plat::Assign(g_, "noread.dat");
    plat::gFileMode = 0;
    plat::Reset(g_, 1);
    EXPECT_EQ(plat::IoResult(), 5);
  }
}

TEST_F(TPasIoTest, WriteOnlyFilesRefuseReading) {
  WriteHostFile(Host("wo.dat"), "abcd");
  plat::gFileMode = 1;
  plat::Assign(f_, "wo.dat");
  plat::Reset(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(f_.state, plat::kFileOutput);
  char c;
  uint32_t done = 7;
  plat::BlockRead(f_, &c, 1, &done);
  EXPECT_EQ(plat::IoResult(), 104);
  EXPECT_EQ(done, 0u);
  plat::Seek(f_, 2);
  plat::BlockWrite(f_, "XY", 2, nullptr);
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("wo.dat")), "abXY");
}

TEST_F(TPasIoTest, DiskFullIsAShortWrite) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not writable here";
  plat::Assign(f_, "/dev/full");
  plat::Rewrite(f_, 4);
  ASSERT_EQ(plat::IoResult(), 0);
  plat::BlockWrite(f_, "12345678", 2, nullptr);
  EXPECT_EQ(plat::IoResult(), 101);
  uint32_t done = 9;
  plat::BlockWrite(f_, "12345678", 2, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Close(f_);
  plat::Assign(g_, "/dev/full");
  plat::RewriteText(g_);
  plat::WriteLine(g_, "line");
  EXPECT_EQ(plat::IoResult(), 101);
}

// The simulated disk size: records, text and copies stop where it is used
// up, and what was written before stays.
TEST_F(TPasIoTest, SimulatedDiskFillsUpMidWrite) {
  plat::gDiskBytesLeft = 30;
  plat::Assign(f_, "A.TMP");
  plat::Rewrite(f_, 13);
  uint32_t done = 0;
  plat::BlockWrite(f_, Records13(3).data(), 3, &done);
  EXPECT_EQ(done, 2u) << "two whole records fit in 30 bytes";
  EXPECT_EQ(plat::IoResult(), 0);
  plat::BlockWrite(f_, Records13(1).data(), 1, nullptr);
  EXPECT_EQ(plat::IoResult(), 101);
  plat::Close(f_);
  EXPECT_EQ(ReadHostFile(Host("A.TMP")).substr(0, 26), Records13(2));

  plat::gDiskBytesLeft = 3;
  plat::Assign(g_, "B.TXT");
  plat::RewriteText(g_);
  plat::WriteLine(g_, "line");
  EXPECT_EQ(plat::IoResult(), 101);
  plat::Close(g_);

  plat::gDiskBytesLeft = 5;
  EXPECT_EQ(plat::CopyFileByName("A.TMP", "C.TMP"), 101);
  EXPECT_FALSE(fs::exists(Host("C.TMP"))) << "a failed copy leaves no target";

  // Unset, the limit is read from the environment at the next write.
  setenv("TORV_DISK_LIMIT", "4", 1);
  plat::gDiskBytesLeft = plat::kDiskLimitUnread;
  plat::Assign(f_, "D.TMP");
  plat::Rewrite(f_, 1);
  plat::BlockWrite(f_, "123456", 6, &done);
  EXPECT_EQ(done, 4u);
  plat::Close(f_);
  unsetenv("TORV_DISK_LIMIT");
  plat::gDiskBytesLeft = -1;
  plat::IoResult();
}

// Pieces for BlockWritePieces: sizes in bytes, each piece's bytes its own
// pattern; whole holds what the file must get.
struct TPieces {
  std::vector<std::string> bytes;
  std::vector<plat::TWritePiece> pieces;
  std::string whole;
};
TPieces MakePieces(const std::vector<size_t>& sizes) {
  TPieces p;
  p.bytes.reserve(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string b(sizes[i], '\0');
    for (size_t k = 0; k < b.size(); ++k) b[k] = char('A' + (i * 7 + k) % 53);
    p.bytes.push_back(b);
    p.whole += b;
  }
  for (const std::string& b : p.bytes) p.pieces.push_back({b.data(), b.size()});
  return p;
}

std::vector<size_t> ManySmallPieces() {  // more than one host call takes
  std::vector<size_t> sizes;
  for (int i = 0; i < 2500; ++i) sizes.push_back(size_t(i % 5));
  return sizes;
}

// Gathered writes put the pieces one after the other, whatever their
// number and sizes (empty ones among them), and count what they wrote.
TEST_F(TPasIoTest, PiecesAreWrittenInOrder) {
  const std::vector<std::vector<size_t>> cases = {
      {}, {0}, {1}, {5, 0, 3}, {0, 0, 7, 0}, {4000, 1, 65536, 3}, ManySmallPieces(), {size_t(3) << 20, 17},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const TPieces p = MakePieces(cases[c]);
    plat::Assign(f_, "P.TMP");
    plat::Rewrite(f_, 1);
    plat::BlockWrite(f_, "head", 4, nullptr);
    uint32_t done = 99;
    plat::BlockWritePieces(f_, p.pieces.data(), p.pieces.size(), &done);
    EXPECT_EQ(plat::IoResult(), 0) << c;
    EXPECT_EQ(done, p.whole.size()) << c;
    EXPECT_EQ(plat::FilePos(f_), int64_t(4 + p.whole.size())) << c;
    plat::Close(f_);
    EXPECT_TRUE(ReadHostFile(Host("P.TMP")) == "head" + p.whole) << c;
  }
}

// A disk that fills up anywhere (in a piece, at a piece's end, after more
// pieces than one host call takes) keeps what fit, counts it, and is a
// short write: 101 without a count; a partial record is not counted.
TEST_F(TPasIoTest, PiecesStopWhereTheDiskIsFull) {
  const struct {
    std::vector<size_t> sizes;
    int64_t left;
    uint32_t recSize;
  } cases[] = {
      {{5, 6, 7}, 0, 1},           {{5, 6, 7}, 3, 1},  {{5, 6, 7}, 5, 1},       {{5, 6, 7}, 12, 1},
      {{5, 6, 7}, 17, 1},          {{5, 6, 7}, 11, 4}, {ManySmallPieces(), 4003, 1},
      {{100000, 100000}, 150001, 1},
  };
  for (const auto& c : cases) {
    const TPieces p = MakePieces(c.sizes);
    const std::string label = std::to_string(c.sizes.size()) + " pieces, " + std::to_string(c.left) + " left";
    for (bool counted : {true, false}) {
      plat::gDiskBytesLeft = c.left;
      plat::Assign(f_, "P.TMP");
      plat::Rewrite(f_, c.recSize);
      uint32_t done = 99;
      plat::BlockWritePieces(f_, p.pieces.data(), p.pieces.size(), counted ? &done : nullptr);
      const int result = plat::IoResult();
      plat::gDiskBytesLeft = -1;
      if (counted) {
        EXPECT_EQ(result, 0) << label;
        EXPECT_EQ(done, uint32_t(c.left) / c.recSize) << label;
        EXPECT_EQ(plat::FilePos(f_), int64_t(done)) << label << ": back at the start of the partial record";
      } else {
        EXPECT_EQ(result, 101) << label;
      }
      plat::Close(f_);
      EXPECT_TRUE(ReadHostFile(Host("P.TMP")) == p.whole.substr(0, size_t(c.left))) << label;
    }
  }
}

// The host's own limits: a file size limit cuts a gathered write in the
// middle of a piece (the host writes part, then refuses), /dev/full takes
// nothing, and a file open for reading only takes no write.
TEST_F(TPasIoTest, PiecesMeetTheHostsLimits) {
  const TPieces p = MakePieces({3000, 5000, 4000});
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 5000) GTEST_SKIP() << "file size limit too low here";
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
  rlimit low = old;
  low.rlim_cur = 5000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  plat::Assign(f_, "L.TMP");
  plat::Rewrite(f_, 1);
  uint32_t done = 0;
  plat::BlockWritePieces(f_, p.pieces.data(), p.pieces.size(), &done);
  const int counted = plat::IoResult();
  plat::BlockWritePieces(f_, p.pieces.data(), p.pieces.size(), nullptr);
  const int uncounted = plat::IoResult();
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(done, 5000u);
  EXPECT_EQ(uncounted, 101);
  plat::Close(f_);
  EXPECT_TRUE(ReadHostFile(Host("L.TMP")) == p.whole.substr(0, 5000));

  if (access("/dev/full", W_OK) == 0) {
    plat::Assign(g_, "/dev/full");
    plat::Rewrite(g_, 1);
    done = 9;
    plat::BlockWritePieces(g_, p.pieces.data(), p.pieces.size(), &done);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(plat::IoResult(), 0);
    plat::Close(g_);
  }

  WriteHostFile(Host("R.TMP"), "old");
  plat::gFileMode = 0;
  plat::Assign(f_, "R.TMP");
  plat::Reset(f_, 1);
  plat::BlockWritePieces(f_, p.pieces.data(), p.pieces.size(), &done);
  EXPECT_EQ(plat::IoResult(), 105);
  EXPECT_EQ(done, 0u);
  plat::Close(f_);
  plat::gFileMode = 2;
  EXPECT_EQ(ReadHostFile(Host("R.TMP")), "old");
}

// A read-only folder takes no new entry and loses none, for every user:
// each way of making, renaming or removing an entry in it gives 5 and leaves
// the folder as it was. Its files can still be written in place.
TEST_F(TPasIoTest, ReadOnlyFoldersRefuseNewAndRemovedEntries) {
  fs::create_directory(Host("RO"));
  fs::create_directory(Host("RO/Sub"));
  WriteHostFile(Host("RO/in.dat"), "in");
  WriteHostFile(Host("out.dat"), "out");
  ASSERT_EQ(chmod(Host("RO").c_str(), 0555), 0);
  struct TCase {
    const char* what;
    std::function<int()> run;
  };
  const std::vector<TCase> cases = {
      {"create", [this] { plat::Assign(f_, "RO\\new.dat"); plat::Rewrite(f_, 1); return plat::IoResult(); }},
      {"create text", [this] { plat::Assign(f_, "RO\\new.txt"); plat::RewriteText(f_); return plat::IoResult(); }},
      {"erase", [this] { plat::Assign(f_, "RO\\in.dat"); plat::Erase(f_); return plat::IoResult(); }},
      {"rename inside", [this] { plat::Assign(f_, "RO\\in.dat"); plat::Rename(f_, "RO\\two.dat"); return plat::IoResult(); }},
      {"delete", [] { return plat::DeleteFileByName("RO\\in.dat"); }},
      {"move in", [] { return plat::MoveFileByName("out.dat", "RO\\out.dat"); }},
      {"move out", [] { return plat::MoveFileByName("RO\\in.dat", "moved.dat"); }},
      {"copy in", [] { return plat::CopyFileByName("out.dat", "RO\\copy.dat"); }},
      {"replace in", [] { return plat::ReplaceFileByName("out.dat", "RO\\in.dat"); }},
      {"replace out", [] { return plat::ReplaceFileByName("RO\\in.dat", "out.dat"); }},
      {"exchange in", [] { return plat::ExchangeFileByName("out.dat", "RO\\in.dat"); }},
      {"exchange out", [] { return plat::ExchangeFileByName("RO\\in.dat", "out.dat"); }},
      {"make folder", [] { return plat::CreateFolder("RO\\New"); }},
      {"remove folder", [] { return plat::RemoveFolder("RO\\Sub"); }},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.run(), 5) << c.what;
    EXPECT_LT(f_.state, plat::kFileInput) << c.what;
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(Host("RO"))) entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Sub", "in.dat"})) << c.what;
    EXPECT_EQ(ReadHostFile(Host("RO/in.dat")), "in") << c.what;
    EXPECT_EQ(ReadHostFile(Host("out.dat")), "out") << c.what;
  }
  EXPECT_TRUE(plat::IsReadOnlyFolder("RO"));
  EXPECT_FALSE(plat::IsReadOnlyFolder("."));
  // An existing file in it is still written.
  plat::Assign(f_, "RO\\in.dat");
  plat::Rewrite(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  plat::BlockWrite(f_, "new", 3, nullptr);
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(ReadHostFile(Host("RO/in.dat")), "new");
  chmod(Host("RO").c_str(), 0755);
}

// A replace puts the file in the target's place in one step: the target's
// content is the new one, the source name is gone; a read-only target or a
// folder in the way stays as it was.
TEST_F(TPasIoTest, ReplaceTakesTheTargetsPlaceOrLeavesIt) {
  WriteHostFile(Host("new.tmp"), "new");
  WriteHostFile(Host("Target.dat"), "old");
  EXPECT_EQ(plat::ReplaceFileByName("new.tmp", "TARGET.DAT"), 0);
  EXPECT_EQ(ReadHostFile(Host("Target.dat")), "new") << "the existing spelling is kept";
  EXPECT_FALSE(fs::exists(Host("new.tmp")));
  EXPECT_FALSE(fs::exists(Host("TARGET.DAT")));
  EXPECT_EQ(plat::ReplaceFileByName("new.tmp", "Target.dat"), 2);
  WriteHostFile(Host("new.tmp"), "newer");
  EXPECT_EQ(plat::ReplaceFileByName("new.tmp", "Fresh.dat"), 0) << "a missing target is created";
  EXPECT_EQ(ReadHostFile(Host("Fresh.dat")), "newer");

  WriteHostFile(Host("new.tmp"), "x");
  ASSERT_EQ(plat::SetFileAttr("Target.dat", plat::kAttrReadOnly), 0);
  EXPECT_EQ(plat::ReplaceFileByName("new.tmp", "Target.dat"), 5);
  EXPECT_EQ(ReadHostFile(Host("Target.dat")), "new");
  EXPECT_TRUE(fs::exists(Host("new.tmp")));
  fs::create_directory(Host("Dir"));
  EXPECT_EQ(plat::ReplaceFileByName("new.tmp", "Dir"), 5);
  EXPECT_TRUE(fs::is_directory(Host("Dir")));

  // Flushing needs an open file.
  plat::Assign(f_, "new.tmp");
  plat::SyncFile(f_);
  EXPECT_EQ(plat::IoResult(), 103);
  plat::Rewrite(f_, 1);
  plat::BlockWrite(f_, "abc", 3, nullptr);
  plat::SyncFile(f_);
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Close(f_);
}

// An exchange swaps the file and an existing target in one step; without a
// target it changes nothing and says so (the caller renames instead); what
// a replace refuses it refuses alike.
TEST_F(TPasIoTest, ExchangeSwapsWithAnExistingTargetOrLeavesBoth) {
  WriteHostFile(Host("new.tmp"), "new");
  WriteHostFile(Host("Target.dat"), "old");
  EXPECT_EQ(plat::ExchangeFileByName("new.tmp", "TARGET.DAT"), 0);
  EXPECT_EQ(ReadHostFile(Host("Target.dat")), "new") << "the existing spelling is kept";
  EXPECT_EQ(ReadHostFile(Host("new.tmp")), "old");
  EXPECT_FALSE(fs::exists(Host("TARGET.DAT")));

  EXPECT_EQ(plat::ExchangeFileByName("new.tmp", "Fresh.dat"), plat::kNoExchange);
  EXPECT_EQ(ReadHostFile(Host("new.tmp")), "old");
  EXPECT_FALSE(fs::exists(Host("Fresh.dat")));
  EXPECT_EQ(plat::ExchangeFileByName("gone.tmp", "Target.dat"), 2);
  EXPECT_EQ(ReadHostFile(Host("Target.dat")), "new");

  ASSERT_EQ(plat::SetFileAttr("Target.dat", plat::kAttrReadOnly), 0);
  EXPECT_EQ(plat::ExchangeFileByName("new.tmp", "Target.dat"), 5);
  EXPECT_EQ(ReadHostFile(Host("Target.dat")), "new");
  EXPECT_EQ(ReadHostFile(Host("new.tmp")), "old");
  ASSERT_EQ(plat::SetFileAttr("Target.dat", 0), 0);
  fs::create_directory(Host("Dir"));
  EXPECT_EQ(plat::ExchangeFileByName("new.tmp", "Dir"), 5);
  EXPECT_TRUE(fs::is_directory(Host("Dir")));
  EXPECT_EQ(plat::ExchangeFileByName("Dir", "Target.dat"), 5);
  EXPECT_EQ(plat::ExchangeFileByName("new.tmp", "NEW.TMP"), 5) << "two names of one file";
  EXPECT_EQ(ReadHostFile(Host("new.tmp")), "old");
}

// Every change the program asks of a file raises the count of changes (a
// reader holding a file's contents looks at it again then); opening, reading
// and looking do not.
TEST_F(TPasIoTest, FileChangesAreCountedAndReadsAreNot) {
  WriteHostFile(Host("A.DAT"), Records13(3));
  WriteHostFile(Host("B.DAT"), "b");
  struct TCase {
    const char* what;
    std::function<void(plat::TPasFile&)> run;
    bool changes;
  } cases[] = {
      {"open and read", [](plat::TPasFile& f) {
         char buffer[13];
         plat::Assign(f, "A.DAT");
         plat::Reset(f, 13);
         plat::BlockRead(f, buffer, 1, nullptr);
         plat::Close(f);
       }, false},
      {"whole-file read and stamp", [](plat::TPasFile&) {
         std::vector<uint8_t> bytes;
         EXPECT_TRUE(plat::ReadWholeFile("A.DAT", bytes, 1u << 20));
         plat::TFileStamp stamp;
         EXPECT_TRUE(plat::FileStampByName("A.DAT", stamp));
       }, false},
      {"create", [](plat::TPasFile& f) {
         plat::Assign(f, "C.DAT");
         plat::Rewrite(f, 1);
         plat::Close(f);
       }, true},
      {"write into an open file", [](plat::TPasFile& f) {
         plat::Assign(f, "A.DAT");
         plat::Reset(f, 13);
         const std::string r = Records13(1);
         plat::BlockWrite(f, r.data(), 1, nullptr);
         plat::Close(f);
       }, true},
      {"write pieces", [](plat::TPasFile& f) {
         plat::Assign(f, "A.DAT");
         plat::Reset(f, 1);
         const plat::TWritePiece piece{"xy", 2};
         plat::BlockWritePieces(f, &piece, 1, nullptr);
         plat::Close(f);
       }, true},
      {"cut", [](plat::TPasFile& f) {
         plat::Assign(f, "A.DAT");
         plat::Reset(f, 13);
         plat::Seek(f, 1);
         plat::Truncate(f);
         plat::Close(f);
       }, true},
      {"rename", [](plat::TPasFile& f) {
         plat::Assign(f, "C.DAT");
         plat::Rename(f, "D.DAT");
       }, true},
      {"copy", [](plat::TPasFile&) { EXPECT_EQ(plat::CopyFileByName("B.DAT", "E.DAT"), 0); }, true},
      {"exchange", [](plat::TPasFile&) { EXPECT_EQ(plat::ExchangeFileByName("E.DAT", "B.DAT"), 0); }, true},
      {"replace", [](plat::TPasFile&) { EXPECT_EQ(plat::ReplaceFileByName("E.DAT", "B.DAT", false), 0); }, true},
      {"erase", [](plat::TPasFile& f) {
         plat::Assign(f, "D.DAT");
         plat::Erase(f);
       }, true},
      {"delete by name", [](plat::TPasFile&) { EXPECT_EQ(plat::DeleteFileByName("A.DAT"), 0); }, true},
  };
  for (const TCase& c : cases) {
    plat::TPasFile f;
    const uint64_t before = plat::FileChangeCount();
    c.run(f);
    EXPECT_EQ(plat::IoResult(), 0) << c.what;
    EXPECT_EQ(plat::FileChangeCount() > before, c.changes) << c.what;
  }
  EXPECT_FALSE(fs::exists(Host("A.DAT")));
  EXPECT_EQ(ReadHostFile(Host("B.DAT")), "b") << "its copy exchanged, then put in its place";
}

// Which host errors of an exchange leave the caller to rename: a host or
// file system without the exchange, and a target gone meanwhile; any other
// is the replace's own failure.
TEST(ExchangeRefusal, OnlyAMissingExchangeOrTargetFallsBack) {
  const struct {
    int err;
    bool refused;
  } cases[] = {{EINVAL, true}, {ENOSYS, true},  {EOPNOTSUPP, true}, {ENOENT, true},
               {EXDEV, false}, {EACCES, false}, {EPERM, false},     {EIO, false}, {ENOSPC, false}};
  for (const auto& c : cases) EXPECT_EQ(plat::ExchangeRefusedBy(c.err), c.refused) << c.err;
}

TEST_F(TPasIoTest, MisuseGivesResultNumbersNotCrashes) {
  char buf[16];
  uint32_t done = 5;
  // Never assigned: 102.
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 102);
  plat::BlockRead(f_, buf, 1, &done);
  EXPECT_EQ(plat::IoResult(), 102);
  EXPECT_EQ(done, 0u);
  plat::Reset(f_, 1);
  EXPECT_EQ(plat::IoResult(), 102);
  plat::Erase(f_);
  EXPECT_EQ(plat::IoResult(), 102);
  EXPECT_TRUE(plat::Eof(f_));
  EXPECT_EQ(plat::IoResult(), 102);

  // Assigned but closed: 103.
  WriteHostFile(Host("closed.dat"), "abc");
  plat::Assign(f_, "closed.dat");
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 103);
  plat::BlockWrite(f_, "x", 1, nullptr);
  EXPECT_EQ(plat::IoResult(), 103);
  EXPECT_EQ(plat::FilePos(f_), 0);
  EXPECT_EQ(plat::IoResult(), 103);
  EXPECT_EQ(plat::FileSize(f_), 0);
  EXPECT_EQ(plat::IoResult(), 103);
  plat::Seek(f_, 0);
  EXPECT_EQ(plat::IoResult(), 103);
  std::string s = "old";
  plat::ReadLine(f_, s);
  EXPECT_EQ(plat::IoResult(), 103);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(plat::EofText(f_));
  EXPECT_EQ(plat::IoResult(), 103);
  plat::WriteLine(f_, "x");
  EXPECT_EQ(plat::IoResult(), 103);
  EXPECT_EQ(ReadHostFile(Host("closed.dat")), "abc");

  // Text and record operations do not mix; direction is checked.
  plat::ResetText(f_);
  plat::WriteLine(f_, "x");
  EXPECT_EQ(plat::IoResult(), 105);
  plat::BlockRead(f_, buf, 1, nullptr);
  EXPECT_EQ(plat::IoResult(), 103);
  plat::Close(f_);
  plat::RewriteText(f_);
  char c;
  EXPECT_FALSE(plat::ReadChar(f_, c));
  EXPECT_EQ(plat::IoResult(), 104);
  plat::Close(f_);

  // A record size of 0 is refused, a null buffer transfers nothing.
  plat::Reset(f_, 0);
  EXPECT_EQ(plat::IoResult(), 106);
  EXPECT_EQ(f_.state, plat::kFileClosed);
  plat::Reset(f_, 1);
  plat::BlockRead(f_, nullptr, 3, nullptr);
  EXPECT_EQ(plat::IoResult(), 100);
  plat::BlockWrite(f_, nullptr, 3, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Close(f_);
  plat::Close(f_);
  EXPECT_EQ(plat::IoResult(), 103);
}

TEST_F(TPasIoTest, ReopeningAndReassigningCloseTheOldDescriptor) {
  WriteHostFile(Host("a.dat"), "abc");
  plat::Assign(f_, "a.dat");
  plat::Reset(f_, 1);
  const int firstFd = f_.fd;
  char c;
  plat::BlockRead(f_, &c, 1, nullptr);
  plat::Reset(f_, 1);  // open again: from the start, same descriptor slot reused
  EXPECT_EQ(plat::FilePos(f_), 0);
  EXPECT_EQ(f_.fd, firstFd);
  plat::Assign(f_, "b.dat");
  EXPECT_EQ(f_.state, plat::kFileClosed);
  EXPECT_EQ(f_.fd, -1);
  EXPECT_EQ(fcntl(firstFd, F_GETFD), -1);  // no descriptor left behind
  EXPECT_EQ(plat::IoResult(), 0);
}

TEST_F(TPasIoTest, IoResultReportsTheLastFailureOnce) {
  plat::Assign(f_, "none.dat");
  plat::Reset(f_, 1);
  plat::Assign(g_, "made.dat");
  plat::Rewrite(g_, 1);  // a success keeps the pending number
  EXPECT_EQ(plat::IoResult(), 2);
  EXPECT_EQ(plat::IoResult(), 0);
  plat::Assign(f_, "NoFolder\\none.dat");
  plat::Reset(f_, 1);
  plat::Close(f_);  // a later failure replaces it
  EXPECT_EQ(plat::IoResult(), 103);
  EXPECT_EQ(plat::IoResult(), 0);
}

// Opening to rewrite in place takes an existing file as it is (in whatever
// case it is spelled on the disk) and tells its size; a missing one is made;
// what may not be written is refused as Rewrite refuses it.
TEST_F(TPasIoTest, RewriteKeepingOpensWhatIsThereWithItsSize) {
  const struct {
    const char* onDisk;  // nullptr: no entry
    const char* asked;
    int result;
    int64_t found;
    bool readOnly, folder;
    int64_t kept;  // the size the file record keeps: known without a look of its own, else -1
  } cases[] = {{nullptr, "NEW.TMP", 0, 0, false, false, 0},        {"same.tmp", "same.tmp", 0, 10, false, false, 10},
               {"other.tmp", "OTHER.TMP", 0, 10, false, false, -1}, {"ro.tmp", "ro.tmp", 5, 0, true, false, -1},
               {"dir.tmp", "dir.tmp", 5, 0, false, true, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.asked);
    if (k.folder)
      fs::create_directory(Host(k.onDisk));
    else if (k.onDisk != nullptr)
      WriteHostFile(Host(k.onDisk), "0123456789");
    if (k.readOnly) {
      ASSERT_EQ(plat::SetFileAttr(k.onDisk, plat::kAttrReadOnly), 0);
    }
    plat::Assign(f_, k.asked);
    int64_t found = -7;
    plat::RewriteKeeping(f_, 1, &found);
    ASSERT_EQ(plat::IoResult(), k.result);
    EXPECT_EQ(found, k.found);
    EXPECT_EQ(f_.keptBytes, k.kept);
    if (k.result != 0) {
      EXPECT_EQ(f_.state, plat::kFileClosed);
      if (!k.folder) {
        EXPECT_EQ(ReadHostFile(Host(k.onDisk)), "0123456789");
      }
      continue;
    }
    // Not cut: the old bytes behind what is written stay until the writer cuts.
    plat::BlockWrite(f_, "ab", 2, nullptr);
    plat::Close(f_);
    ASSERT_EQ(plat::IoResult(), 0);
    const std::string expected = k.onDisk != nullptr ? "ab23456789" : "ab";
    EXPECT_EQ(ReadHostFile(Host(k.onDisk != nullptr ? k.onDisk : k.asked)), expected);
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(root_)) entries += e.exists() ? 1 : 0;
    EXPECT_EQ(entries, size_t(std::distance(std::begin(cases), &k + 1))) << "no second file of another case";
  }
  // Any other opening forgets the size.
  plat::Assign(f_, "same.tmp");
  plat::RewriteKeeping(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(f_.keptBytes, 2 + 8);
  plat::Reset(f_, 1);
  ASSERT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(f_.keptBytes, -1);
  plat::Close(f_);
  plat::IoResult();
}

// A stamp tells one version of a file: the same file untouched keeps it; a
// rewrite in place (same size) or a file put in its place changes it; a read
// opening gives the size it found.
TEST_F(TPasIoTest, FileStampsTellAVersionOfAFile) {
  WriteHostFile(Host("work.tmp"), "0123456789");
  plat::TFileStamp byName, again, ofOpen;
  ASSERT_TRUE(plat::FileStampByName("WORK.TMP", byName));
  EXPECT_EQ(byName.size, 10);
  ASSERT_TRUE(plat::FileStampByName("work.tmp", again));
  EXPECT_TRUE(plat::SameFileStamp(byName, again));
  int64_t bytes = -1;
  plat::gFileMode = 2;
  plat::ResetToRead(f_, 1, bytes);
  EXPECT_EQ(plat::IoResult(), 102) << "not assigned yet";
  plat::Assign(f_, "work.tmp");
  plat::ResetToRead(f_, 1, bytes);
  ASSERT_EQ(plat::IoResult(), 0);
  EXPECT_EQ(bytes, 10);
  EXPECT_EQ(f_.state, plat::kFileInput) << "read only whatever the file mode";
  ASSERT_TRUE(plat::FileStampOf(f_, ofOpen));
  EXPECT_TRUE(plat::SameFileStamp(byName, ofOpen));
  plat::Close(f_);
  EXPECT_FALSE(plat::FileStampOf(f_, ofOpen));
  EXPECT_EQ(ofOpen.size, -1);

  // Rewritten in place with as many bytes: the change time moves on (the
  // file system's clock may need a moment to tick).
  struct stat before{}, after{};
  ASSERT_EQ(stat(Host("work.tmp").c_str(), &before), 0);
  for (int k = 0; k < 200; ++k) {
    std::ofstream(Host("work.tmp"), std::ios::binary | std::ios::in | std::ios::out) << "ABCDEFGHIJ";
    ASSERT_EQ(stat(Host("work.tmp").c_str(), &after), 0);
    if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
    usleep(1000);
  }
  ASSERT_TRUE(plat::FileStampByName("work.tmp", again));
  EXPECT_EQ(again.size, 10);
  EXPECT_EQ(again.inode, byName.inode);
  EXPECT_FALSE(plat::SameFileStamp(byName, again));

  // Another file put in its place, though its bytes and times be the same.
  plat::TFileStamp placed;
  ASSERT_TRUE(plat::FileStampByName("work.tmp", placed));
  WriteHostFile(Host("new.tmp"), ReadHostFile(Host("work.tmp")));
  const struct timespec times[2] = {after.st_atim, after.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("new.tmp").c_str(), times, 0), 0);
  ASSERT_EQ(rename(Host("new.tmp").c_str(), Host("work.tmp").c_str()), 0);
  ASSERT_TRUE(plat::FileStampByName("work.tmp", again));
  EXPECT_FALSE(plat::SameFileStamp(placed, again));

  // No stamp for a missing name or a folder, and no two empty stamps alike.
  plat::TFileStamp none, none2;
  EXPECT_FALSE(plat::FileStampByName("missing.tmp", none));
  fs::create_directory(Host("sub"));
  EXPECT_FALSE(plat::FileStampByName("SUB", none2));
  EXPECT_EQ(none.size, -1);
  EXPECT_FALSE(plat::SameFileStamp(none, none2));
  plat::Assign(g_, "missing.tmp");
  plat::ResetToRead(g_, 1, bytes);
  EXPECT_EQ(plat::IoResult(), 2);
  EXPECT_EQ(bytes, -1);
}

}  // namespace

}  // namespace files_test
