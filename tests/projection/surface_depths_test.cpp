// The surfaces of the cylinder, cone and saddle units and the V-cutter
// placement against their formulas, computed here independently.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/projection_params.h"
#include "projection/surface_depths.h"
#include "projection/surface_units.h"
#include "tests/projection/surface_params.h"

namespace surface_depths_test {

namespace {

// A circle segment of height h on radius r at lateral distance d.
double Trough(double d, double h, double r) {
  if (d * d >= r * r) return 0;
  const double t = std::sqrt(r * r - d * d);
  return t > r - h ? t - (r - h) : 0;
}
double Bump(double d, double h, double r) {
  const double depth = d * d < r * r ? r - std::sqrt(r * r - d * d) : r;
  return std::min(depth, std::fabs(h));
}
double Segment(double d, double h, double r) { return h > 0 ? Trough(d, h, r) : Bump(d, h, r); }

TProjectionParams Cylinder(float position, float h, float r, uint8_t axis, float ball = 0) {
  TProjectionParams p{};
  projectiontest::SetCylinder(p, axis, position, r);
  p.RadiusHeight = h;
  p.BallRadius = ball;
  return p;
}

TEST(CylinderSurface, TroughAndBumpAgainstTheCircle) {
  struct TCase {
    float h, r;
    uint8_t axis;
    double x, y;
  } cases[] = {
      {4, 10, 1, 50, 40},      // trough on its axis line: H deep
      {4, 10, 1, 0, 43},       // inside the chord
      {4, 10, 1, 0, 47.9},     // near the chord's edge
      {4, 10, 1, 0, 55},       // beyond the chord: 0
      {4, 10, 1, 0, 60},       // beyond q
      {-3, 10, 1, 7, 44},      // bump inside
      {-3, 10, 1, 7, 40},      // bump on the axis line: 0
      {-3, 10, 1, 7, 49},      // bump capped at |H|
      {-3, 10, 1, 7, 70},      // beyond q: |H|
      {5, 8, 0, 43, 0},        // axis along Y: x is across
      {-2, 8, 0, 36, 99},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.h << " axis " << int(c.axis) << " at " << c.x << ", " << c.y);
    bool negative = false;
    const TCylinderSurface s = PrepareCylinderSurface(Cylinder(40, c.h, c.r, c.axis), false, negative);
    const double across = (c.axis == 1 ? c.y : c.x) - 40;
    EXPECT_NEAR(CylinderDepthAt(s, c.x, c.y), Segment(across, c.h, c.r), 1e-4);
    EXPECT_FALSE(negative);
  }
  // H = 0 is the bump variant capped at 0: a flat surface.
  bool negative = false;
  const TCylinderSurface flat = PrepareCylinderSurface(Cylinder(40, 0, 10, 1), false, negative);
  for (double y : {30.0, 40.0, 45.0, 100.0}) EXPECT_EQ(CylinderDepthAt(flat, 0, y), 0.0f) << y;
}

TEST(CylinderSurface, BallOffsetShrinksATroughAndGrowsABump) {
  bool negative = false;
  EXPECT_FLOAT_EQ(PrepareCylinderSurface(Cylinder(0, 3, 10, 1, 2), true, negative).q, 8);
  EXPECT_FLOAT_EQ(PrepareCylinderSurface(Cylinder(0, -3, 10, 1, 2), true, negative).q, 12);
  EXPECT_FLOAT_EQ(PrepareCylinderSurface(Cylinder(0, 3, 10, 1, 2), false, negative).q, 10);
  EXPECT_FALSE(negative);
  EXPECT_FLOAT_EQ(PrepareCylinderSurface(Cylinder(0, 3, 1, 1, 2), true, negative).q, 0);
  EXPECT_TRUE(negative) << "a ball larger than the trough radius";
}

TEST(CylinderSurface, KeyPictures) {
  EXPECT_STREQ(RadiusKeyPicture(Cylinder(0, -1, 5, 1)), "ProjBRadXE");
  EXPECT_STREQ(RadiusKeyPicture(Cylinder(0, 1, 5, 1)), "ProjBRadXV");
  EXPECT_STREQ(RadiusKeyPicture(Cylinder(0, 0, 5, 0)), "ProjBRadYE");
  EXPECT_STREQ(RadiusKeyPicture(Cylinder(0, 1, 5, 0)), "ProjBRadYV");
}

TEST(CylinderSurface, WrappingAcrossTheAxis) {
  const double pi = std::acos(-1.0);
  struct TCase {
    float s, expected;
  } cases[] = {
      {40, 40},                                       // on the axis line
      {45, float(40 + 10 * std::sin(0.5))},           // arc length 5 on radius 10
      {33, float(40 - 10 * std::sin(0.7))},
      {float(40 + 10 * pi / 2), 50},                  // a quarter of the circumference
      {80, 50},                                       // beyond: held at the edge line
      {-20, 30},
  };
  for (const TCase& c : cases) EXPECT_NEAR(WrapAcrossAxis(c.s, 40, 10), c.expected, 1e-4) << c.s;
}

TProjectionParams Cone(float h1, float h2, float r1, float r2, float ball = 0) {
  TProjectionParams p{};
  projectiontest::SetCone(p, h1, h2, r1, r2);
  p.BallRadius = ball;
  return p;
}

const TExtentsPair kLayout{{1, 0, 0}, {5, 100, 80}};

// The cone's section at the fraction f of the axis, and its depth.
double ConeDepth(const TProjectionParams& p, double x, double y) {
  const double f = x / 100.0, b = y - p.ConeAxisPosition;
  const double r = p.ConeRadius1 + (p.ConeRadius2 - p.ConeRadius1) * f;
  const double h = p.ConeHeight1 + (p.ConeHeight2 - p.ConeHeight1) * f;
  if (p.ConeHeight1 > 0) return Trough(b, h, r);
  const double dh = p.ConeHeight2 - p.ConeHeight1;
  const double lift = dh >= 0 ? dh * f : -dh * (1 - f);
  const double depth = b * b < r * r ? r - std::sqrt(r * r - b * b) + lift : r + lift;
  return std::min(depth, double(std::max(std::fabs(p.ConeHeight1), std::fabs(p.ConeHeight2))));
}

TEST(ConeSurface, DepthsAlongAndAcrossTheAxis) {
  const TProjectionParams cones[] = {Cone(6, 3, 20, 10), Cone(-3, -5, 20, 20), Cone(0, -4, 15, 25),
                                     Cone(4, 4, 12, 12)};
  for (const TProjectionParams& p : cones) {
    bool negative = false;
    TConeSurface c;
    ASSERT_TRUE(PrepareConeSurface(p, kLayout, false, c, negative));
    for (double x : {0.0, 25.0, 50.0, 99.0})
      for (double y : {40.0, 43.0, 48.0, 60.0, 0.0})
        EXPECT_NEAR(ConeDepthAt(c, x, y), ConeDepth(p, x, y), 1e-4)
            << "h1 " << p.ConeHeight1 << " h2 " << p.ConeHeight2 << " at " << x << ", " << y;
  }
}

TEST(ConeSurface, NamedCases) {
  bool negative = false;
  TConeSurface c;
  // -3 / -5: the crest lies 2 deep at the start, 0 at the end, 5 outside.
  ASSERT_TRUE(PrepareConeSurface(Cone(-3, -5, 20, 20), kLayout, false, c, negative));
  EXPECT_NEAR(ConeDepthAt(c, 0, 40), 2, 1e-5);
  EXPECT_NEAR(ConeDepthAt(c, 100, 40), 0, 1e-5);
  EXPECT_NEAR(ConeDepthAt(c, 50, 79), 5, 1e-5);
  // Equal ends: the same section all along.
  ASSERT_TRUE(PrepareConeSurface(Cone(4, 4, 12, 12), kLayout, false, c, negative));
  EXPECT_NEAR(ConeDepthAt(c, 0, 43), ConeDepthAt(c, 100, 43), 1e-5);
  EXPECT_NEAR(ConeDepthAt(c, 0, 40), 4, 1e-5) << "a trough is H deep on the axis at the start";
  // ConeHeight1 = 0 is the raised variant.
  ASSERT_TRUE(PrepareConeSurface(Cone(0, -4, 15, 15), kLayout, false, c, negative));
  EXPECT_GT(ConeDepthAt(c, 50, 79), 0) << "raised: the base lies deeper than the crest";
  // A ball larger than a trough radius: that end's radius is 0, and the caller warns once.
  ASSERT_TRUE(PrepareConeSurface(Cone(2, 1, 3, 1.5f, 5), kLayout, true, c, negative));
  EXPECT_TRUE(negative);
  EXPECT_EQ(c.r1, 0);
  EXPECT_EQ(c.r2, 0);
  EXPECT_EQ(ConeDepthAt(c, 0, 40), 0) << "the trough vanishes";
  EXPECT_STREQ(ConeKeyPicture(Cone(1, 1, 5, 5)), "ProjBKegXV");
  EXPECT_STREQ(ConeKeyPicture(Cone(0, -1, 5, 5)), "ProjBKegXE");
}

TEST(ConeSurface, ALayoutWithoutLengthAlongTheAxisIsRefused) {
  bool negative = false;
  TConeSurface c;
  const TExtentsPair flat{{1, 20, 0}, {5, 20, 80}};
  EXPECT_FALSE(PrepareConeSurface(Cone(3, 3, 10, 10), flat, false, c, negative));
  TProjectionParams alongY = Cone(3, 3, 10, 10);
  alongY.ConeAxis = 0;
  EXPECT_TRUE(PrepareConeSurface(alongY, flat, false, c, negative)) << "along Y it has 80 mm";
}

TProjectionParams Saddle(float h1, float h2, float r1 = 20, float r2 = 30) {
  TProjectionParams p{};
  projectiontest::SetSaddle(p, h1, h2, r1, r2);
  return p;
}

TEST(SaddleSurface, TheTwoCylindersAdd) {
  const TProjectionParams saddles[] = {Saddle(5, 6), Saddle(5, -6), Saddle(-4, 6), Saddle(-4, -3), Saddle(5, 0)};
  for (const TProjectionParams& p : saddles) {
    bool negative = false;
    const TSaddleSurface s = PrepareSaddleSurface(p, false, negative);
    for (double x : {50.0, 55.0, 70.0, 99.0})
      for (double y : {40.0, 47.0, 58.0})
        EXPECT_NEAR(SaddleDepthAt(s, x, y), Segment(y - 40, p.SaddleHeight1, 20) + Segment(x - 50, p.SaddleHeight2, 30),
                    1e-4)
            << p.SaddleHeight1 << " " << p.SaddleHeight2 << " at " << x << ", " << y;
  }
  // Two troughs are deepest where the axes cross.
  bool negative = false;
  const TSaddleSurface two = PrepareSaddleSurface(Saddle(5, 6), false, negative);
  EXPECT_NEAR(SaddleDepthAt(two, 50, 40), 11, 1e-5);
  const struct {
    float h1, h2;
    const char* picture;
  } pictures[] = {{-1, -1, "ProjBSattelEE"}, {1, -1, "ProjBSattelEV"}, {-1, 0, "ProjBSattelVE"},
                  {1, 1, "ProjBSattelVV"}};
  for (const auto& c : pictures) EXPECT_STREQ(SaddleKeyPicture(Saddle(c.h1, c.h2)), c.picture);
}

// The V-cutter's depth from the two groove edges, as its flanks meet them.
TEST(VCutter, DepthIsTheMeanOfTheGrooveEdgesWithTheLateralMove) {
  const double angle = 30, tip = 0.1, plunge = 0.5;
  const double t = std::tan(angle * std::acos(-1.0) / 180);
  const float radius = 20, height = 5, position = 40;
  const TToolShapeCylinder cyl = MakeToolShapeCylinder(radius, height, true, position, float(plunge));
  const double w = radius + 0.35 * plunge, b = w - height;
  EXPECT_NEAR(cyl.w, w, 1e-5);
  EXPECT_NEAR(cyl.b, b, 1e-5);
  const TToolShapeTool tool = MakeToolShapeTool(float(angle), float(tip));
  for (double c : {33.0, 37.5, 44.0, 50.0}) {
    SCOPED_TRACE(c);
    const double z = plunge;
    const double a = std::fabs(position - c), d = z * t + tip;
    const double e = a + d < w ? std::sqrt(w * w - (a + d) * (a + d)) - b : -b;
    const double f = a - d < w ? std::sqrt(w * w - (a - d) * (a - d)) - b : -b;
    const double expected = z + (e + f) / 2;
    const double u = position - a;
    const double apex = u + t * (f - e) / 2;  // across the axis on the low side
    const double moved = c <= position ? apex : position + std::fabs(position - apex);
    float lateral = float(c);
    const float depth = ToolShapeDepth(cyl, tool, lateral, float(z));
    EXPECT_NEAR(depth, expected, 1e-4);
    EXPECT_NEAR(lateral, moved, 1e-4);
  }
  // A point beyond W keeps its depth and position.
  float far = 80;
  EXPECT_EQ(ToolShapeDepth(cyl, tool, far, 0.5f), 0.5f);
  EXPECT_EQ(far, 80);
  // A crest: the raised depth, capped at |H|, plus z; the point stays.
  const TToolShapeCylinder crest = MakeToolShapeCylinder(radius, -3, false, position, float(plunge));
  float x = 45;
  EXPECT_NEAR(ToolShapeDepth(crest, tool, x, 0.5f), Bump(5, -3, radius) + 0.5, 1e-5);
  EXPECT_EQ(x, 45);
}

}  // namespace

}  // namespace surface_depths_test
