// The curve engine and the whole-file conversion of curves to line points:
// the merge, contour-start, arc-snapping, curve-through-points, 3D and layer
// rules as one table of record files; an arc and a circle against their
// analytic points; hostile files that must end with whole records; and the
// space curve's resolution limit, its two-point case and a straight line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/model_hooks.h"
#include "platform/files.h"
#include "support/record_bytes.h"
#include "support/record_folder.h"
#include "model/curve_through_points.h"
#include "frame/quiet_files.h"
#include "view/curves_to_lines.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"
#include "support/arc_sampler_settings.h"

namespace curves_to_lines_test {

namespace {

using torvtest::Rec;
constexpr double kPi = std::numbers::pi;

class CurvesToLines : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    savedCurvePoints_ = CurvePointCount;
    savedHighest_ = HighestLayer;
    CurvePointCount = 4;
    HighestLayer = 5;
    arcs_.Set(20, kStartArcPointsPerRadian, 80.0f);
  }
  void TearDown() override {
    CurvePointCount = savedCurvePoints_;
    HighestLayer = savedHighest_;
    arcs_.Restore();
    RecordFolderTest::TearDown();
  }
  std::vector<TVectorRecord> Convert(const std::vector<TVectorRecord>& input, uint8_t options) {
    Write("IN.LG1", input);
    const int64_t written = ConvertCurvesToLines("IN.LG1", "OUT.TMP", 7, options);
    std::vector<TVectorRecord> out = Read("OUT.TMP");
    EXPECT_EQ(written, int64_t(out.size()));
    return out;
  }
  uint8_t savedCurvePoints_ = 0;
  int32_t savedHighest_ = 0;
  TArcSamplerSettings arcs_;
};

bool Near(const TVectorRecord& a, const TVectorRecord& b, double tolerance = 1e-4) {
  return a.type == b.type && std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

std::string Show(const TVectorRecord& r) {
  return std::to_string(r.type) + " (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
         std::to_string(r.z) + ")";
}

struct TConversionCase {
  const char* name;
  uint8_t options;
  std::vector<TVectorRecord> input;
  size_t count;                                     // records expected
  std::vector<std::pair<int, TVectorRecord>> at;    // index (-1 the last) and the record there
  std::vector<TVectorRecord> absent;                // points (XY) that must not be written
};

// Radius 5 about (0, 5) from (0, 0): a sweep 0.002 short of the full circle
// ends 0.01 before the start.
const double kShortSweep = 2 * kPi - 0.002;

const std::vector<TConversionCase> kConversionCases = {
    {"PointsHalfAToleranceApartMerge", 0,
     {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1.0005f, 0), Rec(10, 1.0015f, 0)},
     3, {{1, Rec(10, 1, 0)}, {2, Rec(10, 1.0015f, 0)}}, {Rec(10, 1.0005f, 0)}},
    {"PointsOfAnotherZOrTypeStay", 0,
     {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 0, 1), Rec(12, 1, 0, 1)},
     4, {{2, Rec(10, 1, 0, 1)}, {3, Rec(12, 1, 0, 1)}}, {}},
    {"ContourStartOnThePenWritesNoMove", 0,
     {Rec(11, 0, 0), Rec(10, 5, 0), Rec(11, 5, 0), Rec(10, 5, 5), Rec(10, 0, 5)},
     4, {{1, Rec(10, 5, 0)}, {2, Rec(10, 5, 5)}, {3, Rec(10, 0, 5)}}, {}},
    {"ContourStartAwayFromThePenIsAMove", 0,
     {Rec(11, 0, 0), Rec(10, 5, 0), Rec(11, 7, 0), Rec(10, 7, 5)},
     4, {{2, Rec(11, 7, 0)}, {3, Rec(10, 7, 5)}}, {}},
    {"ArcEndNearTheStartSnapsOntoIt", kCurvesSnapArcEnds,
     {Rec(11, 0, 0), Rec(13, 5, float(-kPi / 2), float(kShortSweep))},
     0, {{0, Rec(11, 0, 0)}, {-1, Rec(10, 0, 0)}}, {}},
    {"ArcEndStaysWithoutSnapping", 0,
     {Rec(11, 0, 0), Rec(13, 5, float(-kPi / 2), float(kShortSweep))},
     0, {{-1, Rec(10, float(-5 * std::sin(0.002)), float(5 - 5 * std::cos(0.002)))}}, {}},
    {"ArcBeforeItsContourStartLeavesFromTheStart", 0,
     {Rec(11, 10, 0), Rec(13, 1, float(-kPi / 2), float(kPi / 2))},
     0, {{0, Rec(11, 10, 0)}, {-1, Rec(10, 11, 1)}}, {}},
    {"CurveRunsThroughItsPointsNotItsEnds", 0,
     {Rec(11, 0, 0), Rec(17, -3, 0), Rec(18, 5, 5), Rec(18, 10, 0), Rec(17, 13, 0), Rec(10, 10, -4)},
     10, {{4, Rec(10, 5, 5)}, {8, Rec(10, 10, 0)}, {9, Rec(10, 10, -4)}},
     {Rec(10, -3, 0), Rec(10, 13, 0)}},
    {"CurveOfThreePointsHasThreeSpans", 0,
     {Rec(11, 0, 0), Rec(17, 1, 1), Rec(18, 4, 0), Rec(18, 8, 2), Rec(18, 12, 0), Rec(17, 13, -1)},
     13, {{4, Rec(10, 4, 0)}, {8, Rec(10, 8, 2)}, {12, Rec(10, 12, 0)}}, {}},
    {"GeneratedPointsAre3DWithTheCurveStartsZ", kCurvesAs3DPoints,
     {Rec(11, 0, 0), Rec(12, 1, 0, 2.5f), Rec(13, 1, float(-kPi / 2), float(kPi / 2))},
     0, {{1, Rec(12, 1, 0, 2.5f)}, {-1, Rec(12, 2, 1, 2.5f)}}, {}},
    {"CurvePointsAre3DToo", kCurvesAs3DPoints,
     {Rec(11, 0, 0), Rec(12, 0, 0, -1), Rec(17, -1, 0), Rec(18, 2, 2), Rec(18, 4, 0), Rec(17, 5, 0)},
     10, {{5, Rec(12, 2, 2, -1)}, {9, Rec(12, 4, 0, -1)}}, {}},
    {"LayerNumberWrapsToAnExistingLayer", 0,
     {Rec(128, 7, 0), Rec(128, 5, 0), Rec(128, 6.6f, 0), Rec(128, -3, 0), Rec(128, 2.5f, 0)},
     5, {{0, Rec(128, 1, 0)}, {1, Rec(128, 5, 0)}, {2, Rec(128, 1, 0)}, {3, Rec(128, 0, 0)}, {4, Rec(128, 2, 0)}},
     {}},
    {"LayerRecordEndsTheMerge", 0,
     {Rec(11, 0, 0), Rec(10, 1, 0), Rec(128, 1, 0), Rec(10, 1, 0)},
     4, {{3, Rec(10, 1, 0)}}, {}},
    {"HeadersAnglesAndLeadsPassAndUnknownRecordsGo", 0,
     {Rec(132, 1, 2, 3), Rec(1, 0, 0), Rec(150, 1, 2, 3), Rec(131, 1, 1, 1), Rec(9, 0, 0), Rec(3, 4, 4)},
     5, {{0, Rec(132, 1, 2, 3)}, {1, Rec(1, 0, 0)}, {2, Rec(150, 1, 2, 3)}, {3, Rec(131, 1, 1, 1)},
         {4, Rec(9, 0, 0)}}, {}},
    {"ArcCentreBeforeAnotherRecordIsForgotten", 0,
     {Rec(11, 5, 0), Rec(19, 0, 0, 1), Rec(131, 0, 0, 0), Rec(10, 0, 5)},
     3, {{0, Rec(131, 0, 0, 0)}, {1, Rec(11, 5, 0)}, {2, Rec(10, 0, 5)}}, {}},
    {"EllipticArcNeedsItsRadii", 0,
     {Rec(11, 0, 0), Rec(21, 0, float(kPi)), Rec(20, 2, 1), Rec(21, 0, float(kPi))},
     0, {{0, Rec(11, 0, 0)}, {-1, Rec(10, -4, 0)}}, {}},
    {"ACurveBeforeAnyPointIsLeftOut", 0,
     {Rec(13, 5, 0, float(kPi)), Rec(17, -3, 0), Rec(18, 5, 5), Rec(11, 1, 1), Rec(10, 2, 1)},
     2, {{0, Rec(11, 1, 1)}, {1, Rec(10, 2, 1)}}, {}},
    {"BezierEndsAtItsEndPoint", 0,
     {Rec(11, 0, 0), Rec(14, 0, 4), Rec(15, 4, 4), Rec(16, 4, 0)},
     5, {{2, Rec(10, 2, 3)}, {4, Rec(10, 4, 0)}}, {}},
};

TEST_F(CurvesToLines, CaseTable) {
  for (const TConversionCase& c : kConversionCases) {
    SCOPED_TRACE(c.name);
    const std::vector<TVectorRecord> out = Convert(c.input, c.options);
    EXPECT_EQ(ErrorCode, 0);
    if (c.count != 0) {
      EXPECT_EQ(out.size(), c.count);
    }
    ASSERT_FALSE(out.empty());
    for (const auto& [index, want] : c.at) {
      const size_t i = index < 0 ? out.size() - 1 : size_t(index);
      ASSERT_LT(i, out.size());
      EXPECT_TRUE(Near(out[i], want)) << "record " << i << " is " << Show(out[i]) << ", want " << Show(want);
    }
    for (const TVectorRecord& gone : c.absent)
      for (const TVectorRecord& r : out) EXPECT_FALSE(Near(r, gone)) << Show(r);
  }
}

// Every point of a circle and of a clockwise quarter arc lies on the circle
// and the points run in the arc's direction to its analytic end.
TEST_F(CurvesToLines, ArcsMatchTheirAnalyticPoints) {
  struct TArc { float x0, y0, radius, start, sweep, cx, cy; };
  for (const TArc& a : {TArc{5, 0, 5, 0, float(2 * kPi), 0, 0}, TArc{0, 3, 3, float(kPi / 2), float(-kPi / 2), 0, 0},
                        TArc{1, 1, 40, float(kPi), float(1.5 * kPi), 41, 1}}) {
    const std::vector<TVectorRecord> out = Convert({Rec(11, a.x0, a.y0), Rec(13, a.radius, a.start, a.sweep)}, 0);
    ASSERT_GT(out.size(), 8u);
    double previous = 0;
    for (size_t i = 1; i < out.size(); ++i) {
      EXPECT_NEAR(std::hypot(out[i].x - a.cx, out[i].y - a.cy), a.radius, 0.001) << i;
      double turned = std::atan2(out[i].y - a.cy, out[i].x - a.cx) - a.start;
      turned = std::remainder(turned, 2 * kPi);
      if (a.sweep > 0 && turned < -0.01) turned += 2 * kPi;
      if (a.sweep < 0 && turned > 0.01) turned -= 2 * kPi;
      if (i + 1 < out.size()) {
        EXPECT_GT(std::fabs(turned), std::fabs(previous)) << i;
      }
      previous = turned;
    }
    const double endX = a.cx + a.radius * std::cos(a.start + a.sweep);
    const double endY = a.cy + a.radius * std::sin(a.start + a.sweep);
    EXPECT_NEAR(double(out.back().x), endX, 0.001);
    EXPECT_NEAR(double(out.back().y), endY, 0.001);
  }
}

// A centre record (19) and the point after it are the arc the machine cuts:
// counter-clockwise for z 1, clockwise for z 0, the whole circle when the end
// is the start; the points keep the end point's type and z. A centre that
// holds its arc's signed sweep instead turns as the sign says.
TEST_F(CurvesToLines, ArcCentreRecordsBecomeTheirArcs) {
  struct TCentreArc {
    const char* name;
    float direction;
    TVectorRecord end;
    double midX, midY;  // a point the arc passes
  };
  const double d = 5 / std::sqrt(2.0);
  for (const TCentreArc& a : {TCentreArc{"Counterclockwise", 1, Rec(10, 0, 5), d, d},
                              TCentreArc{"Clockwise", 0, Rec(10, 0, 5), 0, -5},
                              TCentreArc{"WholeCircle", 1, Rec(12, 5, 0, -2), -5, 0},
                              TCentreArc{"SignedCounterclockwise", float(kPi / 2), Rec(10, 0, 5), d, d},
                              TCentreArc{"SignedClockwise", float(-1.5 * kPi), Rec(10, 0, 5), 0, -5}}) {
    SCOPED_TRACE(a.name);
    const std::vector<TVectorRecord> out = Convert({Rec(11, 5, 0), Rec(19, 0, 0, a.direction), a.end}, 0);
    ASSERT_GT(out.size(), 4u);
    EXPECT_TRUE(Near(out.front(), Rec(11, 5, 0)));
    EXPECT_TRUE(Near(out.back(), a.end)) << Show(out.back());
    double nearest = 1e9;
    for (size_t i = 1; i < out.size(); ++i) {
      EXPECT_EQ(out[i].type, a.end.type) << i;
      EXPECT_EQ(+out[i].z, +a.end.z) << i;
      EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 5.0, 0.001) << i;
      nearest = std::min(nearest, std::hypot(out[i].x - a.midX, out[i].y - a.midY));
    }
    EXPECT_LT(nearest, 1.0) << "the arc passes (" << a.midX << ", " << a.midY << ")";
  }
}

// A machine's job: the curves become their points, while the records the
// machine reads (Z correction, feed, layer markers) and an arc by its centre
// with its end point stay as they stand.
TEST_F(CurvesToLines, AJobKeepsTheRecordsItsMachineReads) {
  const std::vector<TVectorRecord> in = {Rec(128, -1, 0),   Rec(158, 0, 0, 0.25f), Rec(11, 5, 0),
                                         Rec(13, 5, 0, float(kPi)), Rec(155, 3, 0, 0), Rec(19, 0, 0, 1),
                                         Rec(10, -5, 0),    Rec(128, 999, 0)};
  const std::vector<TVectorRecord> out = Convert(in, kCurvesKeepJobRecords);
  ASSERT_GT(out.size(), in.size());
  EXPECT_TRUE(Near(out[0], Rec(128, -1, 0))) << Show(out[0]);
  EXPECT_TRUE(Near(out[1], Rec(158, 0, 0, 0.25f))) << Show(out[1]);
  EXPECT_TRUE(Near(out[2], Rec(11, 5, 0))) << Show(out[2]);
  EXPECT_TRUE(Near(out.back(), Rec(128, 999, 0))) << Show(out.back());
  const size_t n = out.size();
  EXPECT_TRUE(Near(out[n - 2], Rec(10, -5, 0))) << Show(out[n - 2]);
  EXPECT_TRUE(Near(out[n - 3], Rec(19, 0, 0, 1))) << Show(out[n - 3]);
  EXPECT_TRUE(Near(out[n - 4], Rec(155, 3, 0, 0))) << Show(out[n - 4]);
  // The half circle from (5, 0) about (0, 0) through (0, 5) to (-5, 0), as points.
  for (size_t i = 3; i + 4 < n; ++i) {
    EXPECT_EQ(out[i].type, kRecLinePoint) << i;
    EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 5.0, 0.001) << i;
    EXPECT_GE(out[i].y, -1e-3) << i;
  }
  EXPECT_TRUE(Near(out[n - 5], Rec(10, -5, 0), 1e-3)) << Show(out[n - 5]);
  // Without the option the same job loses them, as a drawing would.
  const std::vector<TVectorRecord> drawing = Convert(in, 0);
  EXPECT_TRUE(std::none_of(drawing.begin(), drawing.end(), [](const TVectorRecord& r) { return r.type == 158; }));
}

// The drawing's records in memory as the clearing takes them: arcs, arcs
// about a centre and Bezier segments become their points (the same points
// the file conversion writes), every other record stays where it stands,
// repeated points too; a builder point waits for its piece's end and is no
// record of its own.
// An arc that goes on from a 3D point of a path stays at that point's
// depth (3D points along it), so a path's curve is not lifted to the top;
// after a plain line point it gives plain line points.
TEST_F(CurvesToLines, DrawingRecordsAsLinesKeepsAPathCurveAtItsDepth) {
  const std::vector<TVectorRecord> path = {Rec(11, 5, 0), Rec(12, 5, 0, -2), Rec(13, 5, 0, float(kPi / 2)),
                                           Rec(11, 20, 0), Rec(10, 25, 0), Rec(13, 5, 0, float(kPi / 2))};
  const std::vector<TVectorRecord> out = DrawingRecordsAsLines(path);
  size_t i = 2, second = 0;
  for (; i < out.size() && out[i].type != 11; ++i) {
    EXPECT_EQ(out[i].type, 12) << Show(out[i]);
    EXPECT_FLOAT_EQ(out[i].z, -2.0f) << Show(out[i]);
    EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 5.0, 0.001) << Show(out[i]);
  }
  EXPECT_GT(i, 4u) << "points along the arc";
  for (second = i + 2; second < out.size(); ++second) EXPECT_EQ(out[second].type, 10) << Show(out[second]);
  EXPECT_GT(out.size(), i + 4) << "points along the second arc";
}

TEST_F(CurvesToLines, DrawingRecordsAsLinesKeepsEveryOtherRecordInPlace) {
  const std::vector<TVectorRecord> drawing = {Rec(132, 1, 2, 3), Rec(11, 5, 0),     Rec(19, 0, 0, 1),
                                              Rec(10, -5, 0),    Rec(10, -5, 0),    Rec(22, 7, 7, 7),
                                              Rec(13, 5, float(kPi), float(kPi / 2)), Rec(25, 1, 1),
                                              Rec(14, 0, 4),     Rec(15, 4, 4),     Rec(16, 4, 0)};
  const std::vector<TVectorRecord> out = DrawingRecordsAsLines(drawing);
  ASSERT_GT(out.size(), 12u);
  EXPECT_TRUE(Near(out[0], Rec(132, 1, 2, 3)));
  EXPECT_TRUE(Near(out[1], Rec(11, 5, 0)));
  // The half circle about (0, 0) counter-clockwise through (0, 5), to the
  // written end point, which is kept with its copy.
  size_t i = 2;
  for (; i < out.size() && !(out[i].type == 10 && Near(out[i], Rec(10, -5, 0))); ++i) {
    EXPECT_EQ(out[i].type, 10) << i;
    EXPECT_NEAR(std::hypot(out[i].x, out[i].y), 5.0, 0.001) << Show(out[i]);
    EXPECT_GT(out[i].y, 0.0f) << Show(out[i]);
  }
  EXPECT_GT(i, 4u) << "the arc about its centre has points between its ends";
  ASSERT_LT(i + 2, out.size());
  EXPECT_TRUE(Near(out[i + 1], Rec(10, -5, 0)));
  EXPECT_TRUE(Near(out[i + 2], Rec(22, 7, 7, 7)));
  // The quarter arc from (-5, 0) down to (0, -5), then the Bezier's points
  // to its end.
  size_t arcEnd = i + 3;
  while (arcEnd < out.size() && !Near(out[arcEnd], Rec(10, 0, -5), 1e-3)) ++arcEnd;
  ASSERT_LT(arcEnd + 1, out.size());
  EXPECT_GT(out[arcEnd + 1].y, -5.0f) << "the Bezier leaves the arc's end upwards: " << Show(out[arcEnd + 1]);
  EXPECT_TRUE(Near(out.back(), Rec(10, 4, 0)));
  for (const TVectorRecord& r : out) EXPECT_FALSE((r.type >= 13 && r.type <= 21) || r.type == 25) << Show(r);
  // The file conversion writes the same points for the arc about the centre.
  const std::vector<TVectorRecord> converted = Convert({Rec(11, 5, 0), Rec(19, 0, 0, 1), Rec(10, -5, 0)}, 0);
  ASSERT_EQ(converted.size(), i);
  for (size_t k = 0; k < converted.size(); ++k) EXPECT_TRUE(Near(converted[k], out[k + 1], 0)) << k;
}

// Builder curves (a piece from the current point over its list points to its
// end: two points a line, three a quadratic, four to eight a spline) are
// points in both conversions, the same points: the file's and the drawing's
// in memory.
TEST_F(CurvesToLines, BuilderCurvesGiveTheSamePointsInBothConversions) {
  const std::vector<TVectorRecord> drawing = {Rec(11, 0, 0),  Rec(25, 3, 6),  Rec(26, 6, 0),  Rec(10, 8, 0),
                                              Rec(25, 9, 2),  Rec(25, 11, 3), Rec(25, 13, 1), Rec(26, 14, 0),
                                              Rec(26, 16, 0), Rec(10, 16, 4)};
  const std::vector<TVectorRecord> converted = Convert(drawing, 0);
  const std::vector<TVectorRecord> inMemory = DrawingRecordsAsLines(drawing);
  ASSERT_EQ(converted.size(), inMemory.size());
  for (size_t k = 0; k < converted.size(); ++k) EXPECT_TRUE(Near(converted[k], inMemory[k], 0)) << k;
  ASSERT_GT(converted.size(), drawing.size());
  EXPECT_TRUE(Near(converted.front(), Rec(11, 0, 0)));
  EXPECT_TRUE(Near(converted.back(), Rec(10, 16, 4)));
  // The quadratic from (0, 0) over (3, 6) to (6, 0) is y = x (6 - x) / 3.
  int onQuadratic = 0;
  for (const TVectorRecord& r : converted) {
    EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint) << Show(r);
    if (r.x > 0 && r.x < 6) {
      EXPECT_NEAR(r.y, r.x * (6 - r.x) / 3, 1e-3) << Show(r);
      ++onQuadratic;
    }
  }
  EXPECT_GE(onQuadratic, 2);
  for (const TVectorRecord& end : {Rec(10, 6, 0), Rec(10, 8, 0), Rec(10, 14, 0), Rec(10, 16, 0)})
    EXPECT_TRUE(std::any_of(converted.begin(), converted.end(), [&](const TVectorRecord& r) { return Near(r, end); }))
        << "the curve reaches " << Show(end);
}

// The conversion in memory writes what the file's conversion writes, byte
// for byte, for every case of the table and the hostile files, and after Esc
// both hold the same first block.
TEST_F(CurvesToLines, InMemoryConversionWritesWhatTheFileConversionWrites) {
  std::vector<std::pair<std::vector<TVectorRecord>, uint8_t>> inputs;
  for (const TConversionCase& c : kConversionCases) inputs.push_back({c.input, c.options});
  inputs.push_back({{Rec(11, 0, 0), Rec(25, 3, 6), Rec(26, 6, 0), Rec(19, 3, 0, 1), Rec(10, 0, 0), Rec(132, 1, 1)},
                    kCurvesAs3DPoints | kCurvesSnapArcEnds});
  inputs.push_back({{Rec(16, std::nanf(""), 0), Rec(26, 1, 1), Rec(25, 1, 1), Rec(26, 2, 2)}, 0});
  inputs.push_back({{Rec(11, 0, 0), Rec(19, 0, 0, 1), Rec(10, 1, 1), Rec(158, 0, 0, 1)}, kCurvesKeepJobRecords});
  std::vector<TVectorRecord> large{Rec(11, 0, 0)};
  for (int i = 1; i <= 12000; ++i) large.push_back(i % 3000 == 0 ? Rec(13, 1, 0, 1) : Rec(10, float(i) * 0.01f, 0));
  inputs.push_back({large, 0});
  for (size_t f = 0; f < inputs.size(); ++f) {
    SCOPED_TRACE(f);
    const std::vector<TVectorRecord> file = Convert(inputs[f].first, inputs[f].second);
    const std::vector<TVectorRecord> memory = ConvertRecordsToLines(inputs[f].first, 7, inputs[f].second);
    EXPECT_EQ(torvtest::RecordFileBytes(memory), torvtest::RecordFileBytes(file));
  }
  const auto kept = ModelUiDoor.checkEscape;
  ModelUiDoor.checkEscape = [] {
    ErrorCode = 1;
    return uint8_t(1);
  };
  const std::vector<TVectorRecord> file = Convert(large, 0);
  bool stopped = false;
  const std::vector<TVectorRecord> memory = ConvertRecordsToLines(large.data(), int64_t(large.size()), 7, 0, &stopped);
  ModelUiDoor.checkEscape = kept;
  EXPECT_EQ(torvtest::RecordFileBytes(memory), torvtest::RecordFileBytes(file));
  EXPECT_LT(memory.size(), 5100u) << "stopped after the first block";
  EXPECT_GT(memory.size(), 4900u);
  EXPECT_TRUE(stopped) << "the caller learns that it holds a part";
  ErrorCode = 0;
  ConvertRecordsToLines(large.data(), int64_t(large.size()), 7, 0, &stopped);
  EXPECT_FALSE(stopped);
}

// A quiet error word left over from an earlier operation is no failure of
// the load: a file with curves loads as one without, and the error stays
// for whoever reads it.
TEST_F(CurvesToLines, LoadRecordsAsLinesIgnoresAStaleQuietError) {
  Write("ARC.LG1", {Rec(11, 5, 0), Rec(13, 5, 0, float(kPi)), Rec(10, -5, 3)});
  QuietFileError = 1;
  TVectorArray array;
  bool curves = false;
  EXPECT_TRUE(LoadRecordsAsLines("ARC.LG1", array, -1, &curves));
  EXPECT_EQ(QuietFileError, 1) << "the earlier error stays for its reader";
  QuietFileError = 0;
  EXPECT_TRUE(curves);
  ASSERT_GT(array.count, 4);
  EXPECT_TRUE(Near(array.records[array.count - 2], Rec(10, -5, 0), 1e-3));
  EXPECT_TRUE(Near(array.records[array.count - 1], Rec(10, -5, 3)));
  FreeRecordArray(array);
}

// One rule says which records a conversion turns into points: every curve
// kind (arcs 13, Bezier 14-16, curves through points 17 and 18, elliptic
// arcs 20 and 21, builder curves 25 and 26) and the arc centre (19), and
// nothing else; a file without them loads as it stands.
TEST_F(CurvesToLines, HoldsCurveRecordsNamesEveryKindTheConversionTakes) {
  for (int type = 0; type < 256; ++type) {
    const bool curve = (type >= 13 && type <= 21) || type == 25 || type == 26;
    const std::vector<TVectorRecord> records = {Rec(11, 0, 0), Rec(uint8_t(type), 1, 1, 1)};
    EXPECT_EQ(HoldsCurveRecords(records), curve) << type;
  }
  EXPECT_FALSE(HoldsCurveRecords(std::vector<TVectorRecord>{}));
  const std::vector<TVectorRecord> plain = {Rec(11, 0, 0), Rec(0, 0, 0), Rec(10, 1, 0), Rec(10, 1, 0)};
  Write("PLAIN.LG1", plain);
  TVectorArray array;
  bool curves = true;
  ASSERT_TRUE(LoadRecordsAsLines("PLAIN.LG1", array, -1, &curves));
  EXPECT_FALSE(curves);
  ASSERT_EQ(array.count, 4);
  EXPECT_EQ(array.records[1].type, 0) << "as it stands";
  FreeRecordArray(array);
  Write("ARC.LG1", {Rec(11, 5, 0), Rec(19, 0, 0, 0), Rec(10, -5, 0)});
  ASSERT_TRUE(LoadRecordsAsLines("ARC.LG1", array, -1, &curves));
  EXPECT_TRUE(curves);
  ASSERT_GT(array.count, 3);
  for (int32_t k = 1; k + 1 < array.count; ++k) EXPECT_LT(array.records[k].y, 0.0f) << "clockwise: below";
  FreeRecordArray(array);
  EXPECT_FALSE(plat::FileExists("VekCvLn.TMP")) << "the work file is removed";
}

// Hostile records end with whole records, a bounded output and finite
// coordinates wherever the input gave finite ones.
TEST_F(CurvesToLines, HostileRecordsEndCleanly) {
  const float nan = std::nanf(""), inf = INFINITY;
  const std::vector<std::vector<TVectorRecord>> files = {
      {Rec(11, 0, 0), Rec(13, nan, 0, 1)},
      {Rec(11, 0, 0), Rec(13, 1e30f, 0, 1)},
      {Rec(11, 0, 0), Rec(13, 1, 0, 1e30f)},
      {Rec(11, 0, 0), Rec(13, inf, inf, -inf)},
      {Rec(11, 0, 0), Rec(20, 1e30f, 1e-30f), Rec(21, 0, 1e30f)},
      {Rec(11, 0, 0), Rec(17, 1, 1), Rec(17, 2, 2), Rec(10, 3, 3)},
      {Rec(11, 0, 0), Rec(17, 1, 1), Rec(18, 2, 2), Rec(17, 3, 3)},
      {Rec(11, 0, 0), Rec(17, 1, 1), Rec(18, 2, 2), Rec(18, 2, 2), Rec(18, 2, 2), Rec(17, 3, 3)},
      {Rec(11, 0, 0), Rec(17, 1, 1), Rec(18, 2, 2), Rec(18, 4, 0), Rec(18, 6, 2)},
      {Rec(18, 2, 2), Rec(18, 3, 3)},
      {Rec(21, 0, 1), Rec(20, 1, 1)},
      {Rec(16, nan, 0), Rec(26, 1, 1), Rec(25, 1, 1), Rec(26, 2, 2)},
      {Rec(128, nan, 0), Rec(128, 3e9f, 0), Rec(128, -inf, 0)},
      {Rec(11, 3e38f, 3e38f), Rec(19, -3e38f, -3e38f, 1), Rec(10, 3e38f, -3e38f)},
      {Rec(11, 0, 0), Rec(19, nan, 0, 1), Rec(10, 1, 1), Rec(19, 1e-30f, 0, 0), Rec(12, 0, 0, 1)},
      {Rec(19, 1, 1, 1), Rec(10, 2, 2)},
  };
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(f);
    const std::vector<TVectorRecord> out = Convert(files[f], kCurvesSnapArcEnds);
    EXPECT_EQ(Bytes("OUT.TMP").size() % 13, 0u);
    EXPECT_LE(out.size(), 3000u);
    bool finiteIn = true;
    for (const TVectorRecord& r : files[f]) finiteIn = finiteIn && std::isfinite(r.x) && std::isfinite(r.y);
    if (finiteIn) {
      for (const TVectorRecord& r : out) EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << Show(r);
    }
  }
  // A repeated curve point keeps the curve finite and on its points.
  const std::vector<TVectorRecord> repeated = Convert(files[7], 0);
  EXPECT_TRUE(Near(repeated.back(), Rec(10, 2, 2), 1e-3)) << Show(repeated.back());
  // A curve left open at the end of the file ends on its last point.
  const std::vector<TVectorRecord> open = Convert(files[8], 0);
  EXPECT_TRUE(Near(open.back(), Rec(10, 6, 2))) << Show(open.back());
}

TEST_F(CurvesToLines, TornFileConvertsItsWholeRecordsAndSays1010) {
  std::string bytes = torvtest::Records({Rec(11, 0, 0), Rec(10, 4, 0), Rec(10, 4, 4)});
  bytes += std::string(5, '\x0a');
  torvtest::WriteHostFile(Host("IN.LG1"), bytes);
  EXPECT_EQ(ConvertCurvesToLines("IN.LG1", "OUT.TMP", 7, 0), 3);
  EXPECT_EQ(ErrorCode, 1010);
  EXPECT_EQ(Bytes("OUT.TMP").size(), 3u * 13);
}

TEST_F(CurvesToLines, MissingInputWritesNothing) {
  EXPECT_EQ(ConvertCurvesToLines("NONE.LG1", "OUT.TMP", 7, 0), 0);
  EXPECT_NE(ErrorCode, 0);
  EXPECT_FALSE(plat::FileExists("OUT.TMP"));
}

// More than one block of records: the merge and the blocks agree across the
// block border.
TEST_F(CurvesToLines, BlocksJoinWithoutLosingRecords) {
  std::vector<TVectorRecord> input{Rec(11, 0, 0)};
  for (int i = 1; i <= 12000; ++i) input.push_back(Rec(10, float(i % 2 == 0 ? i : i - 1) * 0.01f, 0));
  const std::vector<TVectorRecord> out = Convert(input, 0);
  ASSERT_EQ(out.size(), 6002u);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(double(out[i].x), 0.02 * double(i - 1), 1e-3) << i;
}

// --- the conversion's output, byte for byte -----------------------------------------------

// Drawings of every record kind the walk reads (points 10-12, arcs 13,
// Bezier segments 14-16, curves through points 17 and 18, arc centres 19,
// elliptic arcs 20 and 21, builder curves 25 and 26, alternative starts 27)
// beside the records that pass or go (frames, layers, tools, leads, an
// unknown kind).
const std::vector<std::pair<const char*, std::vector<TVectorRecord>>> kKindDrawings = {
    {"points and starts",
     {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1.0004f, 0), Rec(12, 1, 0, -1), Rec(11, 1, 0, -1), Rec(10, 2, 0, -1),
      Rec(11, 2.0005f, 0), Rec(10, 2, 3), Rec(27, 4, 4), Rec(27, 4, 4), Rec(10, 5, 4), Rec(11, 9, 9)}},
    {"arcs from the current point",
     {Rec(11, 0, 0), Rec(13, 5, float(-kPi / 2), float(kShortSweep)), Rec(11, 20, 0), Rec(10, 25, 0),
      Rec(13, 3, 0, float(-kPi / 3)), Rec(12, 30, 0, -2), Rec(13, 2, float(kPi), float(kPi / 2))}},
    {"held start before a curve",
     {Rec(11, 0, 0), Rec(10, 4, 0), Rec(11, 4.0004f, 0), Rec(13, 2, float(-kPi / 2), float(kPi / 2)), Rec(11, 9, 9, 1),
      Rec(13, 1, 0, 1), Rec(11, 12, 0), Rec(14, 12, 4), Rec(15, 16, 4), Rec(16, 16, 0, 2)}},
    {"Bezier segments",
     {Rec(11, 0, 0), Rec(14, 0, 4), Rec(15, 4, 4), Rec(16, 4, 0), Rec(16, 8, 2), Rec(12, 8, 2, -1), Rec(14, 9, 5),
      Rec(15, 12, 5), Rec(16, 13, 2, -1)}},
    {"curves through points",
     {Rec(11, 0, 0), Rec(17, -3, 0), Rec(18, 5, 5), Rec(18, 10, 0), Rec(18, 15, 5), Rec(17, 18, 5), Rec(10, 20, 0),
      Rec(17, 21, 1), Rec(18, 22, 4), Rec(17, 23, 5), Rec(17, 24, 4), Rec(18, 25, 6), Rec(18, 28, 2)}},
    {"arc centres",
     {Rec(11, 5, 0), Rec(19, 0, 0, 1), Rec(10, 0, 5), Rec(19, 0, 0, 0), Rec(12, 5, 0, -1), Rec(19, 0, 0, float(kPi)),
      Rec(10, -5, 0), Rec(19, 1, 1, 1), Rec(131, 0, 0, 0), Rec(10, 1, 1), Rec(19, -5, 5, 1), Rec(10, -5, 0)}},
    {"elliptic arcs",
     {Rec(11, 0, 0), Rec(21, 0, float(kPi)), Rec(20, 3, 1), Rec(21, 0, float(kPi)), Rec(21, float(kPi), 1),
      Rec(12, 1, 1, -3), Rec(20, 1, 2), Rec(21, 1, -2)}},
    {"builder curves",
     {Rec(11, 0, 0), Rec(25, 3, 6), Rec(26, 6, 0), Rec(10, 8, 0), Rec(25, 9, 2), Rec(25, 11, 3), Rec(25, 13, 1),
      Rec(26, 14, 0, 1), Rec(26, 16, 0), Rec(27, 16, 5), Rec(25, 18, 7), Rec(26, 20, 5)}},
    {"curves before any point",
     {Rec(13, 5, 0, float(kPi)), Rec(14, 1, 1), Rec(15, 2, 2), Rec(16, 3, 3), Rec(17, -3, 0), Rec(18, 5, 5),
      Rec(17, 1, 1), Rec(20, 1, 1), Rec(21, 0, 1), Rec(25, 1, 1), Rec(26, 2, 2), Rec(19, 0, 0, 1), Rec(10, 1, 1)}},
    {"records around the points",
     {Rec(132, 1, 2, 3), Rec(1, 0, 0, 7), Rec(5, 9, 9), Rec(6, 1, 0), Rec(7, 1, 0, 2), Rec(150, 1, 2, 3),
      Rec(151, 4, 0, 5), Rec(152, 6, 7, 8), Rec(153, 1, 1), Rec(154, 0, 0), Rec(155, 3, 0, 1), Rec(156, 9, 1, 5),
      Rec(157, 2, 2, 2), Rec(158, 0, 0, 0.25f), Rec(128, 7, 0), Rec(11, 0, 0), Rec(13, 1, 0, 1), Rec(9, 0, 0),
      Rec(22, 5, 5, 5), Rec(131, 1, 1, 1), Rec(3, 4, 4), Rec(128, 2.5f, 0), Rec(10, 2, 2), Rec(19, 0, 0, 1),
      Rec(9, 0, 0), Rec(10, 0, 2), Rec(0, 0, 0)}},
};

// One record a line: type and the three floats, exact.
std::string RecordLines(const std::vector<TVectorRecord>& records) {
  std::string text;
  char line[96];
  for (const TVectorRecord& r : records) {
    std::snprintf(line, sizeof line, "%d %.9g %.9g %.9g\n", int(r.type), double(r.x), double(r.y), double(r.z));
    text += line;
  }
  return text;
}

// The file conversion of every drawing under each option, and the drawing
// records as lines, against the reviewed golden text; the conversion in
// memory writes the same bytes. TORV_RECORD_GOLDENS=1 writes the golden.
TEST_F(CurvesToLines, EveryRecordKindConvertsAsTheGoldenSays) {
  std::string text;
  for (const auto& [name, drawing] : kKindDrawings) {
    for (const uint8_t options : {uint8_t(0), kCurvesAs3DPoints, kCurvesSnapArcEnds, kCurvesKeepJobRecords,
                                  uint8_t(kCurvesAs3DPoints | kCurvesSnapArcEnds | kCurvesKeepJobRecords)}) {
      SCOPED_TRACE(std::string(name) + " options " + std::to_string(options));
      const std::vector<TVectorRecord> file = Convert(drawing, options);
      EXPECT_EQ(ErrorCode, 0);
      EXPECT_EQ(torvtest::RecordFileBytes(ConvertRecordsToLines(drawing, -1, options)),
                torvtest::RecordFileBytes(file));
      text += std::string("# ") + name + " options " + std::to_string(options) + "\n" + RecordLines(file);
    }
    text += std::string("# ") + name + " drawing records\n" + RecordLines(DrawingRecordsAsLines(drawing));
  }
  const std::filesystem::path golden = std::filesystem::path(TORV_FIXTURES_DIR) / "view" / "curve_conversion.txt";
  const char* record = std::getenv("TORV_RECORD_GOLDENS");
  if (record != nullptr && std::string(record) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << golden << " is missing (record with TORV_RECORD_GOLDENS=1)";
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, want);
}

// --- the source of a points-only export ---------------------------------------------------

// The two forms differ on purpose: the engraver formats take the points as
// the conversion writes them (a repeated point merged, a record without a
// place among points left out, plain line points after a 3D point), a plain
// vector file keeps every record in its place and a curve after a 3D point
// at its depth. A file without curves is read as it stands, a missing one
// is unreadable.
TEST_F(CurvesToLines, APointExportReadsItsSourceInTheFormItTakes) {
  const std::vector<TVectorRecord> drawing = {Rec(11, 5, 0), Rec(12, 5, 0, -2), Rec(12, 5, 0, -2), Rec(3, 7, 7, 7),
                                              Rec(13, 5, 0, float(kPi / 2)), Rec(10, 0, 9)};
  Write("SRC.LG1", drawing);
  std::vector<TVectorRecord> converted, inPlace;
  EXPECT_EQ(ReadRecordsForPointExport("SRC.LG1", TPointExportForm::kConverted, converted),
            TPointExportRead::kCurvesAsPoints);
  EXPECT_EQ(ReadRecordsForPointExport("SRC.LG1", TPointExportForm::kInPlace, inPlace),
            TPointExportRead::kCurvesAsPoints);
  EXPECT_EQ(torvtest::RecordFileBytes(converted), torvtest::RecordFileBytes(Convert(drawing, 0)));
  EXPECT_EQ(torvtest::RecordFileBytes(inPlace), torvtest::RecordFileBytes(DrawingRecordsAsLines(drawing)));
  const auto count = [](const std::vector<TVectorRecord>& r, uint8_t type) {
    return std::count_if(r.begin(), r.end(), [&](const TVectorRecord& x) { return x.type == type; });
  };
  EXPECT_EQ(count(converted, 3), 0);
  EXPECT_EQ(count(inPlace, 3), 1);
  EXPECT_EQ(count(converted, 12), 1) << "the repeated 3D point merged, the arc's points plain";
  EXPECT_GT(count(inPlace, 12), 4) << "both 3D points kept, the arc's points at their depth";
  EXPECT_EQ(Read("SRC.LG1").size(), drawing.size()) << "the source is left as it was";

  const std::vector<TVectorRecord> plain = {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 1, 0), Rec(22, 7, 7, 7)};
  Write("PLAIN.LG1", plain);
  for (const TPointExportForm form : {TPointExportForm::kConverted, TPointExportForm::kInPlace}) {
    std::vector<TVectorRecord> records;
    EXPECT_EQ(ReadRecordsForPointExport("PLAIN.LG1", form, records), TPointExportRead::kAsItStands);
    EXPECT_EQ(torvtest::RecordFileBytes(records), torvtest::RecordFileBytes(plain));
    records = plain;
    EXPECT_EQ(ReadRecordsForPointExport("NONE.LG1", form, records), TPointExportRead::kUnreadable);
    EXPECT_TRUE(records.empty());
  }
}

// Esc confirmed in the conversion leaves no records: a part of the drawing
// is no export. The plain vector file's form asks no Esc.
TEST_F(CurvesToLines, AStoppedConversionGivesAPointExportNothing) {
  std::vector<TVectorRecord> large{Rec(11, 0, 0)};
  for (int i = 1; i <= 12000; ++i) large.push_back(i % 3000 == 0 ? Rec(13, 1, 0, 1) : Rec(10, float(i) * 0.01f, 0));
  Write("LARGE.LG1", large);
  const auto kept = ModelUiDoor.checkEscape;
  ModelUiDoor.checkEscape = [] { return uint8_t(1); };
  std::vector<TVectorRecord> converted, inPlace;
  const TPointExportRead stopped = ReadRecordsForPointExport("LARGE.LG1", TPointExportForm::kConverted, converted);
  const TPointExportRead whole = ReadRecordsForPointExport("LARGE.LG1", TPointExportForm::kInPlace, inPlace);
  ModelUiDoor.checkEscape = kept;
  EXPECT_EQ(stopped, TPointExportRead::kStopped);
  EXPECT_TRUE(converted.empty());
  EXPECT_EQ(whole, TPointExportRead::kCurvesAsPoints);
  EXPECT_GT(inPlace.size(), large.size());
}

// --- the space curve -------------------------------------------------------------------

struct TFitCase {
  const char* name;
  std::vector<TVectorRecord> points;
  int resolution;
  int32_t count;
};

const std::vector<TFitCase> kFitCases = {
    {"ResolutionAbove80IsLimited", {Rec(12, 0, 0, 0), Rec(12, 3, 1, 1), Rec(12, 6, 0, 2), Rec(12, 9, -2, 1)}, 100,
     1 + 3 * 80},
    {"ThreePointsTwoSpans", {Rec(12, 0, 0, 0), Rec(12, 3, 1, 1), Rec(12, 6, 0, 2)}, 5, 11},
    {"TwoPointsGiveTheFirst", {Rec(12, 1, 2, 3), Rec(12, 4, 5, 6)}, 10, 1},
    {"ZeroResolutionIsOne", {Rec(12, 0, 0, 0), Rec(12, 3, 1, 1), Rec(12, 6, 0, 2)}, 0, 3},
};

TEST(FitCurveThroughPoints, CaseTable) {
  for (const TFitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    std::vector<TVectorRecord> out(1000);
    int32_t count = -1;
    EXPECT_EQ(FitCurveThroughPoints(c.points.data(), int32_t(c.points.size()), c.resolution, count, out.data(),
                                    int32_t(out.size())),
              c.count);
    ASSERT_EQ(count, c.count);
    EXPECT_TRUE(Near(out[0], c.points[0]));
    const int per = c.points.size() < 3 ? 0 : (count - 1) / int(c.points.size() - 1);
    for (size_t k = 1; per > 0 && k < c.points.size(); ++k)
      EXPECT_TRUE(Near(out[k * per], c.points[k], 1e-4)) << k << ": " << Show(out[k * per]);
    for (int32_t i = 1; i < count; ++i) EXPECT_EQ(int(out[i].type), int(kRec3DPoint));
  }
}

TEST(FitCurveThroughPoints, CollinearPointsGiveAStraightCurve) {
  const std::vector<TVectorRecord> points = {Rec(12, 0, 0, 0), Rec(12, 1, 1, 1), Rec(12, 3, 3, 3), Rec(12, 4, 4, 4),
                                             Rec(12, 7, 7, 7)};
  std::vector<TVectorRecord> out(200);
  int32_t count = 0;
  FitCurveThroughPoints(points.data(), 5, 10, count, out.data(), 200);
  ASSERT_EQ(count, 41);
  for (int32_t i = 1; i < count; ++i) {
    EXPECT_NEAR(double(out[i].x), double(out[i].y), 1e-5) << i;
    EXPECT_NEAR(double(out[i].y), double(out[i].z), 1e-5) << i;
    EXPECT_GT(double(out[i].x), double(out[i - 1].x)) << i;
  }
  TVectorRecord extra{};
  ComputeEndExtraPoint(points[0], points[1], points[2], extra, true);
  EXPECT_NEAR(double(extra.x), double(extra.y), 1e-6);
  EXPECT_LT(double(extra.x), 0.0);
  ComputeEndExtraPoint(points[2], points[3], points[4], extra, false);
  EXPECT_GT(double(extra.x), 7.0);
}

TEST(FitCurveThroughPoints, NeverWritesPastTheBuffer) {
  const std::vector<TVectorRecord> points = {Rec(12, 0, 0, 0), Rec(12, 3, 1, 1), Rec(12, 6, 0, 2), Rec(12, 9, 1, 0)};
  std::vector<TVectorRecord> out(12, Rec(99, 0, 0));
  int32_t count = 0;
  EXPECT_EQ(FitCurveThroughPoints(points.data(), 4, 80, count, out.data(), 10), 10);
  EXPECT_EQ(int(out[10].type), 99);
}

}  // namespace

}  // namespace curves_to_lines_test
