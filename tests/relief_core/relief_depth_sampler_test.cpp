// The bilinear relief sampler: depths and heights at cell corners, inside
// cells, on the far edges, outside the relief and beside cells without
// height, each against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "relief/core/relief_depth_sampler.h"

namespace relief_depth_sampler_test {

namespace {

constexpr int16_t kNone = kNoHeightCell;

// 3 rows x 4 columns, steps 0.5 (x) and 0.25 (y), origin (10, 20), Z unit
// 0.01; file row 0 is the highest y (20.5).
TReliefGrid SmallRelief(float originZ = 0) {
  TReliefGrid g;
  BuildReliefHeader(g.header, 3, 4, 0, 70, 0.5f, 0.25f, 0.01f, 10, 20, originZ, "TEST");
  g.rows16 = {{40, 50, 60, 70}, {20, 30, kNone, 50}, {0, 10, 20, 30}};
  return g;
}

struct TSampleCase {
  const char* what;
  double x, y;
  double depth;   // below the highest cell (70)
  double height;  // cell value x Z unit, extended outside
};

TEST(ReliefDepthSampler, TableOfPointsAgainstHandValues) {
  const TReliefGrid g = SmallRelief();
  const TSampleCase cases[] = {
      {"lowest corner cell", 10.0, 20.0, 0.70, 0.00},
      {"middle of the first cell", 10.25, 20.125, 0.55, 0.15},
      {"on a column line", 10.5, 20.0, 0.60, 0.10},
      {"highest corner on the far edges", 11.5, 20.5, 0.0, 0.70},
      {"top edge between cells", 10.25, 20.5, 0.25, 0.45},
      // Upper right corner without height: the lowest valid corner (10) instead.
      {"cell with one corner without height", 10.75, 20.125, 0.525, 0.175},
      // Outside: depth 0; the height extends the border cell.
      {"left of the relief", 9.9, 20.0, 0.0, -0.02},
      {"right of the relief", 12.0, 20.0, 0.0, 0.40},
      {"below the relief", 10.0, 19.75, 0.0, -0.20},
      {"above the relief", 10.0, 20.75, 0.0, 0.60},
  };
  for (const TSampleCase& c : cases) {
    EXPECT_NEAR(SampleReliefDepth(g, c.x, c.y, false), c.depth, 1e-6) << c.what;
    EXPECT_NEAR(SampleReliefHeight(g, c.x, c.y), c.height, 1e-6) << c.what;
  }
}

TEST(ReliefDepthSampler, ZeroFlagCountsFromTheZOrigin) {
  const TReliefGrid g = SmallRelief(-1.0f);
  // Heights: origin Z + value x unit; depth below the zero plane = -height.
  EXPECT_NEAR(SampleReliefDepth(g, 10.0, 20.0, true), 1.0, 1e-6);
  EXPECT_NEAR(SampleReliefDepth(g, 10.25, 20.125, true), 0.85, 1e-6);
  EXPECT_NEAR(SampleReliefDepth(g, 11.5, 20.5, true), 0.30, 1e-6);
  EXPECT_EQ(SampleReliefDepth(g, 9.0, 20.0, true), 0.0f);
}

TEST(ReliefDepthSampler, CellsWithoutHeightNeverReadAsValues) {
  TReliefGrid g;
  BuildReliefHeader(g.header, 3, 3, 0, 100, 1, 1, 0.001f, 0, 0, 0, "HOLES");
  g.rows16 = {{kNone, kNone, 100}, {kNone, kNone, 100}, {0, 50, 100}};
  // The upper left cell has no valid corner: depth 0, no value.
  double v = 0;
  EXPECT_FALSE(SampleReliefCellValue(g, 0.5, 1.5, false, v));
  EXPECT_EQ(SampleReliefDepth(g, 0.5, 1.5, false), 0.0f);
  EXPECT_EQ(SampleReliefHeight(g, 0.5, 1.5), 0.0f);
  // Every sample over the relief stays within its valid range 0 .. 100.
  for (double y = 0; y <= 2; y += 0.125)
    for (double x = 0; x <= 2; x += 0.125) {
      const float d = SampleReliefDepth(g, x, y, false);
      EXPECT_GE(d, 0.0f) << x << " " << y;
      EXPECT_LE(d, 0.1f + 1e-6f) << x << " " << y;
    }
  // Lower left cell: corners 0, 50 below and two holes above take 0.
  EXPECT_NEAR(SampleReliefDepth(g, 0.5, 0.5, false), 0.1 - 0.001 * 12.5, 1e-6);
}

TEST(ReliefDepthSampler, DegenerateReliefsHaveNoValue) {
  TReliefGrid g = SmallRelief();
  double v = 0;
  TReliefGrid oneRow = g;
  oneRow.header.rows = 1;
  oneRow.rows16.resize(1);
  EXPECT_FALSE(SampleReliefCellValue(oneRow, 10, 20, true, v));
  TReliefGrid noStep = g;
  noStep.header.stepX = 0;
  EXPECT_FALSE(SampleReliefCellValue(noStep, 10, 20, true, v));
  TReliefGrid shortRow = g;
  shortRow.rows16[2].resize(2);
  EXPECT_FALSE(SampleReliefCellValue(shortRow, 10.75, 20.1, false, v));
  EXPECT_FALSE(SampleReliefCellValue(g, std::nan(""), 20, true, v));
  EXPECT_EQ(SampleReliefDepth(g, 1e30, 20, false), 0.0f);
}

// A damaged Z unit carries cells beyond the float range: the height stays
// the largest float of its sign (a slope between two of them stays a number).
TEST(ReliefDepthSampler, HeightsBeyondAnyFloatStayTheLargest) {
  TReliefGrid g = SmallRelief();
  g.header.zUnit = 5.4e37f;
  const float most = std::numeric_limits<float>::max();
  EXPECT_EQ(SampleReliefHeight(g, 11.5, 20.5), most);   // 70 x unit
  EXPECT_EQ(SampleReliefHeight(g, 10.0, 20.0), 0.0f);   // 0 x unit
  g.header.zUnit = -5.4e37f;
  EXPECT_EQ(SampleReliefHeight(g, 11.5, 20.5), -most);
}

}  // namespace

}  // namespace relief_depth_sampler_test
