// The relief header: builders, repair rules, boxes and the Z-unit ladder,
// read through the quiet and the checked readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "model/relief_header.h"
#include "relief/core/relief_files.h"
#include "relief_test_support.h"

namespace relief_header_test {

namespace {

using relieftest::Header16;
using relieftest::HeaderFloat;
using relieftest::ReliefFolderTest;

// The header is copied out as raw bytes and read back at fixed offsets, so a field that is moved,
// resized or padded fails here even when code using the field names still works.
TEST(ReliefHeaderLayout, FieldsSitAtTheirBytes) {
  TReliefHeader h = Header16(3, 4, 0.01f, -5, 700, 1.5f, -2.5f, 3.25f);
  uint8_t b[128];
  memcpy(b, &h, 128);
  // Offsets 10, 14 and 18 are not multiples of four, so the float is copied out bytewise; reading
  // it through a cast pointer would be a misaligned access.
  auto f32 = [&](int at) {
    float v;
    memcpy(&v, b + at, 4);
    return v;
  };
  auto i16 = [&](int at) {
    int16_t v;
    memcpy(&v, b + at, 2);
    return v;
  };
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(i16(2), 3);
  EXPECT_EQ(i16(4), 4);
  EXPECT_EQ(i16(6), -5);
  EXPECT_EQ(i16(8), 700);
  EXPECT_EQ(f32(10), 0.5f);
  EXPECT_EQ(f32(14), 0.25f);
  EXPECT_EQ(f32(18), 0.01f);
  EXPECT_EQ(f32(22), 1.5f);
  EXPECT_EQ(f32(26), -2.5f);
  EXPECT_EQ(f32(30), 3.25f);
  // The lowest cell -5 times 0.01 gives -0.05, and 700 times 0.01 gives 7. With the origin Z of
  // 3.25 added, the first would be 3.2.
  EXPECT_FLOAT_EQ(f32(34), -0.05f) << "lowest cell x Z unit, origin Z not added";
  EXPECT_FLOAT_EQ(f32(38), 7.0f);
  EXPECT_EQ(b[55], 0) << "empty short name";
  // The text carries its length in front: byte 64 holds the 4 and the characters follow from byte
  // 65, with no terminator counted.
  EXPECT_EQ(b[64], 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 65), 4), "TEST");
  for (int i = 42; i <= 50; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(ReliefHeaderBuilders, CountsAtTheirLimits) {
  TReliefHeader h;
  BuildReliefHeader(h, 1, 65535, 0, 0, 1.0f, 1.0f, 1.0f, 0, 0, 0, "");
  // The unary plus makes a temporary copy, so the macro does not bind a reference to a field that
  // may lie unaligned. It also widens byte fields to int, which then print as numbers instead of
  // characters.
  EXPECT_EQ(+h.cellsPerRow, 65534);
  // When the count is cut, the step grows by the same ratio: 65534 cells of 65535/65534 still span
  // 65535.
  EXPECT_FLOAT_EQ(+h.stepX, 65535.0f / 65534.0f);
  BuildReliefHeader(h, 1, 65534, 0, 0, 1.0f, 1.0f, 1.0f, 0, 0, 0, "");
  EXPECT_EQ(+h.cellsPerRow, 65534);
  EXPECT_EQ(+h.stepX, 1.0f);
  // The float builder has a lower limit, 32767. The 40000 cells of 0.5 span 20000, so the step
  // becomes about 0.6104 for the cells that remain.
  BuildFloatReliefHeader(h, 2, 40000, 0.5f, 0.5f, 0, 0, std::string(80, 'x'));
  EXPECT_EQ(+h.kind, 10);
  EXPECT_EQ(+h.cellFormat, 10);
  EXPECT_EQ(+h.cellsPerRow, 32767);
  EXPECT_FLOAT_EQ(+h.stepX, 0.5f * 40000.0f / 32767.0f) << "the row keeps its length";
  EXPECT_EQ(+h.zUnit, 1.0f);
  EXPECT_EQ(+h.highestHeight, 1.0f);
  EXPECT_EQ(h.comment[0], 63) << "the comment is cut to 63 characters";
}

TEST(ReliefHeaderRepair, SanitizeTable) {
  // NaN compares false with every bound, so a limit check written only as "greater than 10000"
  // would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    float originX, originY, originZ, stepX, zUnit, low, high;
    uint16_t cells;
    bool originsKept;
    int16_t quietError;
    uint8_t cellFormat;
  } cases[] = {
      {"origin X 10000 passes", 10000, 5, 7, 0.5f, 0.01f, 0, 1, 10, true, 0, 0},
      {"origin X 10000.5 clears all three", 10000.5f, 5, 7, 0.5f, 0.01f, 0, 1, 10, false, 0, 0},
      {"origin Z 5000.1 clears all three", 1, 5, 5000.1f, 0.5f, 0.01f, 0, 1, 10, false, 0, 0},
      {"a NaN origin clears all three", nan, 5, 7, 0.5f, 0.01f, 0, 1, 10, false, 0, 0},
      {"zero step and Z unit become 1", 1, 5, 7, 0, 0, 0, 1, 10, true, 0, 0},
      {"an empty range is repaired", 1, 5, 7, 0.5f, 0.01f, 3, 3, 10, true, 0, 255},
      {"32768 cells pass", 1, 5, 7, 0.5f, 0.01f, 0, 1, 32768, true, 0, 0},
      {"32769 cells set the quiet word", 1, 5, 7, 0.5f, 0.01f, 0, 1, 32769, true, 1, 0},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh valid header, so a repair made in one case cannot leak into
    // the next.
    TReliefHeader h = Header16(2, 2);
    h.originX = c.originX;
    h.originY = c.originY;
    h.originZ = c.originZ;
    h.stepX = c.stepX;
    h.zUnit = c.zUnit;
    h.lowestHeight = c.low;
    h.highestHeight = c.high;
    h.cellsPerRow = c.cells;
    // The quiet word is shared global state and must be zero before the call, or a case that
    // expects 0 could see the value of an earlier one.
    QuietFileError = 0;
    SanitizeReliefHeader(h);
    EXPECT_EQ(+h.originY, c.originsKept ? c.originY : 0.0f) << c.what;
    EXPECT_EQ(+h.originZ, c.originsKept ? c.originZ : 0.0f) << c.what;
    EXPECT_EQ(+h.stepX, c.stepX == 0 ? 1.0f : c.stepX) << c.what;
    EXPECT_EQ(+h.zUnit, c.zUnit == 0 ? 1.0f : c.zUnit) << c.what;
    EXPECT_EQ(+h.cellsPerRow, c.cells) << c.what << ": the counts are not changed";
    EXPECT_EQ(QuietFileError, c.quietError) << c.what;
    EXPECT_EQ(+h.cellFormat, c.cellFormat) << c.what;
    // In this table 255 marks the row whose height range was replaced. The equal heights 3 and 3
    // become a range 2000 wide.
    if (c.cellFormat == 255) {
      EXPECT_EQ(+h.highestHeight - h.lowestHeight, 2000.0f) << c.what;
    }
  }
  QuietFileError = 0;
}

TEST(ReliefHeaderRepair, FlatFloatReliefKeepsItsCellFormat) {
  // Equal heights of 4 make the range empty. The replacement is the fixed -1000 to 1000, not a
  // range around 4.
  TReliefHeader h = HeaderFloat(2, 2, 4.0f, 4.0f);
  SanitizeReliefHeader(h);
  EXPECT_EQ(+h.cellFormat, 10) << "its cells stay floats";
  EXPECT_EQ(+h.lowestHeight, -1000.0f);
  EXPECT_EQ(+h.highestHeight, 1000.0f);
}

TEST(ReliefHeaderBoxes, OneCellIsWidened) {
  TReliefHeader h = Header16(1, 1, 0.01f, 0, 0, 3, 4, 0);
  // The odd type values 99 and 77 show which record has its type written: the first is
  // overwritten, the second comes back untouched.
  TVectorRecord low{99, 0, 0, 0}, high{77, 0, 0, 0};
  ComputeReliefExtentRecords(h, low, high);
  EXPECT_EQ(+low.type, 0);
  EXPECT_EQ(+high.type, 77) << "the second record keeps its type";
  // One cell spans (1 - 1) steps, so the box would have no width. The widening in y is also 0.5
  // although the step there is 0.25, so it is not simply one step.
  EXPECT_NEAR(high.x - low.x, 0.5f, 1e-6);
  EXPECT_NEAR(high.y - low.y, 0.5f, 1e-6);
  EXPECT_NEAR(high.z - low.z, 0.005f, 1e-6);
  ComputeReliefHeaderBox(h, low, high, false);
  EXPECT_EQ(+low.type, 0);
  // The header box widens a single cell by 0.1, not by the 0.5 of the extent records, so the two
  // functions are not interchangeable for tiny reliefs.
  EXPECT_NEAR(high.x - low.x, 0.1f, 1e-6);
  EXPECT_NEAR(high.y - low.y, 0.1f, 1e-6);
}

TEST(ReliefHeaderBoxes, BoxEndsAtTheLastCell) {
  TReliefHeader h = Header16(5, 11, 0.01f, -100, 400, 10, 20, 2.0f);  // steps 0.5 and 0.25
  TVectorRecord low{}, high{};
  ComputeReliefExtentRecords(h, low, high);
  EXPECT_EQ(+low.type, 10);
  EXPECT_FLOAT_EQ(+low.x, 10.0f);
  EXPECT_FLOAT_EQ(+high.x, 15.0f) << "origin + (11 - 1) x 0.5";
  EXPECT_FLOAT_EQ(+high.y, 21.0f) << "origin + (5 - 1) x 0.25";
  // Here -100 x 0.01 + 2 = 1, and for the top 400 x 0.01 + 2 = 6.
  EXPECT_FLOAT_EQ(+low.z, 1.0f) << "cells x Z unit + origin Z";
  EXPECT_FLOAT_EQ(+high.z, 6.0f);
  // The last argument decides whether origin Z is added: false leaves -100 x 0.01 = -1, true lifts
  // it by 2 to 1.
  ComputeReliefHeaderBox(h, low, high, false);
  EXPECT_FLOAT_EQ(+low.z, -1.0f);
  ComputeReliefHeaderBox(h, low, high, true);
  EXPECT_FLOAT_EQ(+low.z, 1.0f);
  h = HeaderFloat(5, 11, -3.0f, 8.0f);
  ComputeReliefExtentRecords(h, low, high);
  EXPECT_EQ(+low.z, -3.0f) << "a float relief's box takes its heights";
  EXPECT_EQ(+high.z, 8.0f);
}

TEST(ReliefZUnit, Ladder) {
  // A bound belongs to the finer unit: 3.0 / 0.0001 is exactly 30000 steps, while 3.0001 already
  // moves on to 0.0002. Zero and negative ranges get the finest unit.
  const struct { float range, unit; } cases[] = {
      {3.0f, 0.0001f}, {3.0001f, 0.0002f}, {20.0f, 0.0007f}, {1500.0f, 0.05f}, {1500.1f, 0.1f},
      {3000.0f, 0.1f}, {3000.5f, 0.2f},    {19999.998f, 1.0f}, {0.0f, 0.0001f}, {-4.0f, 0.0001f},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseZUnitForRange(c.range), c.unit) << c.range;
  // No unit leaves more than 30000 steps over its bound, so the highest
  // height of a relief (9999.999 mm over a range of twice that) fits.
  for (float r = 1; r < 20000; r *= 1.07f) EXPECT_LE(r / ChooseZUnitForRange(r), 30000.5f) << r;
}

// --- read through the files -------------------------------------------------------------------

TEST_F(ReliefFolderTest, AllZeroHeaderReadQuietly) {
  // The file is a bare header of 128 zero bytes. Zero steps and Z unit become 1, and the equal
  // heights 0 and 0 count as an empty range, which also sets the cell format to 255.
  Put("Z.TMR", std::string(128, '\0'));
  TReliefHeader h;
  ReadReliefFileHeader("Z.TMR", h);
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_EQ(+h.rows, 0);
  EXPECT_EQ(+h.cellsPerRow, 0);
  EXPECT_EQ(+h.stepX, 1.0f);
  EXPECT_EQ(+h.stepY, 1.0f);
  EXPECT_EQ(+h.zUnit, 1.0f);
  EXPECT_EQ(+h.lowestHeight, -1000.0f);
  EXPECT_EQ(+h.highestHeight, 1000.0f);
  EXPECT_EQ(+h.cellFormat, 255);
  EXPECT_EQ(MessageBoxes(), 0) << "the quiet reader shows nothing";
}

TEST_F(ReliefFolderTest, MissingFileReadQuietlyEndsWithTheCloseError) {
  TReliefHeader h;
  ReadReliefFileHeader("NONE.TMR", h);
  EXPECT_EQ(QuietFileError, 1004);
  // The caller still gets a repaired empty header, with the same rows and cell format as an
  // all-zero file, so only the quiet word tells the two apart.
  EXPECT_EQ(+h.rows, 0);
  EXPECT_EQ(+h.cellFormat, 255);
  EXPECT_EQ(MessageBoxes(), 0);
}

TEST_F(ReliefFolderTest, InvertedRangeCheckedGivesFullRangeAndOneMessage) {
  TReliefHeader h = Header16(2, 2, 0.01f, 5, -5);
  Put("INV.TMR", relieftest::Bytes(h, std::vector<int16_t>(4, 0)));
  // The key press is supplied before the read because the message box opens inside
  // ReadReliefHeader.
  Answer("key Enter\n");
  TReliefHeader read;
  ReadReliefHeader("INV.TMR", read);
  EXPECT_EQ(+read.lowestCell, -32767);
  EXPECT_EQ(+read.highestCell, 32767);
  EXPECT_EQ(+read.cellFormat, 255);
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_NE(Transcript().find("Relief - Kopf wurde korrigiert"), std::string::npos) << Transcript();
  TReliefHeader again;
  ReadReliefFileHeader("INV.TMR", again);
  EXPECT_EQ(+again.lowestCell, 5) << "the file changes only when the caller writes the header back";
  // Equal cell values are accepted here, whereas SanitizeReliefHeader treats equal heights as an
  // empty range. The box count is cumulative, so staying at 1 means no second message.
  h = Header16(2, 2, 0.01f, 4, 4);
  CheckReliefHeaderAndWarn(h);
  EXPECT_EQ(+h.lowestCell, 4) << "equal values pass";
  EXPECT_EQ(MessageBoxes(), 1);
}

TEST_F(ReliefFolderTest, CheckedReadOfMissingFileIsAllZeroWithoutMessage) {
  TReliefHeader h;
  // The header is filled with a nonzero pattern first, so the comparison proves that the reader
  // clears every byte. Unlike the quiet reader, it leaves the cell format at 0.
  memset(&h, 0x55, sizeof h);
  ReadReliefHeader("NONE.TMR", h);
  const TReliefHeader zero{};
  EXPECT_EQ(memcmp(&h, &zero, sizeof h), 0);
  EXPECT_EQ(MessageBoxes(), 0);
}

TEST_F(ReliefFolderTest, HeaderWritersLeaveTheCellsAlone) {
  const std::vector<int16_t> cells = {1, 2, 3, 4, 5, 6};
  Put("W.TMR", relieftest::Bytes(Header16(2, 3), cells));
  TReliefHeader h = Header16(2, 3, 0.02f, 1, 6);
  WriteReliefFileHeader("W.TMR", h);
  // Comparing the whole file covers both the new header and the cells, and shows that the length
  // did not change.
  EXPECT_EQ(Get("W.TMR"), relieftest::Bytes(h, cells));
  // Another field is changed so that the second writer has something to store; otherwise the file
  // would match even if it wrote nothing.
  h.originX = 55;
  WriteReliefHeader("W.TMR", h);
  EXPECT_EQ(Get("W.TMR"), relieftest::Bytes(h, cells));
  WriteReliefHeader("NEW.TMR", h);
  EXPECT_FALSE(Exists("NEW.TMR")) << "a missing file is left alone";
}

TEST_F(ReliefFolderTest, FloatQueries) {
  EXPECT_FALSE(IsFloatWorkReliefFile());
  Put("SRELAR0.TMR", relieftest::Bytes(HeaderFloat(1, 1, 0, 2), std::vector<float>{1.5f}));
  EXPECT_TRUE(IsFloatWorkReliefFile());
  EXPECT_TRUE(FloatWorkReliefHasRows());
  EXPECT_TRUE(FloatWorkReliefHasCells());
  // Cutting the file to 100 bytes leaves less than the 128-byte header, so the queries answer
  // false instead of using a partial one.
  Put("SRELAR0.TMR", relieftest::Bytes(HeaderFloat(1, 1, 0, 2), std::vector<float>{}).substr(0, 100));
  EXPECT_FALSE(IsFloatWorkReliefFile()) << "a header that cannot be read whole";
  EXPECT_FALSE(FloatWorkReliefHasRows());
  // With a first count of 0 and a second of 3 the two queries disagree, so a caller cannot use one
  // in place of the other.
  Put("SRELAR0.TMR", relieftest::Bytes(HeaderFloat(0, 3, 0, 2), std::vector<float>{1.5f}));
  EXPECT_TRUE(FloatWorkReliefHasRows());
  EXPECT_FALSE(FloatWorkReliefHasCells());
}

TEST_F(ReliefFolderTest, RescanStoresTheCellRange) {
  // No-height cells count like any value.
  const std::vector<int16_t> cells = {12, -32767, 40, 7, 900, -3};
  // The header starts with the range 0 to 0, so the values read back can only come from scanning
  // the cells.
  Put("R.TMR", relieftest::Bytes(Header16(2, 3, 0.01f, 0, 0), cells));
  UpdateReliefFileHeightRange("R.TMR");
  TReliefHeader h;
  ReadReliefFileHeader("R.TMR", h);
  EXPECT_EQ(+h.lowestCell, -32767);
  EXPECT_EQ(+h.highestCell, 900);
  // The header promises nine cells but the file holds six, which fill exactly two rows of three.
  Put("S.TMR", relieftest::Bytes(Header16(3, 3, 0.01f, 0, 0), cells));  // the third row is missing
  UpdateReliefHeightRangeViaSlot("S.TMR");
  ReadReliefFileHeader("S.TMR", h);
  EXPECT_EQ(+h.lowestCell, -32767) << "the first short read ends the scan, rows before it count";
  EXPECT_EQ(+h.highestCell, 900);
  // The size stays at the header plus six 2-byte cells: the rescan does not pad the file to the
  // promised rows.
  EXPECT_EQ(Get("S.TMR").size(), 128u + 12u);
}

}  // namespace

}  // namespace relief_header_test
