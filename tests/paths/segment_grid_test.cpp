// The segment grid gives a plain scan's nearest segment exactly: random
// sets of short, long, diagonal and zero-length segments, queries inside,
// at and beyond the sets, reaches small and large.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "paths/segment_grid.h"

namespace segment_grid_test {

namespace {

// The nearest segment within reach (perpendicular foot on the segment, or
// an end point), the first of equals; -1 when none.
struct TNearest {
  int32_t index = -1;
  double d2 = 0;
};

TNearest Consider(const TGridSegment& s, int32_t i, double x, double y, TNearest n) {
  const double dx = s.bx - s.ax, dy = s.by - s.ay, l2 = dx * dx + dy * dy;
  double best = (s.ax - x) * (s.ax - x) + (s.ay - y) * (s.ay - y);
  best = std::min(best, (s.bx - x) * (s.bx - x) + (s.by - y) * (s.by - y));
  if (l2 > 0) {
    const double t = ((x - s.ax) * dx + (y - s.ay) * dy) / l2;
    if (t >= 0 && t <= 1) {
      const double fx = s.ax + t * dx - x, fy = s.ay + t * dy - y;
      best = std::min(best, fx * fx + fy * fy);
    }
  }
  if (best < n.d2) {
    n.d2 = best;
    n.index = i;
  }
  return n;
}

TNearest Scan(const std::vector<TGridSegment>& s, double x, double y, double reach) {
  TNearest n{-1, reach * reach};
  for (int32_t i = 0; i < int32_t(s.size()); ++i) n = Consider(s[size_t(i)], i, x, y, n);
  return n;
}

TNearest ThroughGrid(const TSegmentGrid& g, double x, double y, double reach) {
  TNearest n{-1, reach * reach};
  const std::vector<int32_t>& c = g.Candidates(x, y);
  for (size_t k = 1; k < c.size(); ++k) EXPECT_LT(c[k - 1], c[k]);
  for (int32_t i : c) n = Consider(g.Segments()[size_t(i)], i, x, y, n);
  return n;
}

TEST(SegmentGrid, NearestSegmentEqualsThePlainScanOnRandomSets) {
  std::mt19937 rng(20261213);
  std::uniform_real_distribution<double> at(-50, 50), unit(0, 1);
  for (int set = 0; set < 24; ++set) {
    const double reach = set % 3 == 0 ? 0.3 : set % 3 == 1 ? 4.0 : 60.0;
    std::vector<TGridSegment> s;
    const int n = 20 + set * 40;
    for (int i = 0; i < n; ++i) {
      const double x = at(rng), y = at(rng), kind = unit(rng);
      if (kind < 0.1) s.push_back({x, y, x, y});                                   // a point
      else if (kind < 0.2) s.push_back({x, y, -x, -y});                            // long, through the middle
      else if (kind < 0.3) s.push_back({x, y, x + 7, y});                          // axis-parallel
      else s.push_back({x, y, x + 3 * (unit(rng) - 0.5), y + 3 * (unit(rng) - 0.5)});  // short
    }
    TSegmentGrid g;
    g.Build(s, reach);
    for (int q = 0; q < 400; ++q) {
      // Queries inside the set, on segment ends and well outside it.
      double x = at(rng) * 1.4, y = at(rng) * 1.4;
      if (q % 10 == 0) {
        x = s[size_t(q) % s.size()].bx;
        y = s[size_t(q) % s.size()].by;
      }
      const TNearest a = Scan(s, x, y, reach), b = ThroughGrid(g, x, y, reach);
      ASSERT_EQ(a.index, b.index) << "set " << set << " query " << x << "," << y;
      ASSERT_EQ(a.d2, b.d2);
    }
  }
}

TEST(SegmentGrid, AnEmptySetAndDamagedValuesGiveNoCandidates) {
  TSegmentGrid g;
  g.Build({}, 1.0);
  EXPECT_TRUE(g.Candidates(0, 0).empty());
  // Segments with an end that is no number keep their other end.
  g.Build({{0, 0, 1, 0}, {NAN, 0, 1, 1}, {0, INFINITY, 1, 1}, {NAN, NAN, INFINITY, 0}}, 1.0);
  EXPECT_EQ(g.Candidates(0.5, 0.2), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(g.Candidates(-5, -5), std::vector<int32_t>{0}) << "clamped to the border cell";
  EXPECT_TRUE(g.Candidates(NAN, 0).empty());
}

TEST(SegmentGrid, AHugeSpreadKeepsTheCellCountBounded) {
  // Two far-apart points with a tiny reach: the cell grows instead of the
  // grid; both are still found.
  TSegmentGrid g;
  g.Build({{0, 0, 0, 0}, {1e6, 1e6, 1e6, 1e6}}, 0.001);
  EXPECT_EQ(g.Candidates(0, 0), std::vector<int32_t>{0});
  EXPECT_EQ(g.Candidates(1e6, 1e6), std::vector<int32_t>{1});
  // A long thin spread (all on one line) and one at the ends of the float
  // range: the cell grows until the grid fits.
  g.Build({{0, 0, 0, 0}, {1e30, 0, 1e30, 0}}, 0.05);
  EXPECT_EQ(g.Candidates(1e30, 0), std::vector<int32_t>{1});
  g.Build({{-3e38, -3e38, 3e38, 3e38}, {1, 1, 1, 1}}, 0.05);
  EXPECT_EQ(g.Candidates(1, 1).back(), 1);
}

// A grid answering a walk of queries near each other (which often cover
// the cells of the query before, and now and then return to earlier ones or
// leave the grid) lists what a fresh grid lists for each of them.
TEST(SegmentGrid, NeighbouringQueriesListWhatAFreshGridLists) {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> place(0, 20), step(-0.7, 0.7);
  std::vector<TGridSegment> segments;
  for (int k = 0; k < 200; ++k) {
    const double x = place(random), y = place(random);
    segments.push_back({x, y, x + step(random), y + step(random)});
  }
  TSegmentGrid walked;
  walked.Build(segments, 1.5);
  double x = 10, y = 10;
  for (int q = 0; q < 2000; ++q) {
    x += step(random) * 0.5, y += step(random) * 0.5;
    if (q % 97 == 0) x = -5;  // beyond the grid, then back
    if (q % 131 == 0) y = std::nan("");
    TSegmentGrid fresh;
    fresh.Build(segments, 1.5);
    ASSERT_EQ(walked.Candidates(x, y), fresh.Candidates(x, y)) << q << " at " << x << " " << y;
    if (!std::isfinite(y)) y = 10;
    if (x < 0) x = 10;
  }
}

}  // namespace

}  // namespace segment_grid_test
