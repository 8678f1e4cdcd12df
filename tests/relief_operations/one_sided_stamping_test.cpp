// One-sided stamping along paths: the two sides mirror each other about the
// path (numpy flip), a counter-clockwise square gets its corner wedges on
// the outer side only, of two parallel paths each cell takes the nearer
// one, a 3D path equals its 2D twin, the float twin equals the 16-bit one,
// and a profile that is 0 at the path stamps its zero part only in discs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "relief/operations/one_sided_stamping.h"
#include "relief_core/relief_test_support.h"
#include "stamp_test_support.h"
#include "support/kept_globals.h"
#include "support/record_bytes.h"

namespace one_sided_stamping_test {

namespace {

using namespace stamptest;
using torvtest::Rec;
using TRecs = std::vector<TVectorRecord>;

constexpr bool kLeft = false, kRight = true;

float Rising(float x, float) { return 0.1f + x; }
float ZeroThenRising(float x, float) { return x < 0.5f ? 0.0f : x - 0.5f; }

TReliefGrid Stamped(const TRecs& path, const TProfileTable& p, bool side, uint8_t ends, float base = 0) {
  TReliefGrid g = Grid(false);
  StampOneSidedAlongPaths(g, path.data(), int32_t(path.size()), side, p, ends, base, 0);
  return g;
}

class OneSidedStamping : public relieftest::ReliefFolderTest {
 protected:
  void SetUp() override {
    ReliefFolderTest::SetUp();
    kept_.Keep(ErrorCode, QuietFileError);
  }
  torvtest::TKeptGlobals kept_;
};

TEST_F(OneSidedStamping, TheTwoSidesAreMirrorImagesAboutThePath) {
  // A radius between cell centres: no cell lies exactly at its end.
  const auto dome = Table(Points(0.97f, DomeHeight));
  // Along row 30 (y = 3), its ends between cell centres.
  const TRecs path = {Rec(kRecContourStart, 2.05f, 3), Rec(kRecLinePoint, 7.05f, 3)};
  for (uint8_t ends : {1, 0}) {
    SCOPED_TRACE(int(ends));
    const TReliefGrid left = Stamped(path, *dome, kLeft, ends), right = Stamped(path, *dome, kRight, ends);
    SaveReliefFile16(right, "RIGHT.HRL", true);
    EXPECT_TRUE(stamptest::CheckStamp(dir_, left, "LEFT.HRL", {"mirror", (dir_ / "RIGHT.HRL").string(), "30"}));
    // The left band is above the path, the right band below it.
    EXPECT_NEAR(Cell(left, 4.5f, 3.5f), DomeHeight(0.5f, 0.97f) / kZUnit, 1);
    EXPECT_EQ(Cell(left, 4.5f, 2.5f), kNoHeightCell);
    // Round ends: a quarter disc behind the start and beyond the end on
    // the stamped side only.
    EXPECT_EQ(Cell(left, 1.75f, 3.3f) != kNoHeightCell, ends == 1);
    EXPECT_EQ(Cell(left, 7.35f, 3.3f) != kNoHeightCell, ends == 1);
    EXPECT_EQ(Cell(left, 1.75f, 2.7f), kNoHeightCell);
  }
}

TEST_F(OneSidedStamping, ACounterClockwiseSquareGetsWedgesOnItsOuterSideOnly) {
  const auto dome = Table(Points(1, DomeHeight));
  const TRecs square = {Rec(kRecContourStart, 2.05f, 1.05f), Rec(kRecLinePoint, 6.05f, 1.05f),
                        Rec(kRecLinePoint, 6.05f, 5.05f), Rec(kRecLinePoint, 2.05f, 5.05f),
                        Rec(kRecLinePoint, 2.05f, 1.05f)};
  const TReliefGrid outer = Stamped(square, *dome, kRight, 1), inner = Stamped(square, *dome, kLeft, 1);
  // The cells diagonally off each corner, outside.
  const float corners[4][2] = {{1.6f, 0.6f}, {6.5f, 0.6f}, {6.5f, 5.5f}, {1.6f, 5.5f}};
  const float d = std::hypot(0.45f, 0.45f);
  for (const auto& c : corners) {
    EXPECT_NEAR(Cell(outer, c[0], c[1]), DomeHeight(d, 1) / kZUnit, 1.5) << c[0] << "," << c[1];
    EXPECT_EQ(Cell(inner, c[0], c[1]), kNoHeightCell) << c[0] << "," << c[1];
  }
  // Each side stays on its side: the centre, and a cell outside an edge.
  EXPECT_EQ(Cell(outer, 4, 3), kNoHeightCell);
  EXPECT_EQ(Cell(inner, 4, 0.6f), kNoHeightCell);
  EXPECT_NEAR(Cell(inner, 4, 1.5f), DomeHeight(0.45f, 1) / kZUnit, 1);
}

TEST_F(OneSidedStamping, OfTwoCloseParallelPathsEachCellTakesTheNearer) {
  // A cross-section rising away from the path, longer than the paths' gap.
  const auto rising = Table(Points(1, Rising));
  const TRecs paths = {Rec(kRecContourStart, 2, 3), Rec(kRecLinePoint, 8, 3), Rec(kRecContourStart, 2, 3.6f),
                       Rec(kRecLinePoint, 8, 3.6f)};
  const TReliefGrid g = Stamped(paths, *rising, kLeft, 0);
  EXPECT_NEAR(Cell(g, 5, 3.1f), 20, 1);
  EXPECT_NEAR(Cell(g, 5, 3.2f), 30, 1);
  // Nearer to the upper path but on its wrong side: the lower path's
  // higher value is not taken.
  EXPECT_EQ(Cell(g, 5, 3.4f), kNoHeightCell);
  EXPECT_EQ(Cell(g, 5, 3.5f), kNoHeightCell);
  EXPECT_NEAR(Cell(g, 5, 3.8f), 30, 1);
}

TEST_F(OneSidedStamping, AThreeDimensionalPathEqualsItsTwoDimensionalTwin) {
  const auto dome = Table(Points(1, DomeHeight));
  const TRecs flat = {Rec(kRecContourStart, 2.05f, 2.05f), Rec(kRecLinePoint, 5.05f, 3.55f),
                      Rec(kRecLinePoint, 8.05f, 2.05f)};
  TRecs raised = flat;
  raised[1] = Rec(kRec3DPoint, 5.05f, 3.55f, 4);
  raised[2] = Rec(kRec3DPoint, 8.05f, 2.05f, 9);
  for (bool side : {kLeft, kRight}) {
    const TReliefGrid a = Stamped(flat, *dome, side, 1, 0.2f), b = Stamped(raised, *dome, side, 1, 0.2f);
    EXPECT_EQ(a.rows16, b.rows16);
    EXPECT_NE(Cell(b, 5.05f, side == kLeft ? 3.85f : 3.25f), kNoHeightCell);
    EXPECT_EQ(Cell(b, 5.05f, side == kLeft ? 3.25f : 3.85f), kNoHeightCell);
  }
}

TEST_F(OneSidedStamping, TheFloatTwinGivesTheSameCells) {
  const auto dome = Table(Points(1, DomeHeight));
  const TRecs path = {Rec(kRecContourStart, 2.05f, 2.05f), Rec(kRecLinePoint, 5.05f, 3.55f),
                      Rec(kRecLinePoint, 8.05f, 2.05f)};
  for (bool side : {kLeft, kRight}) {
    const TReliefGrid cells = Stamped(path, *dome, side, 1, 0.2f);
    TReliefGrid f = Grid(true);
    StampOneSidedAlongPathsFloat(f, path.data(), int32_t(path.size()), side, *dome, 1, 0.2f, 0);
    int differ = 0, stamped = 0;
    for (size_t r = 0; r < f.rowsFloat.size(); ++r)
      for (size_t c = 0; c < f.rowsFloat[r].size(); ++c) {
        const float v = f.rowsFloat[r][c];
        const int16_t want = v > kNoHeightFloat ? int16_t(std::nearbyint(v / kZUnit)) : kNoHeightCell;
        stamped += want != kNoHeightCell;
        if (std::abs(int(want) - int(cells.rows16[r][c])) > (want == kNoHeightCell ? 0 : 1)) ++differ;
      }
    EXPECT_GT(stamped, 300);
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(OneSidedStamping, AProfileZeroAtThePathStampsItsZeroPartOnlyInDiscs) {
  const auto profile = Table(Points(1, ZeroThenRising));
  const TRecs path = {Rec(kRecContourStart, 2.05f, 3), Rec(kRecLinePoint, 7.05f, 3)};
  const TReliefGrid g = Stamped(path, *profile, kLeft, 1);
  EXPECT_EQ(Cell(g, 4.5f, 3.2f), kNoHeightCell);  // the band's zero part
  EXPECT_NEAR(Cell(g, 4.5f, 3.8f), 30, 1);
  EXPECT_EQ(Cell(g, 1.85f, 3.1f), 0);  // the start disc's zero part
  EXPECT_EQ(Cell(g, 7.25f, 3.1f), 0);
}

TEST_F(OneSidedStamping, TheLeftSideHoldsTheProfileByDistanceAndTheRightNothing) {
  // Checked cell by cell with numpy: the dome at each cell's distance from
  // the line on its left, nothing right of it, quarter discs with the end
  // flag; the sweep's names (side byte 0) give the same relief.
  const auto dome = Table(Points(0.97f, DomeHeight));
  const TRecs path = {Rec(kRecContourStart, 2.05f, 2.5f), Rec(kRecLinePoint, 7.05f, 3.5f)};
  for (uint8_t ends : {0, 1}) {
    SCOPED_TRACE(int(ends));
    const TReliefGrid g = Stamped(path, *dome, kLeft, ends);
    EXPECT_TRUE(stamptest::CheckStamp(dir_, g, "LEFT.HRL", {"segment", "2.05", "2.5", "7.05", "3.5", "0.97",
                                                            std::to_string(ends), "left"}));
  }
}

TEST_F(OneSidedStamping, AShortSegmentAddsNothingAndCellsKeepTheLargerValue) {
  const auto dome = Table(Points(1, DomeHeight));
  // Not longer than (0.1 + 0.1) / 4: no band, and no caps without ends.
  const TReliefGrid shortOne =
      Stamped({Rec(kRecContourStart, 4, 3), Rec(kRecLinePoint, 4.04f, 3.02f)}, *dome, kLeft, 0);
  for (const auto& row : shortOne.rows16)
    for (int16_t c : row) ASSERT_EQ(c, kNoHeightCell);
  // A lower profile over a stamped band leaves it; a higher one raises it.
  const TRecs path = {Rec(kRecContourStart, 2, 3), Rec(kRecLinePoint, 8, 3)};
  TReliefGrid g = Stamped(path, *dome, kLeft, 0);
  const int16_t first = Cell(g, 5, 3.5f);
  const auto low = Table(Points(1, [](float x, float) { return 0.2f * (1 - x); }));
  StampOneSidedAlongPaths(g, path.data(), int32_t(path.size()), kLeft, *low, 0, 0, 0);
  EXPECT_EQ(Cell(g, 5, 3.5f), first);
  const auto high = Table(Points(1, [](float, float) { return 2.0f; }));
  StampOneSidedAlongPaths(g, path.data(), int32_t(path.size()), kLeft, *high, 0, 0, 0);
  EXPECT_NEAR(Cell(g, 5, 3.5f), 200, 1);
}

// A path of many segments each too short for a band (a tenth of a cell)
// gives the band of the straight path through them, not nothing.
TEST_F(OneSidedStamping, APathOfManyShortSegmentsIsTheBandOfItsLength) {
  const auto dome = Table(Points(0.97f, DomeHeight));
  TRecs dense = {Rec(kRecContourStart, 2.05f, 3)};
  for (int k = 1; k <= 500; ++k) dense.push_back(Rec(kRecLinePoint, 2.05f + k * 0.01f, 3));
  const TRecs whole = {Rec(kRecContourStart, 2.05f, 3), Rec(kRecLinePoint, 7.05f, 3)};
  for (uint8_t ends : {0, 1}) {
    SCOPED_TRACE(int(ends));
    const TReliefGrid got = Stamped(dense, *dome, kLeft, ends), want = Stamped(whole, *dome, kLeft, ends);
    for (float x = 2.5f; x < 7; x += 0.5f) {
      EXPECT_NEAR(Cell(got, x, 3.5f), DomeHeight(0.5f, 0.97f) / kZUnit, 1) << x;
      EXPECT_EQ(Cell(got, x, 3.5f), Cell(want, x, 3.5f)) << x;
      EXPECT_EQ(Cell(got, x, 2.5f), kNoHeightCell) << x;
    }
  }
}

TEST(DiscRowRange, ColumnsOfTheDiscOnARow) {
  TReliefHeader h{};
  BuildReliefHeader(h, 10, 20, 0, 0, 1, 1, 0.01f, 0, 0, 0, "DISC");
  const struct {
    double px, py, rowY, r;
    bool any;
    int first, last;
  } cases[] = {
      {5.2, 3, 3, 2, true, 3, 7},      // the row through the centre: Trunc(3.2), Round(7.2)
      {5.2, 3, 5, 2, true, 5, 5},      // the top row: a chord of 0
      {5.2, 3, 5.5, 2, false, 0, 0},   // above the disc
      {0.5, 3, 3, 2, true, 0, 2},      // raised to column 0 (Trunc(-1.5)); Round(2.5) = 2, halves to even
      {19.6, 3, 3, 2, true, 17, 19},   // lowered to the last column
      {23, 3, 3, 2, false, 0, 0},      // wholly beyond the last column
      {-3, 3, 3, 2, false, 0, 0},      // wholly before column 0
  };
  for (const auto& c : cases) {
    int first = -7, last = -7;
    EXPECT_EQ(GetDiscRowRange(h, c.px, c.py, c.rowY, c.r, first, last), c.any) << c.px << "," << c.rowY;
    if (c.any) {
      EXPECT_EQ(first, c.first) << c.px << "," << c.rowY;
      EXPECT_EQ(last, c.last) << c.px << "," << c.rowY;
    }
  }
}

}  // namespace

}  // namespace one_sided_stamping_test
