// The profile offset for a ball tool, the ball compensation of a grid and
// the small geometry aids of the projection panels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "projection/projection_panels.h"
#include "projection/projection_services.h"
#include "frame/messages.h"
#include "tests/ui/ui_screen.h"
#include "view/view_transform.h"

namespace projection_geometry_test {

namespace {

struct TXY {
  float x, y;
};

int32_t LoadBuffer(const std::vector<TXY>& points) {
  for (size_t i = 0; i < points.size(); ++i)
    ProjectionVectorBuffer[i] = TVectorRecord{uint8_t(i == 0 ? 11 : 10), points[i].x, points[i].y, 0};
  return int32_t(points.size());
}

std::vector<TXY> Buffer(int32_t count) {
  std::vector<TXY> out;
  for (int32_t i = 0; i < count; ++i) out.push_back({ProjectionVectorBuffer[i].x, ProjectionVectorBuffer[i].y});
  return out;
}

// A straight profile of one segment is moved by the offset along its left
// normal (a ball cuts it with its surface, not one radius deep); a single
// record, or two at one place, have no direction and stay.
TEST(OffsetProfileForBall, OneSegmentIsMovedAlongItsNormalAndASinglePointStays) {
  int32_t count = LoadBuffer({{0, 0}, {5, 1}});
  TExtentsPair e{};
  OffsetProfileForBall(count, e, 1.0f);
  ASSERT_EQ(count, 2);
  const float nx = -1 / std::sqrt(26.0f), ny = 5 / std::sqrt(26.0f);
  EXPECT_NEAR(ProjectionVectorBuffer[0].x, nx, 1e-6);
  EXPECT_NEAR(ProjectionVectorBuffer[0].y, ny, 1e-6);
  EXPECT_NEAR(ProjectionVectorBuffer[1].x, 5 + nx, 1e-6);
  EXPECT_NEAR(ProjectionVectorBuffer[1].y, 1 + ny, 1e-6);
  EXPECT_NEAR(e.minCorner.x, nx, 1e-6);
  EXPECT_NEAR(e.maxCorner.y, 1 + ny, 1e-6);
  // A trough offsets downwards.
  count = LoadBuffer({{0, 2}, {4, 2}});
  OffsetProfileForBall(count, e, -0.5f);
  ASSERT_EQ(count, 2);
  EXPECT_FLOAT_EQ(ProjectionVectorBuffer[0].y, 1.5f);
  EXPECT_FLOAT_EQ(ProjectionVectorBuffer[1].y, 1.5f);
  for (const std::vector<TXY>& still : {std::vector<TXY>{{3, 4}}, std::vector<TXY>{{3, 4}, {3, 4}}}) {
    count = LoadBuffer(still);
    const int32_t before = count;
    OffsetProfileForBall(count, e, 1.0f);
    EXPECT_EQ(count, before);
    EXPECT_FLOAT_EQ(ProjectionVectorBuffer[0].x, 3);
    EXPECT_FLOAT_EQ(ProjectionVectorBuffer[0].y, 4);
  }
}

TEST(OffsetProfileForBall, ARightAngledPeakIsCappedByTwoPointsAtPeakHeightPlusTheOffset) {
  int32_t count = LoadBuffer({{0, 0}, {1, 1}, {2, 0}});
  TExtentsPair e{};
  OffsetProfileForBall(count, e, 1.0f);
  const std::vector<TXY> p = Buffer(count);
  ASSERT_EQ(count, 4);
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(p[0].x, -s, 1e-5);  // the first point moved along the first segment's left normal
  EXPECT_NEAR(p[0].y, s, 1e-5);
  EXPECT_NEAR(p[1].x, 2 - std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(p[1].y, 2, 1e-5);
  EXPECT_NEAR(p[2].x, std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(p[2].y, 2, 1e-5);
  EXPECT_NEAR(p[3].x, 2 + s, 1e-5);
  EXPECT_NEAR(p[3].y, s, 1e-5);
  EXPECT_NEAR(e.minCorner.x, -s, 1e-5);
  EXPECT_NEAR(e.maxCorner.y, 2, 1e-5);
  EXPECT_EQ(ProjectionVectorBuffer[0].type, 11) << "type bytes stay";
}

TEST(OffsetProfileForBall, AValleyGetsTheBallCentreAsItsCornerPoint) {
  // A V with walls of slope 4: the ball of radius 1 touches both walls with
  // its centre sqrt(17) above the bottom.
  int32_t count = LoadBuffer({{0, 4}, {1, 0}, {2, 4}});
  TExtentsPair e{};
  OffsetProfileForBall(count, e, 1.0f);
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(ProjectionVectorBuffer[1].x, 1, 1e-5);
  EXPECT_NEAR(ProjectionVectorBuffer[1].y, std::sqrt(17.0f), 1e-4);
}

TEST(OffsetProfileForBall, APointLeftOfAndAboveItsPredecessorCutsTheFoldBack) {
  uitest::TScreen screen("key Enter\nkey Enter\n");  // the failed corners are reported
  // A slot narrower than the ball: the wall's corner point lies left of and
  // above the point before it, which goes.
  int32_t count = LoadBuffer({{0, 2}, {2, 2}, {2.2f, 0}, {2.4f, 2}, {5, 2}});
  TExtentsPair e{};
  OffsetProfileForBall(count, e, 1.0f);
  const std::vector<TXY> p = Buffer(count);
  ASSERT_EQ(count, 4);
  EXPECT_NEAR(p[0].x, 0, 1e-4);
  EXPECT_NEAR(p[1].x, 2.2, 1e-3);
  EXPECT_NEAR(p[1].y, 10.05, 1e-2);
  EXPECT_NEAR(p[2].x, 1.495, 1e-3);
  EXPECT_NEAR(p[3].x, 5, 1e-4);
}

TEST(OffsetProfileForBall, DuplicatePointsAndLeadingStartsAreCompactedFirst) {
  int32_t count = LoadBuffer({{9, 9}, {0, 0}, {0, 0}, {10, 0}, {20, 0}});
  ProjectionVectorBuffer[1].type = 11;  // two starts: only the last stays
  TExtentsPair e{};
  OffsetProfileForBall(count, e, 2.0f);
  const std::vector<TXY> p = Buffer(count);
  ASSERT_EQ(count, 3);
  for (const TXY& q : p) EXPECT_NEAR(q.y, 2, 1e-5);
  EXPECT_NEAR(p.front().x, 0, 1e-5);
  EXPECT_NEAR(p.back().x, 20, 1e-5);
}

TEST(OffsetProfileForBall, ACurveThatWouldNotFitTheBufferIsRefused) {
  // 2500 right-angled peaks give two points each: more than the buffer holds.
  std::vector<TXY> zigzag;
  for (int i = 0; i < kProjectionBufferRecords; ++i) zigzag.push_back({float(i), float(i % 2)});
  int32_t count = LoadBuffer(zigzag);
  const std::vector<TXY> before = Buffer(count);
  TExtentsPair e{};
  uitest::TScreen screen("key Enter\n");
  OffsetProfileForBall(count, e, 1.0f);
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("Zu viele Daten"), std::string::npos) << "message 1097: " << transcript;
  EXPECT_EQ(count, kProjectionBufferRecords);
  const std::vector<TXY> after = Buffer(count);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i].y, before[i].y) << i;
}

TEST(ProjectionAids, BallSlopeLift) {
  TProjectionParams p{};
  p.BallRadius = 2;
  EXPECT_FLOAT_EQ(BallSlopeLift(p, 0), 0);
  EXPECT_NEAR(BallSlopeLift(p, 1), 2 * (std::sqrt(2.0) - 1), 1e-6);
  EXPECT_NEAR(BallSlopeLift(p, -1), 2 * (std::sqrt(2.0) - 1), 1e-6);
}

TEST(ProjectionAids, ArcSinClampedIsANumberForEveryInput) {
  EXPECT_DOUBLE_EQ(ArcSinClamped(0.9995), std::asin(0.999));
  EXPECT_NEAR(ArcSinClamped(0.5), std::asin(0.5), 1e-12);
  EXPECT_NEAR(ArcSinClamped(-0.5), std::asin(-0.5), 1e-12);
  for (double x : {1.0, -1.0, 1.5, -7.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(std::isfinite(ArcSinClamped(x))) << x;
    EXPECT_NEAR(std::fabs(ArcSinClamped(x)), std::asin(0.999), 1e-12) << x;
  }
}

TEST(ProjectionAids, ScreenArcPoints) {
  const float kept = ViewScaleX;
  int32_t points[2 * 64] = {};
  const struct {
    double radiusPx, sweep;
    int points;  // appended, the end point included
  } kCases[] = {
      {10, 0.5, 2},      // fewer than 3 points per radian: middle and end
      {50, 1.0, 10},     // 10 per radian: 9 inner points and the end
      {1000, 1.0, 28},   // at most 28 per radian
      {1000, -1.0, 28},  // the step takes the sweep's sign
  };
  for (const auto& c : kCases) {
    ViewScaleX = 1;
    int32_t count = 0;
    AppendScreenArcPoints(500, 300, points, 64, count, 1.0, c.sweep, 0.0, c.radiusPx);
    EXPECT_EQ(count, c.points) << c.radiusPx << " " << c.sweep;
    // The end point lies on the circle at the end angle.
    const double cx = 500 - c.radiusPx, a = c.sweep;
    EXPECT_NEAR(points[2 * (count - 1)], cx + c.radiusPx * std::cos(a), 1.0);
    EXPECT_NEAR(points[2 * (count - 1) + 1], 300 + c.radiusPx * std::sin(a), 1.0);
  }
  int32_t count = 60;
  AppendScreenArcPoints(0, 0, points, 64, count, 1.0, 3.0, 0.0, 1000);
  EXPECT_EQ(count, 64) << "the caller's array is never passed";
  ViewScaleX = kept;
}

TEST(ProjectionAids, GridCompensationLiftsSlopesOnly) {
  TProjectionParams p{};
  p.BallRadius = 1;
  // A ramp along the rows: slope 1 in every cell; a flat grid: no lift.
  std::vector<float> ramp = {0, 1, 2, 0, 1, 2};
  CompensateGridForBall(ramp, 3, 2, p, true, 1, 1);
  const float lift = float(std::sqrt(2.0) - 1);
  const std::vector<float> want = {lift, 1 + lift, 2 + lift, lift, 1 + lift, 2 + lift};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(ramp[i], want[i], 1e-6) << i;
  std::vector<float> flat(9, 3);
  CompensateGridForBall(flat, 3, 3, p, false, 0.5f, 0.5f);
  for (float v : flat) EXPECT_FLOAT_EQ(v, 3);
}

// The surface chooser opens with its first line preset: Enter alone takes
// "Radius/Zylinder", the arrows move on from it, Esc takes none.
TEST(SurfaceChooser, EnterTakesTheFirstLineTheArrowsMoveEscCancels) {
  const struct {
    const char* keys;
    int line;
  } cases[] = {{"key Enter\n", 1}, {"key Down\nkey Enter\n", 2}, {"key Up\nkey Enter\n", 6}, {"key Esc\n", 0}};
  for (const auto& c : cases) {
    uitest::TScreen screen(c.keys);
    EXPECT_EQ(RunSurfaceChooserMenu(), c.line) << c.keys;
  }
}

}  // namespace

}  // namespace projection_geometry_test
