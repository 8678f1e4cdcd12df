// The nearest-segment scan against the walk over every segment: random
// shapes (many-sided circles, a letter with holes, thin strokes, concave
// polygons, open chains with heights) at a few cell sizes, asked row by
// row as a relief scan asks and in random order; hit for hit the same
// squared distance and height. The distance range of a block holds every
// point's nearest distance in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "model/relief_header.h"
#include "relief/operations/nearest_segments.h"

namespace nearest_scan_test {

namespace {

// A closed polygon through the points, heights z at the corners.
void AddPolygon(TNearestSegments& walk, const std::vector<std::array<double, 3>>& corners) {
  for (size_t i = 0; i < corners.size(); ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % corners.size()];
    walk.segments.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
  }
}

std::vector<std::array<double, 3>> Circle(double cx, double cy, double r, int n, double z = 0) {
  std::vector<std::array<double, 3>> c;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z + 0.01 * k});
  }
  return c;
}

// The scenes, all within 0..40 x 0..30 mm.
std::vector<TNearestSegments> Scenes(std::mt19937& random) {
  std::vector<TNearestSegments> scenes;
  std::uniform_real_distribution<double> u(0, 1);
  {  // many-sided circles side by side, one large
    TNearestSegments w;
    AddPolygon(w, Circle(20, 15, 13, 300));
    AddPolygon(w, Circle(5, 5, 3, 120));
    AddPolygon(w, Circle(36, 26, 2.5, 90));
    scenes.push_back(std::move(w));
  }
  {  // a letter B: its outline and two holes
    TNearestSegments w;
    AddPolygon(w, {{8, 3, 0}, {24, 3, 0}, {32, 8, 0}, {30, 14, 0}, {33, 20, 0}, {26, 27, 0}, {8, 27, 0}});
    AddPolygon(w, Circle(18, 9, 3.5, 40, 1));
    AddPolygon(w, Circle(18, 20, 3.8, 44, 2));
    scenes.push_back(std::move(w));
  }
  {  // thin strokes: long narrow rectangles, one slanted
    TNearestSegments w;
    AddPolygon(w, {{2, 4, 0}, {38, 4, 0}, {38, 4.3, 0}, {2, 4.3, 0}});
    AddPolygon(w, {{3, 8, 1}, {37, 25, 1}, {36.8, 25.25, 1}, {2.8, 8.25, 1}});
    AddPolygon(w, {{20, 2, 2}, {20.15, 2, 2}, {20.15, 28, 2}, {20, 28, 2}});
    scenes.push_back(std::move(w));
  }
  {  // a concave random star, its corners carrying heights
    TNearestSegments w;
    std::vector<std::array<double, 3>> star;
    for (int k = 0; k < 37; ++k) {
      const double a = 2 * M_PI * k / 37, r = k % 2 == 0 ? 13 : 3 + 7 * u(random);
      star.push_back({20 + r * std::cos(a), 15 + r * std::sin(a), 5 * u(random)});
    }
    AddPolygon(w, star);
    scenes.push_back(std::move(w));
  }
  {  // open chains with heights, a point and a repeated corner: the measure
     // to a segment's end b where its foot misses it
    TNearestSegments w;
    double x = 3, y = 3;
    for (int k = 0; k < 60; ++k) {
      const double nx = 3 + 34 * u(random), ny = 3 + 24 * u(random);
      w.segments.push_back({x, y, u(random), nx, ny, u(random)});
      x = nx, y = ny;
    }
    w.segments.push_back({12, 12, 3, 12, 12, 3});
    w.segments.push_back({30, 5, 1, 30, 5, 1});
    scenes.push_back(std::move(w));
  }
  return scenes;
}

// The box of the cells the tests ask row by row; random points reach beyond it.
TScanBox CellBox() {
  TScanBox box;
  box.Add(0, 0);
  box.Add(40, 30);
  return box;
}

void IndexScene(TNearestSegments& w, double cell) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(NearestSegmentsBox(w, x0, y0, x1, y1));
  w.Index(cell, x1 - x0, y1 - y0);
}

}  // namespace

TEST(NearestScan, RowByRowAndInRandomOrderItFindsWhatTheWalkFinds) {
  std::mt19937 random(171);
  std::vector<TNearestSegments> scenes = Scenes(random);
  int compared = 0;
  for (size_t s = 0; s < scenes.size(); ++s)
    for (const double cell : {0.05, 0.13, 0.5}) {
      TNearestSegments& w = scenes[s];
      IndexScene(w, cell);
      TNearestScan scan(w, cell, CellBox());
      const int columns = int(40 / cell), rows = int(30 / cell);
      // Every cell centre of every other row (all rows at the coarse sizes), left to right.
      const int rowStep = cell < 0.1 ? 3 : 1;
      for (int j = 0; j < rows; j += rowStep)
        for (int i = 0; i < columns; ++i) {
          const double x = (i + 0.5) * cell, y = (j + 0.5) * cell;
          const TNearestHit got = scan.Nearest(x, y, HUGE_VAL);
          const TNearestHit want = w.WalkRange(0, w.segments.size(), x, y, HUGE_VAL);
          ++compared;
          if (got.square != want.square || got.z != want.z) {
            ADD_FAILURE() << "scene " << s << " cell " << cell << " at " << x << " " << y << ": " << got.square
                          << " " << got.z << " against " << want.square << " " << want.z;
            return;
          }
        }
      // Random points, some beyond the box, and a bound below which little is found.
      std::uniform_real_distribution<double> px(-5, 45), py(-5, 35);
      for (int n = 0; n < 2000; ++n) {
        const double x = px(random), y = py(random), bound = n % 2 == 0 ? HUGE_VAL : 1.0;
        const TNearestHit got = scan.Nearest(x, y, bound);
        const TNearestHit want = w.WalkRange(0, w.segments.size(), x, y, bound);
        ++compared;
        ASSERT_EQ(got.square, want.square) << "scene " << s << " at " << x << " " << y;
        ASSERT_EQ(got.z, want.z) << "scene " << s << " at " << x << " " << y;
      }
    }
  EXPECT_GT(compared, 500000);
}

TEST(NearestScan, ABlocksDistanceRangeHoldsTheNearestDistanceOfEveryPointInIt) {
  std::mt19937 random(1710);
  std::vector<TNearestSegments> scenes = Scenes(random);
  const double cell = 0.1;
  for (size_t s = 0; s < scenes.size(); ++s) {
    TNearestSegments& w = scenes[s];
    IndexScene(w, cell);
    TNearestScan scan(w, cell, CellBox());
    for (int level = 0; level < TNearestScan::kLevels; ++level) {
      double narrowest = HUGE_VAL;
      for (int j = 0; j < 300; j += 7)
        for (int i = 0; i < 400; ++i) {
          const double x = (i + 0.5) * cell, y = (j + 0.5) * cell;
          double least = -1, most = -1;
          ASSERT_TRUE(scan.DistanceRange(level, x, y, least, most));
          const double d = std::sqrt(w.WalkRange(0, w.segments.size(), x, y, HUGE_VAL).square);
          ASSERT_LE(least, d) << "scene " << s << " level " << level << " at " << x << " " << y;
          ASSERT_GE(most, d) << "scene " << s << " level " << level << " at " << x << " " << y;
          narrowest = std::min(narrowest, most - least);
        }
      // The range is no mere 0 to infinity: within the block's own size.
      EXPECT_LE(narrowest, 4 * scan.BlockSide(level)) << "scene " << s << " level " << level;
    }
  }
  TNearestSegments none;
  TNearestScan empty(none, cell, CellBox());
  double least = 0, most = 0;
  EXPECT_FALSE(empty.DistanceRange(0, 1, 1, least, most));
  EXPECT_EQ(empty.Nearest(1, 1, 4.0).square, 4.0) << "nothing below the bound";
}

// The distance field over a relief's cells against the walk: the scenes
// above and a concave U, each cell asked as a relief scan asks it (a tenth
// of a cell above its centre, row by row): never nearer than the nearest,
// within the field's tolerance of it, and the field answers (the scan is
// not all). Beyond the lattice, and with segments beyond it, the walk's.
TEST(NearestField, OverAReliefItMeasuresWithinItsToleranceOfTheWalk) {
  std::mt19937 random(1711);
  std::vector<TNearestSegments> scenes = Scenes(random);
  {  // a concave U: two arms and the bottom between them
    TNearestSegments w;
    AddPolygon(w, {{4, 3, 0}, {36, 3, 0}, {36, 27, 0}, {28, 27, 0}, {28, 11, 0}, {12, 11, 0}, {12, 27, 0},
                   {4, 27, 0}});
    scenes.push_back(std::move(w));
  }
  EXPECT_FALSE(NearestSegmentsChained(scenes[4])) << "the open chains";
  for (size_t s = 0; s < scenes.size(); ++s)
    for (const double cell : {0.05, 0.13}) {
      TNearestSegments& w = scenes[s];
      EXPECT_EQ(NearestSegmentsChained(w), s != 4) << "scene " << s;
      TReliefHeader h;
      const int columns = int(40 / cell), rows = int(30 / cell);
      BuildReliefHeader(h, uint16_t(rows), uint16_t(columns), 0, 0, float(cell), float(cell), 0.001f, 0, 0, 0, "F");
      TNearestCells cells(w, cell, CellBox(), &h, CellBox());
      double worst = 0;
      for (int j = rows - 1; j >= 0; --j)
        for (int i = 0; i < columns; ++i) {
          const double x = i * double(h.stepX), y = double(float(j * double(h.stepY) + 0.1 * cell));
          TNearestHit got;
          int32_t k = -1;
          const TNearestHit want = w.WalkRange(0, w.segments.size(), x, y, HUGE_VAL);
          if (!NearestSegmentsChained(w)) {
            // Open chains measure no distance the passes could carry: the scan answers.
            ASSERT_FALSE(cells.FieldNearest(x, y, got, k));
            ASSERT_EQ(cells.Nearest(x, y, HUGE_VAL).square, want.square);
            continue;
          }
          ASSERT_TRUE(cells.FieldNearest(x, y, got, k)) << "scene " << s << " cell " << cell << " at " << x << " " << y;
          const double error = std::sqrt(got.square) - std::sqrt(want.square);
          ASSERT_GE(error, 0) << "scene " << s << " cell " << cell << " at " << x << " " << y;
          ASSERT_LE(error, TNearestField::kFieldTolerance * cell)
              << "scene " << s << " cell " << cell << " at " << x << " " << y;
          ASSERT_EQ(got.square, MeasureNearestSegment(w.segments[size_t(k)], x, y).square);
          worst = std::max(worst, error / cell);
        }
      std::printf("scene %zu cell %g: worst %.2e cells beyond the nearest\n", s, cell, worst);
    }
  // The lattice over the middle of the circles: outside it the scan answers
  // as the walk; the segments beyond it reach in through its border.
  TNearestSegments& w = scenes[0];
  TReliefHeader h;
  BuildReliefHeader(h, 300, 400, 0, 0, 0.1f, 0.1f, 0.001f, 0, 0, 0, "F");
  TScanBox middle;
  middle.Add(12, 8);
  middle.Add(28, 22);
  TNearestCells cells(w, 0.1, CellBox(), &h, middle);
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{20, 15}, {13, 9}, {27.5, 21}, {2, 2}, {39, 29}}) {
    const TNearestHit got = cells.Nearest(x, y, HUGE_VAL), want = w.WalkRange(0, w.segments.size(), x, y, HUGE_VAL);
    EXPECT_LE(std::sqrt(got.square) - std::sqrt(want.square), TNearestField::kFieldTolerance * 0.1) << x << " " << y;
    EXPECT_GE(got.square, want.square) << x << " " << y;
  }
  EXPECT_EQ(cells.Nearest(2, 2, 1.0).square, 1.0) << "nothing below the bound";
}

}  // namespace nearest_scan_test
