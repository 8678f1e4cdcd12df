// Arcs, circles and curves to points: point counts by the points-per-radian
// rule, halves rounded to even, the buffer limit, constructions from points,
// Bezier and B-spline sampling and the curve pieces of font strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "model/arcs_to_points.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "cad/geometry_test_support.h"
#include "support/arc_sampler_settings.h"

namespace arcs_to_points_test {

using geomtest::Rec;

namespace {


// The arc settings of the examples: R = 20, maximum 80, minimum 12/pi.
class ArcSettings : public ::testing::Test {
 protected:
  void SetUp() override { arcs_.Set(20, kStartArcPointsPerRadian, 80.0f); }
  void TearDown() override { arcs_.Restore(); }
  TArcSamplerSettings arcs_;
};

struct TArcCase {
  float radius, sweep;
  uint16_t resolution;
  int points;
  const char* what;
};

TEST_F(ArcSettings, PointCountsByTheRule) {
  const TArcCase cases[] = {
      {10, float(kPi / 2), 20, 79, "f = 50, n = 78.54"},
      {300, float(kPi / 2), 20, 250, "f above the maximum, summed radii above 500: 159"},
      {200, float(kPi / 2), 20, 126, "f above the maximum: 80"},
      {4, 0.5f, 5, 2, "n = 2.5 rounds to 2 (halves to even)"},
      {4, 0.875f, 4, 4, "n = 3.5 rounds to 4 (halves to even)"},
      {4, 0.35f, 5, 2, "1.5 < n = 1.75 <= 2: one middle point"},
      {0.1f, 0.2f, 20, 1, "f raised to 12/pi, n = 0.76: the end point alone"},
  };
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  for (const TArcCase& c : cases) {
    ArcResolutionWord = c.resolution;
    uint16_t count = 0;
    ApproximateArcToPoints(buffer.data(), count, c.radius, 0, 0, c.radius, c.radius, 0, c.sweep);
    EXPECT_EQ(count, c.points) << c.what;
    // The end point is last and exactly on the arc.
    EXPECT_NEAR(buffer[count - 1].x, c.radius * std::cos(c.sweep), 1e-4) << c.what;
    EXPECT_NEAR(buffer[count - 1].y, c.radius * std::sin(c.sweep), 1e-4) << c.what;
  }
}

TEST_F(ArcSettings, NegativeSweepRunsClockwiseAndKeepsZ) {
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  int32_t count = 0;
  SampleEllipticArc(buffer.data(), count, 10, 0, -2.5f, 10, 10, 0, float(-kPi));
  ASSERT_GT(count, 2);
  double previous = 0;
  for (int i = 0; i < count; ++i) {
    const double angle = std::atan2(buffer[size_t(i)].y, buffer[size_t(i)].x);
    const double unwrapped = angle > 0.1 ? angle - 2 * kPi : angle;
    EXPECT_LT(unwrapped, previous) << i;
    previous = unwrapped;
    EXPECT_EQ(buffer[size_t(i)].type, kRecLinePoint);
    EXPECT_EQ(float(buffer[size_t(i)].z), -2.5f);
  }
  EXPECT_NEAR(buffer[size_t(count - 1)].x, -10, 1e-4);
}

TEST_F(ArcSettings, NeverMoreThanTheBufferHolds) {
  // An exactly sized buffer: the sanitizer catches any write beyond it.
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  int32_t count = 0;
  ApproximateArcToPointsPrecise(buffer.data(), count, 1000, 0, 0, 1000, 1000, 0, 100.0);
  EXPECT_EQ(count, kMaxSampledPoints);
  // The sweep of 100 radians would take more points than the buffer holds:
  // the last point is still the arc's end, and no piece is longer than the
  // coarser rate gives.
  const double cx = 1000 - 1000 * std::cos(0.0), cy = 0 - 1000 * std::sin(0.0);
  EXPECT_NEAR(buffer[size_t(count - 1)].x, cx + 1000 * std::cos(100.0), 1e-2);
  EXPECT_NEAR(buffer[size_t(count - 1)].y, cy + 1000 * std::sin(100.0), 1e-2);
  const double piece = 2.0 * 1000 * std::sin(100.0 / kMaxSampledPoints / 2.0);
  for (int i = 1; i < count; ++i)
    EXPECT_NEAR(std::hypot(buffer[size_t(i)].x - buffer[size_t(i - 1)].x, buffer[size_t(i)].y - buffer[size_t(i - 1)].y),
                piece, 1e-2)
        << i;
  uint16_t bezierCount = kMaxSampledPoints;
  const TVectorRecord control[3] = {Rec(10, 0, 0), Rec(10, 1, 1), Rec(10, 2, 0)};
  SampleQuadraticBezierPoints(control, buffer.data(), bezierCount, 50);
  EXPECT_EQ(bezierCount, kMaxSampledPoints);
}

TEST_F(ArcSettings, GuardedAgainstNonFiniteInput) {
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  uint16_t count = 7;
  ApproximateArcToPoints(buffer.data(), count, 0, 0, 0, std::nanf(""), 1, 0, 1);
  EXPECT_EQ(count, 0);
  ApproximateArcToPoints(buffer.data(), count, 0, 0, 0, 1, 1, 0, INFINITY);
  EXPECT_EQ(count, 0);
}

TEST_F(ArcSettings, SpacedPointsDropNeighboursWithinOneHundredth) {
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  uint16_t count = 0;
  ApproximateArcToSpacedPoints(buffer.data(), count, 0.01f, 0, 0, 0.01f, 0.01f, 0, 0.5f);
  EXPECT_EQ(count, 1);
  ApproximateArcToSpacedPoints(buffer.data(), count, 10, 0, 0, 10, 10, 0, 0.2f);
  EXPECT_GE(count, 10);  // at least ten points on a larger arc
}

TEST_F(ArcSettings, EllipseInBoxIsClosedCounterClockwise) {
  REQUIRE_CLIPPER();
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  uint16_t count = 0;
  TExtentsPair box{{1, 0, 0}, {5, 20, 10}};
  ApproximateEllipseInBox(box, buffer.data(), count);
  ASSERT_GT(count, 4);
  EXPECT_EQ(buffer[0].type, kRecContourStart);
  EXPECT_EQ(float(buffer[count - 1u].x), float(buffer[0].x));
  EXPECT_EQ(float(buffer[count - 1u].y), float(buffer[0].y));
  for (int i = 0; i < count; ++i) {
    const double u = (buffer[size_t(i)].x - 10) / 10, v = (buffer[size_t(i)].y - 5) / 5;
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-5);
  }
#ifdef TORV_HAVE_CLIPPER
  std::vector<TVectorRecord> contour(buffer.begin(), buffer.begin() + count);
  EXPECT_TRUE(geomtest::ClipperCounterClockwise(contour));
  EXPECT_NEAR(geomtest::ClipperArea(contour), kPi * 10 * 5, 0.5);  // inscribed polygon, slightly smaller
#endif
}

TEST(CircleThroughPoints, LinesAndTheRaisedFirstPoint) {
  TVectorRecord circle{};
  ComputeCircleThroughPoints(Rec(10, 0, 0), Rec(10, 1, 1), Rec(10, 2, 2), circle);
  EXPECT_EQ(circle.type, 0);
  EXPECT_EQ(float(circle.z), 9999.999f);
  ComputeCircleThroughPoints(Rec(10, 0, 0), Rec(10, 1, 0), Rec(10, 2, 0), circle);
  EXPECT_EQ(circle.type, kRecLinePoint);
  EXPECT_NEAR(circle.x, 1.5, 1e-4);
  EXPECT_NEAR(circle.y, 1000.0005, 1e-3);
  EXPECT_NEAR(circle.z, 1000.0, 0.01);
  TVectorRecord p1 = Rec(10, 0, 0);
  double sweep = 1, start = 1, radius = 0;
  ComputeArcThroughThreePoints(p1, Rec(10, 1, 1), Rec(10, 3, 3), sweep, start, radius);
  EXPECT_EQ(sweep, 0.0);
  EXPECT_FLOAT_EQ(float(radius), 9999.999f);
}

// Random triangles: the centre is as far from all three points, and the arc
// through them sweeps through the middle point.
TEST(CircleThroughPoints, RandomTrianglesInvariant) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  for (int round = 0; round < 300; ++round) {
    const TVectorRecord a = Rec(10, float(coordinate(random)), float(coordinate(random)));
    const TVectorRecord b = Rec(10, float(coordinate(random)), float(coordinate(random)));
    const TVectorRecord c = Rec(10, float(coordinate(random)), float(coordinate(random)));
    const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    if (std::fabs(cross) < 1.0) continue;
    TVectorRecord circle{};
    ComputeCircleThroughPoints(a, b, c, circle);
    ASSERT_EQ(circle.type, kRecLinePoint);
    for (const TVectorRecord& p : {a, b, c})
      EXPECT_NEAR(std::hypot(double(p.x) - circle.x, double(p.y) - circle.y), circle.z, 1e-3 * (1 + circle.z));
    TVectorRecord start = a;
    double sweep, angle, radius;
    ComputeArcThroughThreePoints(start, b, c, sweep, angle, radius);
    if (radius > 99999) continue;
    EXPECT_EQ(sweep > 0, cross > 0) << round;
    // b lies on the swept part: its angle from the start, taken in the sweep's
    // sense, is below the sweep.
    double toB = std::atan2(double(b.y) - circle.y, double(b.x) - circle.x) - angle;
    if (sweep > 0) toB = std::fmod(toB + 4 * kPi, 2 * kPi);
    else toB = -std::fmod(-toB + 4 * kPi, 2 * kPi);
    EXPECT_LT(std::fabs(toB), std::fabs(sweep) + 1e-3) << round;
  }
}

TEST(ShortArc, FullCircleAndHalfCircle) {
  double sweep, start, radius;
  ComputeShortArcSweep(Rec(10, 10, 0), Rec(10, 10, 0), Rec(10, 0, 0), sweep, start, radius);
  EXPECT_DOUBLE_EQ(sweep, 2 * kPi);
  EXPECT_DOUBLE_EQ(radius, 10.0);
  ComputeShortArcSweep(Rec(10, 10, 0), Rec(10, -10, 0), Rec(10, 0, 0), sweep, start, radius);
  EXPECT_NEAR(sweep, kPi, 1e-9);
  ComputeShortArcSweep(Rec(10, 10, 0), Rec(10, 0, -10), Rec(10, 0, 0), sweep, start, radius);
  EXPECT_NEAR(sweep, -kPi / 2, 1e-6);
  EXPECT_NEAR(ComputePointAngleOnCircle(0, -1, 0, 0, 1), 1.5 * kPi, 1e-9);
  EXPECT_EQ(ComputePointAngleOnCircle(1, 1, 0, 0, 0), 0.0);  // no circle: no NaN
}

TEST(Overshoot, OneDegreeBeyondAndAtLeastTheGap) {
  TVectorRecord out{};
  // Quarter circle of radius 100 about the origin, counter-clockwise.
  const double h = 100 / std::sqrt(2.0);
  ComputeArcOvershootPoint(Rec(10, 100, 0), Rec(10, float(h), float(h)), Rec(10, 0, 100), out, false);
  EXPECT_NEAR(std::atan2(out.y, out.x), kPi / 2 + kPi / 180, 1e-4);
  ComputeArcOvershootPoint(Rec(10, 100, 0), Rec(10, float(h), float(h)), Rec(10, 0, 100), out, true);
  EXPECT_NEAR(std::atan2(out.y, out.x), -kPi / 180, 1e-4);
  // On a tiny arc one degree is less than 0.02: the gap is enforced.
  const double s = 0.1 / std::sqrt(2.0);
  ComputeArcOvershootPoint(Rec(10, 0.1f, 0), Rec(10, float(s), float(s)), Rec(10, 0, 0.1f), out, false);
  EXPECT_NEAR(std::max(std::fabs(out.x - 0.0), std::fabs(out.y - 0.1)), 0.02, 1e-6);
}

TEST(Overshoot, StaysOnTheLineThroughPointsOfEqualHeight) {
  // The circle is found through p1 raised by 0.001; the points beyond the
  // ends must still lie on the line.
  const struct { TVectorRecord p1, p2, p3; bool before; double x, y; } cases[] = {
      {Rec(10, 10, 10), Rec(10, 30, 10), Rec(10, 50, 10), true, 9.98, 10},
      {Rec(10, 10, 10), Rec(10, 30, 10), Rec(10, 50, 10), false, 50.02, 10},
      {Rec(10, 0, 5), Rec(10, 20, 5), Rec(10, 40, 5), true, -0.02, 5},
  };
  for (const auto& c : cases) {
    TVectorRecord out{};
    ComputeArcOvershootPoint(c.p1, c.p2, c.p3, out, c.before);
    SCOPED_TRACE(testing::Message() << float(c.p1.x) << " " << c.before);
    EXPECT_NEAR(out.x, c.x, 1e-5);
    EXPECT_NEAR(out.y, c.y, 1e-6);
  }
}

TEST(Bezier, EndsOnLastControlPointAndNothingForNoPoints) {
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  const TVectorRecord cubic[4] = {Rec(10, 0, 0), Rec(10, 0, 1), Rec(10, 1, 1), Rec(10, 1, 0)};
  uint16_t count = 0;
  SampleCubicBezierPoints(cubic, buffer.data(), count, 0);
  EXPECT_EQ(count, 0);
  SampleCubicBezierPoints(cubic, buffer.data(), count, 4);
  ASSERT_EQ(count, 4);
  EXPECT_FLOAT_EQ(buffer[1].y, 0.75f);  // t = 1/2
  EXPECT_FLOAT_EQ(buffer[3].x, 1.0f);
  EXPECT_FLOAT_EQ(buffer[3].y, 0.0f);
  const TVectorRecord quad3d[3] = {Rec(12, 0, 0, 0), Rec(12, 1, 1, 2), Rec(12, 2, 0, 4)};
  count = 0;
  SampleQuadraticBezierPoints3D(quad3d, buffer.data(), count, 2);
  EXPECT_EQ(buffer[0].type, kRec3DPoint);
  EXPECT_FLOAT_EQ(buffer[0].z, 2.0f);
  const TVectorRecord quartic[5] = {Rec(10, 0, 0), Rec(10, 1, 0), Rec(10, 2, 0), Rec(10, 3, 0), Rec(10, 4, 0)};
  count = 0;
  SampleQuarticBezierPoints(quartic, buffer.data(), count, 4);
  EXPECT_FLOAT_EQ(buffer[1].x, 2.0f);
}

TEST(Spline, KindFourEndsOnLastControlPointAndMatchesTheClampedSpline) {
  TCurveBuilder builder;
  for (int order = 3; order <= 6; ++order) {
    InitSplineBuilder(builder, order, 5);
    std::vector<TVectorRecord> control;
    for (int i = 0; i < order + 2; ++i) control.push_back(Rec(10, float(i * 3), float((i * 7) % 5)));
    std::copy(control.begin(), control.end(), builder.control);
    builder.kind = 4;
    EvaluateSplineSpans(builder);
    ASSERT_EQ(builder.splineCount, 15);
    EXPECT_NEAR(builder.splineOutput[14].x, control.back().x, 1e-4) << order;
    EXPECT_NEAR(builder.splineOutput[14].y, control.back().y, 1e-4) << order;
    EXPECT_GT(std::hypot(builder.splineOutput[0].x - control[0].x, builder.splineOutput[0].y - control[0].y), 0.01);
    // The textbook clamped B-spline gives the same points.
    std::vector<TVectorRecord> reference(kMaxSampledPoints);
    int16_t count = 0;
    EvaluateClampedSpline(control.data(), order + 2, order, 5, reference.data(), count);
    ASSERT_EQ(count, 15);
    for (int i = 0; i < 15; ++i) {
      EXPECT_NEAR(builder.splineOutput[i].x, reference[size_t(i)].x, 1e-3) << order << " " << i;
      EXPECT_NEAR(builder.splineOutput[i].y, reference[size_t(i)].y, 1e-3) << order << " " << i;
    }
  }
}

TEST(Spline, SlidingWindowStates) {
  TCurveBuilder builder;
  InitSplineBuilder(builder, 3, 5);
  const int16_t expected[] = {1, 2, 254, 255, 255};
  for (int i = 0; i < 5; ++i) {
    AddSplineWindowPoint(Rec(10, float(i), 0), builder);
    EXPECT_EQ(builder.windowCount, expected[i]) << i;
  }
  EXPECT_EQ(builder.splineCount, 5);  // kind 1: one span
  EXPECT_EQ(float(builder.control[4].x), 4.0f);
}

TEST(CurvePiece, StrokesOfEveryLength) {
  TCurveBuilder builder;
  InitSplineBuilder(builder, 3, 4);
  const TVectorRecord current = Rec(10, 0, 0), end = Rec(10, 20, 0);
  FinishCurvePiece(builder, current, end);  // no control point
  ASSERT_EQ(builder.pieceCount, 1);
  EXPECT_FLOAT_EQ(builder.pieceOutput[0].x, 20.0f);
  for (int controls = 1; controls <= 12; ++controls) {
    for (int i = 0; i < controls; ++i) AddCurveListPoint(builder, Rec(10, float(2 + i), float(5 + (i % 3))));
    FinishCurvePiece(builder, current, end);
    ASSERT_GT(builder.pieceCount, 0) << controls;  // seven and more no longer vanish
    EXPECT_NEAR(builder.pieceOutput[builder.pieceCount - 1].x, 20.0f, 1e-3) << controls;
    EXPECT_NEAR(builder.pieceOutput[builder.pieceCount - 1].y, 0.0f, 1e-3) << controls;
    EXPECT_EQ(builder.listLength, 1);
  }
}

TEST(CellPlane, ChangesOfALinearValue) {
  // v = 2x + 3y sampled at three points; the cell (0,0)-(1,1).
  auto v = [](float x, float y) { return 2 * x + 3 * y; };
  const TVectorRecord p1 = Rec(10, 0, 0), p2 = Rec(10, 4, 1), p3 = Rec(10, 1, 5);
  TExtentsPair cell{{1, 0, 0}, {5, 1, 1}};
  float dx = 0, dy = 0;
  ASSERT_TRUE(InterpolateTriangleAcrossCell(p1, v(0, 0), p2, v(4, 1), p3, v(1, 5), cell, dx, dy));
  EXPECT_NEAR(dx, 2.0f, 1e-3);
  EXPECT_NEAR(dy, 3.0f, 1e-3);
  EXPECT_FALSE(InterpolateTriangleAcrossCell(p1, 0, Rec(10, 1, 1), 0, Rec(10, 2, 2), 0, cell, dx, dy));
}

}  // namespace

namespace {

// The window's spans join into one curve that starts at the first point,
// runs forward only and ends at the last one after the flush.
TEST(Spline, WindowSpansJoinWithoutStepsBack) {
  for (int order : {2, 3, 4}) {
    TCurveBuilder builder;
    InitSplineBuilder(builder, order, 5);
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
      AddSplineWindowPoint(Rec(10, float(10 + i), 3.0f), builder);
      if (builder.windowCount == 255)
        for (int k = 0; k < builder.splineCount; ++k) xs.push_back(float(builder.splineOutput[k].x));
    }
    FlushSplineWindow(builder);
    for (int k = 0; k < builder.splineCount; ++k) xs.push_back(float(builder.splineOutput[k].x));
    ASSERT_GE(xs.size(), size_t(11 * 5)) << order;  // at least a span between each two points
    EXPECT_NEAR(xs.front(), 10.0f, 0.1f) << order;
    EXPECT_FLOAT_EQ(xs.back(), 21.0f) << order;
    for (size_t k = 1; k < xs.size(); ++k) EXPECT_GT(xs[k], xs[k - 1]) << order << " at " << k;
  }
}

TEST(RadiusToleranceFactor, ByWholePartOfTheRadius) {
  const struct {
    float radius;
    float factor;
  } cases[] = {{0.0f, 1.2f},    {4.99f, 1.2f},   {5.0f, 1.5f},    {49.9f, 1.5f},   {50.0f, 2.0f},
               {249.99f, 2.0f}, {250.0f, 4.0f},  {999.9f, 4.0f},  {1000.0f, 6.0f}, {4999.9f, 6.0f},
               {5000.0f, 8.0f}, {1e30f, 8.0f},   {-0.5f, 8.0f},   {-3.0f, 8.0f},   {NAN, 8.0f}};
  for (const auto& c : cases) EXPECT_EQ(RadiusToleranceFactor(c.radius), c.factor) << c.radius;
}

// Arcs cut to a chord height: every point on the circle, the end point
// last, equal pieces whose chords lie within the height of the arc (only
// the cap of 1000 pieces may leave it), in the sweep's sense; nothing for
// an arc without length or an input that is not a number. Fixed cases and
// seeded random arcs.
TEST(ChordPoints, PiecesStayWithinTheChordHeight) {
  struct TArc {
    double x0, y0, r, a0, sweep, height;
  };
  std::vector<TArc> arcs = {
      {30, 20, 10, 0, 2 * kPi, 0.005},       // a whole circle from its end
      {10, 20, 10, kPi, -kPi / 2, 0.005},     // a quarter clockwise
      {0, 0, 0.002, 0.3, 1.0, 0.005},         // a radius below the height
      {5, 5, 50000, 1.0, 1.5, 0.001},         // more pieces than the cap
      {-1, 2, 3, -4, 0.0001, 0.005},          // shorter than one piece
  };
  std::mt19937 random(114);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200; ++i)
    arcs.push_back({unit(random) * 200 - 100, unit(random) * 200 - 100, 0.01 + unit(random) * 300,
                    unit(random) * 8 - 4, (unit(random) * 4 - 2) * kPi, 0.001 + unit(random) * 0.05});
  for (const TArc& a : arcs) {
    SCOPED_TRACE(::testing::Message() << "r " << a.r << " a0 " << a.a0 << " sweep " << a.sweep << " h " << a.height);
    std::vector<TVectorRecord> buffer(kMaxSampledPoints + 1);
    int32_t count = -1;
    ApproximateArcToChordPoints(buffer.data(), count, a.x0, a.y0, 7.0f, a.r, a.a0, a.sweep, a.height);
    ASSERT_GE(count, 1);
    ASSERT_LE(count, kMaxSampledPoints);
    const double cx = a.x0 - a.r * std::cos(a.a0), cy = a.y0 - a.r * std::sin(a.a0);
    const double piece = a.sweep / count;
    const bool capped = count == kMaxSampledPoints;
    double lastX = a.x0, lastY = a.y0;
    for (int32_t k = 0; k < count; ++k) {
      const TVectorRecord& p = buffer[size_t(k)];
      EXPECT_EQ(p.type, 10);
      EXPECT_EQ(p.z, 7.0f);
      const double tolerance = 1e-5 * (1.0 + a.r + std::fabs(cx) + std::fabs(cy));
      EXPECT_NEAR(p.x, cx + a.r * std::cos(a.a0 + piece * (k + 1)), tolerance) << "point " << k;
      EXPECT_NEAR(p.y, cy + a.r * std::sin(a.a0 + piece * (k + 1)), tolerance) << "point " << k;
      // The chord's middle lies inside the arc by at most the height.
      const double inside = a.r - std::hypot((lastX + p.x) / 2 - cx, (lastY + p.y) / 2 - cy);
      if (!capped) {
        EXPECT_LE(inside, a.height + tolerance) << "chord " << k;
      }
      lastX = p.x;
      lastY = p.y;
    }
    // Not more pieces than the height asks: one fewer would leave it (a
    // radius below the height is cut in quarter turns).
    if (count > 1 && !capped && a.r > a.height) {
      const double wider = std::fabs(a.sweep) / (count - 1);
      EXPECT_GT(a.r * (1 - std::cos(wider / 2)), a.height * 0.999);
    }
  }
  std::vector<TVectorRecord> buffer(kMaxSampledPoints);
  for (const TArc& bad : {TArc{0, 0, 5, 0, 0, 0.005}, TArc{0, 0, 0, 0, 1, 0.005}, TArc{0, 0, -5, 0, 1, 0.005},
                          TArc{0, 0, NAN, 0, 1, 0.005}, TArc{0, 0, 5, INFINITY, 1, 0.005},
                          TArc{0, 0, 5, 0, NAN, 0.005}, TArc{0, 0, 5, 0, 1, 0}, TArc{0, 0, 5, 0, 1, NAN}}) {
    int32_t count = -1;
    ApproximateArcToChordPoints(buffer.data(), count, bad.x0, bad.y0, 0.0f, bad.r, bad.a0, bad.sweep, bad.height);
    EXPECT_EQ(count, 0) << "r " << bad.r << " a0 " << bad.a0 << " sweep " << bad.sweep << " h " << bad.height;
  }
}

}  // namespace

}  // namespace arcs_to_points_test
