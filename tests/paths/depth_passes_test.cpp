// Depth passes and ramped plunging, and the split of the cutting-depth
// command: the levels of counted, fixed-step and volume passes, the ramps
// (never steeper than the plunge angle, reaching the level at the contour's
// start), the refusals of depths that would never end, the groups of a path
// file cut level by level or contour by contour, and the pass table of the
// path layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "paths/cutting_depth.h"
#include "paths/depth_passes.h"
#include "paths/path_layer_passes.h"
#include "paths/path_record_writer.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "paths_test_support.h"
#include "support/record_bytes.h"

namespace depth_passes_test {

namespace {

using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

TToolRecord Tool(float plunge, float angle = 0, float tip = 1) {
  TToolRecord t;
  SetToolRecordDefaults(t, 0);
  t.plungeDepth = plunge;
  t.angle = angle;
  t.tipRadius = tip;
  t.changeStation = 1;
  t.feedXY = 10;
  t.feedZ = 5;
  return t;
}

// A closed square of line points, side 40 at (x, y).
TRecords Square(float x, float y, float side = 40) {
  return {Rec(11, x, y), Rec(10, x + side, y), Rec(10, x + side, y + side), Rec(10, x, y + side), Rec(10, x, y)};
}

TRecords Join(TRecords a, const TRecords& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The depth of every visit of a point, in order: one per pass at a corner
// the passes cut at their level.
std::vector<double> CornerLevels(const TRecords& out, float cx, float cy) {
  std::vector<double> levels;
  for (const TVectorRecord& r : out)
    if (r.type == kRec3DPoint && r.x == cx && r.y == cy) levels.push_back(r.z);
  return levels;
}

// Every step down runs along the path no steeper than the angle; returns
// the steepest slope found (degrees from the horizontal).
double SteepestDescent(const TRecords& out, double level) {
  double steepest = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    const TVectorRecord& a = out[i - 1];
    const TVectorRecord& b = out[i];
    if (b.type != kRec3DPoint || a.type == kRecContourStart || !(b.z > a.z + 1e-6)) continue;
    if (a.z < level - 1e-6) continue;  // the drop into the groove cut before
    const double run = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    steepest = std::max(steepest, std::atan2(double(b.z) - a.z, run) * 180 / kPi);
  }
  return steepest;
}

class DepthPasses : public pathstest::PathsTest {
 protected:
  TRecords Run(const TRecords& source, int32_t count, char division, double total, double step, double angle,
               const TToolRecord& tool, bool* done = nullptr) {
    WriteVectors("SRC.TMP", source);
    WriteVectors("OUT.TMP", {});
    uint8_t aborted = 0;
    const bool ok = RunDepthPasses("SRC.TMP", "OUT.TMP", count, division, 0, total, 0, step, angle, tool, aborted);
    if (done != nullptr) *done = ok;
    EXPECT_EQ(aborted, 0);
    return ReadVectors("OUT.TMP");
  }
};

TEST_F(DepthPasses, CountedAndFixedStepLevels) {
  const TToolRecord tool = Tool(2);
  struct TCase {
    int32_t count;
    double total, step;
    std::vector<double> levels;
  } cases[] = {
      {4, 2.0, 0, {0.5, 1.0, 1.5, 2.0}},
      {0, 1.0, 0.3, {0.3, 0.6, 0.9, 1.0}},
      {0, 1.0, 0.4995, {0.4995, 1.0}},  // 0.999 lies within 0.002 of the depth
      {1, 2.0, 0, {2.0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.count);
    const TRecords out = Run(Square(0, 0), c.count, 'L', c.total, c.step, 90, tool);
    const std::vector<double> levels = CornerLevels(out, 40, 40);
    ASSERT_EQ(levels.size(), c.levels.size());
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], c.levels[i], 1e-5);
  }
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(ComputePassLevel(k, 4, 'L', 0, 2.0, tool), 0.5 * k, 1e-12);
}

// At 90 degrees every pass is the pass copy unchanged: each start written
// once with a plunge to the level, then the points at the level.
TEST_F(DepthPasses, StraightPlungeAppendsThePassCopiesUnchanged) {
  const TRecords out = Run(Square(0, 0), 2, 'L', 2.0, 0, 90, Tool(2));
  TRecords expected;
  for (float level : {1.0f, 2.0f}) {
    expected.push_back(Rec(11, 0, 0));
    expected.push_back(Rec(12, 0, 0, level));
    for (const TVectorRecord& r : Square(0, 0))
      if (r.type == 10) expected.push_back(Rec(12, r.x, r.y, level));
  }
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].type, expected[i].type) << i;
    EXPECT_EQ(float(out[i].x), float(expected[i].x)) << i;
    EXPECT_EQ(float(out[i].y), float(expected[i].y)) << i;
    EXPECT_EQ(float(out[i].z), float(expected[i].z)) << i;
  }
}

// A path at one depth with a raised stretch (a holding tab of top 1.4 on
// the side x = 40, from y 10.5 to y 19.5), cut in 4 passes to 2.0 (a pure 3D
// path keeps its shape scaled, see above): the passes above the tab's top
// cut the stretch at their level, those below it keep it at its height.
TEST_F(DepthPasses, RaisedStretchesStandOnEveryPassBelowThem) {
  const TRecords tabbed = {Rec(11, 0, 0),       Rec(10, 40, 0),       Rec(10, 40, 10), Rec(12, 40, 10.5f, 1.4f),
                           Rec(12, 40, 19.5f, 1.4f), Rec(10, 40, 20),     Rec(10, 40, 40), Rec(10, 0, 40),
                           Rec(10, 0, 0)};
  const TRecords out = Run(tabbed, 4, 'L', 2.0, 0, 90, Tool(2));
  std::vector<double> tab;
  for (const TVectorRecord& r : out)
    if (r.type == kRec3DPoint && r.x == 40 && r.y == 19.5f) tab.push_back(r.z);
  const std::vector<double> expected = {0.5, 1.0, 1.4, 1.4};
  ASSERT_EQ(tab.size(), expected.size());
  for (size_t i = 0; i < tab.size(); ++i) EXPECT_NEAR(tab[i], expected[i], 1e-6) << "pass " << i + 1;
  const std::vector<double> levels = CornerLevels(out, 40, 40);
  ASSERT_EQ(levels.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(levels[i], 0.5 * double(i + 1), 1e-6);
}

// With ramps: the tool enters at the level cut before, descends along the
// contour no steeper than the plunge angle, reaches the level at the start,
// and nothing goes below the total depth; no record repeats the one before.
TEST_F(DepthPasses, RampsFollowTheContourAtThePlungeAngle) {
  for (double angle : {30.0, 10.0, 60.0}) {
    SCOPED_TRACE(angle);
    const TRecords out = Run(Square(0, 0), 4, 'L', 2.0, 0, angle, Tool(2));
    EXPECT_LE(SteepestDescent(out, 0), angle + 0.01);
    double deepest = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      deepest = std::max(deepest, double(out[i].z));
      if (i > 0) {
        const bool same = out[i].type == out[i - 1].type && out[i].x == out[i - 1].x && out[i].y == out[i - 1].y &&
                          out[i].z == out[i - 1].z;
        EXPECT_FALSE(same) << "record " << i << " repeats the one before";
      }
    }
    EXPECT_NEAR(deepest, 2.0, 1e-6);
    // Every pass ends its ramp at the start at its own level, then cuts the
    // square there.
    std::vector<double> atStart;
    for (size_t i = 1; i < out.size(); ++i)
      if (out[i].x == 0 && out[i].y == 0 && out[i].type == 12 && out[i + 1 < out.size() ? i + 1 : i].y == 0 &&
          out[i].z > out[i - 1].z)
        atStart.push_back(out[i].z);
    for (double level : {0.5, 1.0, 1.5, 2.0})
      EXPECT_TRUE(std::any_of(atStart.begin(), atStart.end(), [&](double z) { return std::fabs(z - level) < 1e-5; }))
          << level;
  }
}

// A contour that enters its depth by a ramp of its own (a ramp lead: from
// the surface at its start down along the square to (20, 0) at depth 2) is
// cut in passes with that ramp as each pass's entry: no pass ramps down and
// back over it, so the tool never climbs while it cuts, and each pass
// reaches its level along the lead's ramp.
TEST_F(DepthPasses, AContoursOwnRampIsItsEntryOnEveryPass) {
  const TRecords led = {Rec(11, 0, 0),      Rec(12, 0, 0, 0),   Rec(12, 10, 0, 1.0f), Rec(12, 20, 0, 2.0f),
                        Rec(10, 40, 0),     Rec(10, 40, 40),    Rec(10, 0, 40),       Rec(10, 0, 0),
                        Rec(10, 20, 0)};
  for (double angle : {30.0, 60.0}) {
    SCOPED_TRACE(angle);
    const TRecords out = Run(led, 4, 'L', 2.0, 0, angle, Tool(2));
    std::vector<double> levels;
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i].type == kRecContourStart) {
        levels.push_back(0);
        continue;
      }
      ASSERT_FALSE(levels.empty());
      if (i > 0 && out[i - 1].type != kRecContourStart) {
        EXPECT_GE(out[i].z, out[i - 1].z - 1e-6f) << "record " << i << " climbs";
      }
      levels.back() = std::max(levels.back(), double(out[i].z));
    }
    ASSERT_EQ(levels.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(levels[k], 0.5 * double(k + 1), 1e-6) << "pass " << k + 1;
    // Each pass runs the lead's ramp once: (10, 0) is passed once per pass on the way down.
    size_t visits = 0;
    for (const TVectorRecord& r : out) visits += r.x == 10 && r.y == 0;
    EXPECT_EQ(visits, 4u);
  }
}

// A contour shorter than half the ramp is ramped over its own length: the
// slope gets steeper, the level is still reached at the start.
TEST_F(DepthPasses, ShortContourIsRampedOverItsOwnLength) {
  const TRecords tiny = {Rec(11, 0, 0), Rec(10, 0.2f, 0), Rec(10, 0.2f, 0.2f), Rec(10, 0, 0)};
  const TRecords out = Run(tiny, 1, 'L', 1.0, 0, 30, Tool(1));
  // Ramp length 1 / tan 30 = 1.73, half 0.87: longer than the contour (0.68).
  double reached = 0;
  bool descends = false;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i].type == 12 && out[i].z > out[i - 1].z && out[i - 1].type == 12 && out[i].z < 1.0f) descends = true;
    if (out[i].type == 12 && out[i].x == 0 && out[i].y == 0) reached = std::max(reached, double(out[i].z));
  }
  EXPECT_TRUE(descends) << "the ramp descends along the contour";
  EXPECT_NEAR(reached, 1.0, 1e-6);
  EXPECT_GT(SteepestDescent(out, 0), 30.0) << "steeper than the angle over the short contour";
}

// A 3D contour whose first point is off its start and not deeper than the
// threshold is written without a ramp; a repeated record is written once.
TEST_F(DepthPasses, ShallowThreeDStartAndRepeatedRecords) {
  WriteVectors("SRC.TMP", {Rec(11, 0, 0), Rec(12, 5, 0, 0.01f), Rec(12, 10, 0, 0.01f), Rec(12, 10, 0, 0.01f),
                           Rec(12, 20, 0, 0.01f)});
  WriteVectors("OUT.TMP", {});
  AppendWithRampedPlunge("SRC.TMP", "OUT.TMP", 4, 1.0, 0);
  const TRecords out = ReadVectors("OUT.TMP");
  ASSERT_EQ(out.size(), 4u) << "the start at once, the points, the repeat dropped";
  EXPECT_EQ(out[0].type, 11);
  EXPECT_EQ(float(out[1].x), 5);
  EXPECT_EQ(float(out[2].x), 10);
  EXPECT_EQ(float(out[3].x), 20);
}

// 'V' divides the cross-section of a V cutter into equal shares and its
// last pass reaches the deepest depth of the copies, also when that lies
// below the tool's plunge depth.
TEST_F(DepthPasses, VolumeDivisionReachesTheDeepestDepth) {
  for (double total : {2.0, 3.0}) {
    SCOPED_TRACE(total);
    const TToolRecord tool = Tool(2, 30, 0.5f);
    const double a = std::tan(30 * kPi / 180), t = 0.5;
    auto area = [&](double z) { return a * z * z + t * z; };
    double previous = 0;
    for (int k = 1; k <= 4; ++k) {
      const double level = ComputePassLevel(k, 4, 'V', 0, total, tool);
      EXPECT_NEAR(area(level) - area(previous), area(total) / 4, 1e-9) << k;
      EXPECT_GT(level, previous);
      previous = level;
    }
    EXPECT_NEAR(previous, total, 1e-12);
    const TRecords out = Run(Square(0, 0), 4, 'V', total, 0, 90, tool);
    const std::vector<double> levels = CornerLevels(out, 40, 40);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_NEAR(levels.back(), total, 1e-5);
    EXPECT_GT(levels[1] - levels[0], levels[3] - levels[2]) << "deeper passes are thinner";
  }
  // Below 1 degree of flank 'V' divides like 'L'.
  const TRecords flat = Run(Square(0, 0), 4, 'V', 2.0, 0, 90, Tool(2, 0.5f));
  const std::vector<double> levels = CornerLevels(flat, 40, 40);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_NEAR(levels[0], 0.5, 1e-6);
}

// Depths that would never end or divide by zero are refused, with their
// message, and nothing is written.
TEST_F(DepthPasses, EndlessOrInvalidDepthsAreRefused) {
  struct TCase {
    int32_t count;
    double total, step;
    int16_t message;
  } cases[] = {{0, 1.0, 0.0, kMsgPassTooSmall},     {0, 1.0, 0.0005, kMsgPassTooSmall},
               {0, 1.0, std::nan(""), kMsgPassTooSmall}, {3, 0.0, 0, kMsgPassTooSmall},
               {3, 0.0009, 0, kMsgPassTooSmall},    {3, std::nan(""), 0, kMsgPassDepthInvalid},
               {3, 1e30, 0, kMsgPassDepthInvalid},  {0, HUGE_VAL, 1, kMsgPassDepthInvalid}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.total);
    bool done = true;
    const TRecords out = Run(Square(0, 0), c.count, 'L', c.total, c.step, 30, Tool(2), &done);
    EXPECT_FALSE(done);
    EXPECT_TRUE(out.empty());
    const auto lines = TranscriptLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(GetMessageText(c.message, -39).substr(0, 12)), std::string::npos) << lines.back();
  }
  // A tiny fixed step on a deep cut is held to 999 passes.
  const TRecords many = Run(Square(0, 0), 0, 'L', 9.99, 0.001, 90, Tool(2));
  EXPECT_EQ(CornerLevels(many, 40, 40).size(), 999u);
}

// --- the split of the cutting-depth command ---------------------------------------------------------

// A path block as the milling path command writes it: the header with the
// tool (plunge depth in the 156 record), line points, the closing record.
TRecords Block(float plunge, const TRecords& path) {
  TRecords b = {Rec(1, 0, 0), Rec(5, 0, 0), Rec(6, 1, 0), Rec(7, 1, 0), Rec(150, 3, 1.5f, 0), Rec(151, 0, 0),
                Rec(152, 0, 0), Rec(153, 0, 0), Rec(154, 0, 0), Rec(155, 0, 0, 5), Rec(156, 10, plunge, 5),
                Rec(157, 12000, 0, 1)};
  b.insert(b.end(), path.begin(), path.end());
  b.push_back(Rec(9, 0, 0));
  SetRecordZInt(b[0], int32_t(b.size()));
  return b;
}

class CuttingDepth : public pathstest::PathsTest {
 protected:
  TRecords Cut(const TRecords& file, float perPass, char separately, int16_t mode = 1, float angle = 90) {
    WriteVectors("SRC.TMP", file);
    TCuttingDepthSettings s;
    s.depthPerPass = perPass;
    s.plungeAngle = angle;
    s.separately = separately;
    s.passMode = mode;
    TToolRecord tool = Tool(9);  // the block's own tool overrides it
    uint8_t aborted = 0;
    CutContourGroupsInPasses("SRC.TMP", tool, s, aborted);
    EXPECT_EQ(aborted, 0);
    return ReadVectors(kCuttingDepthResult);
  }
};

TEST_F(CuttingDepth, PassCountFollowsTheGroupDepth) {
  struct TCase {
    float plunge;
    size_t passes;
  } cases[] = {{2.0f, 4}, {2.1f, 5}, {0.5f, 1}, {0.4f, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.plunge);
    const TRecords out = Cut(Block(c.plunge, Square(0, 0)), 0.5f, 'J');
    const std::vector<double> levels = CornerLevels(out, 40, 40);
    EXPECT_EQ(levels.size(), c.passes);
    EXPECT_NEAR(levels.back(), c.plunge, 1e-6);
  }
}

// 'N' cuts the contours between two tool blocks level by level together,
// 'J' finishes each contour before the next starts. The header passes
// through with the passes mark and the block's new count.
TEST_F(CuttingDepth, LevelByLevelOrContourByContour) {
  const TRecords file = Block(1.0f, Join(Square(0, 0), Square(100, 0, 20)));
  auto order = [](const TRecords& out) {
    std::vector<std::pair<int, double>> visits;  // (contour, level) at each far corner
    for (const TVectorRecord& r : out)
      if (r.type == 12 && ((r.x == 40 && r.y == 40) || (r.x == 120 && r.y == 20)))
        visits.push_back({r.x == 40 ? 1 : 2, std::round(r.z * 1000) / 1000});
    return visits;
  };
  const std::vector<std::pair<int, double>> together = {{1, 0.5}, {2, 0.5}, {1, 1.0}, {2, 1.0}};
  const std::vector<std::pair<int, double>> apart = {{1, 0.5}, {1, 1.0}, {2, 0.5}, {2, 1.0}};
  EXPECT_EQ(order(Cut(file, 0.5f, 'N')), together);
  const TRecords out = Cut(file, 0.5f, 'J');
  EXPECT_EQ(order(out), apart);
  ASSERT_GT(out.size(), 13u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[size_t(i)].type, file[size_t(i)].type) << i;
  EXPECT_EQ(float(out[9].y), 1.0f) << "the passes mark";
  EXPECT_EQ(float(out[10].y), 1.0f) << "the tool's plunge depth stays";
  EXPECT_EQ(out.back().type, 9);
  EXPECT_EQ(GetRecordZInt(out[0]), int32_t(out.size())) << "the block counts its new records";
}

// Fixed steps (pass mode 2), a flat group with the mirror depth, and a
// group ended by another tool block.
// A contour with an arc (a half circle about (40, 10), radius 10, from
// (40, 0) to (40, 20)) is cut along the arc at every level: no arc record
// stands after the passes, and each level reaches round to x 50.
TEST_F(CuttingDepth, ArcsAreCutAlongTheirPointsAtEveryLevel) {
  const pathstest::TProgramArcSampling sampling;
  const TRecords file = Block(1.0f, {Rec(11, 0, 0), Rec(10, 40, 0), Rec(13, 10, float(-kPi / 2), float(kPi)),
                                     Rec(10, 0, 20), Rec(10, 0, 0)});
  const TRecords out = Cut(file, 0.5f, 'J');
  std::map<double, int> farSide;  // level -> points round the arc beyond x 49
  for (const TVectorRecord& r : out) {
    EXPECT_NE(int(r.type), int(kRecArc));
    if (r.type != kRec3DPoint || !(r.z > 0)) continue;
    if (r.x > 40.001f) {
      EXPECT_NEAR(std::hypot(r.x - 40.0, r.y - 10.0), 10, 1e-3) << r.x << " " << r.y;
    }
    if (r.x > 49) ++farSide[std::round(r.z * 1000) / 1000];
  }
  ASSERT_EQ(farSide.size(), 2u);
  EXPECT_GT(farSide[0.5], 0);
  EXPECT_GT(farSide[1.0], 0);
}

TEST_F(CuttingDepth, FixedStepsMirrorDepthAndTwoBlocks) {
  const TRecords fixed = Cut(Block(1.0f, Square(0, 0)), 0.3f, 'J', 2);
  const std::vector<double> levels = CornerLevels(fixed, 40, 40);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_NEAR(levels[2], 0.9, 1e-6);
  EXPECT_NEAR(levels[3], 1.0, 1e-6);

  const TRecords two = Cut(Join(Block(1.0f, Square(0, 0)), Block(2.0f, Square(100, 0, 20))), 1.0f, 'N');
  EXPECT_EQ(CornerLevels(two, 40, 40).size(), 1u);
  EXPECT_EQ(CornerLevels(two, 120, 20).size(), 2u) << "the second block's tool cuts 2 mm";
  int blocks = 0;
  for (const TVectorRecord& r : two) blocks += r.type == 1;
  EXPECT_EQ(blocks, 2);
}

// --- the pass table ---------------------------------------------------------------------------------

class PassTable : public pathstest::PathsTest {
 protected:
  void SetRow(int layer, int16_t passes, char division, float angle, float mirror = 0) {
    TPathLayerPassTable t;
    GetParamBlock(kPassTableBlock, &t, sizeof t);
    t.passes[layer] = passes;
    t.division[layer] = division;
    t.plungeAngle[layer] = angle;
    t.mirrorDepth = mirror;
    PutParamBlock(kPassTableBlock, &t, sizeof t);
  }
  // The path layer files through the program's own names.
  static void PutLayer(int n, const TRecords& r) { WriteVectorRecords(BuildWLayerFileName(n), r.data(), r.size(), false); }
  static TRecords GetLayer(int n) { return ReadAllVectorRecords(BuildWLayerFileName(n)); }
  static std::string Layer(int n) {
    const TRecords r = GetLayer(n);
    return torvtest::RecordFileBytes(r);
  }
};

TEST_F(PassTable, OnePassStraightWithoutMirrorLeavesTheLayerAsItWas) {
  PutLayer(2, Block(1.5f, Square(0, 0)));
  const std::string before = Layer(2);
  SetRow(2, 1, 'L', 90);
  RunPathLayerPasses(false);
  EXPECT_EQ(Layer(2), before);
  // A stored count of 0 counts as one pass: nothing loops, nothing changes.
  SetRow(2, 0, 'L', 90);
  RunPathLayerPasses(false);
  EXPECT_EQ(Layer(2), before);
}

TEST_F(PassTable, PassesReplaceTheLayerWithItsMarkAndClosingRecord) {
  PutLayer(1, Block(1.5f, Square(0, 0)));
  SetRow(1, 3, 'L', 30);
  RunPathLayerPasses(false);
  const TRecords out = GetLayer(1);
  ASSERT_GT(out.size(), 13u);
  EXPECT_EQ(float(out[9].y), 1.0f);
  EXPECT_EQ(out.back().type, 9);
  EXPECT_EQ(GetRecordZInt(out[0]), int32_t(out.size()));
  const std::vector<double> levels = CornerLevels(out, 40, 40);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_NEAR(levels[2], 1.5, 1e-6);
  const std::string layer1 = BuildWLayerFileName(1);
  EXPECT_FALSE(plat::FileExists(layer1.substr(0, layer1.rfind('.')) + ".$$$")) << "nothing left beside the layer";
  // Now marked: the table refuses to start (526) and changes nothing.
  const std::string marked = Layer(1);
  RunPathLayerPasses(false);
  EXPECT_EQ(Layer(1), marked);
  const auto lines = TranscriptLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(GetMessageText(kMsgPassesAlready, -39).substr(0, 12)), std::string::npos);
}

// A layer whose record 9 is no 155 record is skipped with its message; the
// other layers get their passes.
TEST_F(PassTable, LayerWithoutItsHeaderRecordIsSkipped) {
  TRecords broken = Block(1.0f, Square(0, 0));
  broken[9].type = 154;
  PutLayer(0, broken);
  PutLayer(3, Block(1.0f, Square(0, 0)));
  SetRow(0, 2, 'L', 90);
  SetRow(3, 2, 'L', 90);
  const std::string before = Layer(0);
  RunPathLayerPasses(false);
  EXPECT_EQ(Layer(0), before);
  EXPECT_EQ(CornerLevels(GetLayer(3), 40, 40).size(), 2u);
  bool told = false;
  for (const std::string& line : TranscriptLines())
    told = told || line.find(GetMessageText(kMsgNoPassHeader, -39).substr(0, 12)) != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace

}  // namespace depth_passes_test
