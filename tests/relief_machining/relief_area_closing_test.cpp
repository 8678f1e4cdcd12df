// The closing of a relief area: on a 10 mm plate a groove 1 mm wide and a
// pit 4 mm wide, both 2 mm deep: the groove is filled to the plate, the
// pit keeps its bottom, each cell at its own height whatever the Z origin
// and the area's lowest cell; cells without height stay so; column x1 and
// row y1 and everything outside stay; an area past the edge is clamped;
// the header's cell range is the true extremes afterwards. A float relief
// is refused with message 42, a failed compensation is shown and leaves
// error code 10.
#include "relief/machining/relief_area_closing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/machining/tool_compensation.h"
#include "relief_core/relief_test_support.h"

namespace relief_area_closing_test {

namespace {

// 40 cells x 32 rows of 0.25 mm, Z unit 0.01: the plate at cell plate, a
// groove along the rows in columns 8..11 (1 mm) over every row, a pit of
// columns 22..37 and rows 8..23 (4 mm), both 200 cells (2 mm) deep.
constexpr int kRows = 32, kCols = 40;
constexpr int kGroove0 = 8, kGroove1 = 11, kPit0 = 22, kPit1 = 37, kPitRow0 = 8, kPitRow1 = 23;

TReliefHeader PlateHeader(float originZ, int16_t low, int16_t high) {
  TReliefHeader h;
  BuildReliefHeader(h, kRows, kCols, low, high, 0.25f, 0.25f, 0.01f, 0, 0, originZ, "T");
  return h;
}

std::vector<int16_t> Plate(int16_t plate) {
  std::vector<int16_t> cells(size_t(kRows * kCols), plate);
  for (int r = 0; r < kRows; ++r)
    for (int c = kGroove0; c <= kGroove1; ++c) cells[size_t(r * kCols + c)] = int16_t(plate - 200);
  for (int r = kPitRow0; r <= kPitRow1; ++r)
    for (int c = kPit0; c <= kPit1; ++c) cells[size_t(r * kCols + c)] = int16_t(plate - 200);
  return cells;
}

using AreaClosingTest = relieftest::ReliefWindowTest;

TEST_F(AreaClosingTest, NarrowHollowsFillAndWideOnesKeepTheirBottom) {
  struct TCase {
    const char* what;
    float originZ;
    int16_t plate;
    int32_t area[4];
  } cases[] = {
      {"plate at cell 1000", 0, 1000, {2, 2, 38, 28}},
      {"a Z origin and the plate at cell 0", 10.0f, 0, {2, 2, 38, 28}},
      {"negative cells", -5.0f, -300, {2, 2, 38, 28}},
      {"an area past the relief's edge", 0, 1000, {-7, -3, 500, 900}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> in = Plate(c.plate);
    in[size_t(20 * kCols + 5)] = kNoHeightCell;  // inside the area, on the plate
    const int16_t low = int16_t(c.plate - 200);
    Put("IN.TMR", relieftest::Bytes(PlateHeader(c.originZ, low, c.plate), in));
    ErrorCode = 0;
    ASSERT_TRUE(CloseReliefArea("IN.TMR", c.area));
    EXPECT_EQ(ErrorCode, 0);
    TReliefHeader h{};
    const std::vector<int16_t> out = Cells("IN.TMR", h);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_FLOAT_EQ(h.originZ, c.originZ);
    const int x0 = std::max(c.area[0], 0), y0 = std::max(c.area[1], 0);
    const int x1 = std::min(c.area[2], kCols - 1), y1 = std::min(c.area[3], kRows - 1);
    int16_t lowest = 32767, highest = -32767;
    for (int r = 0; r < kRows; ++r)
      for (int col = 0; col < kCols; ++col) {
        const size_t i = size_t(r * kCols + col);
        lowest = std::min(lowest, out[i]);
        highest = std::max(highest, out[i]);
        const bool inside = col >= x0 && col < x1 && r >= y0 && r < y1;
        if (!inside || in[i] == kNoHeightCell) {
          EXPECT_EQ(out[i], in[i]) << "row " << r << " column " << col;
          continue;
        }
        const bool groove = col >= kGroove0 && col <= kGroove1;
        // The pit's middle, beyond the disc's reach from its walls.
        const bool pitMiddle = col >= kPit0 + 4 && col <= kPit1 - 4 && r >= kPitRow0 + 4 && r <= kPitRow1 - 4 &&
                               r + 4 < y1 && r - 4 >= y0;
        if (groove && r >= y0 + 4 && r + 4 < y1) {
          EXPECT_NEAR(out[i], c.plate, 1) << "groove row " << r;
        } else if (pitMiddle) {
          EXPECT_NEAR(out[i], low, 1) << "pit row " << r << " column " << col;
        } else if (in[i] == c.plate) {
          EXPECT_NEAR(out[i], c.plate, 1) << "plate row " << r << " column " << col;
        }
        // Nothing rises above the rims nor sinks below the bottom.
        EXPECT_GE(out[i], in[i] - 1);
        EXPECT_LE(out[i], c.plate + 1);
      }
    EXPECT_EQ(h.lowestCell, lowest);
    EXPECT_EQ(h.highestCell, highest);
    EXPECT_EQ(lowest, kNoHeightCell);
  }
}

TEST_F(AreaClosingTest, TheRangeIsTheTrueExtremes) {
  // A header that states a range far too wide: afterwards its cells' own.
  std::vector<int16_t> in = Plate(1000);
  Put("IN.TMR", relieftest::Bytes(PlateHeader(0, -20000, 20000), in));
  ASSERT_TRUE(RefreshReliefCellRange("IN.TMR"));
  TReliefHeader h{};
  EXPECT_EQ(Cells("IN.TMR", h), in);
  EXPECT_EQ(h.lowestCell, 800);
  EXPECT_EQ(h.highestCell, 1000);
}

TEST_F(AreaClosingTest, TheWriteBackTakesTheAreasHeights) {
  // An area file 3 x 2 at origin Z 2 mm above the relief's: cells 0..5 come
  // back 200 cells higher at columns 1..3 of rows 1..2; a no-height cell of
  // the relief stays; the far column and row of the area stay.
  TReliefHeader h;
  BuildReliefHeader(h, 4, 5, 0, 0, 1, 1, 0.01f, 0, 0, 1.0f, "T");
  std::vector<int16_t> relief(20, 7);
  relief[6] = kNoHeightCell;  // row 1, column 1
  Put("R.TMR", relieftest::Bytes(h, relief));
  TReliefHeader a;
  BuildReliefHeader(a, 2, 3, 0, 5, 1, 1, 0.01f, 0, 0, 3.0f, "A");
  Put("A.TMR", relieftest::Bytes(a, std::vector<int16_t>{0, 1, 2, 3, 4, 5}));
  const int32_t area[4] = {1, 1, 4, 3};
  ASSERT_TRUE(WriteReliefAreaBack("R.TMR", "A.TMR", area));
  TReliefHeader o{};
  const std::vector<int16_t> want = {7, 7,   7,   7,   7,  //
                                     7, kNoHeightCell, 201, 202, 7,  //
                                     7, 203, 204, 205, 7,  //
                                     7, 7,   7,   7,   7};
  EXPECT_EQ(Cells("R.TMR", o), want);
  // A missing area file changes nothing.
  EXPECT_FALSE(WriteReliefAreaBack("R.TMR", "NONE.TMR", area));
  EXPECT_EQ(Cells("R.TMR", o), want);
}

// A write-back onto a full disk is told once and leaves the relief whole as
// it was, without a temporary behind; with room again it is written.
TEST_F(AreaClosingTest, AWriteBackOntoAFullDiskKeepsTheRelief) {
  TReliefHeader h;
  BuildReliefHeader(h, 4, 5, 0, 0, 1, 1, 0.01f, 0, 0, 1.0f, "T");
  const std::string before = relieftest::Bytes(h, std::vector<int16_t>(20, 7));
  TReliefHeader a;
  BuildReliefHeader(a, 2, 3, 0, 5, 1, 1, 0.01f, 0, 0, 3.0f, "A");
  Put("A.TMR", relieftest::Bytes(a, std::vector<int16_t>{0, 1, 2, 3, 4, 5}));
  const int32_t area[4] = {1, 1, 4, 3};
  for (const int64_t limit : {int64_t(0), int64_t(before.size() / 2)}) {
    SCOPED_TRACE(limit);
    Put("R.TMR", before);
    std::filesystem::remove(dir_ / "transcript.txt");
    Script("key Enter\n");
    plat::gDiskBytesLeft = limit;
    const bool written = WriteReliefAreaBack("R.TMR", "A.TMR", area);
    plat::gDiskBytesLeft = -1;
    EXPECT_FALSE(written);
    EXPECT_TRUE(Get("R.TMR") == before) << "the relief as it was";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "R.TMR.$$$"));
    EXPECT_EQ(MessageBoxes(), 1) << Transcript();
  }
  ErrorCode = 0;
  EXPECT_TRUE(WriteReliefAreaBack("R.TMR", "A.TMR", area));
  EXPECT_FALSE(Get("R.TMR") == before);
}

TEST_F(AreaClosingTest, AFloatReliefIsRefusedWithMessage42) {
  std::vector<float> cells(kRows * kCols, 1.0f);
  const std::string bytes = relieftest::Bytes(relieftest::HeaderFloat(kRows, kCols), cells);
  Put(CurrentReliefName, bytes);
  RunReliefAreaClosing();
  EXPECT_NE(Transcript().find("Nichts zu bearbeiten"), std::string::npos) << Transcript();
  EXPECT_EQ(Get(CurrentReliefName), bytes);
  EXPECT_FALSE(std::filesystem::exists(dir_ / kCurrentReliefBackupName));
}

TEST_F(AreaClosingTest, AFailedCompensationIsShownAndLeavesCode10) {
  // A method out of range is the compensation's message 5066; a missing input
  // is a file that cannot be opened (message 28). Both stop with code 10 and
  // write nothing.
  Put("IN.TMR", relieftest::Bytes(PlateHeader(0, 800, 1000), Plate(1000)));
  struct TCase {
    const char* what;
    TCompensationMethod method;
    const char* input;
    int boxes;
  } cases[] = {
      {"a method out of range", 9, "IN.TMR", 1},
      {"a missing input", kCompensateFull, "NONE.TMR", 1},
  };
  int boxes = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorCode = 0;
    EXPECT_FALSE(CompensateWithPlainTool(c.method, kPlainToolFlat, c.input, "OUT.TMR", 1.0f));
    EXPECT_EQ(ErrorCode, kCompensationFailedCode);
    boxes += c.boxes;
    EXPECT_EQ(MessageBoxes(), boxes) << Transcript();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "OUT.TMR"));
  }
  EXPECT_NE(Transcript().find(GetMessageText(kCompensationMethodMessage, -39)), std::string::npos) << Transcript();
  EXPECT_NE(Transcript().find("msgbox|Error|Datei kann nicht ge"), std::string::npos) << Transcript();
  ErrorCode = 0;
}

}  // namespace

}  // namespace relief_area_closing_test
