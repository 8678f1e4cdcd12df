// The support-point surface: its grid file checks, the border of the
// height editor and the Hermite surface through the support heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "projection/support_grid.h"

namespace support_grid_test {

namespace {

const TExtentsPair kArea{{1, 10, 20}, {5, 110, 100}};

TSupportGrid Grid(int16_t nx, int16_t ny, char symmetry, char kind, uint32_t seed) {
  TSupportGrid g;
  NewSupportGrid(g, nx, ny, symmetry, kind, kArea);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> height(0, 30);
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i) g.heights[size_t(SupportElement(g.header, i, j))] = height(random);
  ExtrapolateSupportBorder(g);
  return g;
}

TSupportSurface Prepared(const TSupportGrid& g, float clearance = 100) {
  TProjectionParams p{};
  p.ClearanceHeight = clearance;
  TSupportSurface s;
  PrepareSupportSurface(g, p, false, 0.1f, s);
  return s;
}

TEST(SupportGrid, NodeHeightsAreReproduced) {
  for (const auto& [nx, ny] : std::vector<std::pair<int16_t, int16_t>>{{3, 3}, {5, 4}, {9, 7}}) {
    const TSupportGrid g = Grid(nx, ny, '0', 'N', uint32_t(nx * 100 + ny));
    const TSupportSurface s = Prepared(g);
    for (int32_t j = 0; j < ny; ++j)
      for (int32_t i = 0; i < nx; ++i) {
        const double x = kArea.minCorner.x + i * double(g.header.dx), y = kArea.minCorner.y + j * double(g.header.dy);
        EXPECT_NEAR(SupportSurfaceValue(s, x, y), g.heights[size_t(SupportElement(g.header, i, j))], 2e-3)
            << nx << "x" << ny << " node " << i << ", " << j;
      }
  }
}

TEST(SupportGrid, SymmetryXWithThreePointsMirrors) {
  const TSupportGrid g = Grid(3, 4, 'X', 'N', 7);
  EXPECT_EQ(g.header.intervalsX, 4) << "five node columns in X";
  EXPECT_FLOAT_EQ(g.header.dx, 25);
  const TSupportSurface s = Prepared(g);
  const double middle = 60;
  for (double d = 0; d < 50; d += 3.7)
    for (double y = 20; y <= 100; y += 13)
      EXPECT_NEAR(SupportSurfaceValue(s, middle - d, y), SupportSurfaceValue(s, middle + d, y), 1e-6) << d << " " << y;
  EXPECT_NEAR(SupportSurfaceValue(s, 110, 20), g.heights[size_t(SupportElement(g.header, 0, 0))], 2e-3);
}

TEST(SupportGrid, DepthByKindAndBoxClamp) {
  TSupportGrid g = Grid(4, 4, '0', 'K', 3);
  const TSupportSurface k = Prepared(g);
  const int32_t top = SupportElement(g.header, 1, 2);
  g.heights[size_t(top)] = 40;  // the largest height at a support point
  ExtrapolateSupportBorder(g);
  const TSupportSurface kk = Prepared(g);
  const double x = 10 + 1 * double(g.header.dx), y = 20 + 2 * double(g.header.dy);
  EXPECT_NEAR(SupportDepthAt(kk, x, y), 0, 2e-3) << "kind K: depth 0 at the highest point";
  // Outside the box the surface continues flat with its value at the edge.
  EXPECT_FLOAT_EQ(SupportDepthAt(k, 500, 60), SupportDepthAt(k, 110.05, 60));
  EXPECT_FLOAT_EQ(SupportDepthAt(k, -500, -500), SupportDepthAt(k, 9.95, 19.95));
  g.header.kind = 'N';
  const TSupportSurface n = Prepared(g);
  for (double xx = 10; xx <= 110; xx += 9.1) EXPECT_GE(SupportDepthAt(n, xx, 55), -0.5) << xx;
}

TEST(SupportGrid, AFreshGridIsZeroAndOnlyTheEditorExtrapolates) {
  TSupportGrid g;
  NewSupportGrid(g, 3, 3, '0', 'N', kArea);
  EXPECT_EQ(g.header.count, 25);
  for (float v : g.heights) EXPECT_EQ(v, 0);
  g.heights[size_t(SupportElement(g.header, 0, 0))] = 2;
  g.heights[size_t(SupportElement(g.header, 1, 0))] = 3;
  g.heights[size_t(SupportElement(g.header, 0, 1))] = 5;
  ExtrapolateSupportBorder(g);
  EXPECT_EQ(g.heights[size_t(SupportElement(g.header, -1, 0))], 1) << "2 x 2 - 3";
  EXPECT_EQ(g.heights[size_t(SupportElement(g.header, 0, -1))], -1) << "2 x 2 - 5";
  EXPECT_EQ(g.heights[size_t(SupportElement(g.header, -1, -1))], 0) << "the mean of its two neighbours";
  EXPECT_EQ(g.header.largest, 5);
}

TEST(SupportGrid, HeightsWithinAHundredthAreFlat) {
  TSupportGrid g;
  NewSupportGrid(g, 3, 3, '0', 'N', kArea);
  g.heights[size_t(SupportElement(g.header, 1, 1))] = 0.005f;
  const TSupportSurface s = Prepared(g);
  EXPECT_LE(s.largest - s.smallest, kSupportFlatRange);
}

TEST(SupportGrid, BadFilesGiveMessage28Or264AndNoGrid) {
  const TSupportGrid good = Grid(3, 3, '0', 'N', 1);
  const std::vector<uint8_t> image = SupportGridFileImage(good);
  TSupportGrid g;
  ASSERT_EQ(ParseSupportGridFile(image.data(), image.size(), g), 0);
  EXPECT_EQ(g.heights, good.heights);
  auto withHeader = [&](int16_t count, int16_t nx, int16_t ny) {
    std::vector<uint8_t> b = image;
    std::memcpy(b.data() + 0, &count, 2);
    std::memcpy(b.data() + 2, &nx, 2);
    std::memcpy(b.data() + 4, &ny, 2);
    b.resize(46 + size_t(std::max<int>(count, 0)) * 4, 0);
    return b;
  };
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short header", std::vector<uint8_t>(image.begin(), image.begin() + 40)},
      {"short heights", std::vector<uint8_t>(image.begin(), image.end() - 1)},
      {"wrong count", withHeader(24, 3, 3)},
      {"nx 2", withHeader(20, 2, 3)},
      {"ny 999", withHeader(int16_t(5 * 1001), 3, 999)},
      {"count 16371", withHeader(16371, 3, 3)},
      {"count 16371 that fits nx, ny", withHeader(int16_t(7 * 2339), 5, 2337)},
      {"negative count", withHeader(-25, 3, 3)},
  };
  for (const TCase& c : cases) {
    TSupportGrid bad = good;
    EXPECT_EQ(ParseSupportGridFile(c.bytes.data(), c.bytes.size(), bad), kMsgSupportFileBad) << c.what;
    EXPECT_FALSE(HasSupportGrid(bad)) << c.what;
  }
  // A whole file of more nodes than a grid holds (152 x 152 with the border
  // ring) says so: message 264, no grid.
  const std::vector<uint8_t> large = withHeader(int16_t(152 * 152), 150, 150);
  TSupportGrid bad = good;
  EXPECT_EQ(ParseSupportGridFile(large.data(), large.size(), bad), kMsgSupportNodes);
  EXPECT_FALSE(HasSupportGrid(bad));
}

// The preview's depth of a value: 'N' value - smallest and 'K' largest -
// value, the value held within smallest .. largest.
TEST(SupportPreview, ShownDepthByKind) {
  for (const char kind : {'N', 'K'}) {
    const TSupportGrid g = Grid(4, 3, '0', kind, 5);
    const TSupportSurface s = Prepared(g);
    ASSERT_LT(s.smallest, s.largest);
    const double mid = (s.smallest + s.largest) / 2;
    struct {
      double value, n, k;
    } cases[] = {{s.smallest, 0, s.largest - s.smallest},
                 {mid, mid - s.smallest, s.largest - mid},
                 {s.largest, s.largest - s.smallest, 0},
                 {s.largest + 50, s.largest - s.smallest, 0},  // cut at the largest
                 {s.smallest - 50, 0, s.largest - s.smallest}};
    for (const auto& c : cases)
      EXPECT_NEAR(SupportShownDepth(s, c.value), kind == 'K' ? c.k : c.n, 1e-4) << kind << " " << c.value;
  }
}

// A preview row is evaluated at both ends of every run of 15 pixels and
// interpolated between: the run ends hold the surface's own depth, the
// pixels between lie on the straight line through them.
TEST(SupportPreview, RowsInRunsOfFifteenPixels) {
  const TSupportGrid g = Grid(5, 4, 'X', 'N', 11);
  const TSupportSurface s = Prepared(g);
  const double x0 = 10, dx = 0.37, y = 47.5;
  const int n = 2 * kSupportShadingRun + 7;  // two whole runs and a short one
  std::vector<float> depths;
  SupportShadingRowDepths(s, y, x0, dx, n, depths);
  ASSERT_EQ(depths.size(), size_t(n));
  auto exact = [&](int k) { return SupportShownDepth(s, SupportSurfaceValue(s, x0 + k * dx, y)); };
  int between = 0;
  for (int a = 0; a < n; a += kSupportShadingRun) {
    const int b = std::min(a + kSupportShadingRun, n - 1);
    EXPECT_NEAR(depths[size_t(a)], exact(a), 1e-4) << a;
    EXPECT_NEAR(depths[size_t(b)], exact(b), 1e-4) << b;
    for (int k = a + 1; k < b; ++k) {
      const double line = exact(a) + (exact(b) - exact(a)) * (k - a) / double(b - a);
      EXPECT_NEAR(depths[size_t(k)], line, 1e-3) << k;
      between += std::fabs(exact(k) - line) > 1e-3;
    }
  }
  EXPECT_GT(between, 0) << "the surface is curved: the runs differ from it between their ends";
}

// The panels' value profiles: a polyline per support row (along X) or
// column (along Y) through the values, continued mirrored with the
// symmetry; kind 'K' shows the largest value less each.
TEST(SupportPreview, ValueProfilesMirrorAndShowKind) {
  TSupportGrid g = Grid(3, 4, 'X', 'N', 7);
  const TSupportGridHeader& h = g.header;
  auto at = [&](int i, int j) { return g.heights[size_t(SupportElement(h, i, j))]; };
  const auto rows = SupportValueProfiles(g, true);
  ASSERT_EQ(rows.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    ASSERT_EQ(rows[size_t(j)].size(), 5u) << "three points and two mirrored";
    const int mirrored[5] = {0, 1, 2, 1, 0};
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(rows[size_t(j)][size_t(k)].first, h.corner1.x + k * h.dx, 1e-4);
      EXPECT_FLOAT_EQ(rows[size_t(j)][size_t(k)].second, at(mirrored[k], j));
    }
  }
  const auto columns = SupportValueProfiles(g, false);
  ASSERT_EQ(columns.size(), 3u);
  ASSERT_EQ(columns[2].size(), 4u) << "no symmetry along Y";
  EXPECT_NEAR(columns[2][3].first, h.corner1.y + 3 * h.dy, 1e-4);
  EXPECT_FLOAT_EQ(columns[2][3].second, at(2, 3));
  g.header.kind = 'K';
  float largest = -1e9f;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) largest = std::max(largest, at(i, j));
  const auto heights = SupportValueProfiles(g, false);
  EXPECT_FLOAT_EQ(heights[1][2].second, largest - at(1, 2));
  EXPECT_TRUE(SupportValueProfiles(TSupportGrid{}, true).empty()) << "no grid, no profiles";
}

// The height table's cursor: cell steps wrap through the rows, row steps
// stop at the ends, the 8 x 5 window follows the cursor.
TEST(SupportHeightTable, CursorWrapsAndTheWindowFollows) {
  TSupportGrid grid;
  NewSupportGrid(grid, 10, 7, '0', 'N', TExtentsPair{{1, 0, 0}, {5, 90, 60}});
  using M = THeightTableMove;
  struct TStep {
    M move;
    int32_t i, j, firstI, firstJ;
  } steps[] = {{M::kPrevious, 9, 6, 2, 2},  // from the first cell back to the last
               {M::kNext, 0, 0, 0, 0},      // and forward again to the first
               {M::kRowUp, 0, 0, 0, 0},     // no row above the first
               {M::kRowDown, 0, 1, 0, 0}, {M::kRowDown, 0, 2, 0, 0}, {M::kRowDown, 0, 3, 0, 0},
               {M::kRowDown, 0, 4, 0, 0}, {M::kRowDown, 0, 5, 0, 1}, {M::kRowDown, 0, 6, 0, 2},
               {M::kRowDown, 0, 6, 0, 2},   // the last row stays
               {M::kPrevious, 9, 5, 2, 2},  // back into the previous row's last point
               {M::kNext, 0, 6, 0, 2},      {M::kRowUp, 0, 5, 0, 2}};
  THeightTableCursor c;
  int n = 0;
  for (const TStep& st : steps) {
    MoveHeightTableCursor(c, grid.header, st.move);
    EXPECT_EQ(c.i, st.i) << "step " << n;
    EXPECT_EQ(c.j, st.j) << "step " << n;
    EXPECT_EQ(c.firstI, st.firstI) << "step " << n;
    EXPECT_EQ(c.firstJ, st.firstJ) << "step " << n;
    ++n;
  }
  // A grid smaller than the window never scrolls.
  NewSupportGrid(grid, 3, 3, '0', 'N', TExtentsPair{{1, 0, 0}, {5, 90, 60}});
  c = THeightTableCursor{};
  for (int k = 0; k < 20; ++k) {
    MoveHeightTableCursor(c, grid.header, k % 3 == 0 ? M::kRowDown : M::kNext);
    EXPECT_EQ(c.firstI, 0);
    EXPECT_EQ(c.firstJ, 0);
    EXPECT_LT(c.i, 3);
    EXPECT_LT(c.j, 3);
  }
}

// A click into the table: a shown cell of the grid takes the cursor, the
// window stays; beside the shown cells, or past a small grid's last point,
// the cursor is kept.
TEST(SupportHeightTable, AClickedCellTakesTheCursor) {
  TSupportGrid grid;
  NewSupportGrid(grid, 10, 7, '0', 'N', TExtentsPair{{1, 0, 0}, {5, 90, 60}});
  THeightTableCursor scrolled;
  scrolled.i = 9;
  scrolled.j = 6;
  scrolled.firstI = 2;
  scrolled.firstJ = 2;
  struct TCase {
    const char* what;
    int32_t k, r;
    bool taken;
    int32_t i, j;
  } cases[] = {{"the window's first cell", 0, 0, true, 2, 2},
               {"its last cell", 7, 4, true, 9, 6},
               {"inside", 3, 1, true, 5, 3},
               {"left of the cells", -1, 0, false, 9, 6},
               {"above them", 0, -1, false, 9, 6},
               {"right of them", 8, 0, false, 9, 6},
               {"below them", 0, 5, false, 9, 6}};
  for (const TCase& tc : cases) {
    THeightTableCursor c = scrolled;
    EXPECT_EQ(JumpHeightTableCursor(c, grid.header, tc.k, tc.r), tc.taken) << tc.what;
    EXPECT_EQ(c.i, tc.i) << tc.what;
    EXPECT_EQ(c.j, tc.j) << tc.what;
    EXPECT_EQ(c.firstI, 2) << tc.what;
    EXPECT_EQ(c.firstJ, 2) << tc.what;
  }
  // A 3 x 3 grid shows 3 x 3 cells: the fourth column is no cell.
  NewSupportGrid(grid, 3, 3, '0', 'N', TExtentsPair{{1, 0, 0}, {5, 90, 60}});
  THeightTableCursor c;
  EXPECT_FALSE(JumpHeightTableCursor(c, grid.header, 3, 0));
  EXPECT_FALSE(JumpHeightTableCursor(c, grid.header, 0, 3));
  EXPECT_TRUE(JumpHeightTableCursor(c, grid.header, 2, 2));
  EXPECT_EQ(c.i, 2);
  EXPECT_EQ(c.j, 2);
}

}  // namespace

}  // namespace support_grid_test
