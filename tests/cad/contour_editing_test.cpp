// The shared helpers of the contour-editing commands: the window-or-click
// rule, contour ranges, closedness, the start-height pair and the nearest
// vertex with its start penalty.
#include "cad/contour_editing.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "geometry_test_support.h"

namespace contour_editing_test {

using geomtest::Rec;

namespace {

// One drag and the verdict expected of it. The corners may come in either order, and the scale
// turns millimetres into the pixels that the limit is measured in.
struct TWindowCase {
  float x0, y0, x1, y1;  // the dragged corners
  double scale;          // pixels per millimetre
  bool window;
};

// Both sides must exceed six pixels: at scale 2, 3.01 mm is 6.02 pixels and passes, while 3 mm is
// exactly 6 and makes the drag a click.
TEST(ContourEditingTest, WindowOfSixPixelsOrLessIsAClick) {
  const TWindowCase cases[] = {
      {0, 0, 3, 3, 2.0, false},      // exactly 6 pixels each way
      {0, 0, 3.01f, 3.01f, 2.0, true},
      {0, 0, 3.01f, 3.0f, 2.0, false},  // wide but only 6 pixels tall
      {0, 0, 3.0f, 3.01f, 2.0, false},
      {5, 5, 0, 0, 2.0, true},       // dragged towards the origin: ordered
      {0, 0, 6, 6, 1.0, false},      // coarser view: 6 mm is 6 pixels
      {0, 0, 0, 0, 2.0, false},
  };
  for (const TWindowCase& c : cases) {
    // The call reorders this array in place, so each case builds its own.
    TPointRecord w[2] = {TPointRecord{0, c.x0, c.y0}, TPointRecord{0, c.x1, c.y1}};
    EXPECT_EQ(NormalisePickWindow(w, c.scale), c.window) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    EXPECT_LE(float(w[0].x), float(w[1].x));
    EXPECT_LE(float(w[0].y), float(w[1].y));
  }
}

TEST(ContourEditingTest, ContourRangesStartAtEveryStartType) {
  // The leading line point has no start before it, yet it forms a range of its own; the 3D point
  // stays with the start before it.
  const std::vector<TVectorRecord> run = {Rec(kRecLinePoint, 9, 9), Rec(kRecContourStart, 0, 0),
                                          Rec(kRecLinePoint, 1, 0), Rec(kRecAltContourStart, 5, 5),
                                          Rec(kRecContourStart, 7, 7), Rec(kRec3DPoint, 8, 7, 2)};
  const std::vector<TContourRange> ranges = SplitContourRanges(run);
  ASSERT_EQ(ranges.size(), 4u);
  // First index and count: {1, 2} covers records 1 and 2, so the next range begins at 3.
  const int32_t expected[4][2] = {{0, 1}, {1, 2}, {3, 1}, {4, 2}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ranges[i].first, expected[i][0]);
    EXPECT_EQ(ranges[i].count, expected[i][1]);
  }
}

TEST(ContourEditingTest, ClosednessAndStartHeightPair) {
  // The last point misses the start by 0.0005, so closedness allows a small tolerance. Cut to two
  // records, the contour ends 10 mm away; a single record is never closed.
  const std::vector<TVectorRecord> closed = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                             Rec(kRecLinePoint, 0.0005f, 0)};
  EXPECT_TRUE(IsContourClosed(closed.data(), 3));
  EXPECT_FALSE(IsContourClosed(closed.data(), 2));
  EXPECT_FALSE(IsContourClosed(closed.data(), 1));
  // The pair needs equal XY only: the heights 7 and 2.5 differ.
  const std::vector<TVectorRecord> pair = {Rec(kRecContourStart, 1, 1, 7), Rec(kRec3DPoint, 1, 1, 2.5f),
                                           Rec(kRecLinePoint, 4, 1)};
  EXPECT_TRUE(HasStartHeightPair(pair.data(), 3));
  const std::vector<TVectorRecord> apart = {Rec(kRecContourStart, 1, 1), Rec(kRec3DPoint, 2, 1, 2.5f)};
  EXPECT_FALSE(HasStartHeightPair(apart.data(), 2));
}

TEST(ContourEditingTest, ClosingRecordWinsOverItsStart) {
  // Records 0 and 4 coincide, so distance alone cannot choose between them.
  const std::vector<TVectorRecord> square = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                             Rec(kRecLinePoint, 10, 10), Rec(kRecLinePoint, 0, 10),
                                             Rec(kRecLinePoint, 0, 0)};
  EXPECT_EQ(FindNearestVertexIndex(square.data(), 5, 0.1, 0.1), 4);
  EXPECT_EQ(FindNearestVertexIndex(square.data(), 5, 9, 9), 2);
  // A segment goes by the index of its end record: the right side, from record 1 to 2, gives 2.
  EXPECT_EQ(FindNearestSegmentIndex(square.data(), 5, 10.5, 5), 2);
  // A single record has no segment, hence -1.
  EXPECT_EQ(FindNearestSegmentIndex(square.data(), 1, 10.5, 5), -1);
}

}  // namespace

}  // namespace contour_editing_test
