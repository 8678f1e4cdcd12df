// The relief as an 8-bit BMP: the header fields and palette byte for byte,
// the rows bottom-up (the first relief row at the picture's top) padded to
// four bytes, the cell-to-index rule with its edges, and the reliefs that
// write nothing.
#include "relief/editing/relief_picture_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/main_window.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"
#include "support/escape_answer.h"
#include "relief_core/relief_test_support.h"
#include "view/relief_palette.h"

namespace relief_picture_files_test {

namespace {

uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

class ReliefBmpTest : public relieftest::ReliefFolderTest {};

// 3 rows of 5 cells over the cell range 0..100, steps 0.5 and 0.25 mm.
TEST_F(ReliefBmpTest, HeaderPaletteRowOrderAndPaddingAreExact) {
  const std::vector<int16_t> cells = {0,  10, 20,  30, 40,   // first row: the picture's top
                                      50, 60, 70,  80, 90,   //
                                      100, 99, -32767, 200, 1};
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(3, 5, 0.01f, 0, 100), cells));
  ASSERT_TRUE(WriteReliefAsBmp("R.TMR", "P.BMP"));
  const std::string b = Get("P.BMP");
  constexpr uint32_t kRow = 8;  // 5 bytes padded to 8
  ASSERT_EQ(b.size(), 1078u + kRow * 3);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(U32(b, 2), 1078u + kRow * 3) << "file size";
  EXPECT_EQ(U32(b, 6), 0u) << "reserved words";
  EXPECT_EQ(U32(b, 10), 1078u) << "data offset";
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 5u) << "width = cells per row";
  EXPECT_EQ(U32(b, 22), 3u) << "height = rows";
  EXPECT_EQ(U16(b, 26), 1u);
  EXPECT_EQ(U16(b, 28), 8u);
  EXPECT_EQ(U32(b, 30), 0u) << "no compression";
  EXPECT_EQ(U32(b, 34), kRow * 3) << "image size";
  EXPECT_EQ(U32(b, 38), 2000u) << "round(1000 / 0.5)";
  EXPECT_EQ(U32(b, 42), 4000u) << "round(1000 / 0.25)";
  EXPECT_EQ(U32(b, 46), 256u);
  EXPECT_EQ(U32(b, 50), 0u);
  // The palette is the configured relief colour table (grey ascending
  // without a setting): blue, green, red, 0.
  std::vector<uint8_t> expected(1078, 0);
  FillBmpReliefColourTable(expected.data());
  EXPECT_EQ(b.substr(54, 1024), std::string(expected.begin() + 54, expected.end()));
  for (int i : {0, 1, 77, 255}) EXPECT_EQ(U32(b, 54 + 4 * size_t(i)), uint32_t(i) * 0x010101u) << i;
  // Rows bottom-up; pixel = (cell - 0) x 255 div 100, no height 0, above the
  // range 255; three zero bytes after each row.
  const std::string data = b.substr(1078);
  const std::string bottom("\xff\xfc\x00\xff\x02\x00\x00\x00", 8);
  const std::string middle("\x7f\x99\xb2\xcc\xe5\x00\x00\x00", 8);
  const std::string top("\x00\x19\x33\x4c\x66\x00\x00\x00", 8);
  EXPECT_EQ(data.substr(0, 8), bottom);
  EXPECT_EQ(data.substr(8, 8), middle);
  EXPECT_EQ(data.substr(16, 8), top);
  // An independent reader puts the first relief row at the top.
  plat::TDecodedPicture pic;
  ASSERT_TRUE(plat::ReadBmpPicture(plat::HostPathOf("P.BMP"), pic));
  EXPECT_EQ(pic.width, 5);
  EXPECT_EQ(pic.height, 3);
  EXPECT_EQ(std::vector<uint8_t>(pic.pixels.begin(), pic.pixels.begin() + 5),
            (std::vector<uint8_t>{0, 25, 51, 76, 102}));
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

TEST_F(ReliefBmpTest, RowsArePaddedToFourBytesForEveryWidth) {
  struct Case {
    int width;
    uint32_t rowBytes;
  };
  for (const Case c : {Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{6, 8}, Case{9, 12}}) {
    SCOPED_TRACE(c.width);
    std::vector<int16_t> cells(size_t(2 * c.width), 100);
    Put("R.TMR", relieftest::Bytes(relieftest::Header16(2, c.width, 0.01f, 0, 100), cells));
    ASSERT_TRUE(WriteReliefAsBmp("R.TMR", "P.BMP"));
    const std::string b = Get("P.BMP");
    ASSERT_EQ(b.size(), 1078u + 2 * c.rowBytes);
    EXPECT_EQ(U32(b, 34), 2 * c.rowBytes);
    for (int r = 0; r < 2; ++r) {
      const std::string row = b.substr(1078 + r * c.rowBytes, c.rowBytes);
      EXPECT_EQ(row, std::string(size_t(c.width), '\xff') + std::string(c.rowBytes - c.width, '\0'));
    }
  }
}

TEST_F(ReliefBmpTest, CellToIndexFollowsTheHeaderRange) {
  struct Case {
    int16_t cell, low, high;
    uint8_t index;
  };
  for (const Case c : {Case{-5, -5, 5, 0}, Case{0, -5, 5, 127}, Case{5, -5, 5, 255}, Case{4, -5, 5, 229},
                       Case{kNoHeightCell, -5, 5, 0}, Case{32767, -5, 5, 255}, Case{-32768, -32768, 32767, 0},
                       Case{32767, -32768, 32767, 255}, Case{7, 7, 7, 0}, Case{9, 7, 7, 0}}) {
    EXPECT_EQ(ReliefCellToBmpIndex(c.cell, c.low, c.high), c.index) << c.cell << " in " << c.low << ".." << c.high;
  }
}

TEST_F(ReliefBmpTest, AReliefOfOneHeightIsAFlatPicture) {
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(2, 4, 0.01f, 30, 30), std::vector<int16_t>(8, 30)));
  ASSERT_TRUE(WriteReliefAsBmp("R.TMR", "P.BMP"));
  EXPECT_EQ(Get("P.BMP").substr(1078), std::string(8, '\0'));
}

// Nothing to write: no file, a header alone or cut short, a header without
// rows, rows missing, a float relief. The old picture stays, nothing else
// is left, and one box tells why.
TEST_F(ReliefBmpTest, AReliefThatCannotBeWrittenWritesNothingAndSaysSo) {
  const std::string full = relieftest::Bytes(relieftest::Header16(3, 4, 0.01f, 0, 10), std::vector<int16_t>(12, 5));
  const std::string noRows = relieftest::Bytes(relieftest::Header16(0, 4, 0.01f, 0, 10), std::vector<int16_t>(4, 5));
  const std::string floats = relieftest::Bytes(relieftest::HeaderFloat(3, 4), std::vector<float>(12, 1.0f));
  constexpr const char* kNoRelief = "Kein Relief f";
  constexpr const char* kUnfit = "Reliefdatei fehlerhaft";
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {
      {"missing", false, "", kNoRelief},
      {"empty file", true, "", kNoRelief},
      {"header cut short", true, full.substr(0, 100), kNoRelief},
      {"header alone", true, full.substr(0, 128), kNoRelief},
      {"no rows", true, noRows, kNoRelief},
      {"a row missing", true, full.substr(0, full.size() - 8), kUnfit},
      {"float relief", true, floats, kUnfit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ / "R.TMR");
    if (c.present) Put("R.TMR", c.bytes);
    Put("P.BMP", "old picture");
    Answer("key Enter\n");
    const int before = MessageBoxes();
    EXPECT_FALSE(WriteReliefAsBmp("R.TMR", "P.BMP"));
    EXPECT_EQ(Get("P.BMP"), "old picture");
    EXPECT_FALSE(Exists("P.BMP.$$$"));
    ASSERT_EQ(MessageBoxes(), before + 1) << Transcript();
    const std::string t = Transcript();
    EXPECT_NE(t.find(c.text, t.rfind("msgbox|")), std::string::npos) << t;
  }
}

TEST_F(ReliefBmpTest, EscKeepsTheOldPicture) {
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(40, 4, 0.01f, 0, 10), std::vector<int16_t>(160, 5)));
  Put("P.BMP", "old picture");
  torvtest::AnswerEscapeQuestionYes(dir_);
  PushKeyCode(27);
  EXPECT_FALSE(WriteReliefAsBmp("R.TMR", "P.BMP"));
  ClearKeyBuffer();
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("P.BMP"), "old picture");
  EXPECT_FALSE(Exists("P.BMP.$$$"));
}

}  // namespace

}  // namespace relief_picture_files_test
