// Circle, spiral and drilling paths: pecks, concentric circles no farther
// apart than the step, helices and their refusals, radial strokes, holes
// drilled or refused (1425), the reduced feed and the changed depth at a
// path's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/param_file.h"
#include "paths/circle_paths.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"

namespace circle_paths_test {

namespace {

using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

// Drives the path writers with hand-picked sizes and checks the vector records they produce. Most
// cases empty a scratch file with WriteVectors, call one writer and read the result back with
// ReadVectors, so that the records found come from that call; SetPathEndDepth and
// BuildCirclePolygon work on vectors in memory instead. Depth counts downwards as a positive z, so
// the deepest cut is the largest z. Tool and SetBlock35 prepare the inputs that come from a tool
// record or from parameter block 35.
class CirclePaths : public pathstest::PathsTest {
 protected:
  // The defaults go in first and the test's values over them; the other way round
  // SetToolRecordDefaults could wipe out the values passed in.
  TToolRecord Tool(float plunge, float perPass, float retract, float allowance) {
    TToolRecord t;
    SetToolRecordDefaults(t, 0);
    t.plungeDepth = plunge;
    t.extra[1] = perPass;
    t.extra[2] = retract;
    t.extra[3] = allowance;
    t.feedXY = 10;
    t.feedZ = 4;
    t.clearanceHeight = 5;
    return t;
  }
  // Reads the whole 57-byte block, replaces four bytes and writes it back, so two calls in a row
  // add up and the other settings survive. The offset must not exceed 53, or the copy runs past
  // the buffer. It is a byte offset, and memcpy needs no float alignment there.
  void SetBlock35(size_t at, float v) {
    uint8_t block[57];
    GetParamBlock(35, block, sizeof block);
    std::memcpy(block + at, &v, 4);
    PutParamBlock(35, block, sizeof block);
  }
};

TEST_F(CirclePaths, PeckDrillingBacksOffBetweenPecks) {
  WriteVectors("P.TMP", {});
  // The last two arguments are y, then x: 7 and 5 come back as y = 7 and x = 5. With pecks of 1
  // and a retract of 0.5 the tool goes to 1, back to 0.5, to 2, back to 1.5 and ends at 3 without
  // a last retract.
  WritePeckDrilling("P.TMP", 0, 100, 0.5f, 1, 3, 0, 7, 5);
  const TRecords out = ReadVectors("P.TMP");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].type, 11);
  const float depths[] = {0, 1, 0.5f, 2, 1.5f, 3};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(float(out[i].z), depths[i]) << i;
    EXPECT_EQ(float(out[i].x), 5);
    EXPECT_EQ(float(out[i].y), 7);
  }
  // A slowed first plunge: feed records around it, the tool's feeds after.
  WriteToolRecord(Tool(3, 1, 0.5f, 0), 4);
  WriteVectors("P.TMP", {});
  WritePeckDrilling("P.TMP", 4, 50, 0.5f, 1, 2, 0, 0, 0);
  const TRecords slow = ReadVectors("P.TMP");
  ASSERT_GE(slow.size(), 6u);
  // 50 percent of the tool's Z feed 4 gives the 2 in this record; the later 155 record restores 4
  // and the 156 record after it the XY feed 10.
  EXPECT_EQ(slow[1].type, 155);
  EXPECT_FLOAT_EQ(float(slow[1].z), 2);
  EXPECT_EQ(slow[3].type, 12);
  EXPECT_EQ(slow[4].type, 155);
  EXPECT_FLOAT_EQ(float(slow[4].z), 4);
  EXPECT_EQ(slow[5].type, 156);
  EXPECT_FLOAT_EQ(float(slow[5].x), 10);
}

// Between pecks the tool backs off by the retract inside the hole; a
// retract that reaches the surface leaves the hole (a start at the hole,
// type 11), a negative one backs off by nothing. Records as type:depth.
TEST_F(CirclePaths, PeckRetractsInsideOrOutOfTheHole) {
  // The retract is taken from the depth just reached. With 1.0 the first peck backs off to 1 - 1 =
  // 0 and leaves the hole, while the second backs off to 2 - 1 = 1 and stays inside. In the last
  // case drilling starts at depth 1, so the first peck already reaches 2, and 2 - 2.5 lies above
  // the surface.
  struct TCase {
    float retract, start;
    std::vector<std::pair<int, float>> records;
  } cases[] = {
      {0.5f, 0, {{11, 0}, {12, 1}, {12, 0.5f}, {12, 2}, {12, 1.5f}, {12, 3}}},
      {1.0f, 0, {{11, 0}, {12, 1}, {11, 0}, {12, 2}, {12, 1}, {12, 3}}},
      {5.0f, 0, {{11, 0}, {12, 1}, {11, 0}, {12, 2}, {11, 0}, {12, 3}}},
      {-1.0f, 0, {{11, 0}, {12, 1}, {12, 1}, {12, 2}, {12, 2}, {12, 3}}},
      {2.5f, 1, {{11, 0}, {12, 2}, {11, 0}, {12, 3}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.retract);
    WriteVectors("P.TMP", {});
    WritePeckDrilling("P.TMP", 0, 100, c.retract, 1, 3, c.start, 7, 5);
    const TRecords out = ReadVectors("P.TMP");
    ASSERT_EQ(out.size(), c.records.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].type, c.records[i].first) << i;
      EXPECT_FLOAT_EQ(float(out[i].z), c.records[i].second) << i;
      EXPECT_EQ(float(out[i].x), 5);
      EXPECT_EQ(float(out[i].y), 7);
    }
  }
}

// The circles lie at most the asked step apart (h = distance / step; the
// count is ceil(h) + 1) and close on their start points.
TEST_F(CirclePaths, ConcentricCirclesNoFartherApartThanTheStep) {
  // From 2 to 6.6 with step 2, h is 2.3, which gives 3 gaps and 4 circles about 1.53 apart. The
  // last case runs inwards, from 6 to 2.
  struct TCase {
    double start, end, step;
    size_t circles;
  } cases[] = {{2, 6, 2, 3}, {2, 6.6, 2, 4}, {2, 7.4, 2, 4}, {6, 2, 2, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.end);
    WriteVectors("C.TMP", {});
    // The end radius is passed before the start radius. The centre is the origin, so the distance
    // of a point from (0, 0) is its circle's radius.
    EXPECT_EQ(WriteConcentricCircles("C.TMP", -1, true, 2, 0, 0, 1, 1, c.step, 0.1, c.end, c.start, 0, 0), 0);
    const TRecords out = ReadVectors("C.TMP");
    std::vector<double> radii;
    for (size_t i = 1; i < out.size(); ++i) {
      const double r = std::hypot(out[i].x, out[i].y);
      // Points on one circle share their radius within 1e-3, so a larger change marks the next
      // circle.
      if (radii.empty() || std::fabs(radii.back() - r) > 1e-3) radii.push_back(r);
    }
    ASSERT_EQ(radii.size(), c.circles);
    EXPECT_NEAR(radii.front(), c.start, 1e-4);
    EXPECT_NEAR(radii.back(), c.end, 1e-4);
    for (size_t i = 1; i < radii.size(); ++i) EXPECT_LE(std::fabs(radii[i] - radii[i - 1]), c.step + 1e-6);
  }
  WriteVectors("C.TMP", {});
  // This refusal still returns 0; only the empty file shows it, unlike the helix, whose refusals
  // return 1.
  EXPECT_EQ(WriteConcentricCircles("C.TMP", -1, true, 0, 0, 0, 1, 1, 0.005, 0.1, 6, 2, 0, 0), 0);
  EXPECT_TRUE(ReadVectors("C.TMP").empty()) << "a step of 0.009 or less is refused";
}

// The closing circle of a helix lies at its end depth, never below it.
TEST_F(CirclePaths, TheBottomCircleOfAHelixStaysAtTheEndDepth) {
  WriteVectors("H.TMP", {});
  // Depth 2 at 0.5 per turn makes four turns, in steps of 0.08726646 rad, which is 5 degrees. 'J'
  // asks for the closing circle, which the helix in the next test, run with 'N', does without.
  EXPECT_EQ(WriteSpiralPath("H.TMP", 'J', -1, 2, 0, 0.5, 0, 0.08726646, 0, 1.5, 1.5, 0, 0), 0);
  const TRecords out = ReadVectors("H.TMP");
  ASSERT_GT(out.size(), 100u);
  float deepest = 0;
  for (const auto& r : out) deepest = std::max(deepest, float(r.z));
  EXPECT_LE(deepest, 2.0f);
  EXPECT_GT(deepest, 1.99f);
  EXPECT_GE(float(out.back().z), 1.99f) << "the bottom circle at the depth";
}

TEST_F(CirclePaths, HelixTurnsAndRefusals) {
  WriteVectors("H.TMP", {});
  // Depth 3 at 1 per turn makes three turns of 72 steps, about 216 points, hence the bound of 200.
  // The negative angle step turns clockwise.
  EXPECT_EQ(WriteSpiralPath("H.TMP", 'N', -1, 3, 0, 1, 0, -0.08726646, 0, 5, 5, 0, 0), 0);
  const TRecords out = ReadVectors("H.TMP");
  ASSERT_GT(out.size(), 200u);
  double turned = 0, deepest = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_NEAR(std::hypot(float(out[i].x), float(out[i].y)), 5, 1e-4);
    const double a0 = std::atan2(out[i - 1].y, out[i - 1].x), a1 = std::atan2(out[i].y, out[i].x);
    double d = a1 - a0;
    // atan2 jumps by a full turn at 180 degrees: a clockwise step from -178 to 177 reads as +355
    // and becomes -5 here. This holds as long as a single step stays below half a turn.
    if (d > M_PI) d -= 2 * M_PI;
    if (d < -M_PI) d += 2 * M_PI;
    turned += d;
    deepest = std::max(deepest, double(out[i].z));
  }
  // The tolerance of 0.02 turns is 7.2 degrees, so one 5-degree step more or less still passes.
  EXPECT_NEAR(std::fabs(turned) / (2 * M_PI), 3, 0.02) << "three turns";
  EXPECT_LT(turned, 0) << "clockwise";
  EXPECT_NEAR(deepest, 3, 0.02);
  WriteVectors("H.TMP", {});
  // With no descent per turn the depth would never be reached, so the call returns 1 and leaves
  // the file empty.
  EXPECT_EQ(WriteSpiralPath("H.TMP", 'N', -1, 3, 0, 0, 0, -0.08726646, 0, 5, 5, 0, 0), 1);
  EXPECT_TRUE(ReadVectors("H.TMP").empty());
  EXPECT_EQ(WriteSpiralPath("H.TMP", 'N', -1, 1e30, 0, 1e-3, 0, -0.08726646, 0, 5, 5, 0, 0), 1)
      << "more points than a path may hold";
}

TEST_F(CirclePaths, HolesAreDrilledBoredOrRefused) {
  const TToolRecord tool = Tool(3, 1, 0.5f, 0);
  WriteVectors(kHoleFile, {});
  // Tool radius and hole radius are equal, so the tool only plunges: x and y stay on the hole's
  // centre in every record.
  MillDrillHole(TPointRecord{10, 20, 30}, tool, -1, 1.5f, 1.5f);
  const TRecords drilled = ReadVectors(kHoleFile);
  ASSERT_FALSE(drilled.empty());
  for (const TVectorRecord& r : drilled) {
    EXPECT_EQ(float(r.x), 20);
    EXPECT_EQ(float(r.y), 30);
  }
  EXPECT_FLOAT_EQ(float(drilled.back().z), 3);

  WriteVectors(kHoleFile, {});
  // A hole of radius 1.4 is too small for a tool of radius 1.5: nothing is written, and the
  // message ends up as the last transcript line.
  MillDrillHole(TPointRecord{10, 20, 30}, tool, -1, 1.5f, 1.4f);
  EXPECT_TRUE(ReadVectors(kHoleFile).empty());
  const auto lines = TranscriptLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Werkzeug gr"), std::string::npos) << lines.back();

  // A wider hole is bored: the cut stays within the hole, down to the depth.
  WriteVectors(kHoleFile, {});
  MillDrillHole(TPointRecord{10, 0, 0}, tool, -1, 1.5f, 5.0f);
  const TRecords bored = ReadVectors(kHoleFile);
  double deepest = 0, widest = 0;
  for (const TVectorRecord& r : bored) {
    deepest = std::max(deepest, double(r.z));
    widest = std::max(widest, std::hypot(double(r.x), double(r.y)));
  }
  EXPECT_NEAR(deepest, 3, 1e-5);
  // The records describe the tool's centre, which may go no farther out than hole radius less tool
  // radius, 5 - 1.5 = 3.5.
  EXPECT_LE(widest, 3.5 + 1e-4);
}

// The end feed: a point the end-feed length before the end and a type-156
// record with the reduced feed after it.
TEST_F(CirclePaths, ReducedFeedAtThePathEnd) {
  // Offset 24 holds the reduced feed in percent: 25 percent of the XY feed 10 gives the 2.5
  // expected in the type-156 record, while the 2 passes through unreduced.
  SetBlock35(24, 25);
  SetBlock35(28, 5);
  WriteVectors("E.TMP", {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 20)});
  ReduceFeedAtPathEnd("E.TMP", 5, 2, 10, 1);
  const TRecords out = ReadVectors("E.TMP");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[2].type, 10);
  EXPECT_FLOAT_EQ(float(out[2].x), 20);
  EXPECT_FLOAT_EQ(float(out[2].y), 15);
  EXPECT_EQ(out[3].type, 156);
  EXPECT_FLOAT_EQ(float(out[3].x), 2.5f);
  EXPECT_FLOAT_EQ(float(out[3].y), 2);
  EXPECT_FLOAT_EQ(float(out[3].z), 5);
  // Above 99 percent nothing changes.
  SetBlock35(24, 100);
  // The path is written afresh because the first call changed the file in place.
  WriteVectors("E.TMP", {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 20)});
  ReduceFeedAtPathEnd("E.TMP", 5, 2, 10, 1);
  EXPECT_EQ(ReadVectors("E.TMP").size(), 3u);
}

TEST_F(CirclePaths, PathEndDepthAndItsRefusalAtAThreeDPoint) {
  TRecords path = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 20)};
  // Starts as true so that the false expected below must have been set by the call.
  bool found = true;
  SetPathEndDepth(path, found, 1.5f, 5);
  EXPECT_FALSE(found);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_FLOAT_EQ(float(path[2].y), 15);
  EXPECT_EQ(path[2].type, 12);
  EXPECT_FLOAT_EQ(float(path[2].z), 1.5f);
  EXPECT_EQ(path[3].type, 12);
  EXPECT_EQ(path[1].type, 10);

  // The 3D point at y = 18 lies within the last 5 before the end at y = 20, where the new point
  // would go to y = 15. The call then reports found and leaves the records unchanged byte for
  // byte.
  TRecords threeD = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(12, 20, 18, 1), Rec(10, 20, 20)};
  const TRecords before = threeD;
  SetPathEndDepth(threeD, found, 1.5f, 5);
  EXPECT_TRUE(found);
  ASSERT_EQ(threeD.size(), before.size());
  EXPECT_EQ(std::memcmp(threeD.data(), before.data(), before.size() * sizeof(TVectorRecord)), 0);
}

// Radial strokes: 2 pi x 10 / 7.854 rounds to 8 strokes, 45 degrees apart;
// a start on the inner radius, then inner-outer and outer-inner in turn,
// each end at its own depth. Equal radii or a spacing of 0.009 or less
// write nothing.
TEST_F(CirclePaths, RadialStrokesAlternateBetweenTheRadii) {
  WriteVectors("Z.TMP", {});
  // The arguments give the outer depth 3 before the inner depth 1, the outer radius before the
  // inner one, and the centre's y before its x. The sign of the spacing does not affect the number
  // of strokes.
  EXPECT_EQ(WriteRadialZigZag("Z.TMP", -1, true, 3, 1, -7.854, 10, 2, 20, 10), 0);
  const TRecords out = ReadVectors("Z.TMP");
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(out[0].type, 11);
  EXPECT_NEAR(float(out[0].x), 12, 1e-4);
  EXPECT_NEAR(float(out[0].y), 20, 1e-4);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const double a = k * M_PI / 4;
    const bool outward = k % 2 == 0;
    // Record 0 is the start, so stroke k occupies records 1 + 2k and 2 + 2k; the eighth ends at
    // record 16.
    const TVectorRecord& first = out[size_t(1 + 2 * k)];
    const TVectorRecord& second = out[size_t(2 + 2 * k)];
    const double r1 = outward ? 2 : 10, r2 = outward ? 10 : 2;
    EXPECT_EQ(first.type, 12);
    EXPECT_EQ(second.type, 12);
    EXPECT_NEAR(float(first.x), 10 + r1 * std::cos(a), 1e-4);
    EXPECT_NEAR(float(first.y), 20 + r1 * std::sin(a), 1e-4);
    EXPECT_NEAR(float(second.x), 10 + r2 * std::cos(a), 1e-4);
    EXPECT_NEAR(float(second.y), 20 + r2 * std::sin(a), 1e-4);
    EXPECT_FLOAT_EQ(float(first.z), outward ? 1 : 3) << "the inner end at the inner depth";
    EXPECT_FLOAT_EQ(float(second.z), outward ? 3 : 1);
  }
  WriteVectors("Z.TMP", {});
  // With the flag false the stroke ends are plain type-10 points instead of type-12 points with a
  // depth.
  EXPECT_EQ(WriteRadialZigZag("Z.TMP", -1, false, 0, 0, 1, 5, 2, 0, 0), 0);
  const TRecords flat = ReadVectors("Z.TMP");
  ASSERT_EQ(flat.size(), 1u + 2 * 31) << "2 pi x 5 / 1 rounds to 31 strokes";
  for (size_t i = 1; i < flat.size(); ++i) EXPECT_EQ(flat[i].type, 10) << i;
  // The first pair makes the outer radius equal to the inner radius 4, the second has too small a
  // spacing; both return 0 all the same.
  for (const auto& [outer, spacing] : {std::pair{4.0, 1.0}, std::pair{10.0, 0.005}}) {
    WriteVectors("Z.TMP", {});
    EXPECT_EQ(WriteRadialZigZag("Z.TMP", -1, true, 1, 1, spacing, outer, 4, 0, 0), 0);
    EXPECT_TRUE(ReadVectors("Z.TMP").empty()) << outer << " " << spacing;
  }
}

TEST_F(CirclePaths, CirclePolygonHasSeventyThreeRecords) {
  std::vector<TVectorRecord> c;
  BuildCirclePolygon(c, 2, 1, 1);
  // One start and 72 further points; the last is back at angle 0, at x = 1 + 2 = 3.
  ASSERT_EQ(c.size(), 73u);
  EXPECT_EQ(c.front().type, 11);
  EXPECT_NEAR(c.back().x, 3, 1e-4);
  EXPECT_NEAR(c.back().y, 1, 1e-4);
}

}  // namespace

}  // namespace circle_paths_test
