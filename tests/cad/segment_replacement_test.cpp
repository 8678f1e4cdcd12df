// Rebuilding a contour with a stretch replaced: the records kept, the new
// points, the pending start, heights of 3D vertices, the refused picks, and
// the arcs and curves of the kinds (areas and arc radii checked by shapely).
#include "cad/segment_replacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "../support/arc_sampler.h"
#include "../support/contour_checker.h"
#include "contour_edit_screen.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "view/curves_to_lines.h"

namespace segment_replacement_test {

namespace {

using geomtest::Closed;
using geomtest::Contours;
using geomtest::Rec;
using geomtest::WriteRaw;
using edittest::TEditScreen;

constexpr double kPi = 3.14159265358979323846;

// An open contour of 10 records: (i, i * i / 10) for i = 0 .. 9.
std::vector<TVectorRecord> TenRecords() {
  std::vector<TVectorRecord> r;
  for (int i = 0; i < 10; ++i) r.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(i), float(i * i) / 10, i == 0 ? 3.0f : 0.0f));
  return r;
}

const std::vector<TVectorRecord> kSquare = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

std::string Xs(const std::vector<TVectorRecord>& r) {
  std::string s;
  for (const TVectorRecord& x : r) s += std::to_string(int(x.type)) + ":" + std::to_string(std::lround(x.x * 10)) + "," +
                                        std::to_string(std::lround(x.y * 10)) + " ";
  return s;
}

TEST(SegmentReplacement, InnerLineKeepsBothEndsAndDropsTheStretch) {
  // Vertices 2 and 5 of 10 records: records 0 .. 2 and 5 .. 9 stay.
  const std::vector<TVectorRecord> c = TenRecords();
  std::vector<TVectorRecord> out;
  ASSERT_TRUE(ReplaceContourStretch(c, 2, 5, false, kReplaceLine, {}, out));
  const int kept[] = {0, 1, 2, 5, 6, 7, 8, 9};
  ASSERT_EQ(out.size(), std::size(kept));
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(float(out[i].x), float(c[size_t(kept[i])].x)) << i;
    EXPECT_EQ(float(out[i].y), float(c[size_t(kept[i])].y)) << i;
    EXPECT_EQ(int(out[i].type), i == 0 ? kRecContourStart : kRecLinePoint) << i;
  }
  EXPECT_EQ(float(out[0].z), 3.0f);
}

struct TRefusal {
  const char* what;
  bool closedSquare;
  int32_t w, c;
  bool outer;
};

TEST(SegmentReplacement, PicksWithNothingToReplaceAreRefused) {
  const TRefusal cases[] = {
      {"the same vertex twice", false, 3, 3, false},
      {"neighbouring vertices", false, 3, 4, false},
      {"outer part of an open contour", false, 2, 5, true},
      {"neighbours on a square", true, 1, 2, false},
      {"outer part of two records", true, 1, 4, true},  // (5 - 4) + 1 < 3
      {"vertex beyond the contour", false, 2, 10, false},
  };
  for (const TRefusal& r : cases) {
    const std::vector<TVectorRecord> c = r.closedSquare ? kSquare : TenRecords();
    std::vector<TVectorRecord> out = {Rec(kRecLinePoint, 7, 7)};
    for (uint8_t kind : {kReplaceLine, kReplaceDelete}) {
      EXPECT_FALSE(ReplaceContourStretch(c, r.w, r.c, r.outer, kind, {}, out)) << r.what;
      EXPECT_EQ(out.size(), 1u) << r.what;
    }
  }
}

TEST(SegmentReplacement, OuterPartOfASquareByALineGivesATriangle) {
  std::vector<TVectorRecord> out;
  ASSERT_TRUE(ReplaceContourStretch(kSquare, 0, 2, true, kReplaceLine, {}, out)) ;
  EXPECT_EQ(Xs(out), "11:0,0 10:100,0 10:100,100 10:0,0 ");
  // Opposite corners 1 and 3: the triangle starts at vertex 1.
  ASSERT_TRUE(ReplaceContourStretch(kSquare, 1, 3, true, kReplaceLine, {}, out));
  EXPECT_EQ(Xs(out), "11:100,0 10:100,100 10:0,100 10:100,0 ");
}

TEST(SegmentReplacement, CornerPointTakesThePlaceOfTheStretch) {
  // Inner: the corner lies between vertex 2 and vertex 5.
  std::vector<TVectorRecord> out;
  ASSERT_TRUE(ReplaceContourStretch(TenRecords(), 2, 5, false, kReplaceCorner, {Rec(kRecLinePoint, 3, 9)}, out));
  ASSERT_EQ(out.size(), 9u);  // 0 .. 2, the corner, 5 .. 9
  EXPECT_EQ(float(out[3].x), 3.0f);
  EXPECT_EQ(float(out[3].y), 9.0f);
  EXPECT_EQ(float(out[4].x), 5.0f);
  // Outer part of the square between corners 1 and 3, corner at (-5, -5):
  // the corner starts the closed contour.
  ASSERT_TRUE(ReplaceContourStretch(kSquare, 1, 3, true, kReplaceCorner, {Rec(kRecLinePoint, -5, -5)}, out));
  EXPECT_EQ(Xs(out), "11:-50,-50 10:100,0 10:100,100 10:0,100 10:-50,-50 ");
}

TEST(SegmentReplacement, HeightsRunAlongThePathBetweenTwo3DVertices) {
  std::vector<TVectorRecord> c = {Rec(kRecContourStart, 0, 0, 9), Rec(kRec3DPoint, 0, 0, 0), Rec(kRecLinePoint, 5, 5),
                                  Rec(kRec3DPoint, 10, 0, 10), Rec(kRecLinePoint, 20, 0)};
  std::vector<TVectorRecord> out;
  // Corner at (5, -3): halfway along the path from vertex 1 to vertex 3.
  ASSERT_TRUE(ReplaceContourStretch(c, 1, 3, false, kReplaceCorner, {Rec(kRecLinePoint, 5, -3)}, out));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(int(out[2].type), kRec3DPoint);
  EXPECT_NEAR(out[2].z, 5.0, 1e-5);
  // Outer part of a closed 3D square: the new corner starts the contour and
  // is written again as its height.
  std::vector<TVectorRecord> sq = {Rec(kRecContourStart, 0, 0, 2), Rec(kRec3DPoint, 10, 0, 0),
                                   Rec(kRec3DPoint, 10, 10, 4), Rec(kRec3DPoint, 0, 10, 8), Rec(kRecLinePoint, 0, 0)};
  ASSERT_TRUE(ReplaceContourStretch(sq, 1, 3, true, kReplaceCorner, {Rec(kRecLinePoint, -5, -5)}, out));
  // From vertex 3 (z 8) to (-5, -5) and on to vertex 1 (z 0): halfway, z 4.
  EXPECT_EQ(Xs(out), "11:-50,-50 12:-50,-50 12:100,0 12:100,100 12:0,100 12:-50,-50 ");
  EXPECT_EQ(float(out[0].z), 2.0f) << "the start keeps the contour's start z";
  EXPECT_NEAR(out[1].z, 4.0, 1e-5);
  EXPECT_NEAR(out.back().z, 4.0, 1e-5);
}

TEST(SegmentReplacement, DeletingTheInnerStretchOfAnOpenContourLeavesTwo) {
  std::vector<TVectorRecord> out;
  ASSERT_TRUE(ReplaceContourStretch(TenRecords(), 2, 5, false, kReplaceDelete, {}, out));
  const auto parts = Contours(out);
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0].size(), 5u);  // records 5 .. 9
  EXPECT_EQ(float(parts[0][0].x), 5.0f);
  EXPECT_EQ(float(parts[0][0].z), 3.0f) << "the new start takes the start's z";
  ASSERT_EQ(parts[1].size(), 3u);  // records 0 .. 2
  EXPECT_EQ(float(parts[1][2].x), 2.0f);
  // A lone record at either end is dropped.
  ASSERT_TRUE(ReplaceContourStretch(TenRecords(), 0, 8, false, kReplaceDelete, {}, out));
  EXPECT_EQ(Xs(out), "11:80,64 10:90,81 ");
  ASSERT_TRUE(ReplaceContourStretch(TenRecords(), 1, 9, false, kReplaceDelete, {}, out));
  EXPECT_EQ(Xs(out), "11:0,0 10:10,1 ");
}

TEST(SegmentReplacement, DeletingAStretchOfAClosedContourLeavesOneOpenContour) {
  std::vector<TVectorRecord> out;
  // Inner stretch 1 .. 2 of the square... is a neighbour pair; take 1 .. 3.
  ASSERT_TRUE(ReplaceContourStretch(kSquare, 1, 3, false, kReplaceDelete, {}, out));
  EXPECT_EQ(Xs(out), "11:0,100 10:0,0 10:100,0 ");
  // Outer stretch: the kept inner part 1 .. 3 alone.
  ASSERT_TRUE(ReplaceContourStretch(kSquare, 1, 3, true, kReplaceDelete, {}, out));
  EXPECT_EQ(Xs(out), "11:100,0 10:100,100 10:0,100 ");
}

TEST(SegmentReplacement, ArcThroughThreePoints) {
  double a = 0, s = 0, r = 0;
  // Counter-clockwise half circle from (10, 0) through (0, 10) to (-10, 0).
  ComputeReplacementArc(Rec(10, 10, 0), Rec(10, 0, 10), Rec(10, -10, 0), a, s, r);
  EXPECT_NEAR(r, 10.0, 1e-5);
  EXPECT_NEAR(a, 0.0, 1e-6);
  EXPECT_NEAR(s, kPi, 1e-5);
  ComputeReplacementArc(Rec(10, 10, 0), Rec(10, 0, -10), Rec(10, -10, 0), a, s, r);
  EXPECT_NEAR(s, -kPi, 1e-5);
  // On one line: radius 9999.99, no sweep; the replacement is the straight line.
  ComputeReplacementArc(Rec(10, 0, 0), Rec(10, 3, 0), Rec(10, 10, 0), a, s, r);
  EXPECT_EQ(r, 9999.99);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(s, 0.0);
  std::vector<TVectorRecord> points;
  SampleReplacementArc(Rec(10, 0, 0), Rec(10, 3, 0), Rec(10, 10, 0), points);
  EXPECT_EQ(Xs(points), "10:100,0 ");
}

// The square's top edge, split at (5, 10), bulged up by an arc through
// (5, 15): every new point on the circle about (5, 10) of radius 5, and the
// area grows by the half disc.
TEST(SegmentReplacement, ArcReplacementCheckedWithShapely) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> c = Closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
  std::vector<TVectorRecord> points, out;
  SampleReplacementArc(c[2], Rec(kRecLinePoint, 5, 15), c[4], points);
  ASSERT_GT(points.size(), 3u);
  points.pop_back();
  ASSERT_TRUE(ReplaceContourStretch(c, 2, 4, false, kReplaceArc, points, out));
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("torv_arc_" + std::to_string(::getpid()) + ".vek");
  WriteRaw(file.string(), out);
  const double cap = kPi * 25 / 2;
  torvtest::TContourCheck run = torvtest::RunContourChecker(
      {file.string(), "--closed", "--simple", "--orientation", "ccw", "--area", std::to_string(100 + cap),
       "--area-tolerance", "0.3"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  run = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "support" / "check_arc_points.py").string(),
      {file.string(), "--cx", "5", "--cy", "10", "--radius", "5", "--first", "2", "--last",
       std::to_string(out.size() - 2), "--tolerance", "0.001"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::filesystem::remove(file);
}

TEST(SegmentReplacement, CurveLeavesAlongTheOldStretch) {
  const std::vector<TVectorRecord> c = TenRecords();
  TVectorRecord t1{}, t2{};
  ASSERT_TRUE(ComputeCurveTangentPoints(c, 2, 5, false, t1, t2));
  const double d = std::hypot(5.0 - 2.0, 2.5 - 0.4) / 3;
  // t1 on the line from vertex 2 to vertex 3, d from vertex 2.
  EXPECT_NEAR(std::hypot(t1.x - 2.0, t1.y - 0.4), d, 1e-4);
  EXPECT_NEAR((t1.y - 0.4) / (t1.x - 2.0), (0.9 - 0.4) / 1.0, 1e-4);
  EXPECT_NEAR((t2.y - 2.5) / (t2.x - 5.0), (1.6 - 2.5) / (4.0 - 5.0), 1e-4);
  EXPECT_LT(float(t2.x), 5.0f);
  // The outer part at the ends of a closed contour: the missing neighbour is
  // reflected through the end.
  ASSERT_TRUE(ComputeCurveTangentPoints(kSquare, 0, 2, true, t1, t2));
  // From vertex 2 towards vertex 3 (0, 10); towards the reflection of (10, 0) through (0, 0).
  EXPECT_LT(float(t1.x), 10.0f);
  EXPECT_EQ(float(t1.y), 10.0f);
  EXPECT_LT(float(t2.x), 0.0f);
  EXPECT_EQ(float(t2.y), 0.0f);
  // A neighbour on its end fails.
  std::vector<TVectorRecord> twin = c;
  twin[3].x = twin[2].x;
  twin[3].y = twin[2].y;
  EXPECT_FALSE(ComputeCurveTangentPoints(twin, 2, 5, false, t1, t2));
  std::vector<TVectorRecord> points;
  SampleReplacementCurve(c[2], t1, Rec(10, 3, 4), t2, c[5], false, 8, points);
  ASSERT_EQ(points.size(), 8u);
  EXPECT_EQ(float(points.back().x), 5.0f);
  SampleReplacementCurve(c[2], t1, Rec(10, 3, 4), t2, c[5], true, 5, points);
  ASSERT_EQ(points.size(), 5u);
  // The quadratic curve at t = 0.6: (0.16 * 2 + 0.48 * 3 + 0.36 * 5, ...).
  EXPECT_NEAR(points[2].x, 0.16 * 2 + 0.48 * 3 + 0.36 * 5, 1e-4);
}

// Where the stretch begins or ends with an arc, the curve leaves and
// reaches its ends along the arc as it is drawn (its first or last chord),
// not towards the radius and angle an arc record holds. The arc runs
// counter-clockwise about (10, 5) from (10, 0) to (10, 10): it leaves
// (10, 0) along +x and comes into (10, 10) from +x.
TEST(SegmentReplacement, CurveLeavesAlongAnArcOfTheOldStretch) {
  const TFreshArcSampler sampler;
  const TVectorRecord arc = Rec(kRecArc, 5, float(1.5 * kPi), float(kPi));
  const TVectorRecord centre = Rec(kRecArcCentre, 10, 5, 1);
  struct TCase {
    const char* name;
    std::vector<TVectorRecord> contour;
    int32_t w, c;
    bool outer;
    double dx1, dy1, dx2, dy2;  // the directions from each end to its tangent point
  };
  const TCase cases[] = {
      {"arc from the current point",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), arc, Rec(kRecLinePoint, 10, 10),
        Rec(kRecLinePoint, 0, 10), Rec(kRecLinePoint, 0, 0)},
       1, 3, false, 1, 0, 1, 0},
      {"arc about its centre",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), centre, Rec(kRecLinePoint, 10, 10),
        Rec(kRecLinePoint, 0, 10), Rec(kRecLinePoint, 0, 0)},
       1, 3, false, 1, 0, 1, 0},
      // The outer part of a contour closed by its arc: from (10, 0) along
      // the arc, into (0, 10) along the top edge.
      {"closing arc, outer part",
       {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 0, 10), Rec(kRecLinePoint, 0, 0),
        Rec(kRecLinePoint, 10, 0), arc},
       1, 3, true, 1, 0, 1, 0},
  };
  for (const TCase& t : cases) {
    TVectorRecord t1{}, t2{};
    ASSERT_TRUE(ComputeCurveTangentPoints(t.contour, t.w, t.c, t.outer, t1, t2)) << t.name;
    const TVectorRecord& s = t.contour[size_t(t.outer ? t.c : t.w)];
    const TVectorRecord& e = t.contour[size_t(t.outer ? t.w : t.c)];
    const double d = std::hypot(double(s.x) - e.x, double(s.y) - e.y) / 3;
    EXPECT_NEAR(std::hypot(t1.x - s.x, t1.y - s.y), d, 1e-3) << t.name;
    EXPECT_NEAR(std::hypot(t2.x - e.x, t2.y - e.y), d, 1e-3) << t.name;
    // Within one chord's half step (0.1 rad) of the arc's own tangent.
    EXPECT_LT(std::fabs(std::atan2(t1.y - s.y, t1.x - s.x) - std::atan2(t.dy1, t.dx1)), 0.1) << t.name;
    EXPECT_LT(std::fabs(std::atan2(t2.y - e.y, t2.x - e.x) - std::atan2(t.dy2, t.dx2)), 0.1) << t.name;
  }
}

// The third pick chooses the part: on a contour of lines by its nearest
// vertex; on an arc between the two vertices, which has no vertex of its
// own, by the arc it lies on. The arc runs about (10, 5) from (10, 0) over
// (15, 5) to (10, 10), between vertices 1 and 3.
TEST(SegmentReplacement, APickOnAnArcChoosesThePartThatHoldsTheArc) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> withArc = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                                              Rec(kRecArc, 5, float(1.5 * kPi), float(kPi)),
                                              Rec(kRecLinePoint, 10, 10), Rec(kRecLinePoint, 0, 10),
                                              Rec(kRecLinePoint, 0, 0)};
  struct TCase {
    const char* name;
    const std::vector<TVectorRecord>& contour;
    int32_t w, c, vertex;
    double x, y;
    bool inner;
  };
  const TCase cases[] = {
      // Nearest vertex (10, 10) would say outer; the arc is nearer.
      {"on the arc's upper half", withArc, 1, 3, 3, 14.9, 8.0, true},
      {"on the arc's lower half", withArc, 1, 3, 1, 14.9, 2.0, true},
      {"on the top edge", withArc, 1, 3, 4, 3.0, 10.5, false},
      {"square, right edge", kSquare, 0, 2, 1, 10.2, 4.0, true},
      {"square, left edge", kSquare, 0, 2, 3, -0.2, 6.0, false},
  };
  for (const TCase& t : cases)
    EXPECT_EQ(IsInnerPartPick(t.contour, t.w, t.c, t.vertex, t.x, t.y), t.inner) << t.name;
}

// A stretch that begins or ends at a point of a curve through points
// (17 .. 17, as the curve command writes it) leaves the rest of that curve a
// curve: it ends at the vertex and the new line runs on from there, or it
// starts again at the vertex after the new line. Drawn, the contour goes
// from the vertex straight to the other one and closes where it began.
TEST(SegmentReplacement, AStretchCutOutOfACurveThroughPointsKeepsTheRestACurve) {
  const std::vector<TVectorRecord> c = {
      Rec(kRecContourStart, 0, 0), Rec(kRecSplineStartEnd, 5, 5),  Rec(kRecSplinePoint, 5, 5),
      Rec(kRecSplinePoint, 10, 0), Rec(kRecSplinePoint, 15, -5),   Rec(kRecSplinePoint, 20, 0),
      Rec(kRecSplineStartEnd, 25, 5), Rec(kRecLinePoint, 20, 0),   Rec(kRecLinePoint, 20, -10),
      Rec(kRecLinePoint, 0, -10),  Rec(kRecLinePoint, 0, 0)};
  struct TCase {
    const char* name;
    int32_t w, c;
    float fromX, fromY, toX, toY;  // the new straight piece
  } cases[] = {
      {"ends at a curve point", 3, 7, 10, 0, 20, 0},
      {"starts again at a curve point", 0, 4, 0, 0, 15, -5},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<TVectorRecord> out;
    ASSERT_TRUE(ReplaceContourStretch(c, t.w, t.c, false, kReplaceLine, {}, out));
    const std::vector<TVectorRecord> drawn = ConvertRecordsToLines(out);
    ASSERT_GE(drawn.size(), 4u);
    size_t at = drawn.size();
    for (size_t i = 0; i + 1 < drawn.size() && at == drawn.size(); ++i)
      if (std::hypot(drawn[i].x - t.fromX, drawn[i].y - t.fromY) < 1e-4) at = i;
    ASSERT_LT(at + 1, drawn.size()) << Xs(drawn);
    EXPECT_NEAR(drawn[at + 1].x, t.toX, 1e-4) << Xs(drawn);
    EXPECT_NEAR(drawn[at + 1].y, t.toY, 1e-4) << Xs(drawn);
    // The curve's far part still passes its points, and the contour closes.
    bool passes = false;
    for (size_t i = at + 1; i < drawn.size(); ++i) passes = passes || std::hypot(drawn[i].x - 20.0, drawn[i].y) < 1e-4;
    EXPECT_TRUE(passes) << Xs(drawn);
    EXPECT_NEAR(drawn.back().x, 0.0f, 1e-4) << Xs(drawn);
    EXPECT_NEAR(drawn.back().y, 0.0f, 1e-4) << Xs(drawn);
  }
}

// A contour that comes back to its start by an arc is closed: its outer
// part can be replaced, and a line across gives the triangle the arc and the
// top edge leave.
TEST(SegmentReplacement, AContourClosedByAnArcIsClosed) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> c = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 0, 10),
                                        Rec(kRecLinePoint, 0, 0), Rec(kRecLinePoint, 10, 0),
                                        Rec(kRecArc, 5, float(1.5 * kPi), float(kPi))};
  std::vector<TVectorRecord> out;
  ASSERT_TRUE(ReplaceContourStretch(c, 1, 3, true, kReplaceLine, {}, out));
  EXPECT_EQ(Xs(out), "11:0,100 10:0,0 10:100,0 10:0,100 ");
}

// The square's top edge, split at (5, 10), replaced by the curve shaped by
// (5, 20): the quartic curve leaving along the old edge and the quadratic one
// (Shift). The area is the square's plus the area between the edge and the
// curve, integrated here from the Bernstein form of each curve.
TEST(SegmentReplacement, CurveReplacementCheckedWithShapely) {
  const std::vector<TVectorRecord> c = Closed({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
  TVectorRecord t1{}, t2{};
  ASSERT_TRUE(ComputeCurveTangentPoints(c, 2, 4, false, t1, t2));
  const TVectorRecord k = Rec(kRecLinePoint, 5, 20);
  // Green's theorem over a dense polygon of the curve and back along the edge.
  auto bulge = [&](bool quadratic) {
    const std::vector<TVectorRecord> ctrl = quadratic ? std::vector<TVectorRecord>{c[2], k, c[4]}
                                                      : std::vector<TVectorRecord>{c[2], t1, k, t2, c[4]};
    const int degree = int(ctrl.size()) - 1;
    double twice = 0, px = ctrl[0].x, py = ctrl[0].y;
    for (int i = 1; i <= 20000; ++i) {
      const double t = i / 20000.0;
      double x = 0, y = 0, binomial = 1;
      for (int j = 0; j <= degree; ++j) {
        const double b = binomial * std::pow(t, j) * std::pow(1 - t, degree - j);
        x += b * ctrl[size_t(j)].x;
        y += b * ctrl[size_t(j)].y;
        binomial = binomial * (degree - j) / (j + 1);
      }
      twice += px * y - x * py;
      px = x;
      py = y;
    }
    twice += px * ctrl[0].y - ctrl[0].x * py;
    return std::fabs(twice) / 2;
  };
  EXPECT_NEAR(bulge(true), 100.0 / 3, 1e-3) << "two thirds of the control triangle";
  for (bool quadratic : {false, true}) {
    SCOPED_TRACE(quadratic ? "quadratic" : "quartic");
    std::vector<TVectorRecord> points, out;
    SampleReplacementCurve(c[2], t1, k, t2, c[4], quadratic, 64, points);
    ASSERT_EQ(points.size(), 64u);
    points.pop_back();
    ASSERT_TRUE(ReplaceContourStretch(c, 2, 4, false, kReplaceCurve, points, out));
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("torv_curve_" + std::to_string(::getpid()) + ".vek");
    WriteRaw(file.string(), out);
    const torvtest::TContourCheck run = torvtest::RunContourChecker(
        {file.string(), "--closed", "--simple", "--orientation", "ccw", "--area", std::to_string(100 + bulge(quadratic)),
         "--area-tolerance", "0.05"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::filesystem::remove(file);
  }
}

// --- the command through scripted clicks ----------------------------------------------------

const std::vector<TVectorRecord> kLayerSquare = Closed({{10, 10}, {60, 10}, {60, 60}, {10, 60}});

TEST(SegmentReplacementCommand, InnerAndOuterPartByALine) {
  struct TCase {
    const char* what;
    double partX, partY;
    const char* result;
  } cases[] = {
      {"inner: the corner (60, 60) goes", 59, 59, "11:100,100 10:600,100 10:100,600 10:100,100 "},
      {"outer: the corner (10, 10) goes", 11, 11, "11:600,100 10:600,600 10:100,600 10:600,100 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(kLayerSquare);
    uitest::NewScript(screen, TEditScreen::Click(60, 10) + TEditScreen::Click(10, 60) +
                                  TEditScreen::Click(c.partX, c.partY));
    RunReplaceSegmentCommand(kReplaceLine);
    EXPECT_EQ(Xs(TEditScreen::Layer()), c.result);
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

TEST(SegmentReplacementCommand, CornerPointCheckedWithShapely) {
  TEditScreen screen(kLayerSquare);
  // Vertices (60, 10) and (10, 60), the part through (60, 60), the corner (80, 80).
  uitest::NewScript(screen, TEditScreen::Click(60, 10) + TEditScreen::Click(10, 60) + TEditScreen::Click(60, 60) +
                                TEditScreen::Click(80, 80));
  RunReplaceSegmentCommand(kReplaceCorner);
  EXPECT_EQ(Xs(TEditScreen::Layer()), "11:100,100 10:600,100 10:800,800 10:100,600 10:100,100 ");
  const torvtest::TContourCheck run = torvtest::RunContourChecker(
      {(screen.Dir() / BuildLayerBareName(0)).string(), "--closed", "--simple", "--orientation", "ccw", "--area",
       "3500"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

// The clicks of a scripted pick, in world mm; the script is made once the
// screen is set up (its drawing area places the clicks).
struct TClick {
  double x, y;
  const char* button = "left";
};

std::string Clicks(std::initializer_list<TClick> clicks) {
  std::string script;
  for (const TClick& c : clicks) script += TEditScreen::Click(c.x, c.y, c.button);
  return script;
}

TEST(SegmentReplacementCommand, CancelsPutTheContourBackUnchanged) {
  struct TCase {
    const char* what;
    std::initializer_list<TClick> clicks;
    const char* tail;
  } cases[] = {
      {"the part prompt cancelled", {{60, 10}, {10, 60}, {59, 59, "right"}}, ""},
      {"the corner prompt cancelled", {{60, 10}, {10, 60}, {59, 59}}, "key Esc\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(kLayerSquare);
    uitest::NewScript(screen, Clicks(c.clicks) + c.tail);
    RunReplaceSegmentCommand(kReplaceCorner);
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(kLayerSquare));
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
    EXPECT_TRUE(uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")).empty());
  }
}

// Picks that leave nothing to replace put the contour back and say so.
TEST(SegmentReplacementCommand, PicksWithoutAStretchAreSaidAndChangeNothing) {
  const std::vector<TVectorRecord> openLine = {Rec(kRecContourStart, 10, 10, 0), Rec(kRecLinePoint, 30, 10, 0),
                                               Rec(kRecLinePoint, 50, 10, 0), Rec(kRecLinePoint, 70, 10, 0)};
  struct TCase {
    const char* what;
    const std::vector<TVectorRecord>& layer;
    std::initializer_list<TClick> clicks;
  } cases[] = {
      {"neighbours", kLayerSquare, {{60, 10}, {60, 60}, {59, 30}}},
      {"one vertex twice", kLayerSquare, {{60, 10}, {60, 10}, {59, 59}}},
      {"outer part of an open contour", openLine, {{30, 10}, {50, 10}, {70, 10}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(c.layer);
    uitest::NewScript(screen, Clicks(c.clicks) + "key Enter\n");
    RunReplaceSegmentCommand(kReplaceCorner);
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(c.layer));
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(5061)), std::string::npos) << boxes[0];
  }
}

TEST(SegmentReplacementCommand, DeletingAStretchOpensTheSquare) {
  TEditScreen screen(kLayerSquare);
  uitest::NewScript(screen, TEditScreen::Click(60, 10) + TEditScreen::Click(10, 60) + TEditScreen::Click(59, 59));
  RunReplaceSegmentCommand(kReplaceDelete);
  EXPECT_EQ(Xs(TEditScreen::Layer()), "11:100,600 10:100,100 10:600,100 ");
}

TEST(SegmentReplacementCommand, TypedCoordinatesReplaceTheCursorPoint) {
  TEditScreen screen(kLayerSquare);
  // The corner typed as "80 80" while the cursor stays at (60, 60).
  uitest::NewScript(screen, TEditScreen::Click(60, 10) + TEditScreen::Click(10, 60) + TEditScreen::Click(60, 60) +
                                "text 80 80\nkey Enter\n");
  RunReplaceSegmentCommand(kReplaceCorner);
  EXPECT_EQ(Xs(TEditScreen::Layer()), "11:100,100 10:600,100 10:800,800 10:100,600 10:100,100 ");
}

TEST(SegmentReplacementCommand, CurveWithoutATangentSaysSoAndKeepsTheContour) {
  // Vertex 1 has a twin right after it: no direction to leave it by.
  const std::vector<TVectorRecord> layer = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 30, 10),
                                            Rec(kRecLinePoint, 30, 10), Rec(kRecLinePoint, 50, 10),
                                            Rec(kRecLinePoint, 70, 10)};
  TEditScreen screen(layer);
  uitest::NewScript(screen, TEditScreen::Click(30, 10) + TEditScreen::Click(70, 10) + TEditScreen::Click(50, 10) +
                                "key Enter\n");
  RunReplaceSegmentCommand(kReplaceCurve);
  EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(layer));
  EXPECT_NE(screen.ReadFile("transcript.txt").find("Kurve nicht m"), std::string::npos)
      << screen.ReadFile("transcript.txt");
}

TEST(SegmentReplacementCommand, ArcThroughAClickedPoint) {
  // The square's right side (60, 10) .. (60, 60) bulged out through (85, 35).
  const std::vector<TVectorRecord> layer = Closed({{10, 10}, {60, 10}, {60, 35}, {60, 60}, {10, 60}});
  TEditScreen screen(layer);
  uitest::NewScript(screen, TEditScreen::Click(60, 10) + TEditScreen::Click(60, 60) + TEditScreen::Click(60, 35) +
                                TEditScreen::Click(85, 35));
  RunReplaceSegmentCommand(kReplaceArc);
  const std::vector<TVectorRecord> out = TEditScreen::Layer();
  ASSERT_GT(out.size(), 8u);
  const std::string file = (screen.Dir() / BuildLayerBareName(0)).string();
  torvtest::TContourCheck run = torvtest::RunContourChecker(
      // The half disc of radius 25, less what its chords cut off.
      {file, "--closed", "--simple", "--orientation", "ccw", "--area", std::to_string(2500 + kPi * 625 / 2),
       "--area-tolerance", "3"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  run = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "support" / "check_arc_points.py").string(),
      {file, "--cx", "60", "--cy", "35", "--radius", "25", "--first", "1", "--last", std::to_string(out.size() - 3),
       "--tolerance", "0.002"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(SegmentReplacementCommand, CurveShapedByAClickedPoint) {
  // The peak (40, 20) between vertices 1 and 3 becomes a curve pulled up
  // towards (40, 30): m points per span, all but the last new.
  const std::vector<TVectorRecord> layer = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 30, 10),
                                            Rec(kRecLinePoint, 40, 20), Rec(kRecLinePoint, 50, 10),
                                            Rec(kRecLinePoint, 70, 10)};
  TEditScreen screen(layer);
  const uint8_t resolution = ArcResolution;
  ArcResolution = 8;
  uitest::NewScript(screen, TEditScreen::Click(30, 10) + TEditScreen::Click(50, 10) + TEditScreen::Click(40, 20) +
                                TEditScreen::Click(40, 30));
  RunReplaceSegmentCommand(kReplaceCurve);
  ArcResolution = resolution;
  const std::vector<TVectorRecord> out = TEditScreen::Layer();
  ASSERT_EQ(out.size(), 4u + 7u);
  EXPECT_EQ(float(out[1].x), 30.0f);
  EXPECT_EQ(float(out[9].x), 50.0f);
  EXPECT_EQ(float(out[10].x), 70.0f);
  for (size_t i = 2; i < 9; ++i) {
    EXPECT_GT(float(out[i].x), float(out[i - 1].x)) << i;
    EXPECT_GT(float(out[i].y), 10.0f) << i;
    EXPECT_EQ(int(out[i].type), kRecLinePoint) << i;
  }
  // t = 1/2 of the quartic curve through (30, 10), the tangent points d = 20/3
  // along the old stretch, (40, 30), back to (50, 10): (1 4 6 4 1) / 16.
  const double d = 20.0 / 3 / std::sqrt(2.0);
  EXPECT_NEAR(out[5].x, 40.0, 1e-3);
  EXPECT_NEAR(out[5].y, (10 + 4 * (10 + d) + 6 * 30 + 4 * (10 + d) + 10) / 16.0, 1e-3);
}

}  // namespace

}  // namespace segment_replacement_test
