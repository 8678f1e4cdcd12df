// Replacing contours by shapes and drill points: the sense of rotation at
// the leftmost point, the rectangle, circle and ellipse of an extent, and
// the drill points of a store.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/shape_replacement.h"
#include "model/arcs_to_points.h"
#include "geometry_test_support.h"
#include "support/arc_sampler.h"

namespace shape_replacement_test {

using geomtest::Rec;

namespace {

using TContour = std::vector<TVectorRecord>;

TExtentsPair Extent(float x1, float y1, float x2, float y2) {
  TExtentsPair e{};
  e.minCorner = TPointRecord{1, x1, y1};
  e.maxCorner = TPointRecord{5, x2, y2};
  return e;
}

double Area(const TContour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

TContour Reversed(TContour c) {
  TContour out(c.rbegin(), c.rend());
  for (TVectorRecord& r : out) r.type = 10;
  out[0].type = 11;
  return out;
}

}  // namespace

TEST(ShapeReplacement, TurnDirectionAtTheLeftmostPoint) {
  const TContour square{Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  // A diamond whose leftmost point is in the middle of the records, and one
  // whose leftmost point is its closing record (the wrap to the start's
  // segment).
  const TContour diamond{Rec(11, 5, 0), Rec(10, 10, 5), Rec(10, 5, 10), Rec(10, 0, 5), Rec(10, 5, 0)};
  const TContour wrap{Rec(11, 0, 5), Rec(10, 5, 0), Rec(10, 10, 5), Rec(10, 5, 10), Rec(10, 0, 5)};
  struct TCase {
    const char* name;
    TContour records;
    bool positive;
  } cases[] = {
      {"square ccw", square, true},
      {"square cw", Reversed(square), false},
      {"diamond ccw", diamond, true},
      {"diamond cw", Reversed(diamond), false},
      {"wrap ccw", wrap, true},
      {"wrap cw", Reversed(wrap), false},
      {"three records", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 1)}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Our own check of the sense by the area, so the table holds no mistake.
    if (c.records.size() >= 4) {
      EXPECT_EQ(Area(c.records) > 0, c.positive);
    }
    EXPECT_EQ(ContourRecordsTurnPositive(c.records), c.positive);
  }
}

TEST(ShapeReplacement, TurnDirectionJudgesTheContourHoldingTheLeftmostPoint) {
  // A counter-clockwise diamond whose leftmost point is its closing record,
  // before and after a clockwise square on its right: the diamond decides,
  // and its wrap goes to its own start's segment.
  const TContour left{Rec(11, 0, 5), Rec(10, 5, 0), Rec(10, 10, 5), Rec(10, 5, 10), Rec(10, 0, 5)};
  const TContour right = Reversed({Rec(11, 20, 0), Rec(10, 30, 0), Rec(10, 30, 10), Rec(10, 20, 10), Rec(10, 20, 0)});
  TContour leftFirst = left, rightFirst = right;
  leftFirst.insert(leftFirst.end(), right.begin(), right.end());
  rightFirst.insert(rightFirst.end(), left.begin(), left.end());
  EXPECT_TRUE(ContourRecordsTurnPositive(leftFirst));
  EXPECT_TRUE(ContourRecordsTurnPositive(rightFirst));
  EXPECT_FALSE(ContourRecordsTurnPositive(Reversed(left)));
}

TEST(ShapeReplacement, RectangleOrderByDirection) {
  TContour out;
  BuildShapeRecords(kShapeRectangle, Extent(1, 2, 6, 4), kTurnNegative, out);
  ASSERT_EQ(out.size(), 5u);
  const float want[5][2] = {{1, 2}, {1, 4}, {6, 4}, {6, 2}, {1, 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[i].type, i == 0 ? 11 : 10) << i;
    EXPECT_EQ(float(out[i].x), want[i][0]) << i;
    EXPECT_EQ(float(out[i].y), want[i][1]) << i;
    EXPECT_EQ(float(out[i].z), 0.0f) << i;
  }
  EXPECT_DOUBLE_EQ(Area(out), -10.0);
  BuildShapeRecords(kShapeRectangle, Extent(1, 2, 6, 4), kTurnPositive, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_DOUBLE_EQ(Area(out), 10.0);
  EXPECT_EQ(float(out[1].x), 6.0f);
  EXPECT_EQ(float(out[1].y), 2.0f);
  for (char bad : {kTurnAbandoned, 'x'}) {
    BuildShapeRecords(kShapeRectangle, Extent(1, 2, 6, 4), bad, out);
    EXPECT_TRUE(out.empty());
  }
  BuildShapeRecords(13, Extent(1, 2, 6, 4), kTurnPositive, out);
  EXPECT_TRUE(out.empty());
}

TEST(ShapeReplacement, CircleAndEllipseFitTheExtent) {
  const TFreshArcSampler sampler;  // puts back what the coarser limits change
  SetArcPointLimits(4);
  struct TCase {
    uint8_t kind;
    char direction;
    double rx, ry;
  } cases[] = {{kShapeCircle, kTurnPositive, 3.5, 3.5},
               {kShapeCircle, kTurnNegative, 3.5, 3.5},
               {kShapeEllipse, kTurnPositive, 5, 2},
               {kShapeEllipse, kTurnNegative, 5, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << c.direction);
    TContour out;
    BuildShapeRecords(c.kind, Extent(0, 0, 10, 4), c.direction, out);
    ASSERT_GT(out.size(), 8u);
    ASSERT_LE(out.size(), 1001u);
    EXPECT_EQ(out[0].type, 11);
    EXPECT_FLOAT_EQ(out[0].x, float(5 + c.rx));
    EXPECT_FLOAT_EQ(out[0].y, 2.0f);
    EXPECT_NEAR(out.back().x, out[0].x, 1e-4);
    EXPECT_NEAR(out.back().y, out[0].y, 1e-4);
    for (size_t i = 0; i < out.size(); ++i) {
      if (i > 0) {
        EXPECT_EQ(out[i].type, 10) << i;
      }
      EXPECT_EQ(float(out[i].z), 0.0f) << i;
      const double u = (out[i].x - 5) / c.rx, v = (out[i].y - 2) / c.ry;
      EXPECT_NEAR(u * u + v * v, 1.0, 1e-4) << i;  // on the ellipse centred at (5, 2)
    }
    const double area = Area(out);
    EXPECT_EQ(area > 0, c.direction == kTurnPositive);
    // Once round: the inscribed polygon's area, a little below the ellipse's.
    EXPECT_LE(std::fabs(area), M_PI * c.rx * c.ry);
    EXPECT_GT(std::fabs(area), 0.85 * M_PI * c.rx * c.ry);
  }
}

TEST(ShapeReplacement, DrillPointAtTheCentreOfEachContour) {
  const TContour store{Rec(11, 0, 0),  Rec(10, 10, 0), Rec(12, 10, 4, 3), Rec(10, 0, 0),
                       Rec(11, 50, 50),                                         // only a start
                       Rec(11, 20, 20), Rec(13, 99, 99, 99), Rec(10, 24, 30)};  // an open contour, an arc record
  TContour out;
  BuildDrillPoints(store, out);
  const float want[2][2] = {{5, 2}, {22, 25}};
  ASSERT_EQ(out.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].type, i % 2 == 0 ? 11 : 10) << i;
    EXPECT_EQ(float(out[i].x), want[i / 2][0]) << i;
    EXPECT_EQ(float(out[i].y), want[i / 2][1]) << i;
    EXPECT_EQ(float(out[i].z), 0.0f) << i;
  }
  BuildDrillPoints({Rec(11, 3, 3)}, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace shape_replacement_test
