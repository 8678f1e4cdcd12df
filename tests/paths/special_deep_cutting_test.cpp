// Special deep cutting: the pass levels and the menu's value rules and
// checks; a pocket with an island cut in passes (one block per pass with
// its depth, the wall at tan(angle) x depth + tip width from the contours,
// clearing only at the last pass, ramps unless the plunge is straight);
// a depth per pass that would never end is refused.
#include "paths/special_deep_cutting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/depth_passes.h"
#include "paths/method_machining.h"
#include "paths/tool_table.h"
#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "paths_test_support.h"

namespace special_deep_cutting_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Rect;
using TRecords = std::vector<TVectorRecord>;

// Checks the pure calculations first, against values worked out by hand, then whole runs and the
// menu. For a run, the DeepCutting fixture writes the contours to the path list and tool 0 to the
// tool table; a test changes s_ as it needs, and Run cuts and reads layer 0 back. Blocks splits
// that file into passes, and ExpectWallAt measures a pass against the same contours. The settings
// must therefore be changed before Run is called.
TEST(DeepCuttingPasses, LevelsEndAtTheHeight) {
  const struct {
    float height, perPass;
    std::vector<float> ends;
  } cases[] = {
      {5, 2, {2, 4, 5}},
      {4.5f, 1.5f, {1.5f, 3, 4.5f}},           // remainder 0: three passes
      {4.502f, 1.5f, {1.5f, 3, 4.5f, 4.502f}},  // remainder 0.002: a fourth
      {4.5005f, 1.5f, {1.5f, 3, 4.5f}},         // a remainder within 0.001 ends with the third
      {5, 0.0005f, {}},                         // below 0.001: refused, not endless
      {5, 0, {}},
      {5, NAN, {}},
      {INFINITY, 1, {}},
      {0, 1, {}},
  };
  for (const auto& c : cases) {
    const std::vector<TDeepCutPass> p = ComputeDeepCuttingPasses(c.height, c.perPass);
    // Must stop the test on a mismatch, since the loop below indexes c.ends by the result's
    // positions.
    ASSERT_EQ(p.size(), c.ends.size()) << c.height << " / " << c.perPass;
    float from = 0;
    // Each pass must start exactly where the one before ended, and only the final one may carry
    // the last flag.
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_FLOAT_EQ(p[i].from, from);
      EXPECT_NEAR(p[i].to, c.ends[i], 1e-5);
      EXPECT_EQ(p[i].last, i + 1 == p.size());
      from = p[i].to;
    }
  }
  // The separate pass counter has to agree with the list above, including the 0.002 remainder that
  // costs a fourth pass.
  EXPECT_EQ(RecountDepthPasses(4.5f, 1.5f), 3);
  EXPECT_EQ(RecountDepthPasses(4.502f, 1.5f), 4);
  EXPECT_EQ(RecountDepthPasses(5, 2), 3);
}

TEST(DeepCuttingValues, TheLastSetValueRulesTheOther) {
  TCompensationSettings s{};
  s.deepCutDepth = 5;
  s.deepCutPassDepth = 2;
  s.deepCutPasses = 2;
  // Setting the count makes it the ruling value (marker 2), so the depth per pass follows: 5 / 3 =
  // 1.6667.
  SetDeepCutPassCount(s, 3);
  EXPECT_NEAR(float(s.deepCutPassDepth), 1.6667f, 1e-4);
  EXPECT_EQ(+s.deepCutSetLast, 2);
  // The count still rules, so a new height keeps 3 passes and changes their depth to 6 / 3 = 2.
  SetDeepCutHeightAndAngle(s, 6, 10);
  EXPECT_EQ(+s.deepCutPasses, 3);
  EXPECT_FLOAT_EQ(float(s.deepCutPassDepth), 2);
  // Now the depth per pass rules (marker 1) and the count follows: 6 / 1.5 = 4.
  SetDeepCutPassDepth(s, 1.5f);
  EXPECT_EQ(+s.deepCutSetLast, 1);
  EXPECT_EQ(+s.deepCutPasses, 4);
  // With the depth ruling, the new height changes the count instead: 4.5 / 1.5 = 3, and 1.5 stays.
  SetDeepCutHeightAndAngle(s, 4.5f, 10);
  EXPECT_EQ(+s.deepCutPasses, 3);
  EXPECT_FLOAT_EQ(float(s.deepCutPassDepth), 1.5f);
}

TEST(DeepCuttingValues, TheOkChecksInTheirOrder) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, 1);
  tool.tipRadius = 1.5f;
  tool.ballRadius = 0;
  tool.angle = 15;
  tool.feedXY = 10;
  tool.feedZ = 5;
  tool.changeStation = 1;
  TCompensationSettings s{};
  s.deepCutAngle = 10;
  s.deepCutTipWidth = 0.005f;
  // Both the angle (10 against the tool's 15) and the tip width 0.005 are wrong here; only the
  // angle is reported.
  EXPECT_EQ(CheckDeepCuttingValues(s, tool), 3220) << "angle below the flank angle first";
  s.deepCutAngle = 20;
  // The check also changes the settings: it raises the tip width while reporting it, so the calls
  // after this one get past that test.
  EXPECT_EQ(CheckDeepCuttingValues(s, tool), 3221);
  EXPECT_FLOAT_EQ(float(s.deepCutTipWidth), 0.01f) << "the tip width becomes 0.01";
  tool.changeStation = 0;
  EXPECT_EQ(CheckDeepCuttingValues(s, tool), 4960);
  tool.changeStation = 1;
  EXPECT_EQ(CheckDeepCuttingValues(s, tool), 0);
  // The derived values: tip width and half-width of a ball tool.
  tool.ballRadius = 2;
  tool.angle = 60;
  EXPECT_NEAR(ComputeEffectiveTipWidth(tool), 1.5f + 2 * 0.5f, 1e-5);
  // 0.5236 is 30 degrees in radians, and 2.5 is the tip width from the line above: 0.5774 x 3 +
  // 2.5 = 4.232.
  EXPECT_NEAR(ComputeDeepCutHalfWidth(tool, 30, 2.5f, 4), std::tan(0.5236f) * (4 - 0.5f * 2) + 2.5f, 1e-4);
  // The three cases add 0.05, 0.01 and 0.02; in the last the addition equals the second argument.
  EXPECT_NEAR(ComputeMarginDistance(1, 0.5f), 1.05f, 1e-6);
  EXPECT_NEAR(ComputeMarginDistance(0.1f, 0.5f), 0.11f, 1e-6);
  EXPECT_NEAR(ComputeMarginDistance(1, 0.02f), 1.02f, 1e-6);
}

// The blocks of a path layer file: the records from each type-1 header to
// its closing type-9 record.
std::vector<TRecords> Blocks(const TRecords& r) {
  std::vector<TRecords> out;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].type != kRecMinCorner) continue;
    size_t j = i;
    while (j < r.size() && r[j].type != kRecPathEnd) ++j;
    // When no closing record follows, j stops at the end of the list and the min keeps the range
    // inside it.
    out.emplace_back(r.begin() + long(i), r.begin() + long(std::min(j + 1, r.size())));
    // Resumes at the closing record, so a block's own records are not searched for another header.
    i = j;
  }
  return out;
}

// Projects the point onto the segment and clamps to its ends, so a point past an end is measured
// to that end: (-3, -4) against (0, 0)-(60, 0) gives t = -0.05, clamped to 0, and distance 5. The
// segment must have a length, as l2 is a divisor.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0);
  return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

class DeepCutting : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    LayoutArea = {{1, -10, -10}, {5, 80, 50}};
    // The island leaves a channel 10 wide above and below it. The widest walls, 2.38 from each
    // side at depth 5, still leave room there for clearing.
    TRecords list = Rect(0, 0, 60, 30);
    const TRecords island = Rect(20, 10, 40, 20);
    list.insert(list.end(), island.begin(), island.end());
    WriteVectorRecords(kPathListFile, list.data(), list.size(), false);
    TToolRecord tool;
    // Read, changed and written back, so the fields not set here keep their stored values.
    ReadToolRecord(tool, 0);
    tool.tipRadius = 1.5f;
    tool.ballRadius = 0;
    tool.angle = 0;
    tool.feedXY = 10;
    tool.feedZ = 5;
    tool.changeStation = 1;
    WriteToolRecord(tool, 0);
    GetParamBlock(kCompensationBlock, &s_, sizeof s_);
    s_.deepCutTool = 0;
    s_.deepCutDepth = 5;
    s_.deepCutAngle = 10;
    s_.deepCutPassDepth = 2;
    s_.deepCutTipWidth = 1.5f;
    s_.deepCutTipOffset = 0;
    s_.deepCutPlungeAngle = 45;
    s_.deepCutClearing = 'Z';
    // 2 clears at the last pass only; ClearingAtEveryPass sets 1.
    s_.deepCutClearWhen = 2;
    s_.deepCutDirection = 'E';
    s_.checkCrossings = 0;
    extent_ = {{1, 0, 0}, {5, 60, 30}};
  }
  TRecords Run() {
    RunSpecialDeepCuttingPasses(s_, extent_);
    return ReadAllVectorRecords(BuildWLayerFileName(0));
  }
  // Every line and 3D point of the wall lies at distance h from the
  // nearest contour edge: never nearer, and farther only by the chord
  // error of the rounded corners.
  static void ExpectWallAt(const TRecords& block, double h) {
    // The contours from SetUp as segments; a change to either rectangle there has to be made here
    // too.
    const double edges[8][4] = {{0, 0, 60, 0},    {60, 0, 60, 30},  {60, 30, 0, 30},  {0, 30, 0, 0},
                                {20, 10, 40, 10}, {40, 10, 40, 20}, {40, 20, 20, 20}, {20, 20, 20, 10}};
    int checked = 0;
    // The first twelve records are skipped as the block's header, whose coordinates are not
    // positions on the wall.
    for (size_t i = 12; i < block.size(); ++i) {
      const TVectorRecord& r = block[i];
      if (!IsContourPointType(r.type) && r.type != kRecContourStart) continue;
      double d = 1e9;
      for (const auto& e : edges) d = std::min(d, DistanceToSegment(r.x, r.y, e[0], e[1], e[2], e[3]));
      EXPECT_GE(d, h - 0.005) << r.x << "," << r.y;
      EXPECT_LE(d, h + 0.05) << r.x << "," << r.y;
      ++checked;
    }
    // Guards against a block without wall points, for which the loop would pass having compared
    // nothing.
    EXPECT_GT(checked, 8);
  }
  TCompensationSettings s_{};
  TExtentsPair extent_{};
};

TEST_F(DeepCutting, EachPassIsABlockOfItsDepthWithTheWallWideningDownwards) {
  const TRecords r = Run();
  ASSERT_EQ(ErrorCode, 0);
  const std::vector<TRecords> b = Blocks(r);
  ASSERT_EQ(b.size(), 3u);
  const float depths[3] = {2, 4, 5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Records 9 and 10 are read next, so a shorter block must end the test here.
    ASSERT_GT(b[size_t(i)].size(), 13u);
    EXPECT_EQ(+b[size_t(i)][9].type, 155);
    EXPECT_FLOAT_EQ(float(b[size_t(i)][9].y), 1.0f);
    EXPECT_EQ(+b[size_t(i)][10].type, 156);
    EXPECT_FLOAT_EQ(float(b[size_t(i)][10].y), depths[i]) << "the pass depth in the header";
    EXPECT_EQ(GetRecordZInt(b[size_t(i)][0]), int32_t(b[size_t(i)].size())) << "the block's record count";
    EXPECT_EQ(+b[size_t(i)].back().type, kRecPathEnd);
  }
  // Passes 1 and 2 hold the two walls only, at tan(10) x depth + 1.5.
  for (int i = 0; i < 2; ++i) {
    int starts = 0;
    for (const TVectorRecord& v : b[size_t(i)]) starts += v.type == kRecContourStart;
    EXPECT_EQ(starts, 2) << "no clearing before the last pass";
    // The expected distances are 0.353 + 1.5 = 1.853 at depth 2 and 0.705 + 1.5 = 2.205 at depth
    // 4.
    ExpectWallAt(b[size_t(i)], std::tan(10 * M_PI / 180) * depths[i] + 1.5);
  }
  int starts = 0;
  for (const TVectorRecord& v : b[2]) starts += v.type == kRecContourStart;
  EXPECT_GT(starts, 2) << "hatch lines at the last pass";
  int ramps = 0;
  // Counted over the whole file rather than per block, so this does not show which pass has the
  // ramps.
  for (const TVectorRecord& v : r) ramps += v.type == kRec3DPoint;
  EXPECT_GT(ramps, 0) << "a plunge of 45 degrees ramps between the levels";
}

TEST_F(DeepCutting, AStraightPlungeWritesNoRampsAndAngle0KeepsOneWidth) {
  s_.deepCutPlungeAngle = 90;
  s_.deepCutAngle = 0;
  s_.deepCutClearing = 'K';
  const TRecords r = Run();
  ASSERT_EQ(ErrorCode, 0);
  for (const TVectorRecord& v : r) ASSERT_NE(+v.type, kRec3DPoint);
  const std::vector<TRecords> b = Blocks(r);
  ASSERT_EQ(b.size(), 3u);
  // With an angle of 0 the depth adds nothing to 1.5. The last block is measured too, so 'K' must
  // put no clearing points away from the wall.
  for (const TRecords& block : b) ExpectWallAt(block, 1.5);
}

TEST_F(DeepCutting, ClearingAtEveryPass) {
  s_.deepCutClearWhen = 1;
  const std::vector<TRecords> b = Blocks(Run());
  ASSERT_EQ(b.size(), 3u);
  for (const TRecords& block : b) {
    // Two starts are the outer wall and the island's; more than two means clearing was added.
    int starts = 0;
    for (const TVectorRecord& v : block) starts += v.type == kRecContourStart;
    EXPECT_GT(starts, 2);
  }
}

TEST_F(DeepCutting, ADepthPerPassThatWouldNeverEndIsRefused) {
  // NAN is listed because it makes every ordered comparison false, so a plain "too small" test
  // would let it through.
  for (float perPass : {0.0005f, 0.0f, float(NAN)}) {
    s_.deepCutPassDepth = perPass;
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(ErrorCode, 1);
    const auto lines = TranscriptLines();
    ASSERT_FALSE(lines.empty());
    // Only the first 12 characters of the message are looked for, in the last transcript line.
    EXPECT_NE(lines.back().find(GetMessageText(kMsgPassTooSmall, -39).substr(0, 12)), std::string::npos);
  }
}

TEST_F(DeepCutting, AnEmptyPathListIsRefused) {
  // Replaces the contours from SetUp; the error is 100, distinct from the 1 for a refused pass
  // depth.
  WriteVectorRecords(kPathListFile, nullptr, 0, false);
  EXPECT_TRUE(Run().empty());
  EXPECT_EQ(ErrorCode, 100);
}

// The menu on the headless screen: drawn with its eleven lines and left
// with Esc, it stores nothing.
class DeepCuttingMenu : public pathstest::DialogScreenTest {};

TEST_F(DeepCuttingMenu, EscLeavesTheMenuAndStoresNothing) {
  TCompensationSettings before{};
  GetParamBlock(kCompensationBlock, &before, sizeof before);
  // A stored value that differs from the zeroed s, so finding it in s afterwards proves the menu
  // loaded the block.
  before.deepCutDepth = 7.5f;
  PutParamBlock(kCompensationBlock, &before, sizeof before);
  uitest::NewScript(*screen_, "key Esc\n");
  TCompensationSettings s{};
  EXPECT_FALSE(EditSpecialDeepCutting(s));
  EXPECT_FLOAT_EQ(float(s.deepCutDepth), 7.5f) << "the menu worked on block 7";
  TCompensationSettings after{};
  GetParamBlock(kCompensationBlock, &after, sizeof after);
  // Compares the whole block byte by byte, so a change to any setting would show.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace

}  // namespace special_deep_cutting_test
