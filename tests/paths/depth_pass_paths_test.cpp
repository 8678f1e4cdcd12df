// Depth-pass contour paths: the passes and their last step, the ramps (back
// and forth, straight on the last pass of a closed contour, each closed
// contour on its own records), the lift over holding tabs, the finishing
// pass with its six-point leads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/math_constants.h"
#include "paths/depth_pass_paths.h"
#include "paths/path_record_writer.h"
#include "paths_test_support.h"

namespace depth_pass_paths_test {

namespace {

using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

TRecords Square(float x, float y, float side) {
  return {Rec(11, x, y), Rec(10, x + side, y), Rec(10, x + side, y + side), Rec(10, x, y + side), Rec(10, x, y)};
}

class DepthPassPaths : public pathstest::PathsTest {
 protected:
  TRecords Generate(const TRecords& rough, const TRecords& finish, const TDepthPassParams& p) {
    WriteVectors("OUT.TMP", {});
    TPathRecordWriter out;
    EXPECT_TRUE(OpenPathRecordWriter(out, "OUT.TMP", true, -1, false));
    WriteDepthPasses(rough, finish, p, out);
    EXPECT_TRUE(ClosePathRecordWriter(out));
    return ReadVectors("OUT.TMP");
  }
  static TDepthPassParams Params(float total, float step, float angle) {
    TDepthPassParams p;
    p.depthPerPass = step;
    p.totalDepth = total;
    p.roughFinalDepth = total;
    p.rampAngle = angle;
    p.kind = 'N';
    return p;
  }
};

// The depths at which the square's far corner is cut, in order.
std::vector<double> CornerDepths(const TRecords& out, float x, float y) {
  std::vector<double> d;
  for (const TVectorRecord& r : out)
    if (r.type == 12 && r.x == x && r.y == y) d.push_back(r.z);
  return d;
}

TEST_F(DepthPassPaths, PassesEndAtEachStepAndTheLastStepIsWhatIsLeft) {
  struct TCase {
    float total, step;
    std::vector<double> depths;
  } cases[] = {{3, 1, {1, 2, 3}}, {2.5f, 1, {1, 2, 2.5}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.total);
    const TRecords out = Generate(Square(0, 0, 20), {}, Params(c.total, c.step, 45));
    const std::vector<double> d = CornerDepths(out, 20, 20);
    ASSERT_EQ(d.size(), c.depths.size());
    for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.depths[i], 1e-6);
    double deepest = 0;
    for (const TVectorRecord& r : out) deepest = std::max(deepest, double(r.z));
    EXPECT_NEAR(deepest, c.total, 1e-6);
  }
}

// Ramps: every pass but the last runs forward and back at the start; the
// last pass of a closed contour ramps straight into its end. A ramp angle
// of 0 plunges plainly, except the 0.002 ramp of the last pass.
TEST_F(DepthPassPaths, RampShapes) {
  const TRecords out = Generate(Square(0, 0, 20), {}, Params(3, 1, 45));
  // First pass: forward 1 mm along the bottom edge and back, descending.
  ASSERT_GT(out.size(), 4u);
  EXPECT_EQ(out[0].type, 11);
  EXPECT_NEAR(out[1].x, 1.0, 1e-6);
  EXPECT_NEAR(out[1].z, 0.5, 1e-6);
  EXPECT_NEAR(out[2].x, 0.0, 1e-6);
  EXPECT_NEAR(out[2].z, 1.0, 1e-6);
  // Last pass: a start 2 mm back along the left edge (at (0, 2)), down to
  // the corner at depth 3.
  size_t last = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].type == 11) last = i;
  EXPECT_NEAR(out[last].x, 0, 1e-6);
  EXPECT_NEAR(out[last].y, 2, 1e-6);
  EXPECT_NEAR(out[last + 1].y, 2, 1e-6);
  EXPECT_NEAR(out[last + 1].z, 2, 1e-6) << "down into the groove of the pass before";
  EXPECT_NEAR(out[last + 2].y, 0, 1e-6);
  EXPECT_NEAR(out[last + 2].z, 3, 1e-6) << "1 mm deeper over the 2 mm walk, at the corner";

  const TRecords plain = Generate(Square(0, 0, 20), {}, Params(2, 1, 0));
  // Pass 1: start then straight down at the corner.
  EXPECT_EQ(plain[0].type, 11);
  EXPECT_EQ(float(plain[1].x), 0);
  EXPECT_NEAR(plain[1].z, 1, 1e-6);
  size_t lastStart = 0;
  for (size_t i = 0; i < plain.size(); ++i)
    if (plain[i].type == 11) lastStart = i;
  EXPECT_NEAR(plain[lastStart].y, 0.002, 1e-6) << "the last pass ramps over 0.002";
}

// Two closed contours in one buffer: on the last pass each ramps back from
// its own last point along its own edge, never across to the other.
TEST_F(DepthPassPaths, EachClosedContourRampsOnItsOwnRecords) {
  TRecords rough = Square(0, 0, 20);
  const TRecords second = Square(50, 0, 10);
  rough.insert(rough.end(), second.begin(), second.end());
  const TRecords out = Generate(rough, {}, Params(1, 1, 45));
  std::vector<TVectorRecord> starts;
  for (const TVectorRecord& r : out)
    if (r.type == 11) starts.push_back(r);
  ASSERT_GE(starts.size(), 2u);
  for (const TVectorRecord& s : starts) {
    const bool onFirst = s.x >= -1e-6 && s.x <= 20 && s.y >= -1e-6 && s.y <= 20;
    const bool onSecond = s.x >= 50 && s.x <= 60 && s.y >= -1e-6 && s.y <= 10;
    EXPECT_TRUE(onFirst || onSecond) << float(s.x) << " " << float(s.y);
  }
  EXPECT_NEAR(starts.back().x, 50, 1e-5);
  EXPECT_NEAR(starts.back().y, 2, 1e-5) << "2 mm back along the second square's own left edge";
}

// Two tabs at 90 degrees: strips up and down from the centre. The top and
// bottom edges of the square are raised to the tab depth over the strip's
// width, with vertical moves at the strip edges.
TEST_F(DepthPassPaths, TabsLiftAndDropAtTheStripEdges) {
  TDepthPassParams p = Params(2, 2, 45);
  p.tabCount = 2;
  p.tabStartAngle = 90;
  p.tabWidth = 4;
  p.tabHeight = 0.5f;
  const TRecords out = Generate(Square(0, 0, 20), {}, p);
  // The strips run along x = 10 +- 2. Along the top edge at full depth:
  int lifts = 0, drops = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    const TVectorRecord& a = out[i - 1];
    const TVectorRecord& b = out[i];
    if (b.type != 12) continue;
    const bool vertical = a.x == b.x && a.y == b.y;
    const bool atEdge = vertical && std::fabs(std::fabs(b.x - 10) - 2) < 1e-4;
    if (atEdge && a.z > b.z) ++lifts;
    if (atEdge && a.z < b.z) ++drops;
    const double mx = (double(a.x) + b.x) / 2;
    if (std::fabs(mx - 10) < 2 - 1e-4 && (b.y == 0 || b.y == 20) && a.y == b.y && !vertical) {
      EXPECT_NEAR(b.z, 1.5, 1e-6) << "inside the strip at the tab depth";
    }
  }
  EXPECT_EQ(lifts, 2) << "one lift at each strip";
  EXPECT_EQ(drops, 2);
  // Five tabs are taken as four: still no crash, strips 90 degrees apart.
  p.tabCount = 5;
  EXPECT_FALSE(Generate(Square(0, 0, 20), {}, p).empty());
}

// The finishing pass: lead-in from the rough end, the finish contour at the
// total depth, lead-out; six points each on the quadratic curve. A finish
// contour of one record cuts no finishing pass.
TEST_F(DepthPassPaths, FinishingPassWithItsLeads) {
  TDepthPassParams p = Params(2, 2, 45);
  p.kind = 'L';
  p.totalDepth = 2.5f;
  p.finishAllowance = 1;
  const TRecords rough = Square(1, 1, 18), finish = Square(0, 0, 20);
  const TRecords none = Generate(rough, {Rec(11, 0, 0)}, p);
  for (const TVectorRecord& r : none) EXPECT_LE(float(r.z), 2.0f);
  const TRecords out = Generate(rough, finish, p);
  size_t first = out.size();
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].z > 2.1f) {
      first = i;
      break;
    }
  ASSERT_LT(first + 6 + 5 + 6, out.size() + 1);
  // Lead-in: 6 points ending beside the finish contour's end (0, 0).
  std::vector<TVectorRecord> lead;
  BuildLeadPoints(finish[4], finish[3], finish[2], finish[1], out[first - 1], 18, 0.9, 1, true, 2.5, lead);
  ASSERT_EQ(lead.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR(out[first + k].x, lead[k].x, 1e-5) << k;
    EXPECT_NEAR(out[first + k].y, lead[k].y, 1e-5) << k;
  }
  // The lead runs into P3 = (0, 0) from the side: Q on the left edge at
  // distance e = 2 from P3, O beside Q by f = 0.4 (0.2 e, under 0.7 x 0.9).
  EXPECT_NEAR(lead[0].y, 2.0, 1e-5);
  EXPECT_NEAR(std::fabs(lead[0].x), 0.4, 1e-5);
  std::vector<TVectorRecord> out6;
  BuildLeadPoints(finish[0], finish[1], finish[2], finish[3], rough[0], 18, 0.9, 0, false, 2.5, out6);
  ASSERT_EQ(out6.size(), 6u);
  EXPECT_NEAR(out.back().x, out6.back().x, 1e-5);
  EXPECT_NEAR(out.back().y, out6.back().y, 1e-5);
  EXPECT_NEAR(out.back().z, 2.5, 1e-6);
}

}  // namespace

}  // namespace depth_pass_paths_test
