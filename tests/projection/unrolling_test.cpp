// Unrolling a drawing onto the relief: the line form's tables and mapping
// on a 45 degree slope (ratios 1 / sqrt 2, the last interval extrapolated
// beyond the table), its stretch (x only, arcs copied, lone starts dropped,
// repeats and collinear points dropped, an axis-parallel run kept), and the
// grid form's sizes, mapping and stretch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/arc_sampler_settings.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "projection/projection_sources.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_grid.h"
#include "projection/unrolling.h"
#include "tests/ui/ui_screen.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace unrolling_test {

namespace {

const double kRoot2 = std::sqrt(2.0);

// 21 rows x 41 columns at 0.5 mm from (0, 0): height = x (Z unit 0.01).
TReliefGrid Slope() {
  TReliefGrid g;
  BuildReliefHeader(g.header, 21, 41, 0, 2000, 0.5f, 0.5f, 0.01f, 0, 0, 0, "SLOPE");
  std::vector<int16_t> row(41);
  for (int c = 0; c < 41; ++c) row[size_t(c)] = int16_t(50 * c);
  g.rows16.assign(21, row);
  return g;
}
TReliefGrid Flat() {
  TReliefGrid g = Slope();
  for (auto& row : g.rows16) std::fill(row.begin(), row.end(), int16_t(0));
  return g;
}

// The samples are shown where they are taken: a dark grey dot at every
// step of the line from the centre on, nothing behind the centre; the grid
// form's points in colour 14, the centre and the far corner among them.
TEST(UnrollingSamples, DotsStandWhereTheReliefIsSampled) {
  uitest::TScreen screen("");
  FitViewToExtent(MakeExtent(0, 0, 20, 10));
  const TUnrollTable forward = BuildUnrollingTable(Slope(), 5, 5, 0, 20, 10, 0.5);
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  DrawUnrollingSamples(forward);
  ASSERT_EQ(forward.n, 30);
  for (int i = 1; i <= forward.n; ++i) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(float(5 + 0.5 * i), 5, sx, sy);
    EXPECT_EQ(uitest::TScreen::PixelAt(sx, sy) & 0xFFFFFF, 0x0E0E0Eu) << "sample " << i;
  }
  int16_t cx = 0, cy = 0;
  WorldToScreen(5, 5, cx, cy);
  EXPECT_EQ(uitest::TScreen::CountChanged(before, uitest::TScreen::Pixels(), 0, 0, cx - 1, 767), 0)
      << "nothing drawn behind the centre";

  const TUnrollGrid grid = BuildUnrollingGrid(Slope(), 10, 5, 2, 1);
  DrawUnrollingGridPoints(grid);
  // A colour reference holds red in its low byte, a screen pixel in its third.
  const uint32_t ref = uint32_t(GetColorRef(14));
  const uint32_t dot = (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
  for (const auto& [x, y] : {std::pair{10.0, 5.0}, std::pair{12.0, 6.0}, std::pair{8.0, 4.0}}) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(float(x), float(y), sx, sy);
    EXPECT_EQ(uitest::TScreen::PixelAt(sx, sy) & 0xFFFFFF, dot) << x << " " << y;
  }
}

TEST(UnrollingTables, SlopeGivesRatioOneOverRootTwoBothWays) {
  const TReliefGrid g = Slope();
  const TUnrollTable forward = BuildUnrollingTable(g, 5, 5, 0, 20, 10, 0.5);
  const TUnrollTable backward = BuildUnrollingTable(g, 5, 5, 180, 0, 0, 0.5);
  EXPECT_EQ(forward.n, 30) << "15 mm to the right edge";
  EXPECT_EQ(backward.n, 10) << "5 mm to the left edge";
  EXPECT_DOUBLE_EQ(forward.ratio[0], 1.0);
  for (int i = 1; i <= forward.n; ++i) {
    EXPECT_NEAR(forward.arc[size_t(i)], i * 0.5 * kRoot2, 1e-4) << i;
    EXPECT_NEAR(forward.ratio[size_t(i)], 1 / kRoot2, 1e-5) << i;
  }
  struct TMapCase {
    double x, mapped;
  } cases[] = {{5, 5},
               {6, 5 + 1 / kRoot2},
               {15, 5 + 10 / kRoot2},
               {5 + 15 * kRoot2, 5 + 15},          // the table's end
               {5 + 30 * kRoot2, 5 + 30},          // beyond it: the last interval extrapolates
               {2, 5 - 3 / kRoot2},
               {-20, 5 - 25 / kRoot2}};
  for (const TMapCase& c : cases) EXPECT_NEAR(MapUnrolledX(forward, backward, 5, c.x), c.mapped, 1e-4) << c.x;
}

TEST(UnrollingTables, ReachAndStepFollowTheAngleAndTheCap) {
  const TReliefGrid g = Flat();
  // A vertical line: no reach along x; 5 mm up to the box's top.
  const TUnrollTable up = BuildUnrollingTable(g, 5, 5, 90, 20, 10, 0.5);
  EXPECT_EQ(up.n, 10);
  // 45 degrees: the nearer of 5 / sin and 15 / cos.
  const TUnrollTable diagonal = BuildUnrollingTable(g, 5, 5, 45, 20, 10, 0.5);
  EXPECT_EQ(diagonal.n, int(std::round(5 * kRoot2 / 0.5)));
  // More than 20000 steps: the step grows instead.
  const TUnrollTable fine = BuildUnrollingTable(g, 5, 5, 0, 20, 10, 0.0005);
  EXPECT_EQ(fine.n, kUnrollTableSteps);
  EXPECT_NEAR(fine.step, 15.0 / kUnrollTableSteps, 1e-12);
  EXPECT_NEAR(fine.arc.back(), 15, 1e-6);
}

struct TRecordCase {
  const char* what;
  std::vector<TVectorRecord> in, out;
  double step = 10;
};

void ExpectRecords(const std::vector<TVectorRecord>& got, const TRecordCase& c) {
  ASSERT_EQ(got.size(), c.out.size()) << c.what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, c.out[i].type) << c.what << " #" << i;
    EXPECT_NEAR(got[i].x, c.out[i].x, 1e-4) << c.what << " #" << i;
    EXPECT_NEAR(got[i].y, c.out[i].y, 1e-4) << c.what << " #" << i;
    EXPECT_NEAR(got[i].z, c.out[i].z, 1e-4) << c.what << " #" << i;
  }
}

TEST(UnrollingLineStretch, TableOfRecordRules) {
  const TReliefGrid flat = Flat();
  const TUnrollTable forward = BuildUnrollingTable(flat, 5, 5, 0, 20, 10, 0.5);
  const TUnrollTable backward = BuildUnrollingTable(flat, 5, 5, 180, 0, 0, 0.5);
  const TRecordCase cases[] = {
      {"collinear points strictly between their neighbours are dropped",
       {{11, 0, 0, 0}, {10, 1, 1, 0}, {10, 2, 2, 0}, {10, 3, 3, 0}},
       {{11, 0, 0, 0}, {10, 3, 3, 0}}},
      {"a run parallel to an axis keeps its middle points",
       {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0}, {11, 4, 0, 0}, {10, 4, 1, 0}, {10, 4, 2, 0}},
       {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0}, {11, 4, 0, 0}, {10, 4, 1, 0}, {10, 4, 2, 0}}},
      {"exact repeats are dropped; a line point's z becomes 0",
       {{11, 0, 0, 0}, {10, 1, 2, 7}, {10, 1, 2, 7}},
       {{11, 0, 0, 0}, {10, 1, 2, 0}}},
      {"a start that no point follows is not written; arcs pass unchanged",
       {{11, 9, 9, 0}, {11, 0, 0, 0}, {10, 1, 2, 0}, {13, 4, 90, 180}, {11, 3, 3, 0}},
       {{11, 0, 0, 0}, {10, 1, 2, 0}, {13, 4, 90, 180}}},
      {"a segment is cut where its x difference exceeds the step",
       {{11, 0, 0, 0}, {12, 1, 0, 1}},
       {{11, 0, 0, 0}, {12, 0.2f, 0, 0.2f}, {12, 0.4f, 0, 0.4f}, {12, 0.6f, 0, 0.6f}, {12, 0.8f, 0, 0.8f},
        {12, 1, 0, 1}},
       0.25},
      {"a point before the first start starts its segment at itself",
       {{10, 3, 4, 0}, {10, 3, 6, 0}},
       {{10, 3, 4, 0}, {10, 3, 6, 0}}},
  };
  for (const TRecordCase& c : cases) ExpectRecords(StretchRecordsAlongLine(c.in, forward, backward, 5, c.step), c);
}

TEST(UnrollingLineStretch, OnTheSlopeOnlyXMovesAndTheDrapedLengthHolds) {
  const TReliefGrid g = Slope();
  const TUnrollTable forward = BuildUnrollingTable(g, 5, 5, 0, 20, 10, 0.5);
  const TUnrollTable backward = BuildUnrollingTable(g, 5, 5, 180, 0, 0, 0.5);
  const std::vector<TVectorRecord> out =
      StretchRecordsAlongLine({{11, 5, 5, 0}, {10, 15, 5, 0}}, forward, backward, 5, 0.1);
  // 101 pieces of at most the step; a run along x keeps them all.
  ASSERT_EQ(out.size(), 102u);
  EXPECT_FLOAT_EQ(out.front().x, 5);
  EXPECT_NEAR(out.back().x, 5 + 10 / kRoot2, 1e-4);
  // Dropped onto the slope (height = x), the line is 10 mm long again.
  double length = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(out[i].y, 5) << i;
    EXPECT_GT(out[i].x, out[i - 1].x) << i;
    const double dx = double(out[i].x) - out[i - 1].x;
    length += std::sqrt(dx * dx + dx * dx);
  }
  EXPECT_NEAR(length, 10, 1e-3);
}

TEST(UnrollingGrid, SizesMappingAndStretch) {
  struct TSizeCase {
    double half;
    int n;
  } sizes[] = {{0, 0}, {-1, 0}, {0.05, 1}, {0.25, 3}, {1, 10}, {100, 500}, {std::nan(""), 0}};
  for (const TSizeCase& c : sizes) {
    int32_t n = -1;
    double w = -1;
    SizeUnrollingGrid(c.half, n, w);
    EXPECT_EQ(n, c.n) << c.half;
    if (n > 0) {
      EXPECT_NEAR(w * n, c.half, 1e-12) << c.half;
    }
  }
  const TReliefGrid g = Slope();
  const TUnrollGrid grid = BuildUnrollingGrid(g, 10, 5, 5, 2);
  EXPECT_EQ(grid.nx, 50);
  EXPECT_EQ(grid.ny, 20);
  double x = 13, y = 6;
  MapGridPoint(grid, x, y);
  EXPECT_NEAR(x, 10 + 3 / kRoot2, 1e-4) << "the slope along x shortens x";
  EXPECT_NEAR(y, 6, 1e-6) << "flat along y";
  // A drawing of no height: ratio 1 along y, x still mapped.
  const TUnrollGrid line = BuildUnrollingGrid(g, 10, 5, 5, 0);
  EXPECT_EQ(line.ny, 0);
  x = 12;
  y = 5;
  MapGridPoint(line, x, y);
  EXPECT_NEAR(x, 10 + 2 / kRoot2, 1e-4);
  EXPECT_EQ(y, 5);
  const TRecordCase c = {"27 becomes 11, segments longer than a cell are cut, arcs pass",
                         {{27, 10, 5, 0}, {10, 10.5f, 5, 0}, {13, 1, 2, 3}},
                         {{11, 10, 5, 0},
                          {10, float(10 + 0.1 / kRoot2), 5, 0},
                          {10, float(10 + 0.2 / kRoot2), 5, 0},
                          {10, float(10 + 0.3 / kRoot2), 5, 0},
                          {10, float(10 + 0.4 / kRoot2), 5, 0},
                          {10, float(10 + 0.5 / kRoot2), 5, 0},
                          {13, 1, 2, 3}}};
  ExpectRecords(StretchRecordsOverGrid(c.in, grid), c);
}

// A circle in record form (start, radii, elliptic arc, end) on the slope:
// the command unrolls the points along it as it does every other point; kept
// as a circle it would keep its size and no longer be unrolled.
TEST(UnrollingCommand, ACircleIsUnrolledAsThePointsAlongIt) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  uitest::TScreen screen("key Enter\n");
  FitViewToExtent(MakeExtent(0, 0, 20, 10));
  SaveReliefFile16(Slope(), GetCurrentReliefFileName(), false);
  const float twoPi = float(2 * M_PI);
  const std::vector<TVectorRecord> circle = {{kRecContourStart, 12, 5, 0},
                                             {kRecEllipseRadii, 2, 2, -1},
                                             {kRecEllipticArc, 0, twoPi, 0},
                                             {kRecLinePoint, 12, 5, 0}};
  ASSERT_TRUE(WriteVectorRecords(GetCurrentLayerFileName(), circle.data(), circle.size(), false));
  TProjectionParams p{};
  p.ProjectionMode = kSourceDrawing;
  UnrollOverGrid(p);
  const std::vector<TVectorRecord> got = ReadAllVectorRecords(GetCurrentLayerFileName());
  ASSERT_GT(got.size(), 20u);
  double leftmost = 100, rightmost = -100;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(got[i].type == kRecContourStart || got[i].type == kRecLinePoint) << i << " type " << int(got[i].type);
    // Along x the slope halves the squares: the circle becomes an ellipse
    // of half axes 2 / sqrt 2 and 2 round (10, 5).
    const double u = (got[i].x - 10.0) * kRoot2, v = got[i].y - 5.0;
    EXPECT_NEAR(std::hypot(u, v), 2, 0.02) << i;
    leftmost = std::min(leftmost, double(got[i].x));
    rightmost = std::max(rightmost, double(got[i].x));
  }
  EXPECT_NEAR(leftmost, 10 - 2 / kRoot2, 0.01);
  EXPECT_NEAR(rightmost, 10 + 2 / kRoot2, 0.01);
}

}  // namespace

}  // namespace unrolling_test
