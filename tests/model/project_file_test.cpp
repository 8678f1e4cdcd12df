// The ".PRO" head and whole files: the title line and the info block as
// written and read back (shared with the file preview), the head's tags and
// cut files judged, and a failed write that leaves an older file whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/whole_file_save.h"
#include "model/project_file.h"
#include "platform/files.h"
#include "support/work_folder.h"

namespace project_file_test {

namespace {

namespace fs = std::filesystem;

// Packs each text as a length-prefixed string: byte 0 holds the length, the characters follow from
// byte 1. Nothing checks the size, so a text must fit its field. The zeroed note keeps unused
// bytes defined.
TFileNote Note(const std::string (&lines)[4]) {
  TFileNote note{};
  for (int i = 0; i < 4; ++i) {
    note.lines[i][0] = uint8_t(lines[i].size());
    std::memcpy(note.lines[i] + 1, lines[i].data(), lines[i].size());
  }
  return note;
}

// Binary mode keeps CR LF pairs as they are on disk. A missing file reads as an empty string.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The temporary stream closes at the end of the statement, so the bytes are written out before the
// next line runs. An existing file is replaced.
void WriteHost(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The head adds up as 2 tag bytes + 18 title + 58 version + 2 line end + 200 info = 280, which is
// where the archive starts.
TEST(ProjectHead, TitleLineAndInfoBlockAtTheirBytes) {
  const std::string lines[4] = {"Schild", "", "Kunde Meier", ""};
  const std::string head = BuildProjectHead("TORV 7.020 Version vom 1.1.2026", Note(lines));
  ASSERT_EQ(head.size(), 280u);
  // The explicit length 2 is needed: without it the string would stop at the zero byte.
  EXPECT_EQ(head.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(head.substr(2, 18), " Marvek-Project \r\n");
  EXPECT_EQ(head.substr(20, 31), "TORV 7.020 Version vom 1.1.2026");
  EXPECT_EQ(head.substr(51, 27), std::string(27, ' '));
  EXPECT_EQ(head.substr(78, 2), "\r\n");
  EXPECT_EQ(head.substr(80, 23), "Schild\r\n\r\nKunde Meier\r\n");
  EXPECT_EQ(head.substr(103), std::string(177, ' '));
  TProjectHead read;
  ASSERT_EQ(ParseProjectHead(reinterpret_cast<const uint8_t*>(head.data()), head.size(), 300, read),
            TProjectHeadState::kGood);
  EXPECT_EQ(read.tag, 2);
  EXPECT_EQ(read.archiveAt, 280u);
  // The fourth line must read back empty although padding spaces follow it in the block.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read.lines[i], lines[i]) << i;
}

TEST(ProjectHead, ALongVersionLineIsCutBeforeTheLineEnd) {
  const std::string head = BuildProjectHead(std::string(100, 'v'), TFileNote{});
  EXPECT_EQ(head.substr(20, 58), std::string(58, 'v'));
  EXPECT_EQ(head.substr(78, 2), "\r\n");
}

// Four full lines joined are 206 characters: the block holds the first 200
// and reads back as three full lines and a fourth cut at the block's end.
TEST(ProjectHead, FourFullNoteLinesFillTheBlockAndTheFourthComesBackCut) {
  const std::string lines[4] = {std::string(50, 'a'), std::string(50, 'b'), std::string(50, 'c'),
                                std::string(50, 'd')};
  const std::string head = BuildProjectHead("v", Note(lines));
  // Each full line takes 50 + 2 bytes, so three use 156 of the 200 and 44 remain for the fourth.
  EXPECT_EQ(head.substr(80, 200), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + std::string(44, 'd'));
  std::string read[4];
  EXPECT_EQ(ParseProjectInfo(head.substr(80, 200), read), 4);
  EXPECT_EQ(read[0], lines[0]);
  EXPECT_EQ(read[1], lines[1]);
  EXPECT_EQ(read[2], lines[2]);
  EXPECT_EQ(read[3], std::string(44, 'd'));
}

// The bytes at hand and the size of the whole file are separate inputs, so a short buffer can
// stand for a larger file.
struct THeadCase {
  const char* what;
  std::string bytes;
  uint64_t fileSize;
  TProjectHeadState state;
  uint64_t archiveAt;
};

TEST(ProjectHead, TagsAndCutFilesAreJudged) {
  const std::string titled = BuildProjectHead("v", TFileNote{});
  std::string tag3 = titled;
  tag3[0] = 3;
  // A reader that looked at the first byte alone would take this tag for 2.
  std::string tag258 = titled;
  tag258[1] = 1;  // 16 bits: 2 + 256
  const THeadCase cases[] = {
      {"tag 2", titled, 400, TProjectHeadState::kGood, 280},
      {"tag 1: the archive at byte 2", std::string("\x01\x00", 2) + "LZH", 5, TProjectHeadState::kGood, 2},
      {"tag 3", tag3, 400, TProjectHeadState::kUnknownTag, 0},
      {"tag 258", tag258, 400, TProjectHeadState::kUnknownTag, 0},
      {"tag 0", std::string(280, '\0'), 400, TProjectHeadState::kUnknownTag, 0},
      {"head cut at 279", titled.substr(0, 279), 279, TProjectHeadState::kCutShort, 0},
      {"one byte", "\x02", 1, TProjectHeadState::kCutShort, 0},
      {"empty", "", 0, TProjectHeadState::kCutShort, 0},
  };
  for (const THeadCase& c : cases) {
    TProjectHead head;
    EXPECT_EQ(ParseProjectHead(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.fileSize, head),
              c.state)
        << c.what;
    // The archive offset counts for good heads only; the 0 in the other rows is a filler.
    if (c.state == TProjectHeadState::kGood) {
      EXPECT_EQ(head.archiveAt, c.archiveAt) << c.what;
    }
  }
}

class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(work_.Entered()); }
  // The disk limit is global: a test that stops early at an ASSERT would otherwise pass it on to
  // the next test.
  void TearDown() override { plat::gDiskBytesLeft = -1; }
  std::string Host(const std::string& name) const { return work_.Path() + "/" + name; }
  torvtest::TWorkFolder work_;
};

TEST_F(ProjectFiles, TheArchiveFollowsTheHeadByteForByteAndComesBack) {
  std::string archive;
  // The pattern repeats every 251 bytes, an odd length, so a lost or doubled block of a
  // power-of-two size shows up in the comparison.
  for (int i = 0; i < 150000; ++i) archive += char(i * 7 % 251);  // more than two copy chunks
  WriteHost(Host("ERG.LZH"), archive);
  const std::string lines[4] = {"Eins", "Zwei", "", ""};
  ASSERT_TRUE(WriteProjectFile("ERG.LZH", "JOB.PRO", "v", Note(lines)));
  const std::string file = ReadHost(Host("JOB.PRO"));
  ASSERT_EQ(file.size(), 280 + archive.size());
  EXPECT_EQ(file.substr(280), archive);
  EXPECT_FALSE(fs::exists(Host("JOB.PRO.$$$")));

  TProjectHead head;
  ASSERT_EQ(ReadProjectHead("JOB.PRO", head), TProjectHeadState::kGood);
  EXPECT_EQ(head.lines[0], "Eins");
  EXPECT_EQ(head.lines[1], "Zwei");
  // The copy takes the head filled by the read above, so that read has to come first.
  ASSERT_TRUE(CopyProjectArchive("JOB.PRO", head, "BACK.LZH"));
  EXPECT_EQ(ReadHost(Host("BACK.LZH")), archive);
  // A missing file is told apart from an empty one, which counts as cut short.
  EXPECT_EQ(ReadProjectHead("MISSING.PRO", head), TProjectHeadState::kUnreadable);
}

// A write that fails part way (a full disk) leaves the older ".PRO" whole.
TEST_F(ProjectFiles, AFailedWriteLeavesTheOlderFileWhole) {
  WriteHost(Host("ERG.LZH"), std::string(100000, 'x'));
  WriteHost(Host("JOB.PRO"), "the older project");
  // The whole file needs 280 + 100000 = 100280 bytes. The limits stop it at the start, inside the
  // head, right after the head, inside the archive and one byte before the end.
  for (int64_t left : {int64_t(0), int64_t(100), int64_t(280), int64_t(70000), int64_t(100279)}) {
    plat::gDiskBytesLeft = left;
    EXPECT_FALSE(WriteProjectFile("ERG.LZH", "JOB.PRO", "v", TFileNote{})) << left;
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(ReadHost(Host("JOB.PRO")), "the older project") << left;
    // The partly written temporary file must go too, not just the older file stay.
    EXPECT_FALSE(fs::exists(Host("JOB.PRO.$$$"))) << left;
  }
}

TEST_F(ProjectFiles, FolderSearches) {
  fs::create_directories(Host("P"));
  std::string name;
  EXPECT_EQ(FindSingleFile("P\\*.SLD", name), 0);
  EXPECT_FALSE(FolderHasFiles("P\\"));
  WriteHost(Host("P/B.SLD"), "b");
  EXPECT_EQ(FindSingleFile("P\\*.SLD", name), 1);
  EXPECT_EQ(name, "B.SLD");
  WriteHost(Host("P/A.sld"), "a");
  WriteHost(Host("P/C.TXT"), "c");
  // The pattern ignores case, so "A.sld" counts. With two matches a name is still given: "A.sld",
  // though "B.SLD" was written first.
  EXPECT_EQ(FindSingleFile("P\\*.SLD", name), 2);
  EXPECT_EQ(name, "A.sld");
  EXPECT_TRUE(AnyFileMatches("P\\*.TXT"));
  EXPECT_EQ(ListFolderFiles("P\\"), (std::vector<std::string>{"A.sld", "B.SLD", "C.TXT"}));
}

}  // namespace

}  // namespace project_file_test
