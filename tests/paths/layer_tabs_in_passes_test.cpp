// Holding tabs on every contour of a layer (method 3) after the layer was
// cut in depth passes: each contour's tab comes out on every pass below its
// top, exactly as when the tabs were set first and the passes cut after
// them (by the cutting-depth command's own split), in path blocks with the
// passes mark and in a plain layer, each contour cut alone or all together;
// on a path with a lead the tab ends where the loop ends, the lead-out stays
// at depth; passes that cannot be read back stay as they were and are told.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/tool_header_records.h"
#include "paths/cutting_depth.h"
#include "paths/holding_tabs.h"
#include "paths/lead_moves.h"
#include "paths/path_block_list.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"

namespace layer_tabs_in_passes_test {

namespace {

using pathstest::LengthAt;
using pathstest::Boxes;
using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

// Tip radius 1.5, plunge depth 2: a tab of width 1 raises 4 mm; height 0.75
// puts its top at depth 1.25, between the passes at 1 and 1.5.
TToolRecord Tool() { return pathstest::PassTool(2); }
constexpr float kWidth = 1, kHeight = 0.75f, kTabTop = 1.25f;

TRecords Rectangle(float x, float w, float h) {
  return {Rec(kRecContourStart, x, 0), Rec(kRecLinePoint, x + w, 0), Rec(kRecLinePoint, x + w, h),
          Rec(kRecLinePoint, x, h), Rec(kRecLinePoint, x, 0)};
}

// The 40 x 30 rectangle at x with arcs in and out at its right side's middle:
// [lead-in] F ... F [lead-out].
TRecords LeadPath(float x) {
  TLeadSettings s;
  s.kind = 2;
  TRecords out;
  BuildTangentialArcLead(Rectangle(x, 40, 30), 2, x + 40, 15, Tool(), s, out);
  return out;
}

// A path block of Tool() around the contours, counted.
TRecords Block(const TRecords& contours) {
  TToolPathHeader header{};
  BuildToolHeaderBlock(16, Tool(), header, 50.0f);
  TRecords r(header.records, header.records + kPathBlockHeaderRecords);
  r.insert(r.end(), contours.begin(), contours.end());
  r.push_back(Rec(kRecPathEnd, 0, 0));
  SetRecordZInt(r[0], int32_t(r.size()));
  return r;
}

TRecords Join(const TRecords& a, const TRecords& b) {
  TRecords r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

// Method 3 with the tool of the layer (Tool()), width 1, height 0.75.
TRecords TabsOn(const TRecords& layer, TLayerTabsResult* result = nullptr) {
  TRecords out;
  const TLayerTabsResult r = InsertTabsInLayerRecords(layer, out, Tool(), kWidth, kHeight);
  if (result) *result = r;
  return out;
}

// Records of equal types and coordinates within tolerance (a ramp cut again
// from its read-back length may differ in the last float digit).
std::string Difference(const TRecords& a, const TRecords& b, float tolerance = 0) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i].type != b[i].type || !(std::fabs(a[i].x - b[i].x) <= tolerance) ||
        !(std::fabs(a[i].y - b[i].y) <= tolerance) || !(std::fabs(a[i].z - b[i].z) <= tolerance))
      return "record " + std::to_string(i) + " differs: type " + std::to_string(a[i].type) + " " +
             std::to_string(a[i].x) + " " + std::to_string(a[i].y) + " " + std::to_string(a[i].z) + " against type " +
             std::to_string(b[i].type) + " " + std::to_string(b[i].x) + " " + std::to_string(b[i].y) + " " +
             std::to_string(b[i].z);
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}


class LayerTabsInPasses : public PathsTest {
 protected:
  // The layer through the cutting-depth command's split: 0.5 per pass
  // (4 passes), 30 degrees, each contour alone ('J') or together ('N').
  TRecords CutInPasses(const TRecords& layer, char separately) {
    WriteVectors("PASSSRC.TMP", layer);
    TCuttingDepthSettings s;
    s.depthPerPass = 0.5f;
    s.passMode = 1;
    s.plungeAngle = 30;
    s.separately = separately;
    TToolRecord tool = Tool();
    uint8_t aborted = 0;
    CutContourGroupsInPasses("PASSSRC.TMP", tool, s, aborted);
    EXPECT_EQ(aborted, 0);
    return ReadVectors(kCuttingDepthResult);
  }
};

// Tabs after passes equal passes after tabs, record for record (ramp
// depths within 0.00001 mm).
TEST_F(LayerTabsInPasses, TabsAfterPassesEqualPassesAfterTabs) {
  const TRecords two = Join(Rectangle(0, 40, 30), Rectangle(60, 30, 20));
  const struct TCase {
    const char* name;
    TRecords layer;
    char separately;
  } cases[] = {
      {"block, each contour alone", Block(two), 'J'},
      {"block, contours together", Block(two), 'N'},
      {"plain layer, each alone", two, 'J'},
      {"plain layer, together", two, 'N'},
      {"block with a lead path", Block(Join(LeadPath(0), Rectangle(60, 30, 20))), 'J'},
      {"plain layer with a lead path", Join(Rectangle(-60, 30, 20), LeadPath(0)), 'J'},
      {"two blocks", Join(Block(Rectangle(0, 40, 30)), Block(Rectangle(60, 30, 20))), 'J'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecords passes = CutInPasses(c.layer, c.separately);
    const TRecords tabsFirst = CutInPasses(TabsOn(c.layer), c.separately);
    TLayerTabsResult result;
    const TRecords tabsAfter = TabsOn(passes, &result);
    EXPECT_EQ(Difference(tabsAfter, tabsFirst, 1e-5f), "");
    EXPECT_EQ(result.on3D, 0);
    EXPECT_EQ(result.shortLoops, 0);
    EXPECT_EQ(result.unreadable, 0);
    EXPECT_FALSE(result.stopped);
    // The tabs stand: each contour runs 4 mm at the tab's top on the two
    // passes below it (levels 1.5 and 2), none before.
    EXPECT_EQ(LengthAt(passes, kTabTop), 0.0);
    EXPECT_NEAR(LengthAt(tabsAfter, kTabTop), 2 * 2 * 4.0, 1e-3);
    // Each block counts its records anew.
    for (const TPathBlockSpan& s : FindPathBlocks(tabsAfter)) {
      ASSERT_GE(s.closing, 0);
      EXPECT_EQ(GetRecordZInt(tabsAfter[size_t(s.first)]), s.end - s.first);
      EXPECT_GT(tabsAfter[size_t(s.first) + 9].y, 0.0f) << "the passes mark stays";
    }
  }
}

// Method 3 on a path with a lead: the tab ends where the loop ends, at the
// lead's attach point; the lead-out that follows stays at depth.
TEST_F(LayerTabsInPasses, OnALeadPathTheTabEndsAtTheLoopsEnd) {
  const TRecords lead = LeadPath(0);
  TLayerTabsResult result;
  const TRecords out = TabsOn(Block(lead), &result);
  EXPECT_EQ(result.on3D, 0);
  const std::vector<TPathBlockSpan> spans = FindPathBlocks(out);
  ASSERT_EQ(spans.size(), 1u);
  const TRecords body(out.begin() + spans[0].first + kPathBlockHeaderRecords, out.begin() + spans[0].closing);
  EXPECT_NEAR(LengthAt(body, kTabTop), 4.0, 1e-4);
  size_t lastRaised = 0;
  for (size_t k = 0; k < body.size(); ++k)
    if (body[k].type == kRec3DPoint) {
      lastRaised = k;
      EXPECT_NEAR(body[k].x, 40, 1e-4) << "the stretch lies on the right side before the attach point";
      EXPECT_GE(body[k].y, 11 - 1e-4);
      EXPECT_LE(body[k].y, 15 + 1e-4);
    }
  ASSERT_GT(lastRaised, 0u);
  EXPECT_NEAR(body[lastRaised].y, 15, 1e-4);
  // After the tab: down at the attach point, then the lead-out as it was.
  ASSERT_LT(lastRaised + 1, body.size());
  EXPECT_EQ(body[lastRaised + 1].type, kRecLinePoint);
  EXPECT_EQ(+body.back().x, +lead.back().x);
  EXPECT_EQ(+body.back().y, +lead.back().y);
  EXPECT_EQ(body.back().type, kRecLinePoint) << "the lead-out ends at depth";
}

// A block whose passes of one contour run deepest first cannot be read
// back: that contour stays as it was, told once; the other gets its tab.
TEST_F(LayerTabsInPasses, PassesNotReadBackStayAndAreTold) {
  const TRecords passes = CutInPasses(Block(Join(Rectangle(0, 40, 30), Rectangle(60, 30, 20))), 'J');
  std::vector<size_t> starts;
  for (size_t k = 0; k < passes.size(); ++k)
    if (passes[k].type == kRecContourStart) starts.push_back(k);
  ASSERT_EQ(starts.size(), 8u);
  // The first contour's deepest pass moved before its first.
  TRecords swapped(passes.begin(), passes.begin() + long(starts[0]));
  swapped.insert(swapped.end(), passes.begin() + long(starts[3]), passes.begin() + long(starts[4]));
  swapped.insert(swapped.end(), passes.begin() + long(starts[0]), passes.begin() + long(starts[3]));
  swapped.insert(swapped.end(), passes.begin() + long(starts[4]), passes.end());
  ASSERT_EQ(swapped.size(), passes.size());
  WriteLayer(swapped);
  TTabSettings s;
  s.width = kWidth, s.height = kHeight, s.method = 3;
  InsertTabsInLayer(GetCurrentLayerFileName(), Tool(), s);
  const std::vector<std::string> lines = TranscriptLines();
  EXPECT_EQ(Boxes(lines, GetMessageLine(7401)), 1);
  const TRecords after = ReadLayer();
  // The unread contour's records unchanged, in their place.
  const size_t kept = starts[4] - starts[0];
  EXPECT_EQ(Difference(TRecords(after.begin() + long(starts[0]), after.begin() + long(starts[0] + kept)),
                       TRecords(swapped.begin() + long(starts[0]), swapped.begin() + long(starts[4]))),
            "");
  // The second one tabbed on its two passes below the tab's top.
  EXPECT_NEAR(LengthAt(after, kTabTop), 2 * 4.0, 1e-3);
}

// A tab higher than the passes reach is told by the tool check, once for
// the block, and the passes stay as they were.
TEST_F(LayerTabsInPasses, ATabAboveThePassesDepthLeavesThemAsTheyWere) {
  const TRecords passes = CutInPasses(Block(Join(Rectangle(0, 40, 30), Rectangle(60, 30, 20))), 'J');
  TRecords out;
  const TLayerTabsResult r = InsertTabsInLayerRecords(passes, out, Tool(), kWidth, 2.5f);
  EXPECT_EQ(r.on3D, 0);
  EXPECT_EQ(Difference(out, passes), "");
  EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(2845)), 1);
}

// Contours of 3D points whose starts are no numbers, among the passes of a
// block: no pass of anything, left as they were; the real contour still
// gets its tab on every pass below the top.
TEST_F(LayerTabsInPasses, StartsThatAreNoNumbersAreNoPasses) {
  const TRecords passes = CutInPasses(Block(Rectangle(0, 40, 30)), 'J');
  const float nan = std::nanf(""), inf = INFINITY;
  TRecords hostile;
  for (int k = 0; k < 40; ++k) {
    const float x = k % 3 == 0 ? nan : k % 3 == 1 ? inf : -inf;
    hostile.push_back(Rec(kRecContourStart, x, float(k)));
    hostile.push_back(Rec(kRec3DPoint, x, float(k), float(k % 5)));
    hostile.push_back(Rec(kRec3DPoint, 1, float(k), 0.5f));
  }
  TRecords layer(passes.begin(), passes.end() - 1);
  layer.insert(layer.end(), hostile.begin(), hostile.end());
  layer.push_back(passes.back());
  TRecords out;
  const TLayerTabsResult r = InsertTabsInLayerRecords(layer, out, Tool(), kWidth, kHeight);
  EXPECT_FALSE(r.stopped);
  EXPECT_NEAR(LengthAt(out, kTabTop), 2 * 4.0, 1e-3);
  ASSERT_GE(out.size(), hostile.size() + 1);
  const TRecords tail(out.end() - long(hostile.size()) - 1, out.end() - 1);
  for (size_t k = 0; k < hostile.size(); ++k) {
    EXPECT_EQ(tail[k].type, hostile[k].type) << k;
    EXPECT_EQ(tail[k].z, hostile[k].z) << k;
  }
}

}  // namespace

}  // namespace layer_tabs_in_passes_test
