// File-name helpers and quiet file helpers.
#include "frame/quiet_files.h"
#include "frame/file_copy.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/work_folder.h"
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "platform/window.h"
#include "platform/files.h"
#include "support/host_files.h"
#include "support/headless_window.h"

namespace quiet_files_test {

namespace {

using torvtest::ReadHostFile;

// Runs each test in a work folder of its own. The functions under test get bare names, which
// resolve against that entered folder, while the checks reach the same files from outside through
// Host.
class QuietFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TWorkFolder>();
    folder_ = work_->Path();
    // A fatal failure here keeps the test body from running, so its bare names are not created or
    // deleted in some other folder.
    ASSERT_TRUE(work_->Entered());
    ErrorCode = 0;
  }
  void TearDown() override {
    // ErrorCode is a global that outlives the fixture, so it is zeroed on both sides of a test.
    ErrorCode = 0;
    work_.reset();
  }
  // Joins with '/' for the standard library calls; the names handed to the tested functions use
  // '\\' between folder and file.
  std::string Host(const std::string& name) const { return folder_ + "/" + name; }
  // Nothing quiet may show a box or write the journal.
  void ExpectSilence() const {
    EXPECT_FALSE(std::filesystem::exists(Host("MENUREC.TXT")));
    EXPECT_FALSE(std::filesystem::exists(Host("transcript.txt")));
  }
  std::string folder_;
  std::unique_ptr<torvtest::TWorkFolder> work_;
};

// The preset text tells a letter that yields an empty part from a letter that leaves the result
// alone.
std::string Part(const std::string& path, char letter) {
  std::string result = "untouched";
  ExtractFileNamePart(path, letter, result);
  return result;
}

TEST(FileNames, PartsOfAPath) {
  // The extension starts at the last point and the base name ends at the first, so for A.B.C the
  // middle ".B" is in neither. A point inside the folder does not count, and a drive colon ends
  // the folder just as a backslash does.
  const struct { const char* path; const char* folder; const char* extension; const char* base; } cases[] = {
      {"C:\\DIR\\A.B.C", "C:\\DIR\\", ".C", "A"},
      {"NAME", "", "", "NAME"},
      {"C:\\D.X\\NAME", "C:\\D.X\\", "", "NAME"},
      {"C:NAME.TMP", "C:", ".TMP", "NAME"},
      {"SUB\\Layer3.TMP", "SUB\\", ".TMP", "Layer3"},
      {"C:\\DIR\\", "C:\\DIR\\", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Part(c.path, 'D'), c.folder) << c.path;
    EXPECT_EQ(Part(c.path, 'E'), c.extension) << c.path;
    EXPECT_EQ(Part(c.path, 'N'), c.base) << c.path;
    EXPECT_EQ(GetFileBaseName(c.path), c.base) << c.path;
  }
  EXPECT_EQ(Part("C:\\A.B", 'X'), "untouched");
}

TEST(FileNames, SplitCutsEachPart) {
  std::string folder, extension, name;
  // The limits come in the order folder, extension, name. The point counts towards the extension's
  // limit, so 3 turns ".TXT" into ".TX".
  SplitPathParts("C:\\LONGFOLDER\\FILENAME.TXT", folder, extension, name, 5, 3, 4);
  EXPECT_EQ(folder, "C:\\LO");
  EXPECT_EQ(extension, ".TX");
  EXPECT_EQ(name, "FILE");
}

TEST(FileNames, BakNameKeepsTheTextBeforeTheFirstPoint) {
  EXPECT_EQ(MakeBakFileName("C:\\DIR\\A.B.C"), "C:\\DIR\\A.BAK");
  EXPECT_EQ(MakeBakFileName("EIGENSCH.TMP"), "EIGENSCH.BAK");
}

TEST_F(QuietFilesTest, PatternsAreSearchedOnlyByTheQuietTest) {
  EXPECT_FALSE(TestFileExistsQuiet("*.TMR"));
  std::ofstream(Host("RELAR0.TMR")).close();
  EXPECT_TRUE(TestFileExistsQuiet("*.TMR"));
  EXPECT_TRUE(TestFileExistsQuiet("RELAR0.*"));
  EXPECT_FALSE(FileExistsPlain("*.TMR"));
  EXPECT_TRUE(FileExistsPlain("relar0.tmr"));
  EXPECT_FALSE(TestFileExistsQuiet("R?LAR0.TMR")) << "only a bare name * or an extension .* searches";
  EXPECT_FALSE(TestFileExistsQuiet(""));
  ExpectSilence();
}

TEST_F(QuietFilesTest, SizesDeletesAndCreatesWithoutMessages) {
  EXPECT_EQ(GetFileByteSizeQuiet(""), 0);
  EXPECT_EQ(GetFileByteSizeQuiet("MISSING.TMP"), 0);
  DeleteFileQuiet("MISSING.TMP");
  std::ofstream(Host("A.TMP")) << "12345";
  EXPECT_EQ(GetFileByteSizeQuiet("A.TMP"), 5);
  EXPECT_EQ(GetFileByteSizeQuiet("a.tmp"), 5) << "a name in another case is that file";
  // A.TMP is the one file here, so both patterns must find it. Unlike TestFileExistsQuiet, the
  // size lookup also searches for a '?'.
  EXPECT_EQ(GetFileByteSizeQuiet("*.TMP"), 5);
  EXPECT_EQ(GetFileByteSizeQuiet("?.TMP"), 5);
  std::filesystem::create_directory(Host("SUB"));
  std::ofstream(Host("SUB/C.TMP")) << "1234567";
  EXPECT_EQ(GetFileByteSizeQuiet("sub\\c.tmp"), 7);
  EXPECT_EQ(GetFileByteSizeQuiet("SUB\\MISSING.TMP"), 0);
  // The two results are compared with each other because the size reported for a folder depends on
  // the host's file system.
  EXPECT_EQ(GetFileByteSizeQuiet("SUB"), GetFileByteSizeQuiet("SU?")) << "a folder: as the search finds it";
  // Creating over an existing file empties it: the five bytes written above are gone afterwards.
  CreateEmptyFileQuiet("A.TMP");
  EXPECT_EQ(GetFileByteSizeQuiet("A.TMP"), 0);
  DeleteFileQuiet("A.TMP");
  EXPECT_FALSE(std::filesystem::exists(Host("A.TMP")));
  CreateEmptyFileQuiet("NOSUCH\\B.TMP");
  EXPECT_EQ(plat::IoResult(), 0) << "errors do not stay pending";
  ExpectSilence();
}

// i * 31 alone would repeat every 256 bytes; adding i / 251 shifts it, so byte 0 is 0 but byte 256
// is 1. The whole pattern repeats every 32128 bytes, which divides neither 65535 nor 262144, so
// neighbouring blocks of those sizes differ and a swapped or doubled block shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
  return bytes;
}

TEST_F(QuietFilesTest, CopyFileBytesCopiesEverySize) {
  // The sizes lie just below, at and just above 65535 and 262144, and add several full blocks with
  // a remainder of 17 bytes. They also grow from pass to pass, so the target left by the last pass
  // is shorter than the new content.
  for (size_t size : {size_t(0), size_t(1), size_t(65534), size_t(65535), size_t(65536), size_t(3 * 65535 + 17),
                      size_t(262143), size_t(262144), size_t(262145), size_t(2 * 262144 + 17)}) {
    const std::string bytes = Pattern(size);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the copy opens the file.
    std::ofstream(Host("SRC.BIN"), std::ios::binary) << bytes;
    CopyFileBytes("SRC.BIN", "DST.BIN", false);
    EXPECT_EQ(ReadHostFile(Host("DST.BIN")), bytes) << size;
  }
  ExpectSilence();
}

TEST_F(QuietFilesTest, CopyFileBytesAppends) {
  std::ofstream(Host("SRC.BIN"), std::ios::binary) << "world";
  std::ofstream(Host("DST.BIN"), std::ios::binary) << "hello ";
  CopyFileBytes("SRC.BIN", "DST.BIN", true);
  EXPECT_EQ(ReadHostFile(Host("DST.BIN")), "hello world");
}

TEST_F(QuietFilesTest, CopyFileBytesOntoItself) {
  const std::string bytes = Pattern(70000);
  std::ofstream(Host("SELF.BIN"), std::ios::binary) << bytes;
  // The second name differs only in case and still means the same file, so comparing the two names
  // letter by letter would not notice the self-copy.
  CopyFileBytes("SELF.BIN", "self.bin", false);
  EXPECT_EQ(ReadHostFile(Host("SELF.BIN")), bytes) << "creating the target must not empty the source";
  // The copy has to stop at the length the source had at the start: 70000 bytes become 140000.
  // Reading on to the moving end would never finish.
  CopyFileBytes("SELF.BIN", "SELF.BIN", true);
  EXPECT_EQ(ReadHostFile(Host("SELF.BIN")), bytes + bytes) << "appended once, not without end";
}

TEST_F(QuietFilesTest, CopyFromAMissingFileCreatesNothing) {
  CopyFileBytes("MISSING.BIN", "DST.BIN", false);
  EXPECT_FALSE(std::filesystem::exists(Host("DST.BIN")));
  ExpectSilence();
}

TEST(Values, ParseExtendedValue) {
  // Position 0 means the whole text was a number; otherwise it is the 1-based place where parsing
  // failed, which may lie one past the end, as 3 for "1e". Leading blanks are accepted, but a
  // trailing one is refused: "3 " fails at 2.
  const struct { const char* text; long double value; int position; } cases[] = {
      {"12.5", 12.5L, 0}, {"-3e2", -300.0L, 0}, {"  7", 7.0L, 0}, {".5", 0.5L, 0}, {"+4.", 4.0L, 0},
      {"1x", 0, 2},       {"", 0, 1},           {"1e", 0, 3},     {"-", 0, 2},   {"3 ", 0, 2},
      {"1.5E-3", 0.0015L, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a position that was never set fails the check.
    int position = -1;
    const long double value = ParseExtendedValue(c.text, position);
    EXPECT_EQ(position, c.position) << '"' << c.text << '"';
    if (c.position == 0) {
      EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c.value), 1e-12) << c.text;
    }
  }
}

// The free space of the host is unknown, so only its range is checked, up to the largest signed
// 32-bit number. Refused drives give -1, which cannot be confused with 0 for a full drive.
TEST(Values, DriveFreeBytesAreClampedAndInvalidDrivesRefused) {
  const int64_t free = GetDriveFreeBytes(0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, 2147483647);
  EXPECT_EQ(GetDriveFreeBytes(-1), -1);
  EXPECT_EQ(GetDriveFreeBytes(27), -1);
}

// --- icon painter -------------------------------------------------------------------------------------

class ArrowIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    torvtest::OpenHeadlessWindow();
    // The white ground covers both places where icons are drawn, so a pixel the painter leaves out
    // reads as '?' in Square.
    FillColorRect(0, 0, 200, 200, plat::Rgb(255, 255, 255));
  }
  void TearDown() override {
    ReleaseWindowDc();
    plat::CloseWindow();
  }
  uint32_t Pixel(int x, int y) const {
    const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
    return fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)];
  }
  // The 16 x 16 square at (x, y) as rows of '#' (black) and '.' (light grey).
  std::vector<std::string> Square(int x, int y) const {
    std::vector<std::string> rows;
    for (int row = 0; row < 16; ++row) {
      std::string line;
      for (int column = 0; column < 16; ++column) {
        // Black and this grey have equal red, green and blue parts, so the comparison holds
        // whichever order the frame buffer keeps the channels in.
        const uint32_t pixel = Pixel(x + column, y + row);
        line += pixel == plat::Rgb(0, 0, 0) ? '#' : pixel == plat::Rgb(192, 192, 192) ? '.' : '?';
      }
      rows.push_back(line);
    }
    return rows;
  }
};

TEST_F(ArrowIcon, StepsAndTransposeGiveTheOrientations) {
  uint8_t pattern[16][16];
  // 15 is the value that must not come out black. The two cells set below, 0 and 14, must both be
  // black, and they lie unevenly so that each orientation puts them in different places.
  std::memset(pattern, 15, sizeof pattern);
  pattern[0][1] = 0;   // row 0, column 1
  pattern[2][0] = 14;  // row 2, column 0
  // Backwards is -1 for columns but 0 for rows. With columnStep -1, column 1 lands at 15 - 1 = 14;
  // with rowStep 0, row 2 lands at 15 - 2 = 13.
  const struct { int columnStep, rowStep; bool transpose; int x1, y1, x2, y2; } cases[] = {
      {1, 1, false, 1, 0, 0, 2},     // as the pattern lies
      {-1, 1, false, 14, 0, 15, 2},  // columns from 15 down
      {1, 0, false, 1, 15, 0, 13},   // rows from 15 down
      {1, 1, true, 0, 1, 2, 0},      // rows and columns exchanged
  };
  for (const auto& c : cases) {
    // Each case draws over the one before, so a black count of 2 also shows that the earlier icon
    // was fully painted over.
    DrawArrowIcon16(pattern, c.columnStep, c.rowStep, true, c.transpose, 20, 30);
    const std::vector<std::string> square = Square(20, 30);
    int black = 0;
    for (const std::string& row : square) black += int(std::count(row.begin(), row.end(), '#'));
    EXPECT_EQ(black, 2);
    EXPECT_EQ(square[size_t(c.y1)][size_t(c.x1)], '#') << c.columnStep << c.rowStep << c.transpose;
    EXPECT_EQ(square[size_t(c.y2)][size_t(c.x2)], '#') << c.columnStep << c.rowStep << c.transpose;
  }
}

TEST_F(ArrowIcon, HiddenIconIsAPlainGreySquare) {
  uint8_t pattern[16][16];
  // Every cell is 0, which is black when the icon is shown, so grey here can only come from the
  // hidden flag.
  std::memset(pattern, 0, sizeof pattern);
  DrawArrowIcon16(pattern, 1, 1, false, false, 40, 50);
  for (const std::string& row : Square(40, 50)) EXPECT_EQ(row, std::string(16, '.'));
  // The square spans columns 40 to 55 and rows 50 to 65; 56 and 66 are the first ones outside.
  EXPECT_EQ(Pixel(56, 50), plat::Rgb(255, 255, 255)) << "nothing beside the square";
  EXPECT_EQ(Pixel(40, 66), plat::Rgb(255, 255, 255));
}

// A reused file is written from its start and cut at the end of what was
// written: no byte of the longer file before stays behind, a missing file is
// created, and writing nothing leaves an empty file. A writer that tells how
// much it wrote gets the cut where needed and the stamp of the file as left.
TEST_F(QuietFilesTest, RewriteReusingFileLeavesOnlyTheNewBytes) {
  const struct {
    const char* before;  // nullptr: no file
    const char* written;
    bool quiet;
    bool told = false;  // the cut told the bytes written
    bool stamped = true;  // and asked for the stamp
  } cases[] = {{"0123456789ABCDEF", "xyz", false}, {"0123456789ABCDEF", "xyz", true}, {nullptr, "abc", false},
               {nullptr, "abc", true},  {"0123456789", "", true},       {"ab", "longer than before", false},
               {"0123456789ABCDEF", "xyz", true, true}, {nullptr, "abc", true, true}, {"0123456789", "", true, true},
               {"ab", "longer than before", true, true}, {"same", "SAME", true, true},
               {"0123456789ABCDEF", "xyz", true, true, false}, {nullptr, "abc", true, true, false},
               {"0123456789", "", true, true, false}, {"ab", "longer than before", true, true, false},
               {"same", "SAME", false, true, false}};
  for (const auto& k : cases) {
    // Each case starts without the file left by the one before, which the nullptr cases depend on.
    std::filesystem::remove(Host("REUSE.TMP"));
    if (k.before != nullptr) std::ofstream(Host("REUSE.TMP"), std::ios::binary) << k.before;
    plat::TPasFile f;
    plat::Assign(f, "REUSE.TMP");
    QuietFileError = 0;
    if (k.quiet)
      RewriteReusingFileQuiet(f, 1);
    else
      RewriteReusingFile(f, 1);
    if (!k.quiet) {
      ASSERT_EQ(plat::IoResult(), 0);
    }
    ASSERT_EQ(QuietFileError, 0);
    const std::string text = k.written;
    uint32_t done = 0;
    // The record size is 1, so done counts bytes. Nothing is written for an empty text, and done
    // keeps its 0.
    if (!text.empty()) BlockWriteQuiet(f, text.data(), uint32_t(text.size()), done);
    EXPECT_EQ(done, text.size());
    plat::TFileStamp stamp, now;
    // The stamp is taken while the file is still open, yet further down it has to match the one
    // read by name after the close.
    if (k.told)
      CutFileQuietAt(f, int64_t(text.size()), k.stamped ? &stamp : nullptr);
    else
      CutFileQuiet(f);
    CloseFileQuiet(f);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_EQ(ReadHostFile(Host("REUSE.TMP")), text) << (k.before ? k.before : "(none)");
    if (!k.told || !k.stamped) continue;
    EXPECT_EQ(stamp.size, int64_t(text.size()));
    ASSERT_TRUE(plat::FileStampByName("REUSE.TMP", now));
    EXPECT_TRUE(plat::SameFileStamp(stamp, now)) << "the stamp is the file as closed";
  }
  // A file that is not open for writing is not cut, and that is no error.
  plat::TPasFile closed;
  plat::Assign(closed, "REUSE.TMP");
  CutFileQuiet(closed);
  EXPECT_EQ(ErrorCode, 0);
  plat::TFileStamp none;
  // The preset 5 shows that the call overwrites the stamp: size -1 marks that there is none.
  none.size = 5;
  CutFileQuietAt(closed, 0, &none);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(none.size, -1);
  // "SAME" is what the last case of the table wrote; neither cut on the unopened file may touch
  // it.
  EXPECT_EQ(ReadHostFile(Host("REUSE.TMP")), "SAME");
  ExpectSilence();
}


// --- the quiet file layer -------------------------------------------------------------------------

TEST_F(QuietFilesTest, EachFailureSetsItsOwnCode) {
  plat::TPasFile f;
  plat::Assign(f, "MISSING.BIN");
  // Cleared only once: each expected code below differs from the one before it, so every step must
  // have set the word anew.
  QuietFileError = 0;
  ResetFileQuiet(f, 4, 0);
  EXPECT_EQ(QuietFileError, 1001);
  EXPECT_EQ(plat::gFileMode, 2) << "the file mode is read/write again";
  CloseFileQuiet(f);
  EXPECT_EQ(QuietFileError, 1004) << "each failing step overwrites the word";
  plat::TPasFile g;
  plat::Assign(g, "NOFOLDER\\X.BIN");
  RewriteFileQuiet(g, 1);
  EXPECT_EQ(QuietFileError, 1008);
  plat::TPasFile t;
  plat::Assign(t, "MISSING.TXT");
  EXPECT_FALSE(ResetTextQuiet(t));
  EXPECT_EQ(QuietFileError, 1001);
  ExpectSilence();
}

TEST_F(QuietFilesTest, BlockReadAtTheEndIsShortWithoutError) {
  std::ofstream(Host("TEN.BIN"), std::ios::binary) << "0123456789";
  plat::TPasFile f;
  plat::Assign(f, "TEN.BIN");
  QuietFileError = 0;
  // Records are four bytes long, so the ten bytes hold two whole ones and the request for four
  // records, 16 bytes, just fits the buffer.
  ResetFileQuiet(f, 4, 0);
  char buffer[16] = {};
  uint32_t count = 99;
  BlockReadQuiet(f, buffer, 4, count);
  EXPECT_EQ(count, 2u) << "two whole records of four bytes";
  EXPECT_EQ(QuietFileError, 0);
  CloseFileQuiet(f);
  plat::TPasFile closed;
  plat::Assign(closed, "TEN.BIN");
  // This file was assigned but never opened. The count must drop from 2 to 0, so a caller does not
  // take old buffer content for data.
  BlockReadQuiet(closed, buffer, 1, count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(QuietFileError, 1011) << "a real failure";
  ExpectSilence();
}

TEST_F(QuietFilesTest, EraseAndRename) {
  QuietFileError = 0;
  EraseFileQuiet("NONE.BIN");
  EXPECT_EQ(QuietFileError, 0) << "a missing file is no error";
  std::ofstream(Host("OLD.BIN"), std::ios::binary) << "old";
  std::ofstream(Host("NEW.BIN"), std::ios::binary) << "target";
  // A word left from an earlier failure does not stop the rename.
  QuietFileError = 1011;
  // The target already exists and is replaced. The old 1011 must survive, since success does not
  // clear the word.
  RenameFileQuiet("OLD.BIN", "NEW.BIN");
  EXPECT_EQ(QuietFileError, 1011);
  EXPECT_EQ(ReadHostFile(Host("NEW.BIN")), "old");
  EXPECT_FALSE(std::filesystem::exists(Host("OLD.BIN")));
  // A rename that fails leaves the target as it was.
  QuietFileError = 0;
  RenameFileQuiet("GONE.BIN", "NEW.BIN");
  EXPECT_EQ(QuietFileError, 1006);
  EXPECT_EQ(ReadHostFile(Host("NEW.BIN")), "old");
  EXPECT_TRUE(FileExistsQuiet("NEW.BIN"));
  EXPECT_EQ(GetFileSizeByFind("NEW.BIN"), 3);
  EXPECT_EQ(GetFileSizeByFind(""), 0);
  ExpectSilence();
}

TEST_F(QuietFilesTest, TextLines) {
  // Covers both line ends, CR LF and a bare LF, and a last line with no end at all.
  std::ofstream(Host("LINES.TXT"), std::ios::binary)
      << "ABCDEFGH\r\nXY\n" << std::string(300, 'q') << "\nlast";
  plat::TPasFile f;
  plat::Assign(f, "LINES.TXT");
  QuietFileError = 0;
  ASSERT_TRUE(ResetTextQuiet(f));
  std::string line;
  ReadTextLineQuiet(f, line, 5);
  EXPECT_EQ(line, "ABCDE") << "cut, the rest of the line skipped";
  ReadTextLineQuiet(f, line, 5);
  EXPECT_EQ(line, "XY");
  // At the limit of 255 the rest of a line is kept for the next read, so 300 characters come as
  // 255 and 45. At the limit of 5 above, the rest was dropped.
  ReadTextLineQuiet(f, line, 255);
  EXPECT_EQ(line, std::string(255, 'q'));
  ReadTextLineQuiet(f, line, 255);
  EXPECT_EQ(line, std::string(45, 'q')) << "a long line is split at 255";
  ReadTextLineQuiet(f, line, 255);
  EXPECT_EQ(line, "last");
  // Reading past the end gives an empty line and sets no error, so an empty line alone does not
  // tell the end of the file.
  ReadTextLineQuiet(f, line, 255);
  EXPECT_EQ(line, "");
  EXPECT_EQ(QuietFileError, 0);
  CloseFileQuiet(f);
}

TEST_F(QuietFilesTest, SearchAfterAFailedStart) {
  plat::TSearchRec rec;
  EXPECT_NE(FindFirstQuiet("*.NOPE", plat::kAttrAnyFile, rec), 0);
  // After a failed start the record is marked with time -1, and going on or closing with it must
  // do no harm: the next search returns -1.
  EXPECT_EQ(rec.time, -1);
  EXPECT_EQ(FindNextQuiet(rec), -1);
  FindCloseQuiet(rec);
  std::ofstream(Host("A.TMR")) << "1";
  std::ofstream(Host("B.TMR")) << "2";
  int found = 0;
  for (int r = FindFirstQuiet("*.TMR", plat::kAttrAnyFile, rec); r == 0; r = FindNextQuiet(rec)) ++found;
  FindCloseQuiet(rec);
  EXPECT_EQ(found, 2);
  std::string path;
  GetFullPathQuiet("", path);
  EXPECT_EQ(path, plat::CurrentFolder());
  // The folder ends in a backslash, so a file name can be appended directly, as the last check
  // does.
  EXPECT_EQ(path.back(), '\\');
  GetFullPathQuiet("X.TMR", path);
  EXPECT_EQ(path, plat::CurrentFolder() + "X.TMR");
}

TEST(QuietHeights, MinimumRange) {
  // A range narrower than 0.01 is widened to that width around its middle: 0..0.004 has its middle
  // at 0.002 and becomes -0.003..0.007. A reversed range is treated the same way, so 3..1 closes
  // in on 2, while 1..2 is wide enough and stays.
  const struct { float low, high, wantLow, wantHigh; } cases[] = {
      {5, 5, 4.995f, 5.005f}, {1, 2, 1, 2}, {0, 0.004f, -0.003f, 0.007f}, {3, 1, 1.995f, 2.005f}};
  for (const auto& c : cases) {
    // The function changes its arguments in place; the copies keep the table's values for the
    // messages.
    float low = c.low, high = c.high;
    EnsureMinimumHeightRange(low, high);
    EXPECT_FLOAT_EQ(low, c.wantLow) << c.low << ".." << c.high;
    EXPECT_FLOAT_EQ(high, c.wantHigh) << c.low << ".." << c.high;
  }
}

TEST_F(QuietFilesTest, EscPollAsksTheQuestion) {
  const auto saved = ConfirmEscapeAbortHook;
  int asked = 0;
  // A lambda without captures cannot use the local counter but can use a static, so it reaches the
  // counter through this pointer.
  static int* askedAt = nullptr;
  askedAt = &asked;
  // Answers no to the first question and yes to the second. The final count of 2 shows that the
  // other key raised no question.
  ConfirmEscapeAbortHook = [] { return ++*askedAt == 2; };
  EXPECT_FALSE(PollEscapeAbort()) << "no key";
  PushKeyCode('a');
  EXPECT_FALSE(PollEscapeAbort()) << "another key is left waiting";
  EXPECT_TRUE(PollKeyPressed());
  // Takes the waiting 'a' away, so the Esc pushed next is the first key in the buffer.
  ReadNextKey();
  PushKeyCode(27);
  EXPECT_FALSE(PollEscapeAbort()) << "the user said no";
  PushKeyCode(27);
  EXPECT_TRUE(PollEscapeAbort());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(PollKeyPressed()) << "each Esc was taken";
  ConfirmEscapeAbortHook = saved;
}

// An Esc typed after other keys during long work still stops it; the keys
// before it go with it, the keys after it stay for the next prompt.
TEST_F(QuietFilesTest, EscBehindOtherKeysIsFound) {
  const auto saved = ConfirmEscapeAbortHook;
  // The answer is always yes, so whether the poll stops depends only on an Esc being found.
  ConfirmEscapeAbortHook = [] { return true; };
  // A special key is two codes, 0 and a scan code, and the pair must stay together. Without an Esc
  // nothing is taken from the buffer; with two, only the first one goes.
  const struct {
    std::vector<uint8_t> typed;
    bool stops;
    std::vector<uint8_t> left;
  } cases[] = {
      {{'a', 27}, true, {}},
      {{'a', 'b', 27, 'c'}, true, {'c'}},
      {{0, kScanUp, 27, 0, kScanDown}, true, {0, kScanDown}},
      {{'a', 0, kScanLeft}, false, {'a', 0, kScanLeft}},
      {{27, 27}, true, {27}},
  };
  for (const auto& c : cases) {
    ClearKeyBuffer();
    for (uint8_t k : c.typed) PushKeyCode(k);
    EXPECT_EQ(PollEscapeAbort(), c.stops) << c.typed.size() << " keys";
    std::vector<uint8_t> left;
    while (PollKeyPressed()) left.push_back(ReadNextKey());
    EXPECT_EQ(left, c.left) << c.typed.size() << " keys";
  }
  // The hook is global, so the saved one is put back for the tests that follow.
  ConfirmEscapeAbortHook = saved;
}

}  // namespace

}  // namespace quiet_files_test
