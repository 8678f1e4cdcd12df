// Offset rings and corner rounding: rings checked one by one against
// Clipper's offset at i x s, the retries of a ring set watched through fake
// stages, the refusal of steps too small to make progress, the corner
// rounding against Clipper's chain of offsets, and the valid stretches of a
// clipped ring.
#include "paths/offset_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/radius_compensation.h"
#include "paths_test_support.h"

namespace {

using namespace offsetref;
using pathstest::Rec;

// The engine's own perturbations (as in the offset comparison).
constexpr double kPerturbation = 0.004;

TCompensationSettings RingSettings(float angle, uint8_t side) {
  TCompensationSettings s;
  ReadCompensationSettings(s);
  s.roundingAngle = angle;
  s.sideFlag = side;
  return s;
}

// Splits the ring file's contours into rings by the reference's counts.
void ExpectRingsMatchClipper(const TShape& rings, const TShape& reduced, int count, double step, double sign,
                             double angleDegrees) {
  const double angle = angleDegrees * M_PI / 180.0;
  TShape oriented = reduced;
  OrientByNesting(oriented);
  size_t next = 0;
  for (int i = 1; i <= count; ++i) {
    const double b = i * step;
    const TShape reference = ClipperOffsetShape(oriented, sign * b, angle);
    ASSERT_LE(next + reference.size(), rings.size()) << "ring " << i << " missing";
    // Ring direction is the milling direction; compare the geometry.
    TShape ours(rings.begin() + long(next), rings.begin() + long(next + reference.size()));
    OrientByNesting(ours);
    next += reference.size();
    const TOffsetComparison c = CompareOffsets(ours, reference, reduced, std::max(step / 4, 0.01));
    EXPECT_EQ(c.contoursOurs, c.contoursReference) << "ring " << i << " " << DescribeComparison(c);
    // Far out the rings are near circles: a polygon outside the arc against
    // one on it differs by up to 1 / cos^2 of half the angle step in area.
    const double halfStep = std::cos(angle / 2);
    EXPECT_LE(c.relativeXor, 1 / (halfStep * halfStep) - 1 + 0.002) << "ring " << i << " " << DescribeComparison(c);
    // The engine's corner polygons lie outside the arc, Clipper's on it, and
    // their vertices need not line up: up to 0.02 b beyond two chord errors.
    EXPECT_LE(c.hausdorff, 2 * ArcChordError(b, angle) + 0.02 * b + kPerturbation)
        << "ring " << i << " " << DescribeComparison(c);
  }
  EXPECT_EQ(next, rings.size()) << "rings beyond the expected count";
}

class OffsetRingsTest : public pathstest::PathsTest {
 protected:
  void TearDown() override {
    ResetCompensationStages();
    pathstest::PathsTest::TearDown();
  }
};

TEST_F(OffsetRingsTest, ToleranceFollowsTheStep) {
  const struct {
    float step, tolerance;
  } cases[] = {{0.1f, 0.001f},  {0.25f, 0.001f}, {0.26f, 0.002f}, {0.5f, 0.002f},  {0.51f, 0.003f},
               {0.75f, 0.003f}, {0.76f, 0.004f}, {1.0f, 0.004f},  {1.01f, 0.008f}, {2.0f, 0.008f},
               {2.01f, 0.01f},  {50.0f, 0.01f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GetRingTolerance(c.step), c.tolerance) << c.step;
}

// Rings inside a square with a round hole: every ring of the set agrees with
// Clipper's offset of the same reduced contours at i x s.
TEST_F(OffsetRingsTest, RingsOfOneSetAgreeWithClipper) {
  TShape shape = MakeSquareWithHole(400);
  WriteShapeFile("SRC.TMP", shape);
  TCompensationSettings settings = RingSettings(20.0f, 0);
  OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'V', -1, 6, 0.5f);
  ASSERT_EQ(ErrorCode, 0);
  const TShape reduced = ReadShapeFile(kReducedPointsFile);
  ASSERT_EQ(reduced.size(), 2u);
  ExpectRingsMatchClipper(ReadShapeFile("OUT.TMP"), reduced, 6, 0.5, -1.0, 20.0);
  // The ring file keeps the innermost ring.
  const TShape last = ReadShapeFile("RING.TMP");
  const TShape sixth = ClipperOffsetShape(reduced, -3.0, 20.0 * M_PI / 180.0);
  EXPECT_LE(CompareOffsets(last, sixth, reduced, 0.1).hausdorff, 2 * ArcChordError(3.0, 0.35) + kPerturbation);
}

// The milling path command's rings around a file: B / c below 1 gives one
// ring, above 100 gives 100; the source comes first, and every ring agrees
// with Clipper's outward offset.
TEST_F(OffsetRingsTest, RingsAroundFileCountIsClamped) {
  const struct {
    float width, step;
    int rings;
  } cases[] = {{0.3f, 0.5f, 1}, {1.0f, 0.5f, 2}, {80.0f, 0.5f, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    TShape square = MakeSquare(0, 0, 20);
    OrientByNesting(square);
    WriteShapeFile("SRC.TMP", square);
    OffsetRingsAroundFile("SRC.TMP", "OUT.TMP", RingSettings(20.0f, 0), -1, c.width, c.step);
    ASSERT_EQ(ErrorCode, 0);
    TShape out = ReadShapeFile("OUT.TMP");
    ASSERT_EQ(out.size(), size_t(c.rings + 1));
    EXPECT_NEAR(std::fabs(SignedArea(out[0])), 400.0, 1e-3);
    out.erase(out.begin());
    const TShape reduced = ReadShapeFile(kReducedPointsFile);
    // Angle clamped into 10..30 (20 stays); rings go outside the square.
    ExpectRingsMatchClipper(out, reduced, c.rings, c.step, 1.0, 20.0);
    // The source follows the innermost ring in "VekAR8.TMP".
    const TShape ringFile = ReadShapeFile("VekAR8.TMP");
    ASSERT_EQ(ringFile.size(), 2u);
    EXPECT_NEAR(std::fabs(SignedArea(ringFile[1])), 400.0, 1e-3);
  }
}

// A 5 mm square at step 1, two rings a set: the first set leaves a 1 mm
// square, in which no further ring fits. The passes end without an error and
// the output holds the first set's two rings.
TEST_F(OffsetRingsTest, PassesEndWhenTheSourceVanishes) {
  TShape square = MakeSquare(0, 0, 5);
  OrientByNesting(square);
  WriteShapeFile("VekAR11.TMP", square);
  TCompensationSettings settings = RingSettings(60.0f, 0);
  RunOffsetRingPasses("OUT.TMP", 2, -1, settings, 1.0f);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_FLOAT_EQ(settings.roundingAngle, 30.0f);
  const TShape out = ReadShapeFile("OUT.TMP");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(std::fabs(SignedArea(out[0])), 9.0, 0.05);
  EXPECT_NEAR(std::fabs(SignedArea(out[1])), 1.0, 0.05);
}

// --- the retries, watched through fake stages ----------------------------------------

struct TStageLog {
  std::vector<float> tolerances, widths, angles, ringDistances;
  std::vector<uint8_t> lastFlags;
  float badFrom = 1e9f;   // rings at b >= badFrom leave the extents ...
  float goodBelow = 0.0f;  // ... unless computed below this width
  int joinErrors = 0;     // the joiner reports 102 this many times
};
TStageLog Log;

void FakeReduce(const std::string& source, const std::string& target, int16_t, float tolerance, float, float,
                float) {
  Log.tolerances.push_back(tolerance);
  std::vector<TVectorRecord> records;
  ReadVectorRecords(source, -1, records);
  WriteVectorRecords(target, records.data(), records.size(), false);
}

void FakeOffset(const std::string&, uint8_t, float d, float angle, float) {
  Log.widths.push_back(d);
  Log.angles.push_back(angle / kDegreeFloat);
}

// The ring at b inside the extents of the reduced source; a bad ring lies
// 1 mm outside them; a ring that does not fit vanishes (the joiner's 100).
void FakeJoin(const std::string&, const std::string& target, uint8_t, float c, float b, uint8_t flag, int16_t) {
  Log.ringDistances.push_back(b);
  Log.lastFlags.push_back(flag);
  if (Log.joinErrors > 0) {
    --Log.joinErrors;
    ErrorCode = 102;
    return;
  }
  TExtentsPair e;
  ComputeFileExtents(kReducedPointsFile, e);
  const float inset = (b >= Log.badFrom && !(c < Log.goodBelow)) ? -1.0f : b;
  const float x1 = e.minCorner.x + inset, y1 = e.minCorner.y + inset;
  const float x2 = e.maxCorner.x - inset, y2 = e.maxCorner.y - inset;
  if (!(x1 < x2 && y1 < y2)) {
    WriteVectorRecords(target, nullptr, 0, false);
    ErrorCode = 100;
    return;
  }
  const std::vector<TVectorRecord> ring = {Rec(11, x1, y1), Rec(10, x2, y1), Rec(10, x2, y2), Rec(10, x1, y2),
                                           Rec(10, x1, y1)};
  WriteVectorRecords(target, ring.data(), ring.size(), false);
}

void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-4) << k;
}

class RingRetryTest : public OffsetRingsTest {
 protected:
  void SetUp() override {
    OffsetRingsTest::SetUp();
    Log = TStageLog{};
    CompensationStages = {FakeReduce, FakeOffset, FakeJoin};
    TShape square = MakeSquare(0, 0, 10);
    OrientByNesting(square);
    WriteShapeFile("SRC.TMP", square);
    // The reduced source of the caller's last offset.
    WriteShapeFile(kReducedPointsFile, square);
  }
};

// Ring 3 of 4 leaves the extents: the second try widens W by 1.1, the third
// computes at the basic tolerance of 3 s and ends with ring 3. The angle drops
// by 1 each retry, the tolerance doubles.
TEST_F(RingRetryTest, RingOutsideTheExtentsIsRetried) {
  Log.badFrom = 1.5f;
  Log.goodBelow = 2.0f;
  TCompensationSettings settings = RingSettings(30.0f, 0);
  OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'V', -1, 4, 0.5f);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<float> widths = {ComputeBasicTolerance(2.0f), 1.1f * ComputeBasicTolerance(2.0f),
                                     ComputeBasicTolerance(1.5f)};
  ExpectFloats(Log.widths, widths);
  ExpectFloats(Log.angles, {30.0f, 29.0f, 28.0f});
  ExpectFloats(Log.tolerances, {0.002f, 0.004f, 0.008f});
  ExpectFloats(Log.ringDistances, {0.5f, 1.0f, 1.5f, 1.5f, 1.5f});
  EXPECT_EQ(ReadShapeFile("OUT.TMP").size(), 3u);
  EXPECT_FLOAT_EQ(settings.roundingAngle, 28.0f);
}

// Every try fails: the set ends with 103 and keeps the rings made before; an
// angle above 45 drops to 45 first.
TEST_F(RingRetryTest, ThirdFailureKeepsTheRingsMade) {
  Log.badFrom = 1.5f;
  TCompensationSettings settings = RingSettings(90.0f, 0);
  OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'V', -1, 4, 0.5f);
  EXPECT_EQ(ErrorCode, 103);
  ExpectFloats(Log.angles, {90.0f, 45.0f, 44.0f});
  EXPECT_EQ(ReadShapeFile("OUT.TMP").size(), 2u);
  EXPECT_EQ(Log.lastFlags.back(), 0);  // lastTry reaches the writer only on its sixth try
}

// Option 'E' grows the check extents by the offset width: a ring 1 mm outside
// is accepted there.
TEST_F(RingRetryTest, OptionEAllowsRingsWithinTheWidth) {
  Log.badFrom = 0.0f;
  TCompensationSettings settings = RingSettings(20.0f, 0);
  OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'E', -1, 2, 1.0f);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Log.widths.size(), 1u);
  EXPECT_EQ(ReadShapeFile("OUT.TMP").size(), 2u);
}

TEST_F(RingRetryTest, SetPassesTheStepTolerance) {
  const struct {
    float step, tolerance;
  } cases[] = {{0.25f, 0.001f}, {0.26f, 0.002f}};
  for (const auto& c : cases) {
    Log = TStageLog{};
    TCompensationSettings settings = RingSettings(20.0f, 0);
    OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'V', -1, 1, c.step);
    ASSERT_FALSE(Log.tolerances.empty());
    EXPECT_FLOAT_EQ(Log.tolerances[0], c.tolerance) << c.step;
  }
}

// The joiner's 102 widens b by min((c - b) / 2, 0.01) up to six tries (the
// sixth with the caller's last-try flag), or one try after reaching 0.999 c.
TEST_F(RingRetryTest, AssemblyWidensOnJoinFailures) {
  const struct {
    int failures;
    float b, c;
    bool lastTry;
    int32_t error;
    std::vector<float> distances;
    uint8_t lastFlag;
  } cases[] = {
      {2, 1.0f, 1.1f, true, 0, {1.0f, 1.01f, 1.02f}, 0},
      {9, 1.0f, 1.1f, true, 103, {1.0f, 1.01f, 1.02f, 1.03f, 1.04f, 1.05f}, 1},
      {9, 1.0f, 1.1f, false, 103, {1.0f, 1.01f, 1.02f, 1.03f, 1.04f, 1.05f}, 0},
      {9, 1.0f, 1.004f, true, 103, {1.0f, 1.002f, 0.999f * 1.004f}, 0},
  };
  for (const auto& c : cases) {
    Log = TStageLog{};
    Log.joinErrors = c.failures;
    ErrorCode = 0;
    AssembleOffsetRing("RING.TMP", 0, -1, c.lastTry, c.b, c.c);
    EXPECT_EQ(ErrorCode, c.error);
    ASSERT_EQ(Log.ringDistances.size(), c.distances.size());
    for (size_t k = 0; k < c.distances.size(); ++k) EXPECT_NEAR(Log.ringDistances[k], c.distances[k], 1e-5);
    EXPECT_EQ(Log.lastFlags.back(), c.lastFlag);
  }
}

// --- steps too small to make progress -----------------------------------------------------

// A tool with tip radius 0 gives a step of 0: every entry refuses it with
// code 106 at once, before any file is touched.
TEST_F(RingRetryTest, StepsBelowOneThousandthAreRefused) {
  WriteShapeFile("VekAR11.TMP", MakeSquare(0, 0, 10));
  const std::vector<TVectorRecord> before = {Rec(11, 1, 1), Rec(10, 2, 2)};
  TExtentsPair extents;
  ClearPointExtents(extents);
  const float bad[] = {0.0f, 0.0009f, -1.0f, std::nanf("")};
  for (float v : bad) {
    SCOPED_TRACE(v);
    TCompensationSettings settings = RingSettings(20.0f, 0);
    const std::vector<std::function<void()>> calls = {
        [&] { OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'V', -1, 4, v); },
        [&] { RunOffsetRingPasses("OUT.TMP", 4, -1, settings, v); },
        [&] { OffsetRingsAroundFile("SRC.TMP", "OUT.TMP", settings, -1, 1.0f, v); },
        [&] { OffsetRingsAroundFile("SRC.TMP", "OUT.TMP", settings, -1, v, 0.5f); },
        [&] { ClearInsideByOffsetRings("OUT.TMP", "", 1, -1, extents, settings, 2.0f, v, 0.5f, 0.6f); },
        [&] { ClearInsideByOffsetRings("OUT.TMP", "", 1, -1, extents, settings, v, 0.5f, 0.5f, 0.6f); },
        [&] { RoundCornersByOffsets("SRC.TMP", 20.0f, v); },
    };
    for (size_t k = 0; k < calls.size(); ++k) {
      WriteVectors("OUT.TMP", before);
      Log = TStageLog{};
      ErrorCode = 0;
      calls[k]();
      EXPECT_EQ(ErrorCode, kRingStepTooSmall) << "call " << k;
      EXPECT_TRUE(Log.widths.empty() && Log.ringDistances.empty()) << "call " << k;
      EXPECT_EQ(ReadVectors("OUT.TMP").size(), before.size()) << "call " << k;
    }
  }
}

// --- clearing inside -------------------------------------------------------------------

// The level marker 2 d first, then the rings of the passes; the boundary goes
// into the ring source and "VekAR10.TMP" with flag 0 only.
TEST_F(RingRetryTest, ClearingInsideWritesMarkerAndRings) {
  TExtentsPair extents;
  extents.minCorner = TPointRecord{kRecMinCorner, -5.0f, -5.0f};
  extents.maxCorner = TPointRecord{kRecMaxCorner, 15.0f, 15.0f};
  WriteVectors("VekAR10.TMP", {});
  ClearInsideByOffsetRings("OUT.TMP", "", 1, -1, extents, RingSettings(20.0f, 0), 1.0f, 0.5f, 0.25f, 0.3f);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0].type, kRecLayer);
  EXPECT_FLOAT_EQ(out[0].z, 0.5f);
  EXPECT_EQ(out[1].type, kRecContourStart);
  EXPECT_TRUE(ReadVectors("VekAR10.TMP").empty());
  // The first ring came from the caller's offset at d with width w1.
  EXPECT_FLOAT_EQ(Log.ringDistances[0], 0.25f);

  Log = TStageLog{};
  ClearInsideByOffsetRings("OUT.TMP", "", 0, -1, extents, RingSettings(20.0f, 0), 1.0f, 0.5f, 0.25f, 0.3f);
  const std::vector<TVectorRecord> boundary = ReadVectors("VekAR10.TMP");
  ASSERT_EQ(boundary.size(), 5u);
  EXPECT_FLOAT_EQ(boundary[0].x, -5.0f);
  EXPECT_FLOAT_EQ(boundary[2].x, 15.0f);

  // Nothing at all for a first distance below 0.01.
  WriteVectors("OUT.TMP", {});
  ClearInsideByOffsetRings("OUT.TMP", "", 1, -1, extents, RingSettings(20.0f, 0), 1.0f, 0.5f, 0.005f, 0.3f);
  EXPECT_TRUE(ReadVectors("OUT.TMP").empty());
}

// --- corner rounding ---------------------------------------------------------------------

TShape Star(double cx, double cy, double outer, double inner, int tips) {
  TContour c;
  for (int k = 0; k < 2 * tips; ++k) {
    const double r = (k % 2 == 0) ? outer : inner;
    const double a = M_PI * k / tips + M_PI / 2;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  TShape shape{c};
  OrientByNesting(shape);
  return shape;
}

// Our result against Clipper's chain of the same offsets.
void ExpectMatchesChain(const TShape& ours, const TShape& input, const std::vector<double>& deltas, double angle) {
  TShape reference = input;
  for (double d : deltas) reference = ClipperOffsetShape(reference, d, angle * M_PI / 180.0);
  const TOffsetComparison c = CompareOffsets(ours, reference, input, 0.05);
  EXPECT_EQ(c.contoursOurs, c.contoursReference) << DescribeComparison(c);
  EXPECT_LE(c.relativeXor, 0.01) << DescribeComparison(c);
  double widest = 0;
  for (double d : deltas) widest = std::max(widest, std::fabs(d));
  EXPECT_LE(c.hausdorff, 2 * ArcChordError(widest, angle * M_PI / 180.0) + 0.02 * widest + kPerturbation)
      << DescribeComparison(c);
}

TEST_F(OffsetRingsTest, RoundCornersByOffsetsOnSquareAndStar) {
  const TShape shapes[] = {MakeSquare(0, 0, 10), Star(20, 20, 10, 4, 5)};
  for (const TShape& raw : shapes) {
    TShape shape = raw;
    OrientByNesting(shape);
    WriteShapeFile("CORN.TMP", shape);
    WriteLayer({});
    ErrorCode = 0;
    RoundCornersByOffsets("CORN.TMP", 10.0f, 1.0f);
    EXPECT_LE(ErrorCode, 0);
    std::vector<TVectorRecord> layer = ReadLayer();
    WriteVectors("LAYER.TMP", layer);
    // Out by 1, in by 2, out by 1: both convex and concave corners rounded.
    ExpectMatchesChain(ReadShapeFile("LAYER.TMP"), shape, {1.0, -2.0, 1.0}, 10.0);
  }
}

TEST_F(OffsetRingsTest, RoundCornersRefusesAnOpenContour) {
  WriteVectors("CORN.TMP", {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10)});
  WriteLayer({});
  RoundCornersByOffsets("CORN.TMP", 10.0f, 1.0f);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(ReadLayer().empty());
}

TEST_F(OffsetRingsTest, RoundStoreCornersOnSquareAndStar) {
  const TShape shapes[] = {MakeSquare(0, 0, 10), Star(20, 20, 10, 4, 5)};
  for (const TShape& raw : shapes) {
    TShape shape = raw;
    OrientByNesting(shape);
    WriteShapeFile("VekAR1.TMP", shape);
    WriteLayer({});
    ErrorCode = 0;
    RoundStoreCorners(1.0f);
    EXPECT_LE(ErrorCode, 0);
    WriteVectors("LAYER.TMP", ReadLayer());
    // In by 1, out by 2 (block 7's rounding angle, 25 degrees by default).
    TCompensationSettings settings;
    ReadCompensationSettings(settings);
    ExpectMatchesChain(ReadShapeFile("LAYER.TMP"), shape, {-1.0, 2.0}, settings.roundingAngle);
  }
}

// --- valid stretches -----------------------------------------------------------------

TEST_F(OffsetRingsTest, CopyPointsAboveLevelCutsAtTheCrossings) {
  WriteVectors("CLIP.TMP", {
                               // below, rising across 0.49 between x 0 and 10 (at x 5.8), staying
                               // above, a point 0.0005 from the last dropped, falling at x 25
                               Rec(11, 0, 0, 0.2f), Rec(10, 10, 0, 0.3f + 0.4f), Rec(10, 20, 0, 0.9f),
                               Rec(10, 20.0005f, 0, 0.9f), Rec(10, 30, 0, 0.08f),
                               // wholly below: nothing
                               Rec(11, 0, 5, 0.1f), Rec(10, 10, 5, 0.4f),
                               // wholly above, starting on the level
                               Rec(11, 0, 9, 0.49f), Rec(10, 5, 9, 1.0f),
                           });
  WriteVectors("OUT.TMP", {Rec(128, 0, 0, 7)});
  CopyPointsAboveLevel("CLIP.TMP", "OUT.TMP", -1);
  const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
  const std::vector<TVectorRecord> expected = {Rec(128, 0, 0, 7), Rec(11, 5.8f, 0), Rec(10, 10, 0), Rec(10, 20, 0),
                                               Rec(10, 25.0f, 0), Rec(11, 0, 9),   Rec(10, 5, 9)};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t k = 0; k < out.size(); ++k) {
    EXPECT_EQ(out[k].type, expected[k].type) << k;
    EXPECT_NEAR(out[k].x, expected[k].x, 1e-3) << k;
    EXPECT_FLOAT_EQ(out[k].y, expected[k].y) << k;
    EXPECT_FLOAT_EQ(out[k].z, expected[k].z) << k;
  }
}

TEST_F(OffsetRingsTest, LevelMarkerIsAppended) {
  AppendLevelMarker("MARK.TMP", 1.5f);
  WriteVectors("MARK2.TMP", {Rec(11, 1, 1)});
  AppendLevelMarker("MARK2.TMP", 0.25f);
  const std::vector<TVectorRecord> a = ReadVectors("MARK.TMP"), b = ReadVectors("MARK2.TMP");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].type, kRecLayer);
  EXPECT_FLOAT_EQ(a[0].z, 1.5f);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].type, kRecContourStart);
  EXPECT_EQ(b[1].type, kRecLayer);
  EXPECT_FLOAT_EQ(b[1].x, 0.0f);
  EXPECT_FLOAT_EQ(b[1].z, 0.25f);
}

}  // namespace
