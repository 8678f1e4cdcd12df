// Corner rounding, full circles from arc chains and arcs to Bezier segments.
#include "model/curve_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/files.h"
#include "support/data_file_folder.h"

namespace curve_conversions_test {

namespace {

// Runs corner rounding, circle merging and arc-to-Bezier conversion on small record files and
// checks the records that come out. Each test writes its input into the fixture's folder, calls
// one conversion by file name and reads the result back. Rounding goes from a source file to a
// second file, while the arc conversions rewrite their file in place, so input needed for a later
// comparison stays in memory. The tests share plat::gDiskBytesLeft and ErrorCode with the code
// they call and put both back after use.
constexpr double kPi = std::numbers::pi;

class CurveConversionsTest : public torvtest::DataFileFolderTest {};

// The meaning of x, y and z depends on the type: for an arc of type 13 they are radius, start
// angle and signed sweep in radians. Values are narrowed to float, so computed results are
// compared with a tolerance.
TVectorRecord Rec(uint8_t type, double x, double y, double z = 0.0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

// Compares x and y only; a test that cares about depth or record type must check z and type
// itself.
bool Near(const TVectorRecord& r, double x, double y, double eps = 1e-5) {
  return std::fabs(r.x - x) < eps && std::fabs(r.y - y) < eps;
}

bool Holds(const std::vector<TVectorRecord>& records, double x, double y) {
  for (const TVectorRecord& r : records)
    if (Near(r, x, y)) return true;
  return false;
}

// 10 x 5 rectangle from the origin, counter-clockwise, closed.
std::vector<TVectorRecord> Rectangle() {
  return {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 5), Rec(10, 0, 5), Rec(10, 0, 0)};
}

// --- corner rounding ---------------------------------------------------------------------------

TEST_F(CurveConversionsTest, RectangleWithAutomaticCountRoundsOnlyTheInnerCorners) {
  WriteVectors("SRC.TMP", Rectangle());
  ASSERT_TRUE(RoundContourCorners("SRC.TMP", "DST.TMP", 0, 1.0));
  const std::vector<TVectorRecord> out = ReadVectors("DST.TMP");
  // start, sharp (10,0), 1 + 4 points at each of two corners, sharp end.
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[0].type, kRecContourStart);
  EXPECT_TRUE(Near(out[0], 0, 0));
  // The first corner after the contour start keeps its sharp point; only (10,5) and (0,5) are
  // rounded.
  EXPECT_TRUE(Near(out[1], 10, 0));
  EXPECT_TRUE(Near(out[12], 0, 0));
  EXPECT_FALSE(Holds(out, 10, 5));
  EXPECT_FALSE(Holds(out, 0, 5));
  // Corner (10,5): from 1 mm before it to 1 mm after it on the quadratic.
  EXPECT_TRUE(Near(out[2], 10, 4));
  // Five points run from index 2 to 6, so index 4 is the curve at t = 0.5. The weights 0.25, 0.5
  // and 0.25 on (10,4), (10,5) and (9,5) give (9.75, 4.75).
  EXPECT_TRUE(Near(out[4], 0.25 * 10 + 0.5 * 10 + 0.25 * 9, 0.25 * 4 + 0.5 * 5 + 0.25 * 5));
  EXPECT_TRUE(Near(out[6], 9, 5));
  EXPECT_TRUE(Near(out[7], 1, 5));
  EXPECT_TRUE(Near(out[11], 0, 4));
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, kRecLinePoint) << i;
    // The unary plus gives the macro a temporary instead of a reference into the record, where the
    // floats follow a one-byte type and may be unaligned.
    EXPECT_EQ(+out[i].z, 0.0f) << i;
  }
}

TEST_F(CurveConversionsTest, CountsPerCorner) {
  struct TCase {
    // Negative counts give three points whatever their size, and 1 gives the same five as the
    // automatic count 0. The counts 2, 5 and 8 give one point more than the count, and 20 is held
    // to the nine points of 8.
    int count;
    size_t perCorner;  // records written for one rounded corner
  } cases[] = {{-1, 3}, {-7, 3}, {1, 5}, {2, 3}, {5, 6}, {8, 9}, {20, 9}};
  for (const TCase& c : cases) {
    WriteVectors("SRC.TMP", Rectangle());
    ASSERT_TRUE(RoundContourCorners("SRC.TMP", "DST.TMP", c.count, 1.0));
    const std::vector<TVectorRecord> out = ReadVectors("DST.TMP");
    // The 3 stands for the start, the sharp corner (10,0) and the sharp end. A count of 5
    // therefore gives 3 + 2 * 6 = 15 records.
    EXPECT_EQ(out.size(), 3 + 2 * c.perCorner) << "count " << c.count;
    // A failed EXPECT_EQ does not end the test, so the size is checked again before the records
    // are indexed.
    if (c.count < 0 && out.size() == 9) {
      // P1, the curve's middle, P2.
      EXPECT_TRUE(Near(out[2], 10, 4));
      EXPECT_TRUE(Near(out[3], 9.75, 4.75));
      EXPECT_TRUE(Near(out[4], 9, 5));
    }
  }
}

TEST_F(CurveConversionsTest, ShortSegmentsUseTheirMidpointsAndMorePoints) {
  // Sides of 1.5 mm with d = 1: P1, P2 are the midpoints, round(1.5) x 3 = 6 points.
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 1.5, 0), Rec(10, 1.5, 1.5), Rec(10, 0, 1.5)});
  ASSERT_TRUE(RoundContourCorners("SRC.TMP", "DST.TMP", 0, 1.0));
  const std::vector<TVectorRecord> out = ReadVectors("DST.TMP");
  // Two records come before the curve, the start and the sharp (1.5,0). Then follow P1 and six
  // more points, and last the open end (0,1.5).
  ASSERT_EQ(out.size(), 2u + 7u + 1u);
  EXPECT_TRUE(Near(out[2], 1.5, 0.75));
  EXPECT_TRUE(Near(out[8], 0.75, 1.5));
}

TEST_F(CurveConversionsTest, ThreeDPointsGiveThreeDCurvesAndOtherRecordsBreakTheChain) {
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(12, 10, 0, -1), Rec(12, 10, 10, -1), Rec(12, 0, 10, -3),
                           Rec(128, 4, 0), Rec(10, 5, 5), Rec(10, 6, 6)});
  ASSERT_TRUE(RoundContourCorners("SRC.TMP", "DST.TMP", -1, 2.0));
  const std::vector<TVectorRecord> out = ReadVectors("DST.TMP");
  // start, (10,0), P1, middle, P2 of the corner at (10,10), (0,10), layer, two points.
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[2].type, kRec3DPoint);
  // P1 lies 2 mm before (10,10) on a side whose ends both have z = -1, so its depth is exactly -1.
  // P2 lies on the side that descends to -3, and only the direction of its change is checked.
  EXPECT_TRUE(Near(out[2], 10, 8));
  EXPECT_FLOAT_EQ(+out[2].z, -1.0f);
  EXPECT_EQ(out[4].type, kRec3DPoint);
  EXPECT_LT(+out[4].z, -1.0f);  // toward the deeper neighbour
  // The layer record ends the chain, so (0,10) is an end point and keeps its place and depth.
  EXPECT_TRUE(Near(out[5], 0, 10));
  EXPECT_FLOAT_EQ(+out[5].z, -3.0f);
  EXPECT_EQ(out[6].type, 128);
  EXPECT_TRUE(Near(out[7], 5, 5));
  EXPECT_TRUE(Near(out[8], 6, 6));
}

TEST_F(CurveConversionsTest, RepeatedPointsAreWrittenOnceAndNoDistanceCopiesUnchanged) {
  // The third record is only 0.0005 away from the second and counts as the same point, so four
  // records become three.
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 0.0005), Rec(10, 5, 5)});
  // A distance of 0 turns rounding off even though the count asks for three points per corner.
  ASSERT_TRUE(RoundContourCorners("SRC.TMP", "DST.TMP", -1, 0.0));
  const std::vector<TVectorRecord> out = ReadVectors("DST.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(Near(out[2], 5, 5));
  EXPECT_FALSE(RoundContourCorners("MISSING.TMP", "DST2.TMP", 0, 1.0));
}

// --- full circles -----------------------------------------------------------------------------

std::vector<TVectorRecord> QuarterArcs(double sign) {
  std::vector<TVectorRecord> r = {Rec(11, 5, 0)};
  // Each arc starts at the angle where the one before it ended. The chain starts at (5,0) with
  // angle 0 and radius 5, which puts the centre at the origin; a sign of -1 runs it clockwise.
  for (int i = 0; i < 4; ++i) r.push_back(Rec(13, 5, sign * i * kPi / 2, sign * kPi / 2));
  return r;
}

TEST_F(CurveConversionsTest, FourQuarterArcsBecomeOneCircle) {
  std::vector<TVectorRecord> in = QuarterArcs(1);
  // The layer record in front and the second contour behind must survive the merge. Of the eight
  // records, the four arcs become one arc and a closing line point, which leaves six.
  in.insert(in.begin(), Rec(128, 3, 0));
  in.push_back(Rec(11, 50, 50));
  in.push_back(Rec(10, 60, 50));
  WriteVectors("C.TMP", in);
  MergeArcsToFullCircles("C.TMP", 0.01);
  const std::vector<TVectorRecord> out = ReadVectors("C.TMP");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].type, 128);
  EXPECT_EQ(out[1].type, kRecContourStart);
  EXPECT_TRUE(Near(out[1], 5, 0));
  EXPECT_EQ(out[2].type, kRecArc);
  EXPECT_NEAR(+out[2].x, 5.0, 1e-5);
  EXPECT_NEAR(+out[2].y, 0.0, 1e-6);
  EXPECT_NEAR(+out[2].z, 2 * kPi, 1e-6);
  EXPECT_EQ(out[3].type, kRecLinePoint);
  EXPECT_TRUE(Near(out[3], 5, 0));
  EXPECT_TRUE(Near(out[5], 60, 50));
  // The merge keeps the unmerged records in the ".BAK" file.
  EXPECT_EQ(ReadVectors("C.BAK").size(), in.size());
}

// A disk that fills up while the file is rewritten: the file is its old
// self, whole (the merge is lost, not the drawing), at every limit.
TEST_F(CurveConversionsTest, AFullDiskLeavesTheFileWhole) {
  std::vector<TVectorRecord> in = QuarterArcs(1);
  in.push_back(Rec(11, 50, 50));
  in.push_back(Rec(10, 60, 50));
  // The limits stop the writing at once, after one record, and at 57 bytes, inside the fifth and
  // last record of the 65-byte merged result.
  for (const int64_t limit : {int64_t(0), int64_t(13), int64_t(13 * 4 + 5)}) {
    SCOPED_TRACE(limit);
    WriteVectors("C.TMP", in);
    // The limit is set only after the input is written and lifted before anything else is written;
    // otherwise the test's own files would be cut short.
    plat::gDiskBytesLeft = limit;
    MergeArcsToFullCircles("C.TMP", 0.01);
    plat::gDiskBytesLeft = -1;
    const std::vector<TVectorRecord> out = ReadVectors("C.TMP");
    ASSERT_EQ(out.size(), in.size());
    for (size_t j = 0; j < out.size(); ++j) EXPECT_EQ(std::memcmp(&out[j], &in[j], 13), 0) << j;
  }
}

TEST_F(CurveConversionsTest, AClockwiseChainStaysClockwise) {
  WriteVectors("C.TMP", QuarterArcs(-1));
  MergeArcsToFullCircles("C.TMP", 0.01);
  const std::vector<TVectorRecord> out = ReadVectors("C.TMP");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(+out[1].z, -2 * kPi, 1e-6);
}

TEST_F(CurveConversionsTest, ChainsThatAreNoCircleStayUnchanged) {
  // In the first case the sweeps cancel to 0 instead of adding up to a full turn. In the fourth,
  // the chord from (0,-5) to (5,0) has its midpoint at (2.5,-2.5), about 3.54 from the centre, far
  // outside the tolerance of 0.01 round radius 5.
  const std::vector<std::vector<TVectorRecord>> cases = {
      // a counter-clockwise and a clockwise half: closed, but mixed
      {Rec(11, 5, 0), Rec(13, 5, 0, kPi), Rec(13, 5, kPi, -kPi), Rec(10, 5, 0)},
      // not closed: three quarters
      {Rec(11, 5, 0), Rec(13, 5, 0, kPi / 2), Rec(13, 5, kPi / 2, kPi / 2), Rec(13, 5, kPi, kPi / 2)},
      // one radius 1 mm smaller than the mean
      {Rec(11, 5, 0), Rec(13, 5, 0, kPi), Rec(13, 4, kPi, kPi), Rec(10, 5, 0)},
      // line points closing the circle by chords: their midpoints are inside
      {Rec(11, 5, 0), Rec(13, 5, 0, kPi / 2), Rec(13, 5, kPi / 2, kPi / 2), Rec(10, 0, -5), Rec(10, 5, 0)},
      // one arc only
      {Rec(11, 5, 0), Rec(13, 5, 0, 2 * kPi), Rec(10, 5, 0), Rec(10, 5, 0)},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    WriteVectors("C.TMP", cases[i]);
    MergeArcsToFullCircles("C.TMP", 0.01);
    const std::vector<TVectorRecord> out = ReadVectors("C.TMP");
    ASSERT_EQ(out.size(), cases[i].size()) << i;
    for (size_t j = 0; j < out.size(); ++j) EXPECT_EQ(std::memcmp(&out[j], &cases[i][j], 13), 0) << i << " " << j;
  }
}

// --- arcs to Bezier segments -------------------------------------------------------------------

struct TPoint2 {
  double x, y;
};

TPoint2 BezierAt(const TPoint2& p0, const TVectorRecord& c1, const TVectorRecord& c2, const TVectorRecord& p3,
                 double t) {
  // A segment's records hold only its two control points and its end, so the start comes in as p0.
  // At t = 0 the weights leave p0 alone, at t = 1 only p3.
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
          u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
}

TEST_F(CurveConversionsTest, ArcsBecomeBezierSegmentsThroughTheirCirclePoints) {
  struct TCase {
    double degrees;
    // The counts match the sweep divided by 35 degrees and rounded up: 90 / 35 = 2.57 gives 3, 200
    // / 35 = 5.71 gives 6 and 360 / 35 = 10.29 gives 11. The sign of the sweep does not matter.
    size_t segments;
  } cases[] = {{90, 3}, {30, 1}, {34.9, 1}, {-200, 6}, {360, 11}};
  for (const TCase& c : cases) {
    const double r = 10, a0 = 0.3, sweep = c.degrees * kPi / 180;
    // Start on the circle round (2, 3).
    const TPoint2 s{2 + r * std::cos(a0), 3 + r * std::sin(a0)};
    WriteVectors("A.TMP", {Rec(11, s.x, s.y), Rec(0, 0, 0), Rec(13, r, a0, sweep), Rec(11, 40, 40)});
    ConvertArcsToBeziers("A.TMP");
    const std::vector<TVectorRecord> out = ReadVectors("A.TMP");
    // The contour starts before and after the arc remain and the empty record is dropped. A 90
    // degree arc gives 2 + 3 * 3 = 11 records.
    ASSERT_EQ(out.size(), 2 + 3 * c.segments) << c.degrees;
    TPoint2 p0 = s;
    // The width keeps the sign of the sweep, so the -200 degree arc is followed clockwise.
    const double w = sweep / double(c.segments);
    for (size_t k = 0; k < c.segments; ++k) {
      const TVectorRecord& c1 = out[1 + 3 * k];
      const TVectorRecord& c2 = out[2 + 3 * k];
      const TVectorRecord& q3 = out[3 + 3 * k];
      EXPECT_EQ(c1.type, kRecBezierControl1);
      EXPECT_EQ(c2.type, kRecBezierControl2);
      EXPECT_EQ(q3.type, kRecBezierEnd);
      const double b0 = a0 + double(k) * w;
      // At t of about 0.341, 0.659 and 1 the curve must meet the circle at the same fraction of
      // the piece's angle, not merely lie somewhere on it.
      for (double f : {1.0 / 2.93, 1.93 / 2.93, 1.0}) {
        const TPoint2 p = BezierAt(p0, c1, c2, q3, f);
        const double b = b0 + f * w;
        EXPECT_NEAR(p.x, 2 + r * std::cos(b), 1e-4) << c.degrees << " piece " << k << " t " << f;
        EXPECT_NEAR(p.y, 3 + r * std::sin(b), 1e-4) << c.degrees << " piece " << k << " t " << f;
      }
      // Between the fitted points the segment stays close to the circle.
      const TPoint2 mid = BezierAt(p0, c1, c2, q3, 0.5);
      EXPECT_NEAR(std::hypot(mid.x - 2, mid.y - 3), r, 1e-3);
      // The next piece starts at the end point read from the file, as a reader of the records
      // would follow it.
      p0 = {q3.x, q3.y};
    }
    EXPECT_EQ(out.back().type, kRecContourStart);
  }
}

TEST_F(CurveConversionsTest, ALinePointAfterAnArcIsItsEndAndTinyArcsBecomeTwoPoints) {
  // Quarter circle of radius 10 round the origin from (10,0), then the line
  // point at its end (slightly off), then a tiny arc.
  WriteVectors("A.TMP", {Rec(11, 10, 0), Rec(13, 10, 0, kPi / 2), Rec(10, 0.0002, 10), Rec(13, 0.1, 0, 0.5),
                         Rec(10, 20, 20)});
  ConvertArcsToBeziers("A.TMP");
  const std::vector<TVectorRecord> out = ReadVectors("A.TMP");
  // One start, three curve pieces of three records and two points for the tiny arc; the line
  // points that follow the arcs add no records of their own.
  ASSERT_EQ(out.size(), 1u + 9u + 2u);
  // The computed end of the quarter circle is (0,10). The tolerance of 1e-7 is tight enough to
  // show that the line point's 0.0002 was taken instead.
  EXPECT_TRUE(Near(out[9], 0.0002, 10, 1e-7));
  EXPECT_EQ(out[10].type, kRecLinePoint);
  // The tiny arc starts at angle 0 from the previous end, so its centre lies 0.1 to the left of
  // that. The two points are at half the sweep, 0.25, and at the full sweep, 0.5.
  EXPECT_NEAR(+out[10].x, 0.0002 + 0.1 * (std::cos(0.25) - 1), 1e-6);
  EXPECT_NEAR(+out[11].y, 10 + 0.1 * std::sin(0.5), 1e-6);
}

// Drawings without arcs: empty records are dropped (a file of nothing else
// becomes empty), a file with neither is left as it was; the conversion in
// memory gives the records the file conversion writes and leaves the file
// (for a drawing with arcs too).
TEST_F(CurveConversionsTest, DrawingsWithoutArcsLoseOnlyTheirEmptyRecordsByCase) {
  const struct {
    const char* name;
    std::vector<TVectorRecord> records, converted;
  } cases[] = {
      {"points only", Rectangle(), Rectangle()},
      {"an empty record inside", {Rec(11, 0, 0), Rec(0, 0, 0), Rec(10, 3, 4)}, {Rec(11, 0, 0), Rec(10, 3, 4)}},
      {"only empty records", {Rec(0, 0, 0), Rec(0, 0, 0)}, {}},
  };
  auto same = [](const std::vector<TVectorRecord>& a, const TVectorRecord* b, size_t n) {
    // The size is compared first, and memcmp is skipped for no records because the data pointers
    // may then be null.
    return a.size() == n && (n == 0 || std::memcmp(a.data(), b, n * sizeof(TVectorRecord)) == 0);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteVectors("A.TMP", c.records);
    TBezierRecords inMemory;
    // The load into memory must come before the conversion, which replaces the arcs and empty
    // records in the file that both start from.
    ASSERT_TRUE(LoadArcsAsBeziers("A.TMP", inMemory));
    EXPECT_TRUE(same(c.converted, inMemory.records, inMemory.count));
    EXPECT_TRUE(same(ReadVectors("A.TMP"), c.records.data(), c.records.size())) << "the file stays";
    ASSERT_TRUE(ConvertArcsToBeziers("A.TMP"));
    const std::vector<TVectorRecord> written = ReadVectors("A.TMP");
    EXPECT_TRUE(same(written, c.converted.data(), c.converted.size()));
  }
  const std::vector<TVectorRecord> arcs = {Rec(11, 10, 0), Rec(0, 0, 0), Rec(13, 10, 0, kPi / 2), Rec(10, 0.0002, 10),
                                           Rec(13, 0.01, 0, 0.5), Rec(10, 20, 20)};
  WriteVectors("A.TMP", arcs);
  TBezierRecords inMemory;
  ASSERT_TRUE(LoadArcsAsBeziers("A.TMP", inMemory));
  EXPECT_TRUE(same(ReadVectors("A.TMP"), arcs.data(), arcs.size())) << "the file stays";
  ASSERT_TRUE(ConvertArcsToBeziers("A.TMP"));
  const std::vector<TVectorRecord> written = ReadVectors("A.TMP");
  EXPECT_EQ(written.size(), 1u + 9u + 2u) << "three curve pieces, two points for the tiny arc";
  EXPECT_TRUE(same(written, inMemory.records, inMemory.count));
  // ErrorCode is cleared first so that the nonzero value checked below can only come from the
  // failed load, and again at the end so that it does not reach later tests.
  ErrorCode = 0;
  TBezierRecords none;
  EXPECT_FALSE(LoadArcsAsBeziers("MISSING.TMP", none)) << "a missing file is a failed read";
  EXPECT_NE(ErrorCode, 0);
  EXPECT_EQ(none.count, 0u);
  ErrorCode = 0;
}

}  // namespace

}  // namespace curve_conversions_test
