// Offset rings and corner rounding: rings checked one by one against
// Clipper's offset at i x s, the retries of a ring set watched through fake
// stages, the refusal of steps too small to make progress, the corner
// rounding against Clipper's chain of offsets, and the valid stretches of a
// clipped ring.
#include "paths/offset_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "frame/progress_bar.h"
#include "paths/contour_offset.h"
#include "offset_reference.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/radius_compensation.h"
#include "paths_test_support.h"

namespace offset_rings_test {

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

// Rings around shapes with an inlet that closes within the set: each ring
// agrees with Clipper's offset at its own distance, though the set's one
// offset is computed at 4 mm. The U's bay (1.8 mm wide) closes at 0.9 mm;
// the bottle's neck (1.8 mm) closes at 0.9 mm and leaves its chamber
// (10 x 5.6 mm) as a hole in rings 2 to 5, gone at 2.8 mm.
TEST_F(OffsetRingsTest, RingsReachIntoAnInletThatClosesWithinTheSet) {
  const struct {
    const char* name;
    TShape shape;
  } cases[] = {
      {"U", {{{0, 0}, {10, 0}, {10, 10}, {5.9, 10}, {5.9, 4}, {4.1, 4}, {4.1, 10}, {0, 10}}}},
      {"bottle",
       {{{0, 0}, {20, 0}, {20, 20}, {10.9, 20}, {10.9, 13.6}, {15, 13.6}, {15, 8}, {5, 8}, {5, 13.6}, {9.1, 13.6},
         {9.1, 20}, {0, 20}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShape shape = c.shape;
    OrientByNesting(shape);
    WriteShapeFile("SRC.TMP", shape);
    WriteShapeFile("OUT.TMP", {});
    TCompensationSettings settings = RingSettings(20.0f, 1);
    OffsetRingSet("SRC.TMP", "OUT.TMP", "RING.TMP", settings, 'E', -1, 8, 0.5f);
    ASSERT_EQ(ErrorCode, 0);
    const TShape reduced = ReadShapeFile(kReducedPointsFile);
    ASSERT_EQ(reduced.size(), 1u);
    ExpectRingsMatchClipper(ReadShapeFile("OUT.TMP"), reduced, 8, 0.5, 1.0, 20.0);
  }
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

// A circle of radius 10 kept as two arc records: the rings around it (B 2,
// step 1) are rings 1 and 2 mm off the circle on either side setting,
// never the chords of its arcs nor nothing at all.
TEST_F(OffsetRingsTest, RingsAroundACircleOfArcsFollowTheCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  for (uint8_t side : {0, 1}) {
    SCOPED_TRACE(int(side));
    WriteVectors("SRC.TMP", {Rec(11, 10, 0), Rec(13, 10, 0, pi), Rec(13, 10, pi, pi)});
    ErrorCode = 0;
    OffsetRingsAroundFile("SRC.TMP", "OUT.TMP", RingSettings(20.0f, side), -1, 2.0f, 1.0f);
    EXPECT_EQ(ErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
    int starts = 0;
    double nearest = 1e9, farthest = 0;
    for (const TVectorRecord& r : out) {
      if (r.type == 11) ++starts;
      if (starts < 2 || (r.type != 10 && r.type != 11)) continue;  // the circle itself comes first
      const double d = std::hypot(double(r.x), double(r.y));
      nearest = std::min(nearest, std::fabs(d - 10.0));
      farthest = std::max(farthest, std::fabs(d - 10.0));
    }
    EXPECT_EQ(starts, 3) << "the circle and two rings";
    EXPECT_GT(nearest, 0.9);
    EXPECT_LT(farthest, 2.1);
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

// --- clipped rings -----------------------------------------------------------------------

// The stretches of a clipped ring file as open polylines (types 11 and 10).
std::vector<TContour> ReadStretches(const std::vector<TVectorRecord>& records) {
  std::vector<TContour> lines;
  for (const TVectorRecord& r : records) {
    if (r.type == kRecContourStart) lines.emplace_back();
    if ((r.type == kRecContourStart || r.type == kRecLinePoint) && !lines.empty())
      lines.back().push_back(TPt{r.x, r.y});
  }
  return lines;
}

double SegmentDistance(const TPt& p, const TPt& a, const TPt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Distance of p from the closed contours of shape (closed) or from open lines.
double DistanceTo(const std::vector<TContour>& lines, const TPt& p, bool closed) {
  double best = 1e300;
  for (const TContour& c : lines) {
    if (c.size() == 1) best = std::min(best, std::hypot(c[0].x - p.x, c[0].y - p.y));
    const size_t segments = closed ? c.size() : c.size() - 1;
    for (size_t k = 0; k < segments && c.size() >= 2; ++k) best = std::min(best, SegmentDistance(p, c[k], c[(k + 1) % c.size()]));
  }
  return best;
}

bool InsideShape(const TShape& shape, const TPt& p) {
  bool inside = false;
  for (const TContour& c : shape) {
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
      if ((c[i].y > p.y) != (c[j].y > p.y) && p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
        inside = !inside;
    }
  }
  return inside;
}

double StretchLength(const std::vector<TContour>& lines) {
  double length = 0;
  for (const TContour& c : lines)
    for (size_t k = 1; k < c.size(); ++k) length += std::hypot(c[k].x - c[k - 1].x, c[k].y - c[k - 1].y);
  return length;
}

// Engraving inside a 6.4 mm square: the first ring at c = 1 out of the
// store, then passes at b = 0.5 from it; each ring is Clipper's offset of the
// square at c + k b (inward offsets compose exactly). "VekAR3.TMP" keeps the
// first.
TEST_F(OffsetRingsTest, EngravingRingsAgreeWithClipper) {
  TShape square = MakeSquare(0, 0, 6.4);
  OrientByNesting(square);
  WriteShapeFile("VekAR1.TMP", square);
  WriteVectors("OUT.TMP", {});
  EngraveRingsInside("OUT.TMP", RingSettings(20.0f, 0), -1, 0.5f, 1.0f);
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].type, kRecLayer);
  EXPECT_FLOAT_EQ(out[0].z, 2.0f);
  const TShape rings = ReadShapeFile("OUT.TMP");
  ASSERT_EQ(rings.size(), 5u);
  for (size_t k = 0; k < rings.size(); ++k) {
    const double d = 1.0 + 0.5 * double(k);
    const TShape reference = ClipperOffsetShape(square, -d, 20.0 * M_PI / 180.0);
    const TOffsetComparison c = CompareOffsets(TShape{rings[k]}, reference, square, 0.05);
    // The later rings went through two offsets, each with its perturbation.
    EXPECT_LE(c.hausdorff, (k == 0 ? 1 : 2) * kPerturbation) << "ring at " << d << " " << DescribeComparison(c);
  }
  const TShape first = ReadShapeFile("VekAR3.TMP");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NEAR(std::fabs(SignedArea(first[0])), 4.4 * 4.4, 0.05);
}

// Clipped engraving: the first ring at c (or, for c <= 0.01, the source
// itself), then clipped passes of one ring at b, only for b > 0.01. The
// stretches lie inside the first ring, at least half a step inside it.
TEST_F(OffsetRingsTest, ClippedEngravingKeepsInsideTheFirstRing) {
  const struct {
    float b, c;
    double firstArea;  // of the first ring, 0 when the source is the first ring
    bool stretches;
  } cases[] = {{0.5f, 1.0f, 16.0, true}, {0.5f, 0.005f, 0.0, true}, {0.005f, 1.0f, 16.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b << " " << c.c);
    TShape square = MakeSquare(0, 0, 6);
    OrientByNesting(square);
    WriteShapeFile("SQ.TMP", square);
    WriteVectors("OUT.TMP", {});
    ErrorCode = 0;
    EngraveRingsInsideClipped("SQ.TMP", "OUT.TMP", RingSettings(20.0f, 0), -1, c.b, c.c);
    ASSERT_EQ(ErrorCode, 0);
    std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
    if (c.firstArea > 0) {
      // The marker, then the first ring as kept in "VekAR3.TMP".
      const std::vector<TVectorRecord> kept = ReadVectors("VekAR3.TMP");
      ASSERT_GE(out.size(), kept.size() + 1);
      EXPECT_EQ(out[0].type, kRecLayer);
      for (size_t k = 0; k < kept.size(); ++k) EXPECT_FLOAT_EQ(out[k + 1].x, kept[k].x) << k;
      const TShape first = ReadShapeFile("VekAR3.TMP");
      ASSERT_EQ(first.size(), 1u);
      EXPECT_NEAR(std::fabs(SignedArea(first[0])), c.firstArea, 0.05);
      out.erase(out.begin(), out.begin() + long(kept.size() + 1));
    }
    const std::vector<TContour> lines = ReadStretches(out);
    EXPECT_EQ(!lines.empty(), c.stretches);
    const double inset = c.firstArea > 0 ? double(c.c) : 0.0;
    for (const TContour& line : lines) {
      for (const TPt& p : line) {
        ASSERT_TRUE(InsideShape(square, p)) << p.x << " " << p.y;
        ASSERT_GE(DistanceTo(square, p, true), inset + 0.49 * c.b - kPerturbation) << p.x << " " << p.y;
      }
    }
    // Clipper's ring one step inside the first ring is covered.
    if (c.stretches) {
      const TShape reference = ClipperOffsetShape(square, -(inset + c.b), 20.0 * M_PI / 180.0);
      double worst = 0;
      for (const TContour& ring : reference)
        for (const TPt& p : ring) worst = std::max(worst, DistanceTo(lines, p, false));
      EXPECT_LE(worst, 0.02 + kPerturbation);
    }
  }
}

// --- the retries, watched through fake stages ----------------------------------------

struct TStageLog {
  std::vector<float> tolerances, widths, angles, limits, ringDistances, ringWidths;
  std::vector<uint8_t> lastFlags, progressDuringOffset;
  bool realOffset = false;  // run the engine as well, for the writer's work files
  int32_t offsetError = 0;  // the offset sets this code
  float badFrom = 1e9f;   // rings at b >= badFrom leave the extents ...
  float goodBelow = 0.0f;  // ... unless computed below this width
  size_t badTries = 1000;  // ... or after this many offsets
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

void FakeOffset(const std::string& name, uint8_t side, float d, float angle, float limit) {
  Log.widths.push_back(d);
  Log.angles.push_back(angle / kDegreeFloat);
  Log.limits.push_back(limit);
  Log.progressDuringOffset.push_back(ProgressDisplayOn);
  if (Log.realOffset) OffsetContourFile(name, side, d, angle, limit);
  if (Log.offsetError != 0) ErrorCode = Log.offsetError;
}

// The ring at b inside the extents of the reduced source; a bad ring lies
// 1 mm outside them; a ring that does not fit vanishes (the joiner's 100).
void FakeJoin(const std::string&, const std::string& target, uint8_t, float c, float b, uint8_t flag, int16_t) {
  Log.ringDistances.push_back(b);
  Log.ringWidths.push_back(c);
  Log.lastFlags.push_back(flag);
  if (Log.joinErrors > 0) {
    --Log.joinErrors;
    ErrorCode = 102;
    return;
  }
  TExtentsPair e;
  ComputeFileExtents(kReducedPointsFile, e);
  const bool bad = b >= Log.badFrom && !(c < Log.goodBelow) && Log.widths.size() <= Log.badTries;
  const float inset = bad ? -1.0f : b;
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
        [&] { OffsetRingSetClipped("SRC.TMP", "OUT.TMP", "RING.TMP", settings, -1, 4, v); },
        [&] { RunOffsetRingPassesClipped("OUT.TMP", 1, -1, settings, v); },
        [&] { RunOffsetRingPassOnce("OUT.TMP", 4, -1, settings, v); },
        [&] { RunFirstRingAndSet("OUT.TMP", nullptr, settings, -1, 4, v, 0.5f, 0.6f); },
        [&] { ClearInsideByOffsetRingsClipped("OUT.TMP", "", 1, -1, extents, settings, 2.0f, v, 0.5f, 0.6f); },
        [&] { EngraveRingsInside("OUT.TMP", settings, -1, v, 1.0f); },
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

// --- clipped retries, the single set and the first ring ---------------------------------

double TotalStretchLength(const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  return StretchLength(ReadStretches(records));
}

// A clipped set whose ring 2 leaves the extents makes every ring again from
// ring 1: the angle drops by 2 a retry, the third try runs at 1.01 s, and the
// failed try's stretches leave the output (its length is that of one clean
// set, not more).
TEST_F(RingRetryTest, ClippedRetryStartsAgainAtRingOne) {
  const float W1 = ComputeBasicTolerance(1.5f);
  const struct {
    const char* name;
    size_t badTries;
    int32_t error;
    std::vector<float> widths, angles, distances;
  } cases[] = {
      {"second try succeeds", 1, 0, {W1, 1.1f * W1}, {30, 28}, {0.5f, 1.0f, 0.5f, 1.0f, 1.5f}},
      {"every try fails", 1000, 103, {W1, 1.1f * W1, 0.505f}, {30, 28, 26}, {0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f}},
  };
  Log = TStageLog{};
  Log.realOffset = true;
  WriteVectors("OUT.TMP", {});
  TCompensationSettings clean = RingSettings(30.0f, 0);
  OffsetRingSetClipped("SRC.TMP", "OUT.TMP", "RING.TMP", clean, -1, 3, 0.5f);
  ASSERT_EQ(ErrorCode, 0);
  const double cleanLength = TotalStretchLength("OUT.TMP");
  ASSERT_GT(cleanLength, 60.0);  // rings of about 36, 32 and 28 mm
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log = TStageLog{};
    Log.realOffset = true;
    Log.badFrom = 1.0f;
    Log.badTries = c.badTries;
    WriteVectors("OUT.TMP", {Rec(128, 0, 0, 1)});
    TCompensationSettings settings = RingSettings(30.0f, 0);
    ErrorCode = 0;
    OffsetRingSetClipped("SRC.TMP", "OUT.TMP", "RING.TMP", settings, -1, 3, 0.5f);
    EXPECT_EQ(ErrorCode, c.error);
    ExpectFloats(Log.widths, c.widths);
    ExpectFloats(Log.angles, c.angles);
    ExpectFloats(Log.ringDistances, c.distances);
    for (float limit : Log.limits) EXPECT_FLOAT_EQ(limit, 0.6283185f);
    const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].type, kRecLayer);  // what the output held before stays
    if (c.error == 0) {
      EXPECT_NEAR(TotalStretchLength("OUT.TMP"), cleanLength, 0.05 * cleanLength);
    } else {
      // Only the last try's stretches (its ring 2 failed).
      EXPECT_LT(TotalStretchLength("OUT.TMP"), 0.7 * cleanLength);
    }
  }
}

// The first ring comes out of the caller's last offset at d (width w1); the
// set's option letter is byte 8 of the options record: 'E' accepts rings
// within the width outside the source, 'V' refuses them (three tries, 103).
TEST_F(RingRetryTest, FirstRingAndSetReadsTheOptionLetter) {
  const struct {
    char letter;
    int32_t error;
    size_t rings;
  } cases[] = {{'E', 0, 2}, {'V', 103, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    Log = TStageLog{};
    Log.badFrom = 0.0f;  // every ring 1 mm outside its source
    WriteVectors("OUT.TMP", {});
    uint8_t options[64] = {};
    options[8] = uint8_t(c.letter);
    TCompensationSettings settings = RingSettings(60.0f, 0);
    ErrorCode = 0;
    RunFirstRingAndSet("OUT.TMP", options, settings, -1, 2, 1.0f, 0.75f, 0.8f);
    EXPECT_EQ(ErrorCode, c.error);
    ASSERT_FALSE(Log.ringDistances.empty());
    EXPECT_FLOAT_EQ(Log.ringDistances[0], 0.75f);
    EXPECT_FLOAT_EQ(Log.ringWidths[0], 0.8f);
    ASSERT_FALSE(Log.angles.empty());
    EXPECT_FLOAT_EQ(Log.angles[0], 30.0f);  // clamped before the set
    EXPECT_EQ(ReadShapeFile("OUT.TMP").size(), c.rings);
  }
}

// One set only: a 10 mm square at step 1 with two rings a set gives two
// rings, where the passes would go on to four; a source too small for any
// ring ends without an error.
TEST_F(RingRetryTest, PassOnceMakesOneSet) {
  const struct {
    double size;
    size_t rings;
  } cases[] = {{10.0, 2}, {1.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TShape square = MakeSquare(0, 0, c.size);
    OrientByNesting(square);
    WriteShapeFile("VekAR11.TMP", square);
    WriteVectors("OUT.TMP", {});
    TCompensationSettings settings = RingSettings(5.0f, 0);
    ErrorCode = 0;
    RunOffsetRingPassOnce("OUT.TMP", 2, -1, settings, 1.0f);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_FLOAT_EQ(settings.roundingAngle, 10.0f);
    EXPECT_EQ(ReadShapeFile("OUT.TMP").size(), c.rings);
  }
}

// Engraving offsets the store once at the second rounding angle with the
// inner limit pi / 5 while the progress display is silent, and switches the
// display back on also when that offset fails.
TEST_F(RingRetryTest, EngravingOffsetsAtTheSecondAngleQuietly) {
  const struct {
    int32_t offsetError;
    size_t records;  // the marker, and the first ring's five records without a failure
  } cases[] = {{0, 6}, {7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offsetError);
    Log = TStageLog{};
    Log.offsetError = c.offsetError;
    WriteShapeFile("VekAR1.TMP", MakeSquare(0, 0, 10));
    WriteVectors("OUT.TMP", {});
    TCompensationSettings settings = RingSettings(20.0f, 0);
    settings.secondRoundingAngle = 12.0f;
    ProgressDisplayOn = 1;
    // A step of 20 leaves no ring for the passes after the first at 1.
    EngraveRingsInside("OUT.TMP", settings, -1, 20.0f, 1.0f);
    EXPECT_EQ(ErrorCode, c.offsetError);
    EXPECT_EQ(ProgressDisplayOn, 1);
    ASSERT_FALSE(Log.angles.empty());
    EXPECT_FLOAT_EQ(Log.angles[0], 12.0f);
    EXPECT_FLOAT_EQ(Log.limits[0], 0.6283185f);
    EXPECT_FLOAT_EQ(Log.widths[0], ComputeBasicTolerance(1.0f));
    EXPECT_EQ(Log.progressDuringOffset[0], 0);
    const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
    ASSERT_EQ(out.size(), c.records);
    EXPECT_EQ(out[0].type, kRecLayer);
    EXPECT_FLOAT_EQ(out[0].z, 2.0f);
  }
  // Below 0.01 nothing at all.
  Log = TStageLog{};
  WriteVectors("OUT.TMP", {});
  EngraveRingsInside("OUT.TMP", RingSettings(20.0f, 0), -1, 0.5f, 0.005f);
  EXPECT_TRUE(ReadVectors("OUT.TMP").empty());
  EXPECT_TRUE(Log.widths.empty());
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

// Clipped rings stay inside the contours, between half the distance of the
// first ring and the distance of the last, and cover each of Clipper's rings.
TEST_F(OffsetRingsTest, ClippedRingsStayInsideAndCoverClippersRings) {
  const struct {
    const char* name;
    TShape shape;
    int rings;
    float step;
  } cases[] = {{"square with hole", MakeSquareWithHole(400), 3, 1.0f}, {"dumbbell", MakeDumbbell(4.0), 2, 1.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShape shape = c.shape;
    OrientByNesting(shape);
    WriteShapeFile("SRC.TMP", shape);
    WriteVectors("OUT.TMP", {});
    TCompensationSettings settings = RingSettings(20.0f, 0);
    OffsetRingSetClipped("SRC.TMP", "OUT.TMP", "RING.TMP", settings, -1, c.rings, c.step);
    ASSERT_EQ(ErrorCode, 0);
    TShape reduced = ReadShapeFile(kReducedPointsFile);
    OrientByNesting(reduced);
    const std::vector<TContour> ours = ReadStretches(ReadVectors("OUT.TMP"));
    ASSERT_FALSE(ours.empty());
    const double slack = 2 * ArcChordError(c.rings * c.step, 20.0 * M_PI / 180.0) + kPerturbation;
    for (const TContour& line : ours) {
      for (const TPt& p : line) {
        ASSERT_TRUE(InsideShape(reduced, p)) << p.x << " " << p.y;
        const double d = DistanceTo(reduced, p, true);
        ASSERT_GE(d, 0.49 * c.step - kPerturbation) << p.x << " " << p.y;
        ASSERT_LE(d, c.rings * c.step + slack) << p.x << " " << p.y;
      }
    }
    for (int i = 1; i <= c.rings; ++i) {
      const double b = i * c.step;
      const TShape reference = ClipperOffsetShape(reduced, -b, 20.0 * M_PI / 180.0);
      double worst = 0;
      for (const TContour& ring : reference)
        for (const TPt& p : ring) worst = std::max(worst, DistanceTo(ours, p, false));
      EXPECT_LE(worst, 2 * ArcChordError(b, 20.0 * M_PI / 180.0) + 0.02 * b + kPerturbation) << "ring " << i;
    }
    // The ring file keeps the last joined ring, the next set's source.
    const TShape last = ReadShapeFile("RING.TMP");
    const TShape lastReference = ClipperOffsetShape(reduced, -c.rings * c.step, 20.0 * M_PI / 180.0);
    EXPECT_EQ(last.size(), lastReference.size());
  }
}

// The clipped clearing runs clipped sets of one ring at twice the step: every
// ring after the first at 2 s, every offset with the inner limit pi / 5.
TEST_F(RingRetryTest, ClippedClearingRunsSingleRingsAtTwiceTheStep) {
  TExtentsPair extents;
  ClearPointExtents(extents);
  WriteVectors("OUT.TMP", {});
  ClearInsideByOffsetRingsClipped("OUT.TMP", "", 1, -1, extents, RingSettings(20.0f, 0), 4.0f, 1.0f, 0.25f, 0.3f);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord> out = ReadVectors("OUT.TMP");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].type, kRecLayer);
  EXPECT_FLOAT_EQ(out[0].z, 0.5f);
  // The 9.5 mm first ring (the fake's square inset by 0.25) leaves room for
  // rings at 2 mm steps until one no longer fits.
  ASSERT_GE(Log.ringDistances.size(), 3u);
  EXPECT_FLOAT_EQ(Log.ringDistances[0], 0.25f);
  for (size_t k = 1; k < Log.ringDistances.size(); ++k) EXPECT_FLOAT_EQ(Log.ringDistances[k], 2.0f) << k;
  ASSERT_FALSE(Log.limits.empty());
  for (float limit : Log.limits) EXPECT_FLOAT_EQ(limit, 0.6283185f);
  EXPECT_FLOAT_EQ(Log.widths[0], ComputeBasicTolerance(2.0f));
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

// Contours drawn with arcs are rounded along their arcs: a circle kept as
// two arc records comes back as the circle (nothing is lost), and a square
// whose right side is a half circle keeps the bulge out to x 30 instead of
// being rounded along the chord.
TEST_F(OffsetRingsTest, RoundCornersFollowsArcRecords) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const struct {
    const char* what;
    std::vector<TVectorRecord> records;
    double lowX, highX, lowY, highY;
  } cases[] = {
      {"circle as two arcs", {Rec(11, 20, 0), Rec(13, 20, 0, pi), Rec(13, 20, pi, pi)}, -20, 20, -20, 20},
      {"square with a half circle",
       {Rec(11, 0, 0), Rec(10, 20, 0), Rec(13, 10, -pi / 2, pi), Rec(10, 20, 20), Rec(10, 0, 20), Rec(10, 0, 0)},
       0, 30, 0, 20},
  };
  for (const auto& c : cases) {
    WriteVectors("CORN.TMP", c.records);
    WriteLayer({});
    ErrorCode = 0;
    RoundCornersByOffsets("CORN.TMP", 10.0f, 1.0f);
    EXPECT_LE(ErrorCode, 0) << c.what;
    const std::vector<TVectorRecord> layer = ReadLayer();
    ASSERT_GT(layer.size(), 8u) << c.what;
    double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
    for (const TVectorRecord& r : layer) {
      if (r.type != 10 && r.type != 11) continue;
      lowX = std::min(lowX, double(r.x)), highX = std::max(highX, double(r.x));
      lowY = std::min(lowY, double(r.y)), highY = std::max(highY, double(r.y));
    }
    // Out by 1, in by 2, out by 1 gives the outline back where it is smooth.
    EXPECT_NEAR(lowX, c.lowX, 0.1) << c.what;
    EXPECT_NEAR(highX, c.highX, 0.1) << c.what;
    EXPECT_NEAR(lowY, c.lowY, 0.1) << c.what;
    EXPECT_NEAR(highY, c.highY, 0.1) << c.what;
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

}  // namespace offset_rings_test
