// Holding tabs: the raised stretch of each method, the checks and the
// whole-layer run over blocks of different tools.
#include "paths/holding_tabs.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "paths/lead_moves.h"
#include "model/tool_header_records.h"
#include "paths/path_block_list.h"
#include "paths/tool_table.h"
#include "offset_reference.h"
#include "paths_test_support.h"
#include "tab_cut_reference.h"
#include "support/arc_sampler_settings.h"

namespace holding_tabs_test {

namespace {

using pathstest::LengthAt;
using pathstest::Boxes;
using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

TToolRecord Tool(float tip, float depth, int16_t station = 1) {
  TToolRecord t;
  SetToolRecordDefaults(t, 2);
  t.tipRadius = tip;
  t.plungeDepth = depth;
  t.changeStation = station;
  return t;
}

// A rectangle from the origin, counter-clockwise, closed.
TRecords Rectangle(float w, float h, float x = 0) {
  return {Rec(kRecContourStart, x, 0), Rec(kRecLinePoint, x + w, 0), Rec(kRecLinePoint, x + w, h),
          Rec(kRecLinePoint, x, h), Rec(kRecLinePoint, x, 0)};
}

TTabValues Values(float tip, float depth, float width, float height) {
  TTabValues v;
  EXPECT_TRUE(PrepareTabValues(Tool(tip, depth), width, height, v));
  return v;
}


using HoldingTabs = PathsTest;

TEST_F(HoldingTabs, TipOneWidthTwoRaisesFourMillimetresEndingAtThePick) {
  const TTabValues v = Values(1, 2, 2, 0.5f);
  EXPECT_FLOAT_EQ(v.length, 4);
  TRecords out;
  bool refused = true;
  // Picked at (20, 0) on the lower side: the segment ending at record 1.
  BuildTabAtPickedPoint(Rectangle(40, 30), 1, 20, 0, v, out, refused);
  ASSERT_FALSE(refused);
  EXPECT_EQ(out.front().type, kRecContourStart);
  EXPECT_EQ(+(out.front().x), 20.0f);
  EXPECT_EQ(out.back().type, kRec3DPoint);
  EXPECT_EQ(+(out.back().x), 20.0f);
  EXPECT_EQ(+(out.back().y), 0.0f);
  EXPECT_NEAR(LengthAt(out, 1.5f), 4.0, 1e-5);
  // The tool rises at the stretch's start: a point at the depth there first.
  size_t k = out.size();
  while (k > 0 && out[k - 1].type == kRec3DPoint) --k;
  ASSERT_GT(k, 0u);
  EXPECT_EQ(out[k - 1].type, kRecLinePoint);
  EXPECT_EQ(+(out[k - 1].x), +(out[k].x));
  EXPECT_EQ(+(out[k].x), 16.0f);
  // The rest of the contour runs at the depth, once round.
  double plain = 0;
  for (size_t i = 1; i < k; ++i) plain += std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y);
  EXPECT_NEAR(plain, 140 - 4, 1e-4);
}

TEST_F(HoldingTabs, ContoursOfFiveStretchesOrLessAreRefused) {
  const struct {
    float side;
    bool kept;
  } cases[] = {{5.0f, false}, {5.01f, true}, {4.0f, false}};
  for (const auto& c : cases) {
    const int before = Boxes(TranscriptLines(), GetMessageLine(2361));
    EXPECT_EQ(CheckTabContour(Rectangle(c.side, c.side), 4), c.kept) << c.side;
    EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(2361)) - before, c.kept ? 0 : 1) << c.side;
  }
  TRecords open = Rectangle(40, 30);
  open.pop_back();
  EXPECT_FALSE(CheckTabContour(open, 4));
  EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(1508)), 1);
}

TEST_F(HoldingTabs, MethodTwoPutsTheTabAtTheContoursOwnEnd) {
  TRecords out;
  bool refused = true;
  BuildTabAtContourEnd(Rectangle(40, 30), Values(1, 2, 2, 0.5f), out, refused);
  ASSERT_FALSE(refused);
  EXPECT_EQ(+(out.front().x), 0.0f);
  EXPECT_EQ(+(out.front().y), 0.0f);
  EXPECT_EQ(+(out.back().x), 0.0f);
  EXPECT_EQ(+(out.back().y), 0.0f);
  EXPECT_NEAR(LengthAt(out, 1.5f), 4.0, 1e-5);
  // The stretch lies on the left side, ending at the start.
  for (const TVectorRecord& r : out) {
    if (r.type == kRec3DPoint) {
      EXPECT_EQ(+(r.x), 0.0f);
    }
  }
}

TEST_F(HoldingTabs, AHeightOfThePlungeDepthRunsAtTheSurface) {
  TRecords out;
  bool refused = true;
  BuildTabAtContourEnd(Rectangle(40, 30), Values(1, 2, 2, 2), out, refused);
  ASSERT_FALSE(refused);
  EXPECT_NEAR(LengthAt(out, 0.0f), 4.0, 1e-5);
}

TEST_F(HoldingTabs, A3DPointOnTheStretchLeavesThePathWithoutTab) {
  TRecords contour = Rectangle(40, 30);
  contour.insert(contour.begin() + 1, Rec(kRec3DPoint, 18, 0, 1.0f));
  TRecords out;
  bool refused = false;
  // Picked at (20, 0): the stretch 16 .. 20 holds the 3D point at 18.
  BuildTabAtPickedPoint(contour, 2, 20, 0, Values(1, 2, 2, 0.5f), out, refused);
  EXPECT_TRUE(refused);
  EXPECT_EQ(LengthAt(out, 1.5f), 0.0);
  EXPECT_EQ(out.back().type, kRecLinePoint);
}

// Method 3 on a layer file: the contour with a 3D point on its stretch stays
// without tab (2362 once), the other one gets its tab.
TEST_F(HoldingTabs, TheLayerRunKeepsContoursWith3DPointsOnTheStretch) {
  TRecords layer = Rectangle(40, 30);
  layer.insert(layer.end() - 1, Rec(kRec3DPoint, 0, 2, 1.0f));
  const TRecords plain = Rectangle(40, 30, 100);
  layer.insert(layer.end(), plain.begin(), plain.end());
  WriteLayer(layer);
  const int before = Boxes(TranscriptLines(), GetMessageLine(2362));
  TTabSettings s;
  s.width = 2, s.height = 0.5f, s.method = 3;
  InsertTabsInLayer(GetCurrentLayerFileName(), Tool(1, 2), s);
  EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(2362)) - before, 1);
  const TRecords after = ReadLayer();
  ASSERT_GT(after.size(), layer.size());
  const TRecords first(after.begin(), after.begin() + 6);
  EXPECT_EQ(LengthAt(first, 1.5f), 0.0) << "no tab over the 3D point";
  const TRecords second(after.begin() + 6, after.end());
  EXPECT_NEAR(LengthAt(second, 1.5f), 4.0, 1e-5);
}

// Method 3 on a layer file: a contour running back over its last stretch
// (out along the x axis and home the same way) would cut its tab through at
// depth; it stays without tab (7841 with 7404 once), the rectangle beside
// it gets its tab.
TEST_F(HoldingTabs, TheLayerRunKeepsContoursThatPassOverTheirTab) {
  TRecords layer = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0), Rec(kRecLinePoint, 40, 10),
                    Rec(kRecLinePoint, 40, 0), Rec(kRecLinePoint, 0, 0)};
  const TRecords plain = Rectangle(40, 30, 100);
  layer.insert(layer.end(), plain.begin(), plain.end());
  WriteLayer(layer);
  const int before = Boxes(TranscriptLines(), GetMessageLine(7841));
  TTabSettings s;
  s.width = 2, s.height = 0.5f, s.method = 3;
  InsertTabsInLayer(GetCurrentLayerFileName(), Tool(1, 2), s);
  EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(7841)) - before, 1);
  const TRecords after = ReadLayer();
  ASSERT_GT(after.size(), layer.size());
  const TRecords first(after.begin(), after.begin() + 5);
  EXPECT_EQ(LengthAt(first, 1.5f), 0.0) << "no tab the contour passes over";
  for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k].type, layer[k].type) << k;
  const TRecords second(after.begin() + 5, after.end());
  EXPECT_NEAR(LengthAt(second, 1.5f), 4.0, 1e-5);
}

// Method 3 on contours drawn with arcs (a circle of one arc record, a
// circle as the circle command draws it, a stadium of lines and half circles): each gets its tab over the last 4 mm
// of the path it is cut along, ending at its start, as a contour of lines.
TEST_F(HoldingTabs, TheLayerRunSetsTabsOnContoursWithArcs) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  struct TCase {
    const char* name;
    TRecords contour;
  } cases[] = {
      {"circle", {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, 2 * pi)}},
      {"drawn circle (radii, elliptic arc, end point)",
       {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 10, -1), Rec(kRecEllipticArc, 0, 2 * pi),
        Rec(kRecLinePoint, 10, 0)}},
      {"stadium",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 20, 0), Rec(kRecArc, 5, -pi / 2, pi),
        Rec(kRecLinePoint, 0, 10), Rec(kRecArc, 5, pi / 2, pi)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLayer(c.contour);
    TTabSettings s;
    s.width = 2, s.height = 0.5f, s.method = 3;
    InsertTabsInLayer(GetCurrentLayerFileName(), Tool(1, 2), s);
    const TRecords after = ReadLayer();
    ASSERT_GE(after.size(), 3u);
    EXPECT_NEAR(LengthAt(after, 1.5f), 4.0, 0.01);
    for (const TVectorRecord& r : after) {
      EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint || r.type == kRec3DPoint) << int(r.type);
    }
    // The tab ends where the contour starts and ends.
    EXPECT_EQ(after.back().type, kRec3DPoint);
    EXPECT_NEAR(after.back().x, c.contour[0].x, 1e-4);
    EXPECT_NEAR(after.back().y, c.contour[0].y, 1e-4);
  }
}

TEST_F(HoldingTabs, UnusableToolsAreToldInOrder) {
  const struct {
    TToolRecord tool;
    float height;
    int16_t message;
  } cases[] = {
      {Tool(0.005f, 2), 0.2f, 1032},
      {Tool(1, 0.005f), 0.2f, 978},
      {Tool(1, 1), 1.5f, 2845},
      {Tool(1, 2, 0), 0.2f, 1034},
  };
  for (const auto& c : cases) {
    const int before = Boxes(TranscriptLines(), GetMessageLine(c.message));
    EXPECT_FALSE(CheckTabTool(c.tool, c.height));
    TTabValues v;
    EXPECT_FALSE(PrepareTabValues(c.tool, 1, c.height, v));
    EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(c.message)) - before, 1) << c.message;
  }
  EXPECT_TRUE(CheckTabTool(Tool(1, 2), 2));
}

// The tool faults headed "Werkzeug ist nicht verwendbar" name the layer
// whose tool it is.
TEST_F(HoldingTabs, ToolFaultsNameTheLayer) {
  const uint8_t layerBefore = CurrentLayer;
  CurrentLayer = 7;
  const std::string head = GetMessageLine(1511) + " 7  " + GetMessageLine(4960);
  for (const TToolRecord& tool : {Tool(0.005f, 2), Tool(1, 2, 0)}) {
    const int before = Boxes(TranscriptLines(), head);
    EXPECT_FALSE(CheckTabTool(tool, 0.2f));
    EXPECT_EQ(Boxes(TranscriptLines(), head) - before, 1);
  }
  CurrentLayer = layerBefore;
}

// Method 3 on a small layer after a larger one: the layer holds exactly
// what the records' own run gives (nothing left from the larger layer),
// its line points at z 0 (one written at z 0.7).
TEST_F(HoldingTabs, ASmallLayerAfterALargerOneHoldsOnlyItsOwnTabs) {
  TTabSettings s;
  s.width = 2, s.height = 0.5f, s.method = 3;
  TRecords large;
  for (int k = 0; k < 40; ++k) {
    const TRecords r = Rectangle(40, 30, float(60 * k));
    large.insert(large.end(), r.begin(), r.end());
  }
  WriteLayer(large);
  InsertTabsInLayer(GetCurrentLayerFileName(), Tool(1, 2), s);
  ASSERT_GT(ReadLayer().size(), large.size());
  TRecords small = Rectangle(40, 30, 7);
  small[2].z = 0.7f;
  WriteLayer(small);
  InsertTabsInLayer(GetCurrentLayerFileName(), Tool(1, 2), s);
  TRecords expected;
  EXPECT_EQ(InsertTabsInRecords(small, expected, Tool(1, 2), s.width, s.height), 0);
  const TRecords after = ReadLayer();
  ASSERT_EQ(after.size(), expected.size());
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].type, expected[k].type) << k;
    EXPECT_EQ(after[k].x, expected[k].x) << k;
    EXPECT_EQ(after[k].y, expected[k].y) << k;
    EXPECT_EQ(after[k].z, expected[k].z) << k;
  }
  EXPECT_EQ(after[2].z, 0.0f);
  EXPECT_NEAR(LengthAt(after, 1.5f), 4.0, 1e-5);
}

// Method 3 works each contour of a layer as on its own (its line points at
// z 0, the stretch raised at its end, or the contour kept where the tab is
// refused), whatever stands before and after it: squares shorter than the
// stretch (raised whole) right after a tabbed and a refused contour, a
// contour with a raised piece before its end, one running back over its
// tab, one with a 3D point on its stretch, an open path, one crossing its
// own raised piece at depth; record for record.
TEST_F(HoldingTabs, TheLayerRunWorksEachContourAsOnItsOwn) {
  const TTabValues v = Values(1, 2, 2, 0.5f);
  TRecords early = Rectangle(40, 30, 200);
  early.insert(early.begin() + 2, {Rec(kRec3DPoint, 240, 5, 1.0f), Rec(kRec3DPoint, 240, 12, 1.0f)});
  early.back().z = 0.3f;
  TRecords on3D = Rectangle(40, 30, 300);
  on3D.insert(on3D.end() - 1, Rec(kRec3DPoint, 300, 2, 1.0f));
  const auto square = [](float x) {
    return TRecords{Rec(kRecContourStart, x, 0), Rec(kRecLinePoint, x + 0.8f, 0), Rec(kRecLinePoint, x + 0.8f, 0.8f),
                    Rec(kRecLinePoint, x, 0.8f), Rec(kRecLinePoint, x, 0)};
  };
  const std::vector<TRecords> contours = {
      Rectangle(40, 30),
      square(50),
      early,
      {Rec(kRecContourStart, 100, 0), Rec(kRecLinePoint, 140, 0), Rec(kRecLinePoint, 140, 10),
       Rec(kRecLinePoint, 140, 0), Rec(kRecLinePoint, 100, 0)},
      on3D,
      square(350),
      {Rec(kRecContourStart, 400, 0), Rec(kRecLinePoint, 440, 0), Rec(kRecLinePoint, 440, 30)},
      Rectangle(40, 30, 500),
      {Rec(kRecContourStart, 600, 0), Rec(kRec3DPoint, 605, 0, 1.0f), Rec(kRec3DPoint, 615, 0, 1.0f),
       Rec(kRecLinePoint, 630, 0), Rec(kRecLinePoint, 630, 30), Rec(kRecLinePoint, 610, 30),
       Rec(kRecLinePoint, 610, -10), Rec(kRecLinePoint, 600, -10), Rec(kRecLinePoint, 600, 0)},
  };
  TRecords layer, expected;
  for (const TRecords& c : contours) {
    layer.insert(layer.end(), c.begin(), c.end());
    TRecords kept = c, worked;
    for (TVectorRecord& r : kept)
      if (r.type == kRecLinePoint) r.z = 0;
    bool refused = false;
    BuildTabAtContourEnd(c, v, worked, refused);
    const bool built = !refused && !TabCutByPathElsewhere(worked, v.depth);
    expected.insert(expected.end(), built ? worked.begin() : kept.begin(), built ? worked.end() : kept.end());
  }
  TRecords out;
  const TLayerTabsResult result = InsertTabsInLayerRecords(layer, out, Tool(1, 2), 2, 0.5f);
  EXPECT_EQ(result.on3D, 1);
  EXPECT_EQ(result.cutElsewhere, 2);
  ASSERT_EQ(out.size(), expected.size());
  for (size_t k = 0; k < out.size(); ++k) {
    EXPECT_EQ(out[k].type, expected[k].type) << k;
    EXPECT_EQ(out[k].x, expected[k].x) << k;
    EXPECT_EQ(out[k].y, expected[k].y) << k;
    EXPECT_EQ(out[k].z, expected[k].z) << k;
  }
  // The squares are raised whole, from their start.
  for (const float x : {50.0f, 350.0f}) {
    size_t k = 0;
    while (k < out.size() && !(out[k].x == x && out[k].y == 0)) ++k;
    ASSERT_LT(k, out.size());
    EXPECT_EQ(out[k].type, kRec3DPoint);
    EXPECT_EQ(out[k].z, 1.5f);
  }
}

// The layer run on long contours, each worked as on its own, whether the
// records are scanned eight at a step or one by one: contours of 40 to 140
// points, some with a 3D point at places beside the steps' edges or on
// the last stretch (the contour refused), line points with a z of their own (cleared), and
// records of other kinds between the contours (kept as they are).
TEST_F(HoldingTabs, TheLayerRunWorksLongContoursAsOnTheirOwnInEitherLoop) {
  const TTabValues v = Values(1, 2, 2, 0.5f);
  const offsetref::TShape letters = offsetref::MakeLetterContours(40, 4000, 3);
  const size_t raisedAt[] = {1, 7, 8, 9, 15, 16, 17, 63, 64, 65};
  TRecords layer, expected;
  for (size_t c = 0; c < letters.size(); ++c) {
    TRecords contour;
    for (size_t k = 0; k < letters[c].size(); ++k)
      contour.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(letters[c][k].x),
                            float(letters[c][k].y), k % 3 == 1 ? 0.25f : 0.0f));
    contour.push_back(Rec(kRecLinePoint, contour.front().x, contour.front().y));
    // A 3D point early in a contour (its check scans the whole contour) or
    // on its last stretch (the tab refused).
    if (c % 3 != 1) {
      const size_t at = c % 3 == 0 ? raisedAt[(c / 3) % std::size(raisedAt)] : contour.size() - 2;
      contour[at] = Rec(kRec3DPoint, contour[at].x, contour[at].y, 1.0f);
    }
    layer.insert(layer.end(), contour.begin(), contour.end());
    TRecords kept = contour, worked;
    for (TVectorRecord& r : kept)
      if (r.type == kRecLinePoint) r.z = 0;
    bool refused = false;
    BuildTabAtContourEnd(contour, v, worked, refused);
    const bool built = !refused && !TabCutByPathElsewhere(worked, v.depth);
    expected.insert(expected.end(), built ? worked.begin() : kept.begin(), built ? worked.end() : kept.end());
    if (c % 4 == 1) {
      layer.push_back(Rec(kRecPassThrough, 100, 2, 7));
      expected.push_back(layer.back());
    }
  }
  const int widest = TabScanWidestLoop;
  for (const int loop : {512, 0}) {
    SCOPED_TRACE("loop " + std::to_string(loop));
    TabScanWidestLoop = loop;
    TRecords out;
    const TLayerTabsResult result = InsertTabsInLayerRecords(layer, out, Tool(1, 2), 2, 0.5f);
    EXPECT_GT(result.on3D, 0);
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(TVectorRecord)), 0);
  }
  TabScanWidestLoop = widest;
}

// Method 3 over two blocks of different tools: each contour's stretch is
// its own block's tip radius wide; the counts follow the added points.
TEST_F(HoldingTabs, EveryContourOfALayerUsesItsBlocksTool) {
  auto block = [](const TToolRecord& tool, float x) {
    TToolPathHeader header{};
    BuildToolHeaderBlock(16, tool, header, 50.0f);
    TRecords r(header.records, header.records + 12);
    const TRecords c = Rectangle(40, 30, x);
    r.insert(r.end(), c.begin(), c.end());
    r.push_back(Rec(kRecPathEnd, 0, 0));
    SetRecordZInt(r[0], int32_t(r.size()));
    return r;
  };
  TRecords in = block(Tool(1, 2), 0);
  const TRecords second = block(Tool(2, 3), 100);
  in.insert(in.end(), second.begin(), second.end());
  TRecords out;
  EXPECT_EQ(InsertTabsInRecords(in, out, Tool(0.5f, 1), 1, 0.5f), 0);
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(out);
  ASSERT_EQ(blocks.size(), 2u);
  for (const TPathBlockSpan& s : blocks) {
    EXPECT_GE(s.closing, 0);
    EXPECT_EQ(GetRecordZInt(out[size_t(s.first)]), s.end - s.first);
  }
  const TRecords first(out.begin() + blocks[0].first, out.begin() + blocks[0].end);
  const TRecords last(out.begin() + blocks[1].first, out.begin() + blocks[1].end);
  EXPECT_NEAR(LengthAt(first, 1.5f), 1 + 2 * 1, 1e-5);
  EXPECT_NEAR(LengthAt(last, 2.5f), 1 + 2 * 2, 1e-5);
}

TEST_F(HoldingTabs, TheOutlineIsANarrowClosedBandBesideTheStretch) {
  const TTabValues v = Values(1, 2, 2, 0.5f);
  TRecords stretch, outline;
  BuildTabOutline(Rectangle(40, 30), 1, 20, 0, v, stretch, outline);
  ASSERT_GE(stretch.size(), 3u);
  EXPECT_EQ(+(stretch.front().x), 18.0f);
  EXPECT_EQ(+(stretch.back().x), 22.0f);
  ASSERT_GE(outline.size(), 5u);
  EXPECT_EQ(outline.front().type, kRecContourStart);
  EXPECT_EQ(+(outline.front().x), +(outline.back().x));
  EXPECT_EQ(+(outline.front().y), +(outline.back().y));
  for (const TVectorRecord& r : outline) EXPECT_EQ(r.type == kRecContourStart, &r == &outline.front());
  // Every corner lies 2 t (flank angle 0) or 0.02 more from the stretch, on one side.
  for (const TVectorRecord& r : outline) {
    const double d = std::fabs(r.y);
    EXPECT_TRUE(std::fabs(d - 2) < 1e-3 || std::fabs(d - 2.02) < 1e-3) << +(r.x) << " " << +(r.y);
  }
}

TEST_F(HoldingTabs, TheBlockEntryRefusesLayersWithoutBlocks) {
  WriteLayer(Rectangle(40, 30));
  RunHoldingTabsCommand(1);
  const std::vector<std::string> lines = TranscriptLines();
  EXPECT_EQ(Boxes(lines, GetMessageLine(3744)), 1);
  EXPECT_EQ(Boxes(lines, GetMessageLine(3745)), 1);
  const TRecords layer = ReadLayer();
  EXPECT_EQ(layer.size(), 5u) << "the layer stays";
}

TEST_F(HoldingTabs, SettingsComeBackFromBlockZero) {
  TTabSettings s;
  LoadTabSettings(s);
  EXPECT_FLOAT_EQ(s.width, 1.0f);
  EXPECT_FLOAT_EQ(s.height, 0.2f);
  EXPECT_EQ(s.method, 1) << "the stored 0 is taken as 1";
  s.width = 3, s.height = 0.4f, s.method = 4;
  StoreTabSettings(s);
  TTabSettings back;
  LoadTabSettings(back);
  EXPECT_FLOAT_EQ(back.width, 3);
  EXPECT_FLOAT_EQ(back.height, 0.4f);
  EXPECT_EQ(back.method, 4);
}

// A path with a lead (arcs in and out at (40, 15) of the 40 x 30 rectangle):
// [lead-in arc] F (40, 30) (0, 30) (0, 0) (40, 0) F [lead-out arc].
TRecords LeadPath() {
  TLeadSettings s;
  s.kind = 2;
  TRecords out;
  BuildTangentialArcLead(Rectangle(40, 30), 2, 40, 15, Tool(1.5f, 2), s, out);
  return out;
}

int32_t IndexOf(const TRecords& path, float x, float y) {
  for (size_t k = 0; k < path.size(); ++k)
    if (std::fabs(path[k].x - x) < 1e-4f && std::fabs(path[k].y - y) < 1e-4f) return int32_t(k);
  return -1;
}

TEST_F(HoldingTabs, ALeadsLoopIsFoundBetweenLeadInAndLeadOut) {
  const TRecords path = LeadPath();
  int32_t from = -1, to = -1;
  ASSERT_TRUE(FindLeadLoop(path, from, to));
  EXPECT_NEAR(path[size_t(from)].x, 40, 1e-4);
  EXPECT_NEAR(path[size_t(from)].y, 15, 1e-4);
  EXPECT_EQ(+(path[size_t(to)].x), 40.0f);
  EXPECT_EQ(+(path[size_t(to)].y), 15.0f);
  EXPECT_GE(from, 1) << "the lead-in comes first";
  EXPECT_LT(size_t(to) + 1, path.size()) << "the lead-out follows";
  // A closed contour and a plain open line have no lead loop.
  EXPECT_FALSE(FindLeadLoop(Rectangle(40, 30), from, to));
  EXPECT_FALSE(FindLeadLoop({Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecLinePoint, 20, 0),
                             Rec(kRecLinePoint, 30, 0), Rec(kRecLinePoint, 40, 0)},
                            from, to));
}

// Method 1 on the lead's loop: the stretch ending at the pick is raised in
// place, the tool comes down at the pick, the lead stays as it was.
TEST_F(HoldingTabs, ATabOnALeadsLoopKeepsTheLead) {
  const TRecords path = LeadPath();
  int32_t from = -1, to = -1;
  ASSERT_TRUE(FindLeadLoop(path, from, to));
  const TTabValues v = Values(1.5f, 2, 1, 1);  // stretch 4, at z 1
  const int32_t lower = IndexOf(path, 40, 0);  // the lower side ends there
  ASSERT_GT(lower, from);
  TRecords out;
  ASSERT_EQ(BuildTabOnLeadLoop(path, from, to, lower, 20, 0, v, out), kLeadLoopTabBuilt);
  EXPECT_NEAR(LengthAt(out, 1.0f), 4.0, 1e-5);
  // Lead-in and the loop up to (0, 0) unchanged, then (16, 0) at depth, the rise, (20, 0) raised, the step down.
  const int32_t corner = IndexOf(path, 0, 0);
  for (int32_t k = 0; k <= corner; ++k) EXPECT_EQ(out[size_t(k)].type, path[size_t(k)].type) << k;
  const size_t rise = size_t(corner) + 1;
  ASSERT_LT(rise + 3, out.size());
  EXPECT_EQ(out[rise].type, kRecLinePoint);
  EXPECT_EQ(+(out[rise].x), 16.0f);
  EXPECT_EQ(out[rise + 1].type, kRec3DPoint);
  EXPECT_EQ(+(out[rise + 1].x), 16.0f);
  EXPECT_EQ(out[rise + 2].type, kRec3DPoint);
  EXPECT_EQ(+(out[rise + 2].x), 20.0f);
  EXPECT_EQ(out[rise + 3].type, kRecLinePoint) << "down at the pick";
  EXPECT_EQ(+(out[rise + 3].x), 20.0f);
  // The rest of the path, lead-out included, as it was.
  const TRecords tail(path.begin() + lower, path.end());
  ASSERT_GE(out.size(), tail.size());
  for (size_t k = 0; k < tail.size(); ++k) {
    const TVectorRecord& a = out[out.size() - tail.size() + k];
    EXPECT_EQ(a.type, tail[k].type);
    EXPECT_EQ(+a.x, +tail[k].x);
    EXPECT_EQ(+a.y, +tail[k].y);
  }
}

TEST_F(HoldingTabs, ATabOverALeadsAttachPointOrOnTheLeadIsRefused) {
  const TRecords path = LeadPath();
  int32_t from = -1, to = -1;
  ASSERT_TRUE(FindLeadLoop(path, from, to));
  const TTabValues v = Values(1.5f, 2, 1, 1);
  const int32_t upper = IndexOf(path, 40, 30);
  struct TCase {
    int32_t i;
    double fx, fy;
    TLeadLoopTab result;
  } cases[] = {
      {upper, 40, 17, kLeadLoopTabOverLead},  // 2 mm after the attach point: the stretch would reach over it
      {upper, 40, 19.5, kLeadLoopTabBuilt},   // 4.5 mm after it
      {from, 40, 15, kLeadLoopTabOffLoop},    // on the lead-in
      {to + 1, 0, 0, kLeadLoopTabOffLoop},    // on the lead-out
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.fy));
    TRecords out;
    EXPECT_EQ(BuildTabOnLeadLoop(path, from, to, c.i, c.fx, c.fy, v, out), c.result);
    EXPECT_EQ(out.empty(), c.result != kLeadLoopTabBuilt);
  }
  // Method 2, the stretch ending at the attach point itself: built, the
  // tool down at it before the lead-out.
  TRecords out;
  ASSERT_EQ(BuildTabOnLeadLoop(path, from, to, to, 40, 15, v, out), kLeadLoopTabBuilt);
  EXPECT_NEAR(LengthAt(out, 1.0f), 4.0, 1e-5);
  size_t last = 0;
  for (size_t k = 0; k < out.size(); ++k)
    if (out[k].type == kRec3DPoint) last = k;
  ASSERT_LT(last + 1, out.size());
  EXPECT_EQ(out[last + 1].type, kRecLinePoint);
  EXPECT_EQ(+(out[last + 1].x), 40.0f);
  EXPECT_EQ(+(out[last + 1].y), 15.0f);
}

// A lead-in only (kind 1): the path ends on the attach point. A tab inside
// the loop's last segment ends before it: the tool comes down at the tab's
// end and cuts the rest of the segment at depth, instead of running down a
// slope from the tab's top to the attach point.
TEST_F(HoldingTabs, ATabInTheLoopsLastSegmentStepsDownBeforeTheAttachPoint) {
  TLeadSettings s;
  s.kind = 1;
  TRecords path;
  BuildTangentialArcLead(Rectangle(40, 30), 2, 40, 15, Tool(1.5f, 2), s, path);
  int32_t from = -1, to = -1;
  ASSERT_TRUE(FindLeadLoop(path, from, to));
  ASSERT_EQ(size_t(to) + 1, path.size()) << "no lead-out";
  TRecords out;
  ASSERT_EQ(BuildTabOnLeadLoop(path, from, to, to, 40, 10, Values(1.5f, 2, 1, 1), out), kLeadLoopTabBuilt);
  EXPECT_NEAR(LengthAt(out, 1.0f), 4.0, 1e-5);
  ASSERT_GE(out.size(), 3u);
  const TVectorRecord &top = out[out.size() - 3], &down = out[out.size() - 2], &end = out.back();
  EXPECT_EQ(top.type, kRec3DPoint);
  EXPECT_EQ(+top.y, 10.0f);
  EXPECT_EQ(down.type, kRecLinePoint) << "down at the tab's end";
  EXPECT_EQ(+down.y, 10.0f);
  EXPECT_EQ(end.type, kRecLinePoint);
  EXPECT_EQ(+end.x, 40.0f);
  EXPECT_EQ(+end.y, 15.0f);
}

// A ramp lead (kind 3 at (40, 15), 30 degrees, depth 2) comes down along
// the right side from (40, 8.1). A tab whose stretch (4 mm, top at z 1)
// lies where the ramp is deeper than its top would be cut: refused; one
// below the ramp's start is built.
TEST_F(HoldingTabs, ATabWhereARampLeadComesDownIsRefused) {
  TLeadSettings s;
  s.kind = 3;
  s.plungeAngle = 30;
  TRecords path;
  BuildRampLead(Rectangle(40, 30), 2, 40, 15, Tool(1.5f, 2), s, path);
  int32_t from = -1, to = -1;
  ASSERT_TRUE(FindLeadLoop(path, from, to));
  const TTabValues v = Values(1.5f, 2, 1, 1);
  TRecords out;
  EXPECT_EQ(BuildTabOnLeadLoop(path, from, to, to, 40, 13, v, out), kLeadLoopTabOnLeadRamp);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(BuildTabOnLeadLoop(path, from, to, to, 40, 6, v, out), kLeadLoopTabBuilt);
  EXPECT_NEAR(LengthAt(out, 1.0f), 4.0, 1e-5);
}

// Arcs in and out (side 2, factor 2, radius 3) attached at (36, 1) just
// after the sharp corner (40, 0) of a thin triangle swing across its first
// side at depth: the lead-in at x 36.6-37.6, the lead-out at x 33-34.3 (as
// finely as the arcs are sampled). A tab whose
// stretch (4 mm) holds either crossing would be cut: refused; one clear of
// both is built.
TEST_F(HoldingTabs, ATabWhereAnArcLeadCrossesTheContourIsRefused) {
  const TRecords triangle = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0), Rec(kRecLinePoint, 0, 10),
                             Rec(kRecLinePoint, 0, 0)};
  TLeadSettings s;
  s.kind = 2;
  s.side = 2;
  TRecords path;
  BuildTangentialArcLead(triangle, 2, 36, 1, Tool(1.5f, 2), s, path);
  int32_t from = -1, to = -1;
  ASSERT_TRUE(FindLeadLoop(path, from, to));
  ASSERT_LT(size_t(to) + 1, path.size()) << "a lead-out";
  int32_t first = 0;  // the loop's segment from (0, 0) to (40, 0)
  for (int32_t k = from + 1; k <= to && first == 0; ++k)
    if (path[size_t(k)].x == 40 && path[size_t(k)].y == 0 && path[size_t(k) - 1].x == 0) first = k;
  ASSERT_GT(first, 0);
  const struct {
    double end;
    TLeadLoopTab result;
  } cases[] = {
      {38.5, kLeadLoopTabOnLeadRamp},  // 34.5 to 38.5: the lead-in's crossing
      {35, kLeadLoopTabOnLeadRamp},    // 31 to 35: the lead-out's crossing
      {29, kLeadLoopTabBuilt},         // 25 to 29: clear of both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    TRecords out;
    EXPECT_EQ(BuildTabOnLeadLoop(path, from, to, first, c.end, 0, Values(1.5f, 2, 1, 1), out), c.result);
    EXPECT_EQ(out.empty(), c.result != kLeadLoopTabBuilt);
  }
}

// A contour that runs back over itself (out along the x axis to (40, 0), up
// to (40, 10), back down and home along the axis) passes over a tab set on
// its last side (4 mm ending at (20, 0)) on its first side at depth: the
// tab would be cut through. On a rectangle nothing passes over it.
TEST_F(HoldingTabs, ATabThePathPassesOverElsewhereIsFound) {
  const struct {
    TRecords contour;
    int32_t segment;
    bool cut;
  } cases[] = {
      {{Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0), Rec(kRecLinePoint, 40, 10), Rec(kRecLinePoint, 40, 0),
        Rec(kRecLinePoint, 0, 0)},
       4, true},
      {{Rec(kRecContourStart, 40, 0), Rec(kRecLinePoint, 40, 10), Rec(kRecLinePoint, 0, 10), Rec(kRecLinePoint, 0, 0),
        Rec(kRecLinePoint, 40, 0)},
       4, false},
  };
  const TTabValues v = Values(1.5f, 2, 1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    TRecords out;
    bool refused = false;
    BuildTabAtPickedPoint(c.contour, c.segment, 20, 0, v, out, refused);
    ASSERT_FALSE(refused);
    EXPECT_NEAR(LengthAt(out, 1.0f), 4.0, 1e-5) << "the tab stands on the path";
    EXPECT_EQ(TabCutByPathElsewhere(out, v.depth), c.cut);
  }
}

// The exact check of a run against a tab's stretch answers as the former
// sampling check did: on letter-like contours with a tab at their end and
// at a picked segment, on random closed paths of a coarse grid that run
// back over themselves, and on random paths of 3D points (ramps and raised
// stretches at random heights) judged against each other's stretches, where
// it also finds the few ramps through a stretch's top that the samples miss.
TEST_F(HoldingTabs, TheExactCutCheckAnswersAsTheSamplingCheck) {
  const TTabValues v = Values(0.5f, 2, 1, 0.5f);
  int64_t compared = 0, cut = 0;
  const auto compare = [&](const TRecords& run, const TRecords& stretches, double depth) {
    const bool ours = RunCutsIntoTab(run, 0, run.size(), stretches, 0, stretches.size(), depth);
    const bool theirs = tabcutref::RunCutsIntoTab(run, 0, run.size(), stretches, 0, stretches.size(), depth);
    ++compared, cut += theirs;
    return ours == theirs;
  };
  const offsetref::TShape letters = offsetref::MakeLetterContours(300, 30000, 7);
  int32_t mismatches = 0;
  for (size_t c = 0; c < letters.size(); ++c) {
    TRecords contour;
    for (size_t k = 0; k < letters[c].size(); ++k)
      contour.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(letters[c][k].x), float(letters[c][k].y)));
    contour.push_back(Rec(kRecLinePoint, contour.front().x, contour.front().y));
    TRecords out;
    bool refused = false;
    BuildTabAtContourEnd(contour, v, out, refused);
    if (!refused && !compare(out, out, v.depth)) ++mismatches, ADD_FAILURE() << "letter contour " << c << " at its end";
    const int32_t segment = 1 + int32_t(c % (contour.size() - 1));
    double fx = 0, fy = 0;
    if (!FindTabAttachPoint(contour, segment, contour[size_t(segment)].x, contour[size_t(segment)].y, fx, fy)) continue;
    BuildTabAtPickedPoint(contour, segment, fx, fy, v, out, refused);
    if (!refused && !compare(out, out, v.depth)) ++mismatches, ADD_FAILURE() << "letter contour " << c << " picked";
  }
  std::mt19937 random(171);
  int32_t differing = 0;
  const auto grid = [&](int n) { return float(std::uniform_int_distribution<int>(0, n)(random)); };
  for (int trial = 0; trial < 3000 && mismatches < 5; ++trial) {
    TRecords contour = {Rec(kRecContourStart, grid(4), grid(4))};
    const int points = 3 + trial % 9;
    for (int k = 0; k < points; ++k) contour.push_back(Rec(kRecLinePoint, grid(4) * 2.5f, grid(4) * 2.5f));
    contour.push_back(Rec(kRecLinePoint, contour.front().x, contour.front().y));
    TRecords out;
    bool refused = false;
    BuildTabAtContourEnd(contour, v, out, refused);
    if (!refused && !compare(out, out, v.depth)) ++mismatches, ADD_FAILURE() << "grid path " << trial;
  }
  for (int trial = 0; trial < 3000 && mismatches < 5; ++trial) {
    TRecords run, stretches;
    for (TRecords* path : {&run, &stretches}) {
      path->push_back(Rec(kRecContourStart, grid(4), grid(4), grid(2) * 0.5f));
      for (int k = 0; k < 8; ++k) {
        const bool raised = grid(2) > 0;
        path->push_back(Rec(raised ? kRec3DPoint : kRecLinePoint, grid(4) * 2.5f, grid(4) * 2.5f,
                            raised ? grid(4) * 0.5f : 0.0f));
      }
    }
    // A ramp through a stretch's top within the band, where the samples
    // happen to miss it: the exact answer is the one of a sampling dense
    // enough to see the band (50 nm apart).
    if (compare(run, stretches, 2.0)) continue;
    ++differing;
    const bool ours = RunCutsIntoTab(run, 0, run.size(), stretches, 0, stretches.size(), 2.0);
    if (ours != tabcutref::RunCutsIntoTab(run, 0, run.size(), stretches, 0, stretches.size(), 2.0, 2e4))
      ++mismatches, ADD_FAILURE() << "3D path " << trial;
  }
  EXPECT_LT(differing, 10) << "the samples miss a ramp through a top seldom";
  // Both answers are common, or the comparison would show little.
  EXPECT_GT(cut, compared / 20) << compared;
  EXPECT_LT(cut, compared - compared / 20) << compared;
}


// A long run far from a stretch with one segment straight through it: the
// crossing is found wherever it lies among the run's points (the box test
// takes them 64 at a time, eight at a step where the processor can), only
// when the segment lies within the range asked about, and one point later
// the run passes the stretch. Both loops give the same answers.
TEST_F(HoldingTabs, ASegmentThroughTheStretchIsFoundAtEveryPlaceOfALongRun) {
  const TRecords stretch = {Rec(kRec3DPoint, 10, 0, 1.5f), Rec(kRec3DPoint, 12, 0, 1.5f),
                            Rec(kRec3DPoint, 14, 0, 1.5f)};
  constexpr size_t kPoints = 200;
  const auto runThrough = [&](size_t at, bool through) {
    TRecords run;
    for (size_t k = 0; k < kPoints; ++k)
      run.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, 100 + float(k % 2), 50 + 0.01f * float(k)));
    run[at - 1].x = run[at].x = 11;  // the segment ending at at: down across the stretch, or beside it
    run[at - 1].y = 20;
    run[at].y = through ? -20.0f : 20.0f;
    return run;
  };
  const int widest = TabScanWidestLoop;
  for (const int loop : {512, 0}) {
    TabScanWidestLoop = loop;
    for (const size_t at : {size_t(1), size_t(2), size_t(8), size_t(9), size_t(63), size_t(64), size_t(65),
                            size_t(66), size_t(128), size_t(129), size_t(130), kPoints - 1}) {
      SCOPED_TRACE("loop " + std::to_string(loop) + ", segment ending at " + std::to_string(at));
      const TRecords run = runThrough(at, true);
      EXPECT_TRUE(RunCutsIntoTab(run, 0, run.size(), stretch, 0, stretch.size(), 2.0));
      EXPECT_TRUE(tabcutref::RunCutsIntoTab(run, 0, run.size(), stretch, 0, stretch.size(), 2.0));
      EXPECT_TRUE(RunCutsIntoTab(run, at - 1, at + 1, stretch, 0, stretch.size(), 2.0));
      EXPECT_FALSE(RunCutsIntoTab(run, at, run.size(), stretch, 0, stretch.size(), 2.0)) << "starts after it";
      EXPECT_FALSE(RunCutsIntoTab(run, 0, at, stretch, 0, stretch.size(), 2.0)) << "ends before it";
      const TRecords beside = runThrough(at, false);
      EXPECT_FALSE(RunCutsIntoTab(beside, 0, beside.size(), stretch, 0, stretch.size(), 2.0));
    }
  }
  TabScanWidestLoop = widest;
}

}  // namespace

}  // namespace holding_tabs_test
