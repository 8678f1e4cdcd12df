// The contour offset engine and its result writer, end to end, against
// Clipper on the same reduced contours: contour and hole counts, the area of
// the symmetric difference, the densified Hausdorff distance, and the least
// distance of the path from its contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "frame/defaults.h"
#include "offset_reference.h"
#include "support/record_folder.h"

namespace offset_comparison_test {

namespace {

using namespace offsetref;

constexpr double kTwentyDegrees = 0.3490658;
// The engine's own perturbations: the hair shift, the jitter of sharp
// vertices, the micro-arc radius and the nudge of axis-parallel segments.
constexpr double kPerturbation = 0.004;

class OffsetComparisonTest : public torvtest::RecordFolderTest {
 protected:
  // Offsets by the engine and by Clipper and checks they agree. The engine's
  // corner polygons lie outside the arc, Clipper's on it: the two differ by up
  // to two chord errors.
  TOffsetComparison Check(const TShape& shape, double b, uint8_t side, double maxRelativeXor) {
    TEngineRun run;
    RunEngineOffset(shape, b, side, kTwentyDegrees, run);
    EXPECT_EQ(run.errorCode, 0);
    const TShape reference = ClipperOffsetShape(run.reduced, side == 1 ? b : -b, kTwentyDegrees);
    const TOffsetComparison c = CompareOffsets(run.result, reference, run.reduced, std::max(b / 4, 0.01));
    const double tolerance = 2 * ArcChordError(b, kTwentyDegrees) + kPerturbation;
    RecordProperty("comparison", DescribeComparison(c));
    EXPECT_EQ(c.contoursOurs, c.contoursReference) << DescribeComparison(c);
    EXPECT_EQ(c.holesOurs, c.holesReference) << DescribeComparison(c);
    EXPECT_LE(c.relativeXor, maxRelativeXor) << DescribeComparison(c);
    EXPECT_LE(c.hausdorff, tolerance) << DescribeComparison(c);
    EXPECT_GE(c.leastInputDistance, b - kPerturbation) << DescribeComparison(c);
    return c;
  }
};

// The measures themselves: Clipper's rounded square against itself and
// against a copy moved by 0.1 mm.
TEST_F(OffsetComparisonTest, MeasuresSeeAMovedPath) {
  const TShape square = MakeSquare(0, 0, 10);
  const TShape grown = ClipperOffsetShape(square, 1.0, kTwentyDegrees);
  ASSERT_EQ(grown.size(), 1u);
  // The round corners are 18-gons inscribed in the unit circle.
  EXPECT_NEAR(SignedArea(grown[0]), 140 + 9 * std::sin(M_PI / 9), 0.01);
  TOffsetComparison same = CompareOffsets(grown, grown, square, 0.05);
  EXPECT_EQ(same.contoursOurs, 1);
  EXPECT_EQ(same.holesOurs, 0);
  EXPECT_LT(same.relativeXor, 1e-9);
  EXPECT_LT(same.hausdorff, 1e-9);
  EXPECT_NEAR(same.leastInputDistance, 1.0, ArcChordError(1.0, kTwentyDegrees) + 1e-4);

  TShape moved = grown;
  for (TPt& p : moved[0]) p.x += 0.1;
  const TOffsetComparison c = CompareOffsets(moved, grown, square, 0.05);
  EXPECT_NEAR(c.hausdorff, 0.1, 1e-3);
  EXPECT_NEAR(c.xorArea, 2 * 0.1 * 12, 0.05);
  EXPECT_LT(c.leastInputDistance, 0.91);
  const TOffsetComparison none = CompareOffsets({}, grown, square, 0.05);
  EXPECT_TRUE(std::isinf(none.hausdorff));
}

// The sparse grid's nearest distance equals a look at every segment: near
// the letters, between parts far apart, and far outside everything.
TEST_F(OffsetComparisonTest, GridDistancesEqualEverySegmentsDistance) {
  TShape shape = MakeLetterContours(6, 600, 5);
  shape.push_back(MakeSquare(-500, -400, 3)[0]);
  std::vector<TPt> points;
  uint32_t state = 12345;
  const auto next = [&] { return (state = state * 1664525u + 1013904223u) / 4294967296.0; };
  for (int k = 0; k < 400; ++k) points.push_back(TPt{-700 + 1400 * next(), -700 + 1400 * next()});
  for (const TPt& p : shape[0]) points.push_back(TPt{p.x + 0.01, p.y - 0.02});
  points.push_back(TPt{1e6, -1e6});
  const std::vector<double> grid = DistancesToShape(shape, points, 0.05);
  ASSERT_EQ(grid.size(), points.size());
  for (size_t k = 0; k < points.size(); ++k) {
    const TPt& p = points[k];
    double best = INFINITY;
    for (const TContour& c : shape) {
      for (size_t i = 0; i < c.size(); ++i) {
        const TPt& a = c[i];
        const TPt& b = c[(i + 1) % c.size()];
        const double ux = b.x - a.x, uy = b.y - a.y, l2 = ux * ux + uy * uy;
        const double t = l2 > 0 ? std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - a.x - t * ux, p.y - a.y - t * uy));
      }
    }
    EXPECT_NEAR(grid[k], best, 1e-9 * std::max(1.0, best)) << p.x << " " << p.y;
  }
}

TEST_F(OffsetComparisonTest, InputsHaveTheirSizes) {
  const TShape a = MakeSquareWithHole(1000);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_NEAR(double(PointCount(a)), 1000, 10);
  EXPECT_GT(SignedArea(a[0]), 0);
  EXPECT_LT(SignedArea(a[1]), 0);
  const TShape b = MakeLetterContours(2000, 200000, 1);
  EXPECT_EQ(b.size(), 2000u);
  EXPECT_NEAR(double(PointCount(b)), 200000, 4000);
  const TShape d = MakeLayoutShapes(4);
  double holes = 0;
  for (const auto& c : d) holes += SignedArea(c) < 0;
  EXPECT_GT(holes, 10);
}

TEST_F(OffsetComparisonTest, SquareWithHoleOutward) { Check(MakeSquareWithHole(1000), 2.0, 1, 2e-3); }

TEST_F(OffsetComparisonTest, SquareWithHoleInward) { Check(MakeSquareWithHole(1000), 2.0, 0, 2e-3); }

TEST_F(OffsetComparisonTest, SmallOffsetOnALargeLayout) {
  Check(MakeLayoutShapes(4), 0.05, 1, 1e-3);
  Check(MakeLayoutShapes(4), 0.05, 0, 1e-3);
}

TEST_F(OffsetComparisonTest, OutwardSquareIsRounded) {
  const TOffsetComparison c = Check(MakeSquare(0, 0, 10), 1.0, 1, 1e-3);
  EXPECT_NEAR(c.areaOurs, 100 + 40 + M_PI, 0.1);
}

TEST_F(OffsetComparisonTest, InwardSquareKeepsSharpCorners) {
  const TOffsetComparison c = Check(MakeSquare(0, 0, 10), 1.0, 0, 1e-3);
  EXPECT_NEAR(c.areaOurs, 64, 0.05);
}

// A neck narrower than twice the offset: the inward path splits in two.
TEST_F(OffsetComparisonTest, NarrowNeckSplitsTheInwardPath) {
  const TOffsetComparison c = Check(MakeDumbbell(1.0), 1.0, 0, 2e-3);
  EXPECT_EQ(c.contoursOurs, 2);
}

// Sharp outer and inner corners, small letters with holes.
TEST_F(OffsetComparisonTest, StarsAndLetters) {
  Check(MakeLetterContours(40, 4000, 3), 0.3, 1, 5e-3);
  Check(MakeLetterContours(40, 4000, 3), 0.2, 0, 5e-3);
}

// A rounding angle of 0, NaN, below zero or far below the settings' least
// angle (a damaged parameter block) gives the path of the default 25
// degrees within the chord errors, not thousands of arc pieces per corner.
TEST_F(OffsetComparisonTest, DamagedRoundingAngleKeepsTheDefaultsPathInBoundedPoints) {
  const double kDefault = 25 * M_PI / 180, b = 0.3;
  // Letters, and squares (four right angles each) away from them.
  TShape letters = MakeLetterContours(40, 4000, 3);
  for (int k = 0; k < 10; ++k) letters.push_back(MakeSquare(-1000 + 12 * k, -1000, 8)[0]);
  for (uint8_t side : {uint8_t(0), uint8_t(1)}) {
    TEngineRun def;
    RunEngineOffset(letters, b, side, kDefault, def);
    ASSERT_EQ(def.errorCode, 0);
    for (double angle : {0.0, double(NAN), -1.0, 1e-7, 0.001, 0.02}) {
      TEngineRun run;
      RunEngineOffset(letters, b, side, angle, run);
      SCOPED_TRACE(testing::Message() << "side " << int(side) << " angle " << angle);
      ASSERT_EQ(run.errorCode, 0);
      const TOffsetComparison c = CompareOffsets(run.result, def.result, run.reduced, b / 4);
      EXPECT_EQ(c.contoursOurs, c.contoursReference) << DescribeComparison(c);
      EXPECT_EQ(c.holesOurs, c.holesReference) << DescribeComparison(c);
      EXPECT_LE(c.hausdorff, 2 * ArcChordError(b, kDefault) + kPerturbation) << DescribeComparison(c);
      EXPECT_GE(c.leastInputDistance, b - kPerturbation) << DescribeComparison(c);
      // A right angle gets at most 31 arc pieces where the default gives it
      // 4 (3 against 25 degrees); at 0.001 radians it would take 1,571.
      EXPECT_LE(PointCount(run.result), 8 * PointCount(def.result)) << PointCount(def.result);
    }
  }
}

// The settlement by exact distances sees the faults it stands in for: a
// missing hole, a stray loop in the filled area and a ring at the wrong
// distance; the reference itself and its own slivers pass.
TEST_F(OffsetComparisonTest, SettlementByDistancesSeesRealFaults) {
  const TShape input = MakeSquareWithHole(1000);
  const double b = 2.0;
  const TShape reference = ClipperOffsetShape(input, b, kTwentyDegrees);
  ASSERT_EQ(reference.size(), 2u);
  const double tolerance = 2 * ArcChordError(b, kTwentyDegrees) + 0.02 * b + 0.004;
  const double locus = 2 * ArcChordError(b, kTwentyDegrees) + kPerturbation;
  const TDistanceSettlement same = SettleByDistances(reference, reference, input, b, tolerance, locus, 0.1);
  EXPECT_TRUE(same.Settled()) << DescribeSettlement(same);
  EXPECT_EQ(same.oursAway + same.referenceAway, 0);

  TShape noHole = reference;
  noHole.erase(std::remove_if(noHole.begin(), noHole.end(), [](const TContour& c) { return SignedArea(c) < 0; }),
               noHole.end());
  ASSERT_EQ(noHole.size(), 1u);
  TShape loop = reference;
  loop.push_back(MakeSquare(5, 5, 4)[0]);
  const TShape wide = ClipperOffsetShape(input, b + 0.5, kTwentyDegrees);
  const struct {
    const char* name;
    const TShape& ours;
    bool oursOff, referenceMissed;
  } cases[] = {{"missing hole", noHole, false, true}, {"stray loop", loop, true, false}, {"wrong distance", wide, true, true}};
  for (const auto& k : cases) {
    const TDistanceSettlement s = SettleByDistances(k.ours, reference, input, b, tolerance, locus, 0.1);
    EXPECT_FALSE(s.Settled()) << k.name << ": " << DescribeSettlement(s);
    EXPECT_EQ(s.oursOffLocus > 0, k.oursOff) << k.name << ": " << DescribeSettlement(s);
    EXPECT_EQ(s.referenceUnmatched > 0, k.referenceMissed) << k.name << ": " << DescribeSettlement(s);
  }
}

// Four letters of input (b) on their lattice at b = 4: antiparallel edges
// 2b apart leave a hole of the exact offset with a zero-width tail that the
// engine keeps as a hairline spur and Clipper drops, 1 mm from Clipper's
// hole corner. The engine's ring lies on the locus everywhere and misses
// nothing.
TEST_F(OffsetComparisonTest, LatticeTieAgreesByTheExactDistances) {
  const TShape letters = MakeLetterContours(2000, 200000, 1);
  TShape shape;
  for (const TContour& c : letters) {
    double cx = 0, cy = 0;
    for (const TPt& p : c) {
      cx += p.x;
      cy += p.y;
    }
    cx /= double(c.size());
    cy /= double(c.size());
    if (cx >= 350 && cx <= 365 && cy >= 0 && cy <= 25) shape.push_back(c);
  }
  ASSERT_EQ(shape.size(), 4u);
  const double b = 4.0;
  TEngineRun run;
  RunEngineOffset(shape, b, 1, kTwentyDegrees, run);
  ASSERT_EQ(run.errorCode, 0);
  OrientByNesting(run.reduced);
  TShape ours = run.result;
  OrientByNesting(ours);
  const TShape reference = ClipperOffsetShape(run.reduced, b, kTwentyDegrees);
  const TOffsetComparison c = CompareOffsets(ours, reference, run.reduced, 0.1);
  RecordProperty("comparison", DescribeComparison(c));
  EXPECT_EQ(c.contoursOurs, c.contoursReference) << DescribeComparison(c);
  EXPECT_EQ(c.holesOurs, c.holesReference) << DescribeComparison(c);
  EXPECT_LE(c.relativeXor, 1e-2) << DescribeComparison(c);
  EXPECT_GE(c.leastInputDistance, b - kPerturbation) << DescribeComparison(c);
  const double tolerance = 2 * ArcChordError(b, kTwentyDegrees) + 0.02 * b + 0.004;
  const double locus = 2 * ArcChordError(b, kTwentyDegrees) + kPerturbation;
  const TDistanceSettlement s = SettleByDistances(ours, reference, run.reduced, b, tolerance, locus, 0.1);
  EXPECT_TRUE(s.Settled()) << DescribeSettlement(s);
}

}  // namespace

}  // namespace offset_comparison_test
