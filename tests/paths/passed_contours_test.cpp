// Contours cut in passes read back to their one-depth path and cut again:
// the same passes come out, a tab or lead set on the path read back gives
// what setting it before the passes gave, other contours stay in place.
#include "paths/passed_contours.h"

#include <cmath>
#include <string>

#include "paths/depth_passes.h"
#include "paths/holding_tabs.h"
#include "paths/lead_moves.h"
#include "paths/path_record_writer.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"

namespace passed_contours_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using pathstest::Rect;
using TRecords = std::vector<TVectorRecord>;

TToolRecord Tool(float depth) { return pathstest::PassTool(depth); }

// The passes of source (line points at depth), as the cutting-depth command cuts them.
TRecords Passes(const TRecords& source, int32_t count, double depth, double angle) {
  TRecords out;
  TPathRecordWriter w;
  OpenPathRecordMemory(w, out, -1, false);
  uint8_t aborted = 0;
  EXPECT_TRUE(RunDepthPassesOnRecords(source, w, count, kPassLinear, 0, depth, 0, 0, angle, Tool(float(depth)),
                                      aborted));
  ClosePathRecordWriter(w);
  EXPECT_EQ(aborted, 0);
  return out;
}

// Empty when a and b hold the same records (types equal, coordinates within 1e-4), else the first difference.
std::string Difference(const TRecords& a, const TRecords& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const TVectorRecord &r = a[i], &s = b[i];
    if (r.type != s.type || std::fabs(r.x - s.x) > 1e-4f || std::fabs(r.y - s.y) > 1e-4f ||
        std::fabs(r.z - s.z) > 1e-4f)
      return "record " + std::to_string(i) + ": " + std::to_string(int(r.type)) + " " + std::to_string(r.x) + " " +
             std::to_string(r.y) + " " + std::to_string(r.z) + " against " + std::to_string(int(s.type)) + " " +
             std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(s.z);
  }
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

using PassedContours = PathsTest;

struct TPassCase {
  int32_t count;
  double angle;
};

TEST_F(PassedContours, PassesReadBackAndCutAgainAreTheSamePasses) {
  const TPassCase cases[] = {{1, 90}, {4, 90}, {4, 30}, {3, 10}, {7, 45}};
  const TRecords source = Rect(0, 0, 40, 30);
  for (const TPassCase& c : cases) {
    SCOPED_TRACE("passes " + std::to_string(c.count) + ", angle " + std::to_string(c.angle));
    const TRecords passed = Passes(source, c.count, 2.0, c.angle);
    TPassedContour found;
    ASSERT_EQ(FindPassedContour(passed, 20, 30.3, found), kPassedFound);
    ASSERT_EQ(found.passes.size(), size_t(c.count));
    EXPECT_NEAR(found.depth, 2.0, 1e-6);
    for (int32_t k = 0; k < c.count; ++k) EXPECT_NEAR(found.passes[size_t(k)].level, 2.0 * (k + 1) / c.count, 1e-5);
    EXPECT_EQ(Difference(found.path, source), "");
    TRecords again;
    ASSERT_TRUE(CutPassesAgain(found.path, found.passes, found.depth, again));
    EXPECT_EQ(Difference(again, passed), "");
  }
}

// A tab set on the path read back from the passes, the passes cut again:
// the same records as the tab set first and the passes cut after it.
TEST_F(PassedContours, ATabAfterThePassesIsTheTabBeforeThem) {
  const TRecords source = Rect(0, 0, 40, 30);
  TTabValues v;
  ASSERT_TRUE(PrepareTabValues(Tool(2), 1, 1, v));
  for (const double angle : {90.0, 30.0}) {
    SCOPED_TRACE(angle);
    TRecords tabbed;
    bool refused = true;
    BuildTabAtPickedPoint(source, 1, 20, 0, v, tabbed, refused);
    ASSERT_FALSE(refused);
    const TRecords tabFirst = Passes(tabbed, 4, 2.0, angle);

    const TRecords passed = Passes(source, 4, 2.0, angle);
    TPassedContour found;
    ASSERT_EQ(FindPassedContour(passed, 20, 0.2, found), kPassedFound);
    TRecords late, again;
    BuildTabAtPickedPoint(found.path, 1, 20, 0, v, late, refused);
    ASSERT_FALSE(refused);
    ASSERT_TRUE(CutPassesAgain(late, found.passes, found.depth, again));
    EXPECT_EQ(Difference(again, tabFirst), "");
    // Passes cut again from the tabbed passes read back: the tab stays.
    TPassedContour twice;
    ASSERT_EQ(FindPassedContour(tabFirst, 5, 0, twice), kPassedFound);
    EXPECT_EQ(Difference(twice.path, tabbed), "");
  }
}

TEST_F(PassedContours, ALeadAfterThePassesIsTheLeadBeforeThem) {
  const TRecords source = Rect(0, 0, 40, 30);
  TLeadSettings s;
  s.kind = 2;
  s.radiusFactor = 2;
  TRecords led;
  BuildTangentialArcLead(source, 2, 40, 15, Tool(2), s, led);
  ASSERT_GT(led.size(), source.size());
  const TRecords leadFirst = Passes(led, 4, 2.0, 30);

  const TRecords passed = Passes(source, 4, 2.0, 30);
  TPassedContour found;
  ASSERT_EQ(FindPassedContour(passed, 40, 15, found), kPassedFound);
  TRecords late, again;
  BuildTangentialArcLead(found.path, 2, 40, 15, Tool(float(found.depth)), s, late);
  ASSERT_TRUE(CutPassesAgain(late, found.passes, found.depth, again));
  EXPECT_EQ(Difference(again, leadFirst), "");
}

// Two contours cut in passes together (their passes taken turn about): the
// picked one is replaced where its first pass stood, the other stays whole.
TEST_F(PassedContours, OnlyThePickedContoursPassesAreReplaced) {
  const TRecords source = pathstest::Join({Rect(0, 0, 40, 30), Rect(10, 10, 20, 20)});
  const TRecords passed = Passes(source, 3, 1.5, 30);
  TPassedContour found;
  ASSERT_EQ(FindPassedContour(passed, 15, 20, found), kPassedFound);
  ASSERT_EQ(found.passes.size(), 3u);
  EXPECT_EQ(Difference(found.path, Rect(10, 10, 20, 20)), "");
  const TRecords marker = {Rec(kRecContourStart, 99, 99), Rec(kRec3DPoint, 98, 99, 1)};
  const TRecords replaced = ReplacePassedContour(passed, found, marker);
  EXPECT_EQ(replaced.size(), passed.size() - size_t(found.ends[2] - found.firsts[2]) -
                                 size_t(found.ends[1] - found.firsts[1]) - size_t(found.ends[0] - found.firsts[0]) +
                                 marker.size());
  TPassedContour outer;
  ASSERT_EQ(FindPassedContour(replaced, 20, 0, outer), kPassedFound);
  EXPECT_EQ(outer.passes.size(), 3u);
  EXPECT_EQ(Difference(outer.path, Rect(0, 0, 40, 30)), "");
  // The marker stands where the inner contour's first pass stood.
  EXPECT_EQ(+(replaced[size_t(found.firsts[0])].x), 99.0f);
}

TEST_F(PassedContours, ContoursNotInPassesOrOutOfOrderAreToldApart) {
  TPassedContour found;
  // Line points: a path at one depth, not in passes.
  EXPECT_EQ(FindPassedContour(Rect(0, 0, 40, 30), 20, 0, found), kPassedNone);
  EXPECT_EQ(FindPassedContour({}, 20, 0, found), kPassedNone);
  // The passes of a contour with the deepest first: not read back.
  const TRecords passed = Passes(Rect(0, 0, 40, 30), 2, 2.0, 90);
  TPassedContour two;
  ASSERT_EQ(FindPassedContour(passed, 20, 0, two), kPassedFound);
  TRecords swapped(passed.begin() + two.firsts[1], passed.begin() + two.ends[1]);
  swapped.insert(swapped.end(), passed.begin() + two.firsts[0], passed.begin() + two.ends[0]);
  EXPECT_EQ(FindPassedContour(swapped, 20, 0, found), kPassedUnreadable);
}

}  // namespace

}  // namespace passed_contours_test
