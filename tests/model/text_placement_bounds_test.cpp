// The area a text placement covers: corners, and the arcs of a band.
#include "model/text_placement_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/math_constants.h"

namespace text_placement_bounds_test {

namespace {

// A band about (0, 0): arc 1 on r1 from a1 over s1, arc 2 on r2 back.
TTextPlacement Band(double r1, double a1, double s1, double r2) {
  a1 = float(a1);  // the angles as the record holds them
  s1 = float(s1);
  TTextPlacement p{};
  p.onCircle = 1;
  p.radius1 = float(r1), p.start1 = float(a1), p.sweep1 = float(s1);
  p.radius2 = float(r2), p.start2 = float(a1 + s1), p.sweep2 = float(-s1);
  const double pts[4][3] = {{r1, a1, 0}, {r1, a1 + s1, 0}, {r2, a1 + s1, 0}, {r2, a1, 0}};
  for (int i = 0; i < 4; ++i) {
    p.corners[i][0] = float(pts[i][0] * std::cos(pts[i][1]));
    p.corners[i][1] = float(pts[i][0] * std::sin(pts[i][1]));
  }
  return p;
}

TEST(TextPlacementBounds, ArcsWidenTheCornerBoxWhereTheyCrossAnAxis) {
  const struct {
    double r1, a1, s1, r2;
    double minX, minY, maxX, maxY;
  } cases[] = {
      // Below the centre, 1 rad wide: the outer arc reaches y = -25.
      {25, -kPi / 2 - 0.5, 1, 20, -25 * std::sin(0.5), -25, 25 * std::sin(0.5), -20 * std::cos(0.5)},
      // Clockwise over the top.
      {25, kPi / 2 + 0.5, -1, 20, -25 * std::sin(0.5), 20 * std::cos(0.5), 25 * std::sin(0.5), 25},
      // More than a turn: the whole circle.
      {25, 0.3, 7, 20, -25, -25, 25, 25},
      // A start angle of some turns counts as the same angle.
      {25, -kPi / 2 - 0.5 + 16 * kTwoPi, 1, 20, -25 * std::sin(0.5), -25, 25 * std::sin(0.5), -20 * std::cos(0.5)},
  };
  for (const auto& c : cases) {
    TTextPlacementBounds b;
    ASSERT_TRUE(GetTextPlacementBounds(Band(c.r1, c.a1, c.s1, c.r2), b)) << c.a1;
    EXPECT_NEAR(c.minX, b.minX, 2e-3) << c.a1;
    EXPECT_NEAR(c.minY, b.minY, 2e-3) << c.a1;
    EXPECT_NEAR(c.maxX, b.maxX, 2e-3) << c.a1;
    EXPECT_NEAR(c.maxY, b.maxY, 2e-3) << c.a1;
  }
  // A start far beyond whole steps of a double still ends, within the circle.
  TTextPlacementBounds b;
  ASSERT_TRUE(GetTextPlacementBounds(Band(25, 1e20, 1, 20), b));
  EXPECT_GE(b.minX, -25.001);
  EXPECT_LE(b.maxY, 25.001);
  EXPECT_LT(b.minY, b.maxY);
}

TEST(TextPlacementBounds, StraightBoxIsItsCornersAndNoNumberIsNoBox) {
  TTextPlacement p{};
  const float corners[4][2] = {{10, 20}, {40, 20}, {45, 25}, {15, 25}};
  std::memcpy(p.corners, corners, sizeof corners);
  p.radius1 = 1000;  // not on a circle: arcs are not looked at
  TTextPlacementBounds b;
  ASSERT_TRUE(GetTextPlacementBounds(p, b));
  EXPECT_EQ(10, b.minX);
  EXPECT_EQ(20, b.minY);
  EXPECT_EQ(45, b.maxX);
  EXPECT_EQ(25, b.maxY);
  p.corners[2][1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(GetTextPlacementBounds(p, b));
  TTextPlacement arc = Band(25, 0, 1, 20);
  arc.sweep2 = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(GetTextPlacementBounds(arc, b));
}

}  // namespace

}  // namespace text_placement_bounds_test
