// Outlines at a distance and bands, measured against Clipper's round-join
// offset of the same contours; the grid rounding that happens even when the
// split fails, and outlines with nothing left.
#include "paths/contour_outlines.h"

#include <cmath>
#include <vector>

#include "frame/quiet_files.h"
#include "paths/sideways_offset.h"
#include "offset_reference.h"
#include "paths_test_support.h"
#include "support/arc_sampler_settings.h"

namespace contour_outlines_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using namespace offsetref;
using TRecords = std::vector<TVectorRecord>;

// The Clipper arc step whose chord error at radius d equals our round
// corners'.
double MatchedAngle(double d) { return 2 * std::acos(1 - kRoundCornerChordError / d); }

class ContourOutlines : public PathsTest {};

TShape Oriented(TShape shape) {
  OrientByNesting(shape);
  return shape;
}

bool OnGrid(float v) { return v == float(kOutlineGrid * std::nearbyint(double(v) / kOutlineGrid)); }

TEST_F(ContourOutlines, OutlineAtTwoEqualsClippersRoundOffset) {
  const struct {
    const char* what;
    TShape shape;
  } cases[] = {
      {"square", Oriented(MakeSquare(0, 0, 20))},
      {"square with a round hole", Oriented(MakeSquareWithHole(200))},
      {"two squares joined by a neck (inner corners)", Oriented(MakeDumbbell(8))},
      {"two squares 3 mm apart: their outlines merge", Oriented([] {
         TShape s = MakeSquare(0, 0, 10);
         s.push_back(MakeSquare(13, 0, 10)[0]);
         return s;
       }())},
  };
  const double d = kOutlineSelectionDistance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteShapeFile("SRC.TMP", c.shape);
    OutlineContoursAtDistance("SRC.TMP", "OUT.TMP", float(d));
    const TShape ours = ReadShapeFile("OUT.TMP");
    const TShape reference = ClipperOffsetShape(c.shape, d, MatchedAngle(d));
    const TOffsetComparison cmp = CompareOffsets(ours, reference, c.shape, 0.05);
    EXPECT_EQ(cmp.contoursOurs, cmp.contoursReference) << DescribeComparison(cmp);
    EXPECT_EQ(cmp.holesOurs, cmp.holesReference) << DescribeComparison(cmp);
    EXPECT_LE(cmp.relativeXor, 1e-4) << DescribeComparison(cmp);
    const double chord = ArcChordError(d, MatchedAngle(d));
    EXPECT_LE(cmp.hausdorff, 2 * chord + kOutlineGrid) << DescribeComparison(cmp);
    EXPECT_GE(cmp.leastInputDistance, d - chord - kOutlineGrid) << DescribeComparison(cmp);
    EXPECT_EQ(ErrorCode, 0);
  }
}

TEST_F(ContourOutlines, PointsAreRoundedEvenWhenTheSplitFails) {
  // A grid of crossing lines with more crossings than the split takes.
  TRecords grid;
  for (int i = 0; i < 150; ++i) {
    grid.push_back(Rec(11, 0.00013f, float(i) + 0.00031f));
    grid.push_back(Rec(10, 150.00017f, float(i) + 0.25023f));
    grid.push_back(Rec(11, float(i) + 0.00041f, 0.00007f));
    grid.push_back(Rec(10, float(i) + 0.25029f, 150.00033f));
  }
  WriteVectors("SRC.TMP", grid);
  const TRecords before = {Rec(11, 1, 1), Rec(10, 2, 2)};
  WriteVectors("OUT.TMP", before);
  OutlineContoursAtDistance("SRC.TMP", "OUT.TMP", 2.0f);
  EXPECT_GT(QuietIoError, 0) << "the split stopped";
  const TRecords rounded = ReadVectors("SRC.TMP");
  ASSERT_EQ(rounded.size(), grid.size());
  for (size_t i = 0; i < rounded.size(); ++i) {
    EXPECT_TRUE(OnGrid(rounded[i].x) && OnGrid(rounded[i].y)) << i << ": " << float(rounded[i].x) << " " << float(rounded[i].y);
    EXPECT_NEAR(float(rounded[i].x), float(grid[i].x), kOutlineGrid / 2 + 1e-5);
    EXPECT_NEAR(float(rounded[i].y), float(grid[i].y), kOutlineGrid / 2 + 1e-5);
  }
  const TRecords after = ReadVectors("OUT.TMP");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(float(after[1].x), 2.0f);
  QuietIoError = 0;
}

TEST_F(ContourOutlines, AnOutlineWithNothingFarEnoughLeavesTheTarget) {
  // A clockwise 1 mm square is outlined inwards: every piece of its offset
  // lies nearer than 2 mm to it.
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 0, 1.00012f), Rec(10, 1, 1), Rec(10, 1, 0), Rec(10, 0, 0)});
  const TRecords before = {Rec(11, 5, 5), Rec(10, 6, 6)};
  WriteVectors("OUT.TMP", before);
  OutlineContoursAtDistance("SRC.TMP", "OUT.TMP", 2.0f);
  const TRecords after = ReadVectors("OUT.TMP");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(float(after[0].x), 5.0f);
  EXPECT_EQ(float(ReadVectors("SRC.TMP")[1].y), 1.0f) << "rounded to the grid all the same";
}

// Two circles of radius 5 about (0, 0) and (x2, 0): the first of two half
// arcs, the second about its centre.
TRecords TwoCircles(float x2) {
  const float pi = 3.14159265f;
  return {Rec(11, 5, 0),      Rec(13, 5, 0, pi),  Rec(13, 5, pi, pi),
          Rec(11, x2 + 5, 0), Rec(19, x2, 0, 1), Rec(10, x2 + 5, 0)};
}

// The contours of a result and how near and how far the middles of its
// segments lie from the nearer of the two circles.
struct TCircleDistances {
  int contours = 0;
  double least = 1e30, most = 0;
};

TCircleDistances MeasureFromTwoCircles(const TRecords& out, double x2) {
  TCircleDistances m;
  for (size_t i = 0; i < out.size(); ++i) {
    m.contours += out[i].type == 11;
    if (out[i].type != 10 || i == 0) continue;
    const double mx = (double(out[i].x) + out[i - 1].x) / 2, my = (double(out[i].y) + out[i - 1].y) / 2;
    const double fromCircles = std::min(std::fabs(std::hypot(mx, my) - 5), std::fabs(std::hypot(mx - x2, my) - 5));
    m.least = std::min(m.least, fromCircles);
    m.most = std::max(m.most, fromCircles);
  }
  return m;
}

// Contours drawn with curves are measured along their curves: two circles
// 3 mm apart merge into one outline, and no piece of either circle's offset
// that runs nearer than the distance to the other circle is kept.
TEST_F(ContourOutlines, CurvedContoursKeepTheirDistanceAlongTheCurves) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const double d = kOutlineSelectionDistance;
  WriteVectors("SRC.TMP", TwoCircles(13));
  OutlineContoursAtDistance("SRC.TMP", "OUT.TMP", float(d));
  const TRecords out = ReadVectors("OUT.TMP");
  ASSERT_GT(out.size(), 20u);
  const TCircleDistances m = MeasureFromTwoCircles(out, 13);
  EXPECT_EQ(m.contours, 1);
  EXPECT_GE(m.least, d - 0.05);
  EXPECT_LE(m.most, d + 0.05);
  EXPECT_EQ(ErrorCode, 0);
}

// The band of curved contours keeps its half width from the curves: two
// circles 1.5 mm apart banded 2 mm wide share one outer outline, the pieces
// of either circle's band that run into the other's are dropped, and a
// circle closed by its arcs leaves no speck at its seam.
TEST_F(ContourOutlines, BandOfCurvesKeepsItsHalfWidthFromTheCurves) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const double half = 1.0;
  WriteVectors("SRC.TMP", TwoCircles(11.5f));
  OutlineBand("SRC.TMP", "BAND.TMP", float(2 * half));
  const TRecords out = ReadVectors("BAND.TMP");
  ASSERT_GT(out.size(), 20u);
  const TCircleDistances m = MeasureFromTwoCircles(out, 11.5);
  EXPECT_EQ(m.contours, 3) << "one outer outline round both, one inside each circle";
  EXPECT_GE(m.least, half - 0.05);
  EXPECT_LE(m.most, half + 0.05);
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(ContourOutlines, BandHasBothSidesOfTheLines) {
  const TShape square = Oriented(MakeSquare(0, 0, 20));
  WriteShapeFile("SRC.TMP", square);
  OutlineBand("SRC.TMP", "BAND.TMP", 2.0f);
  const TShape ours = ReadShapeFile("BAND.TMP");
  TShape reference = ClipperOffsetShape(square, 1.0, MatchedAngle(1.0));
  TShape inner = ClipperOffsetShape(square, -1.0, MatchedAngle(1.0));
  ASSERT_EQ(inner.size(), 1u);
  reference.push_back(TContour(inner[0].rbegin(), inner[0].rend()));
  const TOffsetComparison cmp = CompareOffsets(ours, reference, square, 0.05);
  EXPECT_EQ(ours.size(), 2u);
  EXPECT_EQ(cmp.contoursOurs, cmp.contoursReference) << DescribeComparison(cmp);
  EXPECT_EQ(cmp.holesOurs, 1) << DescribeComparison(cmp);
  EXPECT_LE(cmp.relativeXor, 1e-4) << DescribeComparison(cmp);
  EXPECT_GE(cmp.leastInputDistance, 1.0 - 2 * ArcChordError(1.0, MatchedAngle(1.0))) << DescribeComparison(cmp);

  // An open line gets a band closed round both sides.
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 30, 0)});
  OutlineBand("SRC.TMP", "BAND.TMP", 2.0f);
  const TShape line = ReadShapeFile("BAND.TMP");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(std::fabs(SignedArea(line[0])), 60.0, 1e-3);
}

// A contour with an arc record: the band keeps its distance from the arc
// itself, not from a chord across it, so both sides come back whole: a
// 8 x 6 rectangle with a half circle of radius 3 inside, a 12 x 14 one
// with a half circle of radius 7 (and two round corners) outside.
TEST_F(ContourOutlines, BandRoundAnArcKeepsBothSidesWhole) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(std::acos(-1.0));
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(13, 5, -pi / 2, pi), Rec(10, 0, 10), Rec(10, 0, 0)});
  OutlineBand("SRC.TMP", "BAND.TMP", 4.0f);
  const TShape band = ReadShapeFile("BAND.TMP");
  ASSERT_EQ(band.size(), 2u);
  double inner = std::fabs(SignedArea(band[0])), outer = std::fabs(SignedArea(band[1]));
  if (inner > outer) std::swap(inner, outer);
  EXPECT_NEAR(inner, 48.0 + 4.5 * pi, 0.05);
  EXPECT_NEAR(outer, 168.0 + 24.5 * pi - (8.0 - 2.0 * pi), 0.05);
}

}  // namespace

}  // namespace contour_outlines_test
