// Relief cut-outs read back with numpy: the rectangle's bounds, the
// normalisation that keeps absolute heights, the contour cut, the float
// cut-out, and the aborts that write no destination.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_cutouts.h"
#include "relief/core/relief_pictures.h"
#include "relief_test_support.h"

namespace cutouts_test {

namespace {

using relieftest::Bytes;
using relieftest::Header16;

const int16_t E = -32767;
constexpr int kRows = 6, kCols = 8;

// File order (top row first); heights from -3 to about 4 mm.
std::vector<int16_t> SourceCells() {
  std::vector<int16_t> c(kRows * kCols);
  for (size_t i = 0; i < c.size(); ++i) c[i] = int16_t(int(i * 53 % 700) - 300);
  c[10] = c[21] = E;
  return c;
}

class CutoutsTest : public relieftest::ReliefFolderTest {
 protected:
  void PutSource() { Put("S.TMR", Bytes(Header16(kRows, kCols, 0.01f, -300, 399, 10, 20, 5), SourceCells())); }
  // A square contour over grid rows r0..r1 and columns c0..c1 (cell units,
  // relief origin (10, 20), steps 0.5 and 0.25).
  static std::vector<TVectorRecord> Square(double c0, double c1, double r0, double r1, TExtentsPair& box) {
    const auto x = [](double c) { return float(10 + 0.5 * c); };
    const auto y = [](double r) { return float(20 + 0.25 * r); };
    box = {{1, x(c0), y(r0)}, {5, x(c1), y(r1)}};
    return {{11, x(c0), y(r0), 0}, {10, x(c1), y(r0), 0}, {10, x(c1), y(r1), 0}, {10, x(c0), y(r1), 0},
            {10, x(c0), y(r0), 0}};
  }
};

// Ends at or past the relief's edge are cut to it: the last column and row
// stay in the cut (a box reaching the edge loses nothing), and a cut of the
// whole relief keeps every cell.
TEST_F(CutoutsTest, RectangleBeyondTheReliefAndNormalisation) {
  PutSource();
  struct TEndCase {
    int x0, y0, x1, y1;
  };
  const TEndCase ends[] = {{2, 1, kCols, kRows + 5}, {0, 0, kCols, kRows}, {-4, -2, kCols + 9, kRows}};
  for (const TEndCase& e : ends) {
    for (bool minusOne : {false, true}) {
      SCOPED_TRACE(std::to_string(e.x0) + "," + std::to_string(e.y0) + (minusOne ? " -1" : " 0"));
      CutReliefRectangle("S.TMR", "D.TMR", e.x0, e.y0, e.x1, e.y1, minusOne, false);
      ASSERT_EQ(QuietFileError, 0);
      const int x0 = std::max(e.x0, 0), y0 = std::max(e.y0, 0);
      const TReliefHeader h = Header("D.TMR");
      EXPECT_EQ(+h.cellsPerRow, kCols - x0);
      EXPECT_EQ(+h.rows, kRows - y0);
      EXPECT_TRUE(Check({"cut", "D.TMR", "S.TMR", std::to_string(x0), std::to_string(y0), std::to_string(kCols),
                         std::to_string(kRows), minusOne ? "-1" : "0"}));
      EXPECT_FALSE(Exists(kRectangleCutScratch));
    }
  }
}

// A dragged box becomes first and last column and file row. Steps a header
// can hold but no relief means (1e-30 passes the repair), and corners that
// are no number, land on the relief's edges instead of overflowing an int.
TEST_F(CutoutsTest, AreaToCellsHoldsHostileStepsAndCornersToTheRelief) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TAreaCase {
    const char* name;
    float stepX, stepY;
    TVectorRecord a, b;
    std::array<int32_t, 4> cells;
  };
  const TAreaCase cases[] = {
      {"plain", 0.5f, 0.25f, {0, 10.6f, 20.3f, 0}, {0, 12.1f, 21.0f, 0}, {1, 1, 4, 4}},
      {"past every edge", 0.5f, 0.25f, {0, -500, -500, 0}, {0, 900, 900, 0}, {0, 0, kCols - 1, kRows - 1}},
      {"tiny steps", 1e-30f, 1e-30f, {0, 9, 19, 0}, {0, 11, 21, 0}, {0, 0, kCols - 1, kRows - 1}},
      {"tiny steps, box right of the relief", 1e-30f, 1e-30f, {0, 11, 21, 0}, {0, 12, 22, 0},
       {kCols - 1, 0, kCols - 1, 0}},
      {"corners no number", 0.5f, 0.25f, {0, nan, nan, 0}, {0, nan, nan, 0}, {0, kRows - 1, 0, kRows - 1}},
  };
  for (const TAreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReliefHeader h = Header16(kRows, kCols, 0.01f, -300, 399, 10, 20, 5);
    h.stepX = c.stepX;
    h.stepY = c.stepY;
    Put("A.TMR", Bytes(h, SourceCells()));
    int32_t cells[4] = {-9, -9, -9, -9};
    ReliefAreaToCells("A.TMR", c.a, c.b, cells);
    EXPECT_EQ((std::array<int32_t, 4>{cells[0], cells[1], cells[2], cells[3]}), c.cells);
  }
}

TEST_F(CutoutsTest, OriginFlagMovesTheCutWhereItLay) {
  PutSource();
  CutReliefRectangle("S.TMR", "D.TMR", 3, 1, 6, 4, false, true);
  const TReliefHeader h = Header("D.TMR");
  EXPECT_FLOAT_EQ(+h.originX, 10 + 3 * 0.5f);
  EXPECT_FLOAT_EQ(+h.originY, 20 + (kRows - 4) * 0.25f);
}

TEST_F(CutoutsTest, EmptyRectangleAndShortHeaderWriteNothing) {
  PutSource();
  CutReliefRectangle("S.TMR", "D.TMR", 5, 1, 5, 4, false, false);
  EXPECT_EQ(QuietFileError, 2);
  Put("SHORT.TMR", std::string(100, '\0'));
  CutReliefRectangle("SHORT.TMR", "D.TMR", 0, 0, 3, 3, false, false);
  EXPECT_EQ(QuietFileError, 2);
  EXPECT_FALSE(Exists("D.TMR"));
}

// The square covers grid rows 1..3 (file rows rows - 4 .. rows - 2) and
// columns 2..4; the cut holds exactly those, every cell copied with its
// absolute height.
TEST_F(CutoutsTest, ContourCutCopiesTheInside) {
  PutSource();
  TExtentsPair box;
  const std::vector<TVectorRecord> square = Square(1.75, 4.25, 0.6, 3.4, box);
  CutReliefToContour("S.TMR", "D.TMR", square.data(), false, box, int32_t(square.size()));
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(+Header("D.TMR").rows, 3);
  EXPECT_EQ(+Header("D.TMR").cellsPerRow, 3);
  EXPECT_TRUE(Check({"cut", "D.TMR", "S.TMR", "2", std::to_string(kRows - 4), "5", std::to_string(kRows - 1), "-1"}));
  EXPECT_FALSE(Exists(kContourCutScratch));
}

// A contour at the relief's right and bottom edges keeps the last column
// and the bottom row: grid rows 0..2 (file rows rows - 3 .. rows - 1) and
// columns 5..7.
TEST_F(CutoutsTest, ContourCutAtTheEdgeKeepsTheLastColumnAndRow) {
  PutSource();
  TExtentsPair box;
  const std::vector<TVectorRecord> square = Square(4.75, 7.3, -0.3, 2.4, box);
  CutReliefToContour("S.TMR", "D.TMR", square.data(), false, box, int32_t(square.size()));
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(+Header("D.TMR").rows, 3);
  EXPECT_EQ(+Header("D.TMR").cellsPerRow, 3);
  EXPECT_TRUE(Check({"cut", "D.TMR", "S.TMR", "5", std::to_string(kRows - 3), std::to_string(kCols),
                     std::to_string(kRows), "-1"}));
}

// A top edge past the half row reaches the grid row above the inside: the
// cut keeps it as an empty top row and the inside rows below it whole.
TEST_F(CutoutsTest, ContourCutTopPastTheHalfRowAddsAnEmptyRow) {
  PutSource();
  TExtentsPair box;
  const std::vector<TVectorRecord> square = Square(1.75, 4.25, 0.6, 3.6, box);
  CutReliefToContour("S.TMR", "D.TMR", square.data(), false, box, int32_t(square.size()));
  ASSERT_EQ(QuietFileError, 0);
  const std::string d = Get("D.TMR");
  ASSERT_EQ(+Header("D.TMR").rows, 4);
  ASSERT_EQ(+Header("D.TMR").cellsPerRow, 3);
  ASSERT_EQ(d.size(), 128u + 4 * 3 * 2);
  std::vector<int16_t> cells(3);
  memcpy(cells.data(), d.data() + 128, 6);
  EXPECT_EQ(cells, std::vector<int16_t>(3, -1));
  // The rows below hold the same cells as the cut whose top edge stops short.
  CutReliefToContour("S.TMR", "E.TMR", Square(1.75, 4.25, 0.6, 3.4, box).data(), false, box, 5);
  ASSERT_EQ(QuietFileError, 0);
  const std::string e = Get("E.TMR");
  ASSERT_EQ(e.size(), 128u + 3 * 3 * 2);
  EXPECT_EQ(d.substr(128 + 6), e.substr(128));
}

// A box whose edges round to one column or one row holds no part: the cut
// reports the empty rectangle and writes no destination.
TEST_F(CutoutsTest, ContourBoxOfOneColumnOrRowWritesNothing) {
  const struct {
    double c0, c1, r0, r1;
  } cases[] = {{2.8, 3.2, 0.6, 3.4}, {1.75, 4.25, 1.6, 2.4}};
  for (const auto& c : cases) {
    PutSource();
    TExtentsPair box;
    const std::vector<TVectorRecord> square = Square(c.c0, c.c1, c.r0, c.r1, box);
    CutReliefToContour("S.TMR", "D.TMR", square.data(), false, box, int32_t(square.size()));
    EXPECT_EQ(QuietFileError, 2) << c.c0 << " " << c.r0;
    EXPECT_FALSE(Exists("D.TMR"));
    EXPECT_FALSE(Exists(kContourCutScratch));
  }
}

TEST_F(CutoutsTest, ContourOfFewerThanFourRecordsCopiesNothing) {
  PutSource();
  TExtentsPair box;
  const std::vector<TVectorRecord> square = Square(1.75, 4.25, 0.6, 3.6, box);
  CutReliefToContour("S.TMR", "D.TMR", square.data(), false, box, 3);
  ASSERT_EQ(QuietFileError, 0);
  const std::string d = Get("D.TMR");
  ASSERT_GT(d.size(), 128u);
  std::vector<int16_t> cells((d.size() - 128) / 2);
  memcpy(cells.data(), d.data() + 128, cells.size() * 2);
  EXPECT_EQ(cells, std::vector<int16_t>(cells.size(), -1));
}

TEST_F(CutoutsTest, EscWritesNoDestination) {
  PutSource();
  TExtentsPair box;
  const std::vector<TVectorRecord> square = Square(1.75, 4.25, 0.6, 3.6, box);
  Answer("");
  PushKeyCode(27);
  CutReliefToContour("S.TMR", "D.TMR", square.data(), false, box, int32_t(square.size()));
  EXPECT_EQ(QuietFileError, 1);
  EXPECT_FALSE(Exists("D.TMR"));
  EXPECT_FALSE(Exists(kContourCutScratch));
}

// The float cut-out keeps its cells in mm; its header's cell range and
// origin Z move so that the lowest cell is 0.
TEST_F(CutoutsTest, FloatCutKeepsMillimetres) {
  TReliefHeader h = relieftest::HeaderFloat(3, 4, -2, 6);
  h.zUnit = 0.01f;
  const std::vector<float> cells = {1.5f, -2.0f, 3.25f, 6.0f, kNoHeightFloat, 0.5f, 2.0f, 4.0f,
                                    -1.0f, 1.0f, 2.5f, 5.0f};
  Put("F.TMR", Bytes(h, cells));
  CutFloatReliefRectangle("F.TMR", "G.TMR", 1, 0, 3, 2, false, false);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_TRUE(Check({"relief", "G.TMR", "f4", "2", "2", relieftest::Csv(std::vector<float>{0.5f, 2.0f, -2.0f,
                                                                                            3.25f})}));
  const TReliefHeader g = Header("G.TMR");
  EXPECT_EQ(+g.lowestCell, 0);
  EXPECT_EQ(+g.highestCell, 525);
  EXPECT_FLOAT_EQ(+g.originZ, -2.0f);
}

}  // namespace

}  // namespace cutouts_test
