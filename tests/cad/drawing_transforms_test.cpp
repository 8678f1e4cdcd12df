// Transforms of the whole drawing on layer files.
#include "cad/drawing_transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "support/drawing_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/course_distance.h"
#include "view/curves_to_lines.h"

namespace drawing_transforms_test {

namespace {

using drawtest::Bytes;
using drawtest::Rec;
using drawtest::Records;


class TransformTest : public drawtest::DrawingFolderTest {
 protected:
  void SetUp() override {
    DrawingFolderTest::SetUp();
    savedLayout_ = LayoutArea;
    LayoutArea = {{1, 0, 0}, {5, 100, 75}};
  }
  void TearDown() override {
    LayoutArea = savedLayout_;
    DrawingFolderTest::TearDown();
  }
  std::vector<TVectorRecord> Layer(int n) { return Records(ReadFile(BuildLayerFileName(n))); }
  void SetLayer(int n, const std::vector<TVectorRecord>& r) { WriteFile(BuildLayerFileName(n), Bytes(r)); }

  TExtentsPair savedLayout_{};
};

void ExpectPoint(const TVectorRecord& r, double x, double y, double tolerance = 1e-4) {
  EXPECT_NEAR(r.x, x, tolerance);
  EXPECT_NEAR(r.y, y, tolerance);
}

// A point of an arc record at the fraction t of its sweep; the arc begins at
// the point before it.
void ArcPoint(const TVectorRecord& before, const TVectorRecord& arc, double t, double& x, double& y) {
  const double r = arc.x, start = arc.y, sweep = arc.z;
  const double cx = before.x - r * std::cos(start), cy = before.y - r * std::sin(start);
  x = cx + r * std::cos(start + t * sweep);
  y = cy + r * std::sin(start + t * sweep);
}

// The drawing of the survival test: a contour with an arc (from (10, 0)
// round the centre (10, 5) to (10, 10)), a layer record and a tool block.
std::vector<TVectorRecord> MixedDrawing() {
  std::vector<TVectorRecord> d = {
      Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecArc, 5, float(-kPi / 2), float(kPi)),
      Rec(kRecLinePoint, 0, 10), Rec(kRecLayer, 3, 0), Rec(kRecMinCorner, 1, 2, 3), Rec(kRecMaxCorner, 4, 5, 6),
      Rec(kRecPathFactor, 1, 0), Rec(kRecPathLayer, 1, 0, 2), Rec(kRecTool1, 3, 0.5f, 90),
      Rec(kRecToolColour, 0, 0, 255), Rec(kRecToolName1, 65, 66), Rec(kRecToolName2, 0, 0),
      Rec(kRecTool5, 0, 0), Rec(kRecTool6, 0, 0, 100), Rec(kRecToolFeed, 1000, 2, 5), Rec(kRecTool8, 12000, 0, 1),
      Rec(kRecPathEnd, 0, 0)};
  return d;
}

// x1 + x2 of the extent the mirror case is about.
double MirrorSum = 0.0;

// Applies each transform to the mixed drawing and checks the records by
// their meaning against the same map applied to the original points.
TEST_F(TransformTest, ArcToolBlockAndLayerRecordSurviveEveryTransform) {
  struct TCase {
    const char* name;
    void (*run)();
    void (*map)(double& x, double& y);
  };
  // Mirror in x about the current layer's extent as drawn: x 0 .. 15 (the
  // arc bulges to x 15 as its sampled points reach it), so x' = 15 - x.
  const TCase cases[] = {
      {"shift", [] { ShiftDrawingFiles(7, -3, false); }, [](double& x, double& y) { x += 7; y -= 3; }},
      {"rotate", [] { RotateDrawingFiles(kPi / 2, 1, 1, kRotateCurrentLayer); },
       [](double& x, double& y) { const double dx = x - 1, dy = y - 1; x = 1 - dy; y = 1 + dx; }},
      {"mirror", [] { MirrorDrawing(kMirrorInX); }, [](double& x, double& y) { x = MirrorSum - x; (void)y; }},
      {"scale", [] { ScaleDrawingByFactor(250, false); }, [](double& x, double& y) { x *= 2.5; y *= 2.5; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TVectorRecord> before = MixedDrawing();
    SetLayer(0, before);
    TExtentsPair extent;
    GetCurrentLayerExtent(extent);
    EXPECT_NEAR(extent.maxCorner.x, 15, 0.01) << "the bulge of the arc is in the extent";
    MirrorSum = double(extent.minCorner.x) + extent.maxCorner.x;
    c.run();
    const std::vector<TVectorRecord> after = Layer(0);
    ASSERT_EQ(after.size(), before.size());
    for (int i : {0, 1, 3}) {
      double x = before[i].x, y = before[i].y;
      c.map(x, y);
      ExpectPoint(after[i], x, y);
    }
    EXPECT_EQ(after[2].type, kRecArc);
    for (double t : {0.0, 0.5, 1.0}) {
      double x = 0, y = 0, ex = 0, ey = 0;
      ArcPoint(before[1], before[2], t, x, y);
      c.map(x, y);
      ArcPoint(after[1], after[2], t, ex, ey);
      EXPECT_NEAR(ex, x, 1e-4) << "t " << t;
      EXPECT_NEAR(ey, y, 1e-4) << "t " << t;
    }
    for (size_t i = 4; i < before.size(); ++i) {
      EXPECT_EQ(0, std::memcmp(&after[i], &before[i], sizeof(TVectorRecord))) << "record " << i;
    }
  }
}

TEST_F(TransformTest, MirroringTwiceRestoresCoordinatesAndContourOrder) {
  const std::vector<TVectorRecord> drawing = {
      Rec(kRecContourStart, 0, 0, -3), Rec(kRecLinePoint, 10, 0), Rec(kRecLinePoint, 10, 5),
      Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 30, 25), Rec(kRecLinePoint, 40, 20)};
  SetLayer(0, drawing);
  ASSERT_TRUE(MirrorDrawing(kMirrorReverse + kMirrorInX));
  const std::vector<TVectorRecord> once = Layer(0);
  ASSERT_EQ(once.size(), drawing.size());
  // x' = 40 - x, each contour reversed; the mark of the start goes along.
  EXPECT_EQ(once[0].type, kRecContourStart);
  ExpectPoint(once[0], 30, 5);
  EXPECT_FLOAT_EQ(once[0].z, -3.0f);
  ExpectPoint(once[2], 40, 0);
  EXPECT_EQ(once[2].type, kRecLinePoint);
  ExpectPoint(once[3], 0, 20);
  ASSERT_TRUE(MirrorDrawing(kMirrorReverse + kMirrorInX));
  EXPECT_EQ(ReadFile(BuildLayerFileName(0)), Bytes(drawing));
}

TEST_F(TransformTest, MirrorAboutTheLayoutAreaMovesToTheOtherSide) {
  SetLayer(0, {Rec(kRecContourStart, 110, 10), Rec(kRecLinePoint, 120, 30)});
  ASSERT_TRUE(MirrorDrawing(kMirrorAboutLayout + kMirrorInX));
  const auto r = Layer(0);
  ExpectPoint(r[0], -10, 10);
  ExpectPoint(r[1], -20, 30);
  SetLayer(0, {Rec(kRecContourStart, 110, 10), Rec(kRecLinePoint, 120, 30)});
  ASSERT_TRUE(MirrorDrawing(kMirrorAboutLayout + kMirrorInY));
  ExpectPoint(Layer(0)[1], 120, 45);
}

TEST_F(TransformTest, DegenerateExtentsMirrorNothing) {
  // A drawing without size along the mirrored axis stays as it is.
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer;
    int axis;
  } cases[] = {
      {"an upright line in x", {Rec(kRecContourStart, 5, 0), Rec(kRecLinePoint, 5, 50)}, kMirrorInX},
      {"a level line in y", {Rec(kRecContourStart, 0, 5), Rec(kRecLinePoint, 50, 5)}, kMirrorInY},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetLayer(0, c.layer);
    EXPECT_FALSE(MirrorDrawing(c.axis));
    EXPECT_EQ(ReadFile(BuildLayerFileName(0)), Bytes(c.layer));
  }
}

TEST_F(TransformTest, LevelLinesMirrorInXAndUprightOnesInY) {
  // Two level lines on one row have no height, yet mirror in x about their
  // middle (25); two upright lines in one column mirror in y likewise.
  SetLayer(0, {Rec(kRecContourStart, 0, 5), Rec(kRecLinePoint, 10, 5), Rec(kRecContourStart, 30, 5),
               Rec(kRecLinePoint, 50, 5)});
  ASSERT_TRUE(MirrorDrawing(kMirrorInX));
  std::vector<TVectorRecord> out = Layer(0);
  ASSERT_EQ(out.size(), 4u);
  ExpectPoint(out[0], 50, 5);
  ExpectPoint(out[1], 40, 5);
  ExpectPoint(out[2], 20, 5);
  ExpectPoint(out[3], 0, 5);
  SetLayer(0, {Rec(kRecContourStart, 5, 0), Rec(kRecLinePoint, 5, 10), Rec(kRecContourStart, 5, 30),
               Rec(kRecLinePoint, 5, 50)});
  ASSERT_TRUE(MirrorDrawing(kMirrorInY));
  out = Layer(0);
  ASSERT_EQ(out.size(), 4u);
  ExpectPoint(out[0], 5, 50);
  ExpectPoint(out[1], 5, 40);
  ExpectPoint(out[2], 5, 20);
  ExpectPoint(out[3], 5, 0);
}

TEST_F(TransformTest, AllLayersKeepTheDirectionOfLayersWithToolRecords) {
  const std::vector<TVectorRecord> plain = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 10)};
  std::vector<TVectorRecord> tooled = plain;
  tooled.push_back(Rec(kRecTool1, 3, 0, 90));
  SetLayer(0, plain);
  SetLayer(1, tooled);
  ASSERT_TRUE(MirrorDrawing(kMirrorReverse + kMirrorAllLayers + kMirrorInX));
  const auto l0 = Layer(0), l1 = Layer(1);
  ExpectPoint(l0[0], 0, 10);   // mirrored and reversed
  ExpectPoint(l1[0], 10, 0);   // mirrored only
  EXPECT_EQ(l1[2].type, kRecTool1);
  // One note for the layers kept as they ran.
  const std::string transcript = ReadFile("transcript.txt");
  EXPECT_NE(transcript.find("msgbox"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("msgbox"), transcript.rfind("msgbox")) << transcript;
}

TEST_F(TransformTest, ReversalKeepsRecordsOutsideContours) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> drawing = {
      Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 9, 9),                      // extent head
      Rec(kRecLayer, 2, 0),
      Rec(kRecContourStart, 1, 1), Rec(kRecArc, 1, 0, 1), Rec(kRecLinePoint, 3, 3),  // with an arc
      Rec(kRecAltContourStart, 5, 5, 0), Rec(kRecLinePoint, 6, 6, kPenUpZ), Rec(kRecLinePoint, 7, 5),
      Rec(kRecAngles, 1, 2, 3)};
  SetLayer(0, drawing);
  ASSERT_TRUE(ReverseContourDirections(BuildLayerFileName(0)));
  const auto r = Layer(0);
  ASSERT_EQ(r.size(), drawing.size());
  for (int i : {0, 1, 2, 9}) EXPECT_EQ(0, std::memcmp(&r[i], &drawing[i], sizeof(TVectorRecord))) << i;
  // The arc's contour from its far end: a line back to where the arc ended,
  // then the arc from there back to (1, 1).
  EXPECT_EQ(r[3].type, kRecContourStart);
  ExpectPoint(r[3], 3, 3);
  EXPECT_EQ(r[4].type, kRecLinePoint);
  ExpectPoint(r[4], 1 + std::cos(1.0) - 1, 1 + std::sin(1.0));
  EXPECT_EQ(r[5].type, kRecArc);
  EXPECT_FLOAT_EQ(r[5].x, 1.0f);
  EXPECT_FLOAT_EQ(r[5].y, 1.0f);
  EXPECT_FLOAT_EQ(r[5].z, -1.0f);
  EXPECT_EQ(r[6].type, kRecContourStart);
  ExpectPoint(r[6], 7, 5);
  ExpectPoint(r[7], 6, 6);
  EXPECT_FLOAT_EQ(r[7].z, 0.0f);  // line points lose their z
  ExpectPoint(r[8], 5, 5);
  EXPECT_EQ(r[8].type, kRecLinePoint);
}

// Every kind of curve runs back along the same course: the points the view
// draws of the reversed contour lie on the original's line, from its end to
// its start; a second reversal gives the first course again. Curves through points
// (which end a contour's range no more) come back as their line points.
TEST_F(TransformTest, ReversalRunsEveryCurveBackAlongItsCourse) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(kPi);
  struct {
    const char* what;
    std::vector<TVectorRecord> contour;
    bool sameLength;  // turned record by record (not as line points)
  } const cases[] = {
      {"arc last", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(kRecArc, 5, -pi / 2, pi)}, true},
      {"arc first", {Rec(11, 10, 0), Rec(kRecArc, 5, -pi / 2, pi), Rec(10, 0, 10)}, true},
      {"circle of one arc", {Rec(11, 30, 20), Rec(kRecArc, 10, 0, 2 * pi)}, true},
      {"clockwise arc between lines", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(kRecArc, 3, pi / 2, -pi / 2), Rec(10, 8, -8)},
       true},
      {"circle of two centre arcs",
       {Rec(11, 30, 20), Rec(kRecArcCentre, 20, 20, 1), Rec(10, 10, 20), Rec(kRecArcCentre, 20, 20, 1),
        Rec(10, 30, 20)},
       true},
      {"clockwise centre arc", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(kRecArcCentre, 10, 5, 0), Rec(10, 10, 10)}, true},
      {"Bezier segment", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(14, 12, 8), Rec(15, 2, 12), Rec(16, 0, 5)}, true},
      {"elliptic arc", {Rec(11, 10, 0), Rec(kRecEllipseRadii, 10, 5), Rec(kRecEllipticArc, 0, pi / 2), Rec(10, 0, 0)},
       true},
      {"curve through points",
       {Rec(11, 30, 0), Rec(17, 31, -1), Rec(18, 25, 3), Rec(18, 20, 0), Rec(17, 19, -1), Rec(10, 15, 0)}, false},
  };
  auto points = [](const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> p;
    for (const TVectorRecord& r : DrawingRecordsAsLines(records))
      if (IsContourPointType(r.type)) p.push_back(r);
    return p;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TVectorRecord> before = points(c.contour);
    SetLayer(0, c.contour);
    ASSERT_TRUE(ReverseContourDirections(BuildLayerFileName(0)));
    const auto reversed = Layer(0);
    ASSERT_FALSE(reversed.empty());
    EXPECT_EQ(reversed[0].type, kRecContourStart);
    if (c.sameLength) {
      EXPECT_EQ(reversed.size(), c.contour.size());
    }
    const std::vector<TVectorRecord> after = points(reversed);
    ASSERT_GE(after.size(), 3u);
    // The same course: every point of either on the other's line, the ends
    // swapped, and the first step taken towards the old last but one point.
    for (const TVectorRecord& p : after) EXPECT_LT(torvtest::DistanceToCourse(p, before), 0.005) << p.x << " " << p.y;
    for (const TVectorRecord& p : before) EXPECT_LT(torvtest::DistanceToCourse(p, after), 0.005) << p.x << " " << p.y;
    ExpectPoint(after.front(), before.back().x, before.back().y, 0.001);
    ExpectPoint(after.back(), before.front().x, before.front().y, 0.001);
    const TVectorRecord& towards = before[before.size() - 2];
    EXPECT_LT(std::hypot(after[1].x - towards.x, after[1].y - towards.y),
              std::hypot(after[1].x - before[1].x, after[1].y - before[1].y));
    ASSERT_TRUE(ReverseContourDirections(BuildLayerFileName(0)));
    const std::vector<TVectorRecord> again = points(Layer(0));
    ASSERT_GE(again.size(), 3u);
    for (const TVectorRecord& p : again) EXPECT_LT(torvtest::DistanceToCourse(p, before), 0.005) << p.x << " " << p.y;
    ExpectPoint(again.front(), before.front().x, before.front().y, 0.001);
    ExpectPoint(again.back(), before.back().x, before.back().y, 0.001);
  }
}

TEST_F(TransformTest, ScaleToAMeasureAboutTheLowerLeftCorner) {
  const std::vector<TVectorRecord> drawing = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 30)};
  const TVectorRecord p1 = Rec(kRecLinePoint, 10, 10), p2 = Rec(kRecLinePoint, 60, 10);
  const struct { int kind; double fx, fy; float x, y; } cases[] = {
      {kMeasureWidth, 2, 2, 110, 50},
      {kMeasureXWidth, 2, 1, 110, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SetLayer(0, drawing);
    double fx = 0, fy = 0;
    ASSERT_EQ(ComputeMeasureFactors(c.kind, p1, p2, 100.0, fx, fy), 0);
    EXPECT_DOUBLE_EQ(fx, c.fx);
    EXPECT_DOUBLE_EQ(fy, c.fy);
    ASSERT_TRUE(ScaleDrawingAboutCorner(fx, fy, false));
    const auto r = Layer(0);
    ExpectPoint(r[0], 10, 10);
    ExpectPoint(r[1], c.x, c.y);
  }
}

TEST_F(TransformTest, MeasureAndTargetLimits) {
  const TVectorRecord a = Rec(kRecLinePoint, 10, 10), b = Rec(kRecLinePoint, 10.0005f, 50);
  double fx = 0, fy = 0;
  EXPECT_EQ(ComputeMeasureFactors(kMeasureWidth, a, b, 100, fx, fy), 4011);  // width below 0.001
  EXPECT_EQ(ComputeMeasureFactors(kMeasureHeight, a, b, 0.005, fx, fy), 4011);  // target below 0.01
  ASSERT_EQ(ComputeMeasureFactors(kMeasureYHeight, a, b, 80, fx, fy), 0);
  EXPECT_DOUBLE_EQ(fx, 1.0);
  EXPECT_DOUBLE_EQ(fy, 2.0);
  ASSERT_EQ(ComputeMeasureFactors(kMeasureXPercent, a, b, -150, fx, fy), 0);
  EXPECT_DOUBLE_EQ(fx, 1.5);
  EXPECT_DOUBLE_EQ(fy, 1.0);
  EXPECT_EQ(ComputeMeasureFactors(7, a, b, 100, fx, fy), -1);
  EXPECT_FALSE(ScaleDrawingAboutCorner(1.0, 1.0, false));
}

TEST_F(TransformTest, PercentScalingUsesTheMagnitudeAndScalesHeights) {
  SetLayer(0, {Rec(kRecContourStart, 10, 20, -3), Rec(kRec3DPoint, 40, 20, -8), Rec(kRecLinePoint, 40, 60, kPenUpZ)});
  ScaleDrawingByFactor(-50, false);
  const auto r = Layer(0);
  ExpectPoint(r[0], 5, 10);
  EXPECT_FLOAT_EQ(r[0].z, -3.0f);  // a contour mark is no height
  ExpectPoint(r[1], 20, 10);
  EXPECT_FLOAT_EQ(r[1].z, -4.0f);
  EXPECT_FLOAT_EQ(r[2].z, kPenUpZ);
}

TEST_F(TransformTest, DistortionFactorsAreLimited) {
  SetLayer(0, {Rec(kRecContourStart, 10, 10), Rec(kRec3DPoint, 2, 4, -1)});
  float fx = 0.0f, fy = 5000.0f, fz = 2.0f;
  DistortDrawing(fx, fy, fz, false);
  EXPECT_FLOAT_EQ(fx, 0.001f);
  EXPECT_FLOAT_EQ(fy, 1000.0f);
  const auto r = Layer(0);
  ExpectPoint(r[0], 0.01, 10000, 1e-3);
  EXPECT_FLOAT_EQ(r[1].z, -2.0f);
  // All three 1: the file is not touched.
  const std::string bytes = ReadFile(BuildLayerFileName(0));
  fx = fy = fz = 1.0f;
  DistortDrawing(fx, fy, fz, false);
  EXPECT_EQ(ReadFile(BuildLayerFileName(0)), bytes);
}

// Unequal factors leave no arc record: the arc's points lie on the scaled
// circle and the records after the contour survive; equal factors keep it.
TEST_F(TransformTest, UnequalScalesTurnArcsIntoPoints) {
  struct TCase {
    const char* name;
    void (*run)();
    double fx, fy, cx, cy;  // about (cx, cy)
    bool arcKept;
  };
  const TCase cases[] = {
      {"distort 2 x 1", [] { float fx = 2, fy = 1, fz = 1; DistortDrawing(fx, fy, fz, false); }, 2, 1, 0, 0, false},
      {"distort 3 x 3", [] { float fx = 3, fy = 3, fz = 1; DistortDrawing(fx, fy, fz, false); }, 3, 3, 0, 0, true},
      {"measure x only", [] { ScaleDrawingAboutCorner(1, 0.5, false); }, 1, 0.5, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TVectorRecord> before = MixedDrawing();
    SetLayer(0, before);
    c.run();
    const std::vector<TVectorRecord> after = Layer(0);
    auto map = [&](double& x, double& y) {
      x = c.cx + c.fx * (x - c.cx);
      y = c.cy + c.fy * (y - c.cy);
    };
    // The records after the contour are the same, in the same order.
    const size_t tail = before.size() - 4;
    ASSERT_GE(after.size(), before.size());
    for (size_t i = 0; i < tail; ++i)
      EXPECT_EQ(0, std::memcmp(&after[after.size() - tail + i], &before[4 + i], sizeof(TVectorRecord))) << i;
    const size_t contourEnd = after.size() - tail;  // one past the contour's last point
    for (size_t k : {size_t(0), size_t(1)}) {
      double x = before[k].x, y = before[k].y;
      map(x, y);
      ExpectPoint(after[k], x, y);
    }
    double x = before[3].x, y = before[3].y;
    map(x, y);
    ExpectPoint(after[contourEnd - 1], x, y);
    if (c.arcKept) {
      ASSERT_EQ(after.size(), before.size());
      EXPECT_EQ(after[2].type, kRecArc);
      EXPECT_NEAR(after[2].x, 5 * c.fx, 1e-4);
      continue;
    }
    ASSERT_GT(contourEnd, 8u);
    for (size_t i = 2; i + 1 < contourEnd; ++i) {
      ASSERT_EQ(after[i].type, kRecLinePoint) << i;
      const double u = c.cx + (after[i].x - c.cx) / c.fx, v = c.cy + (after[i].y - c.cy) / c.fy;
      EXPECT_NEAR(std::hypot(u - 10, v - 5), 5, 2e-3) << i;
    }
  }
}

TEST_F(TransformTest, RotatingByAPickedLine) {
  const TVectorRecord p = Rec(kRecLinePoint, 10, 10), q = Rec(kRecLinePoint, 0, 0);
  EXPECT_NEAR(ComputeLineRotationAngle(2, p, q), -kPi / 4, 1e-12);
  EXPECT_NEAR(ComputeLineRotationAngle(3, p, q), kPi / 4, 1e-12);
  // The same y with mode 2 (and the same x with mode 3) does nothing.
  EXPECT_EQ(ComputeLineRotationAngle(2, Rec(kRecLinePoint, 0, 5), Rec(kRecLinePoint, 9, 5)), 0.0);
  EXPECT_EQ(ComputeLineRotationAngle(3, Rec(kRecLinePoint, 4, 0), Rec(kRecLinePoint, 4, 9)), 0.0);
  SetLayer(0, {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 10)});
  const std::string bytes = ReadFile(BuildLayerFileName(0));
  EXPECT_FALSE(RotateDrawingFiles(0.0, 5, 5, kRotateCurrentLayer));
  EXPECT_EQ(ReadFile(BuildLayerFileName(0)), bytes);
  // Made horizontal about the middle of the extent.
  double cx = 0, cy = 0;
  GetRotationCentre(1, kRotateCurrentLayer, cx, cy);
  EXPECT_DOUBLE_EQ(cx, 5.0);
  ASSERT_TRUE(RotateDrawingFiles(ComputeLineRotationAngle(2, p, q), cx, cy, kRotateCurrentLayer));
  const auto r = Layer(0);
  ExpectPoint(r[0], 5 - std::sqrt(50.0), 5);
  ExpectPoint(r[1], 5 + std::sqrt(50.0), 5);
}

// An ellipse of unequal radii keeps its records under a quarter turn (the
// radii swap) and becomes points on the turned ellipse under any other turn;
// a circle keeps its records under any turn.
TEST_F(TransformTest, RotatingEllipsesKeepsTheirShape) {
  const std::vector<TVectorRecord> ellipse = {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 5),
                                              Rec(kRecEllipticArc, 0, float(2 * kPi))};
  SetLayer(0, ellipse);
  ASSERT_TRUE(RotateDrawingFiles(kPi / 2, 0, 0, kRotateCurrentLayer));
  auto r = Layer(0);
  ASSERT_EQ(r.size(), 3u);
  ExpectPoint(r[0], 0, 10);
  EXPECT_EQ(r[1].type, kRecEllipseRadii);
  EXPECT_FLOAT_EQ(+r[1].x, 5.0f);
  EXPECT_FLOAT_EQ(+r[1].y, 10.0f);
  EXPECT_NEAR(+r[2].x, kPi / 2, 1e-6);

  SetLayer(0, ellipse);
  const double turn = kPi / 6;
  ASSERT_TRUE(RotateDrawingFiles(turn, 0, 0, kRotateCurrentLayer));
  r = Layer(0);
  ASSERT_GT(r.size(), 8u);
  for (const TVectorRecord& p : r) {
    ASSERT_TRUE(p.type == kRecContourStart || p.type == kRecLinePoint) << int(p.type);
    // Turned back, the point lies on the first ellipse.
    const double x = p.x * std::cos(turn) + p.y * std::sin(turn), y = -p.x * std::sin(turn) + p.y * std::cos(turn);
    EXPECT_NEAR(x * x / 100 + y * y / 25, 1.0, 1e-3) << p.x << " " << p.y;
  }
  ExpectPoint(r.front(), 10 * std::cos(turn), 10 * std::sin(turn));

  SetLayer(0, {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 10), Rec(kRecEllipticArc, 0, float(2 * kPi))});
  ASSERT_TRUE(RotateDrawingFiles(turn, 0, 0, kRotateCurrentLayer));
  r = Layer(0);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(+r[2].x, turn, 1e-6);
}

TEST_F(TransformTest, RotatingAllLayersAboutTheLayoutCentre) {
  SetLayer(0, {Rec(kRecContourStart, 60, 37.5f)});
  SetLayer(2, {Rec(kRecContourStart, 50, 47.5f)});
  double cx = 0, cy = 0;
  GetRotationCentre(2, kRotateAllLayers, cx, cy);
  EXPECT_DOUBLE_EQ(cx, 50.0);
  EXPECT_DOUBLE_EQ(cy, 37.5);
  ASSERT_TRUE(RotateDrawingFiles(kPi / 2, cx, cy, kRotateAllLayers));
  ExpectPoint(Layer(0)[0], 50, 47.5);
  ExpectPoint(Layer(2)[0], 40, 37.5);
}

}  // namespace

}  // namespace drawing_transforms_test
