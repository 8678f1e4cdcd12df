// Generated profile shapes: the shape codes' points, the five standard
// profiles written into "Standard.LG1" at run time (read back with numpy as
// 13-byte records and checked against their circles), the circular segment,
// names that are no standard profile, and codes that are no shape codes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "profile_test_support.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_shapes.h"
#include "support/arc_sampler.h"

namespace profile_shapes_test {

namespace {

using profiletest::ReadCurveWithNumpy;
using profiletest::TRec;

// The records unpacked, so that the checks may take their fields by reference.
std::vector<TRec> Unpacked(const std::vector<TVectorRecord>& points) {
  std::vector<TRec> recs;
  for (const TVectorRecord& p : points) recs.push_back({p.type, p.x, p.y, p.z});
  return recs;
}

// P and Q are read off the results below: P is both the height and the run of the chamfer or
// curve, Q the length of the flat run beside it. Shapes without a chamfer or curve take no notice
// of Q.
std::vector<TRec> ByCode(int code, float P, float Q) {
  std::vector<TVectorRecord> points;
  GenerateShapeProfileByCode(code, points, P, Q);
  return Unpacked(points);
}

// The first point has type 11 and each later one type 10, the same start and continuation pair as
// in the curve files.
void ExpectPoints(const std::vector<TRec>& points, const std::vector<std::pair<float, float>>& expected,
                  const char* what) {
  // A wrong count leaves this helper at once, so the loop can't index past the end of the expected
  // list.
  ASSERT_EQ(points.size(), expected.size()) << what;
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].type, i == 0 ? 11 : 10) << what << " " << i;
    EXPECT_NEAR(points[i].x, expected[i].first, 1e-5) << what << " " << i;
    EXPECT_NEAR(points[i].y, expected[i].second, 1e-5) << what << " " << i;
    EXPECT_EQ(points[i].z, 0) << what << " " << i;
  }
}

TEST(ShapeCodes, FlatAndChamferPoints) {
  ExpectPoints(ByCode(0, 2, 7), {{0, 2}, {2, 2}}, "code 0: flat, never inverted");
  // With P 3 and Q 1 the flat top ends at (1, 3); the chamfer then adds 3 to x and takes 3 from y,
  // which gives (4, 0).
  ExpectPoints(ByCode(129, 3, 1), {{0, 3}, {1, 3}, {4, 0}}, "code 129: flat top, then 45 degrees down");
  ExpectPoints(ByCode(1, 2, 1), {{0, 0}, {2, 2}, {3, 2}}, "code 1: rising chamfer and flat run");
  ExpectPoints(ByCode(128, 2, 9), {{0, 2}, {2, 2}}, "code 128");
}

TEST(ShapeCodes, BezierShapesRunFromTheirStartToTheirEnd) {
  struct TCase {
    int code;
    float firstY, lastX, lastY;
    size_t count;
  } cases[] = {
      {4, 0, 3, 2, 12},   // rising: (0, 0), 10 samples up to (2, 2), flat run to (3, 2)
      {5, 0, 3, 2, 12},
      {7, 0, 3, 2, 12},
      {132, 2, 3, 0, 12},  // falling after the flat top: (0, 2), (1, 2), 10 samples down to (3, 0)
      {133, 2, 3, 0, 12},
      {135, 2, 3, 0, 12},
  };
  for (const TCase& c : cases) {
    const auto points = ByCode(c.code, 2, 1);
    // A wrong count ends the whole test here, so front() and back() below are never called on an
    // empty list. Both directions come to 12: a start, ten samples and one end of the flat run.
    ASSERT_EQ(points.size(), c.count) << c.code;
    EXPECT_FLOAT_EQ(points.front().y, c.firstY) << c.code;
    EXPECT_NEAR(points.back().x, c.lastX, 1e-5) << c.code;
    EXPECT_NEAR(points.back().y, c.lastY, 1e-5) << c.code;
    // Equal neighbours are allowed, steps back are not.
    for (size_t i = 1; i < points.size(); ++i) EXPECT_GE(points[i].x, points[i - 1].x) << c.code << " " << i;
  }
}

TEST(ShapeCodes, CodesOutsideTheTableMakeNothing) {
  // 131 and 134 lie between codes that do make points (129, 132, 133, 135), so a plain range check
  // on the upper codes would not pass this test.
  for (int code : {-1, 8, 127, 131, 134, 136, 255}) {
    EXPECT_TRUE(ByCode(code, 2, 1).empty()) << code;
    auto table = std::make_unique<TProfileTable>();
    ShapeProfileToTable(code, *table, 2, 1, 1, 1);
    EXPECT_EQ(table->length, 0) << code;
  }
}

TEST(ShapeCodes, ATableOfACode) {
  auto table = std::make_unique<TProfileTable>();
  // The scales apply to the finished points: length 3 x 2 = 6, end height 2 x 0.5 = 1.
  ShapeProfileToTable(1, *table, 2, 1, 2, 0.5f);  // (0, 0), (2, 2), (3, 2), lengths x 2, heights x 0.5
  EXPECT_FLOAT_EQ(table->length, 6);
  EXPECT_FLOAT_EQ(table->endHeight, 1);
  // Queries take scaled distances. Distance 2 is 1 on the unscaled curve, half way up the chamfer
  // at height 1, which the height scale turns into 0.5; distance 5 is 2.5, already on the flat
  // run.
  EXPECT_NEAR(ProfileHeightAt(*table, 2), 0.5, 1e-3);
  EXPECT_NEAR(ProfileHeightAt(*table, 5), 1, 1e-3);
}

// Radius 5 and depth 1 put the centre 5 - 1 = 4 from the line y = 0. The arc starts at x 0 at full
// depth, meets that line at x 3, and the extension of 2 carries the flat run on to x 5. A negative
// depth mirrors the groove into a dome.
TEST(ShapeParams, TheCircularSegmentGrooveAndDome) {
  struct TCase {
    float depth, yScale;
    float centreY;
  } cases[] = {{1, 0, 4}, {-1, 0, -4}, {1, 2, 4}};
  TFreshArcSampler sampler;
  for (const TCase& c : cases) {
    TProfileShapeParams p;
    p.kind = kShapeCircularSegment;
    p.radius = 5;
    p.depth = c.depth;
    p.yScale = c.yScale;
    p.extension = 2;
    std::vector<TVectorRecord> generated;
    GenerateShapeProfilePoints(p, generated, 10);
    const std::vector<TRec> points = Unpacked(generated);
    ASSERT_GE(points.size(), 4u);
    // A yScale of 0 counts as unscaled, not as a flattened profile.
    const float scale = c.yScale > 0 ? c.yScale : 1;
    EXPECT_FLOAT_EQ(points[0].y, -c.depth * scale);
    // The last point is the end of the flat run, so the arc ends one before it.
    const TRec& arcEnd = points[points.size() - 2];
    EXPECT_NEAR(arcEnd.x, 3, 1e-3) << "sqrt(5^2 - 4^2)";
    EXPECT_NEAR(arcEnd.y, 0, 1e-3);
    EXPECT_NEAR(points.back().x, 5, 1e-3) << "the flat run";
    // The flat run's end lies off the circle and is left out. Dividing y by the scale turns the
    // stretched arc back into a circle: for yScale 2 the first point (0, -2) becomes (0, -1),
    // which is 5 from the centre (0, 4).
    for (size_t i = 0; i + 1 < points.size(); ++i)
      EXPECT_NEAR(std::hypot(points[i].x, points[i].y / scale - c.centreY), 5, 1e-3) << c.depth << " " << i;
  }
}

// --- the standard profiles ---------------------------------------------------------------------

// With the arc sampler's settings of a fresh start.
class StandardProfiles : public relieftest::ReliefFolderTest {
  TFreshArcSampler sampler_;
};

// The first two profiles share both end points, so the centre is what tells them apart: one bulges
// above the diagonal, the other below it.
TEST_F(StandardProfiles, EachNameIsWrittenIntoStandardLg1) {
  struct TCase {
    const char* name;
    float x0, y0, x1, y1;
    float cx, cy, r;  // r 0: a straight line
  } cases[] = {
      {"#Rad001.000", 0, 0, 1, 1, 1, 0, 1},
      {"#Rad002.000", 0, 0, 1, 1, 0, 1, 1},
      {"#Rad003.000", 0, 1, 1, 0, 0, 0, 1},
      {"#Rad004.000", 0, 0.2f, 0.2f, 0, 0, 0, 0.2f},
      {"#Rad005.000", 0, 0, 10, 10, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    // The call replaces the name in place, so each case works on its own copy. All cases write the
    // same file, which therefore has to be read back before the next one.
    std::string name = c.name;
    ResolveStandardProfile(name, 255, 10);
    EXPECT_EQ(name, "Standard.LG1");
    const std::vector<TRec> recs = ReadCurveWithNumpy(dir_ / "Standard.LG1", 13);
    ASSERT_GE(recs.size(), 2u) << c.name;
    EXPECT_EQ(recs.front().type, 11) << c.name;
    EXPECT_NEAR(recs.front().x, c.x0, 1e-4) << c.name;
    EXPECT_NEAR(recs.front().y, c.y0, 1e-4) << c.name;
    EXPECT_NEAR(recs.back().x, c.x1, 1e-4) << c.name;
    EXPECT_NEAR(recs.back().y, c.y1, 1e-4) << c.name;
    EXPECT_TRUE(c.r == 0 ? recs.size() == 2 : recs.size() >= 5) << c.name << ": a line of two points or an arc";
    for (size_t i = 0; i < recs.size(); ++i) {
      EXPECT_EQ(recs[i].type, i == 0 ? 11 : 10) << c.name;
      EXPECT_EQ(recs[i].z, 0) << c.name;
      if (i > 0) {
        EXPECT_GT(recs[i].x, recs[i - 1].x) << c.name << " x grows";
      }
      // The straight line has no centre to measure from; its two end points were checked above.
      if (c.r > 0) {
        EXPECT_NEAR(std::hypot(recs[i].x - c.cx, recs[i].y - c.cy), c.r, 1e-3) << c.name << " " << i;
      }
    }
  }
}

TEST_F(StandardProfiles, AnEmptyNameIsTheFirstAndOtherNamesStayAsTheyAre) {
  std::string name;
  ResolveStandardProfile(name, 255, 10);
  EXPECT_EQ(name, "Standard.LG1");
  const std::vector<TRec> first = ReadCurveWithNumpy(dir_ / "Standard.LG1", 13);
  ASSERT_FALSE(first.empty());
  EXPECT_NEAR(first.back().x, 1, 1e-4);
  // The end points would also fit #Rad002.000, so a middle point decides. At y 0.5 this circle
  // gives x = 1 - sqrt(0.75) = 0.134, the other one 0.866.
  EXPECT_NEAR(first[first.size() / 2].x, 1 - std::sqrt(1 - std::pow(first[first.size() / 2].y, 2)), 1e-3)
      << "#Rad001.000's quarter circle about (1, 0)";
  // The file from the empty name has to go first, or the check after the loop would find it and
  // prove nothing about the other names.
  std::remove((dir_ / "Standard.LG1").c_str());
  // A number past the five profiles, a lower-case r (the match is case-sensitive) and an ordinary
  // file name.
  for (const char* other : {"#Rad006.000", "#rad001.000", "MEIN.PLI"}) {
    name = other;
    ResolveStandardProfile(name, 255, 10);
    EXPECT_EQ(name, other);
  }
  EXPECT_FALSE(Exists("Standard.LG1")) << "nothing written for other names";
  name = "#Rad002.000";
  // The second argument limits the returned name: 8 characters of the 12 in "Standard.LG1" remain.
  ResolveStandardProfile(name, 8, 10);
  EXPECT_EQ(name, "Standard") << "cut to the caller's length";
}

TEST_F(StandardProfiles, AShapeCodeWrittenToTheScratchFile) {
  // Same code and sizes as in the chamfer test, so the file should hold (0, 3), (1, 3), (4, 0).
  WriteStandardProfileToScratch(129, 3, 1);
  const std::vector<TRec> recs = ReadCurveWithNumpy(dir_ / "VekAR2.TMP", 13);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_FLOAT_EQ(recs[1].x, 1);
  EXPECT_FLOAT_EQ(recs[2].x, 4);
  // 131 is no shape code: the call reports false and leaves no empty file behind.
  EXPECT_FALSE(WriteShapeProfileFile(131, "NICHTS.LG1", 3, 1));
  EXPECT_FALSE(Exists("NICHTS.LG1"));
}

}  // namespace

}  // namespace profile_shapes_test
