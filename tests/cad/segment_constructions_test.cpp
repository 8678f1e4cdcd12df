// Segment constructions and sharp corners: parallels, the corner of two
// segments, collected segments, trimming to a crossing and the sharp corner
// in a box, as record work and through clicks on the two-pixel screen.
#include "cad/segment_constructions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "construction_screen.h"
#include "contour_edit_screen.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "support/arc_sampler_settings.h"
#include "support/param_image.h"
#include "view/view_transform.h"

namespace segment_constructions_test {

namespace {

using cadtest::ExpectRecords;
using cadtest::Rec;
using cadtest::TLineScreen;
using TRecords = std::vector<TVectorRecord>;

TVectorRecord Rz(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

// An open contour along three sides of a 20 x 10 rectangle and back up: the
// segments end at records 1 (bottom), 2 (right), 3 (top), 4 (left, down).
const TRecords kU = {Rec(11, 0, 10), Rec(10, 0, 0), Rec(10, 20, 0), Rec(10, 20, 10), Rec(10, 5, 10)};

// --- record work ----------------------------------------------------------------------

TEST(SegmentRecords, ParallelsLieOnTheSideOfTheSign) {
  struct TCase {
    TVectorRecord a, b;
    double d;
    TVectorRecord wantA, wantB;
  } cases[] = {
      {Rz(10, 0, 0, 3), Rz(10, 10, 0, 4), 5, Rz(11, 0, -5, 3), Rz(10, 10, -5, 4)},
      {Rz(10, 0, 0, 0), Rz(10, 10, 0, 0), -5, Rz(11, 0, 5, 0), Rz(10, 10, 5, 0)},
      {Rz(11, 2, 0, 0), Rz(10, 2, 8, 0), 1.5, Rz(11, 3.5f, 0, 0), Rz(10, 3.5f, 8, 0)},  // up: right is +x
      {Rz(10, 1, 1, 0), Rz(10, 4, 5, 0), 0, Rz(11, 1, 1, 0), Rz(10, 4, 5, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.d);
    const TSegment s = {c.a, c.b};
    TSegment out{};
    MakeParallelRecords(s, c.d, out);
    ExpectRecords({out[0], out[1]}, {c.wantA, c.wantB});
  }
}

TEST(SegmentRecords, CrossingOfTheLinesAndParallels) {
  TSegment a = {Rec(11, 0, 0), Rec(10, 10, 0)};
  TSegment b = {Rec(11, 15, -5), Rec(10, 15, 5)};
  TVectorRecord x{};
  ASSERT_TRUE(IntersectSegmentLines(a, b, x));  // beyond both segments' ends
  ExpectRecords({x}, {Rec(10, 15, 0)});
  double u = 0, v = 0;
  ASSERT_TRUE(ComputeCrossingParameters(a, b, u, v));
  EXPECT_DOUBLE_EQ(u, 1.5);
  EXPECT_DOUBLE_EQ(v, 0.5);
  const TSegment parallel = {Rec(11, 0, 1), Rec(10, 10, 1)};
  const TSegment zero = {Rec(11, 3, 3), Rec(10, 3, 3)};
  x = Rec(10, 7, 7);
  EXPECT_FALSE(IntersectSegmentLines(a, parallel, x));
  EXPECT_FALSE(IntersectSegmentLines(a, zero, x));
  // Nearly parallel: the crossing lies beyond what a record can hold.
  const TSegment huge = {Rec(11, 0, 0), Rec(10, 3e38f, 0)};
  const TSegment almost = {Rec(11, 0, 1), Rec(10, 3e38f, 1.0000001f)};
  EXPECT_FALSE(IntersectSegmentLines(huge, almost, x));
  ExpectRecords({x}, {Rec(10, 7, 7)});
}

TEST(SegmentRecords, CornerOfTwoSegmentsKeepsTheFarEnds) {
  struct TCase {
    const char* name;
    TSegment a, b;
    TRecords want;
  } cases[] = {
      // The crossing lies beyond the first segment's end: its start, X, and
      // the second's end away from X.
      {"beyond a, b after", {Rec(11, 0, 0), Rec(10, 10, 0)}, {Rec(11, 15, 2), Rec(10, 15, 8)},
       {Rec(11, 0, 0), Rec(10, 15, 0), Rec(10, 15, 8)}},
      {"beyond a, b before", {Rec(11, 0, 0), Rec(10, 10, 0)}, {Rec(11, 15, 8), Rec(10, 15, 2)},
       {Rec(11, 0, 0), Rec(10, 15, 0), Rec(10, 15, 8)}},
      // The crossing lies before the first segment's end: the second's far
      // end, X, and the first's end.
      {"within a, beyond b", {Rec(11, 0, 0), Rec(10, 10, 0)}, {Rec(11, 5, 8), Rec(10, 5, 2)},
       {Rec(11, 5, 8), Rec(10, 5, 0), Rec(10, 10, 0)}},
      {"within a, b ahead", {Rec(11, 0, 0), Rec(10, 10, 0)}, {Rec(11, 5, -8), Rec(10, 5, -2)},
       {Rec(11, 5, -8), Rec(10, 5, 0), Rec(10, 10, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVectorRecord out[3];
    ASSERT_TRUE(MakeCornerRecords(c.a, c.b, out));
    ExpectRecords({out[0], out[1], out[2]}, c.want);
  }
  const TSegment a = {Rec(11, 0, 0), Rec(10, 10, 0)};
  const TSegment same = {Rec(11, 20, 0), Rec(10, 30, 0)};
  TVectorRecord out[3];
  EXPECT_FALSE(MakeCornerRecords(a, same, out));
}

TEST(SegmentRecords, ACollectedSegmentCountsOnce) {
  TRecords list;
  const TSegment s = {Rec(11, 0, 0), Rec(10, 10, 0)};
  const TSegment reversed = {Rec(11, 10, 0.0005f), Rec(10, 0, 0)};
  const TSegment next = {Rec(11, 10, 0), Rec(10, 10, 10)};
  EXPECT_TRUE(AddCollectedSegment(list, s));
  EXPECT_FALSE(AddCollectedSegment(list, s));
  EXPECT_FALSE(AddCollectedSegment(list, reversed));
  EXPECT_TRUE(AddCollectedSegment(list, next));
  // The end of one segment and the start of the next are no segment of the list.
  const TSegment across = {Rec(11, 10, 0), Rec(10, 10, 0)};
  EXPECT_TRUE(AddCollectedSegment(list, across));
  ExpectRecords(list, {Rec(11, 0, 0), Rec(10, 10, 0), Rec(11, 10, 0), Rec(10, 10, 10), Rec(11, 10, 0),
                       Rec(10, 10, 0)});
}

TEST(SegmentRecords, AFullListTakesNoMoreSegments) {
  TRecords list;
  for (int k = 0; k < kMaxCollectedSegments; ++k) {
    const TSegment s = {Rec(11, float(k), 0), Rec(10, float(k), 1)};
    ASSERT_TRUE(AddCollectedSegment(list, s)) << k;
  }
  const TSegment more = {Rec(11, -1, 0), Rec(10, -1, 1)};
  EXPECT_FALSE(AddCollectedSegment(list, more));
  EXPECT_EQ(list.size(), size_t(2 * kMaxCollectedSegments));
}

TEST(SegmentRecords, TrimmingToTheCrossing) {
  // Segment 1 along y = 0, segment 4 on the line y = (x - 10) / 2.
  const TRecords cut = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 5), Rec(10, 20, 5), Rec(10, 30, 10),
                        Rec(10, 40, 10)};
  // Segment 1 ends short of x = 10, segment 4 (on x = 10) ends above y = 0.
  const TRecords extend = {Rec(11, 0, 0), Rec(10, 4, 0), Rec(10, 4, 3), Rec(10, 10, 5), Rec(10, 10, 2)};
  // Segment 2 on x = 10, segment 4 on y = x + 10: crossing (10, 20).
  const TRecords loop = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 5, 15), Rec(10, 0, 10),
                         Rec(10, -5, 5)};
  struct TCase {
    const char* name;
    TRecords contour;
    int i1, i2;
    bool made;
    TRecords want;
  } cases[] = {
      {"cut back", cut, 1, 4, true, {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 30, 10), Rec(10, 40, 10)}},
      {"extended", extend, 1, 4, true, {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 2)}},
      {"loop kept for reversed picks", loop, 4, 2, true,
       {Rec(11, 10, 20), Rec(10, 10, 10), Rec(10, 5, 15), Rec(10, 10, 20)}},
      {"parallel", kU, 1, 3, false, {}},
      {"neighbours", kU, 2, 3, false, {}},
      {"neighbours reversed", kU, 3, 2, false, {}},
      {"same segment", kU, 2, 2, false, {}},
      {"past the end", kU, 2, 5, false, {}},
      {"no segment", kU, 0, 2, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecords out = {Rec(1, 9, 9)};
    EXPECT_EQ(TrimContourAtCrossing(c.contour, c.i1, c.i2, out), c.made);
    if (c.made) ExpectRecords(out, c.want);
    else ExpectRecords(out, {Rec(1, 9, 9)});
  }
}

}  // namespace

namespace {

TEST(CornerRecords, RunsInTheBoxAndTheirSharpCorners) {
  // A rectangle with a chamfered corner at (20, 0).
  const TRecords chamfer = {Rec(11, 0, 0), Rec(10, 18, 0), Rec(10, 20, 2), Rec(10, 20, 10), Rec(10, 0, 10),
                            Rec(10, 0, 0)};
  // A closed rectangle whose start lies on the chamfer at (0, 0).
  const TRecords throughStart = {Rz(11, 2, 0, 7), Rec(10, 20, 0), Rec(10, 20, 10), Rec(10, 0, 10), Rec(10, 0, 2),
                                 Rec(10, 2, 0)};
  const TRecords sharp = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  const TRecords openEnd = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 12, 1)};
  const TRecords openStart = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10)};
  struct TCase {
    const char* name;
    TRecords records;
    double cx, cy, half;
    TCornerRun run;
    bool made;
    TRecords want;
  } cases[] = {
      {"chamfer", chamfer, 19.5, 0.5, 1.5, {0, 6, 1, 3, false}, true,
       {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 10), Rec(10, 0, 10), Rec(10, 0, 0)}},
      {"through the start", throughStart, 0.5, 0.5, 2.5, {0, 6, 4, 1, true}, true,
       {Rz(11, 0, 0, 7), Rec(10, 20, 0), Rec(10, 20, 10), Rec(10, 0, 10), Rec(10, 0, 0)}},
      {"one point only", sharp, 20, 0, 1, {0, 5, 1, 2, false}, false, {}},
      {"open end in the box", openEnd, 12, 1, 1, {0, 3, 2, 3, false}, false, {}},
      {"open start in the box", openStart, 0, 0, 1, {0, 3, 0, 1, false}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCornerRun run;
    ASSERT_TRUE(FindCornerRun(c.records, c.cx - c.half, c.cy - c.half, c.cx + c.half, c.cy + c.half, run));
    EXPECT_EQ(run.first, c.run.first);
    EXPECT_EQ(run.count, c.run.count);
    EXPECT_EQ(run.firstInside, c.run.firstInside);
    EXPECT_EQ(run.exit, c.run.exit);
    EXPECT_EQ(run.throughStart, c.run.throughStart);
    TVectorRecord corner{};
    TRecords out;
    EXPECT_EQ(MakeSharpCorner(c.records, run, corner, out), c.made);
    if (c.made) ExpectRecords(out, c.want);
  }
}

// A rounded corner drawn as an arc lies in the box with its end point and
// becomes the sharp corner of the lines round it; an arc that leaves the box
// has no line to meet, and its records are no points: no corner is made.
TEST(CornerRecords, ArcsCountWithTheirEndsAndAreNoSegments) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float quarter = 1.5707963f;
  const TRecords sharp = {Rec(11, 0, 0), Rec(10, 20, 0), Rec(10, 20, 10), Rec(10, 0, 10), Rec(10, 0, 0)};
  struct TCase {
    const char* name;
    TRecords records;
    double cx, cy, half;
    int32_t firstInside, exit;
    bool made;
    TRecords want;
  } cases[] = {
      {"arc from the current point",
       {Rec(11, 0, 0), Rec(10, 18, 0), Rz(13, 2, -quarter, quarter), Rec(10, 20, 10), Rec(10, 0, 10), Rec(10, 0, 0)},
       19.5, 0.5, 2, 1, 3, true, sharp},
      {"arc about its centre",
       {Rec(11, 0, 0), Rec(10, 18, 0), Rz(19, 18, 2, 1), Rec(10, 20, 2), Rec(10, 20, 10), Rec(10, 0, 10),
        Rec(10, 0, 0)},
       19.5, 0.5, 2, 1, 4, true, sharp},
      {"an arc leaves the box",
       {Rec(11, 0, 0), Rec(10, 17, 0), Rec(10, 18, 0), Rz(13, 10, -quarter, quarter), Rec(10, 28, 30)},
       17.5, 0, 1, 1, 3, false, {}},
      {"a line point ending an arc enters the box",
       {Rec(11, 30, 0), Rz(19, 20, 0, 1), Rec(10, 20, 10), Rec(10, 20, 11), Rec(10, 0, 11)},
       20, 10.5, 1, 2, 4, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCornerRun run;
    ASSERT_TRUE(FindCornerRun(c.records, c.cx - c.half, c.cy - c.half, c.cx + c.half, c.cy + c.half, run));
    EXPECT_EQ(run.firstInside, c.firstInside);
    EXPECT_EQ(run.exit, c.exit);
    TVectorRecord corner{};
    TRecords out;
    EXPECT_EQ(MakeSharpCorner(c.records, run, corner, out), c.made);
    EXPECT_EQ(CornerRunMeetsCurve(c.records, run), !c.made) << "the reason the command names";
    if (c.made) ExpectRecords(out, c.want);
  }
}

TEST(CornerRecords, ExtentsAndContoursWithoutPointsInsideAreSkipped) {
  // An extent corner inside the box, a contour elsewhere, then the chamfer;
  // a corner of the box's bounds counts as inside.
  const TRecords records = {Rec(1, 19.5f, 0.5f), Rec(5, 19.6f, 0.6f), Rec(11, 50, 50), Rec(10, 60, 50),
                            Rec(11, 0, 0),        Rec(10, 18, 0),      Rec(10, 20, 2),  Rec(10, 20, 10)};
  TCornerRun run;
  ASSERT_TRUE(FindCornerRun(records, 18, -1, 21, 2, run));
  EXPECT_EQ(run.first, 4);
  EXPECT_EQ(run.count, 4);
  EXPECT_EQ(run.firstInside, 1);
  EXPECT_EQ(run.exit, 3);
  EXPECT_FALSE(FindCornerRun(records, 100, 100, 110, 110, run));
}

// --- the commands through clicks -------------------------------------------------------------

float LastParallelDistance() {
  uint8_t block[kMillingPathSettingsSize] = {};
  GetParamBlock(32, block, sizeof block);
  float d = 0;
  std::memcpy(&d, block + 33, sizeof d);
  return d;
}

void SetLastParallelDistance(float d) {
  uint8_t block[kMillingPathSettingsSize] = {};
  GetParamBlock(32, block, sizeof block);
  std::memcpy(block + 33, &d, sizeof d);
  PutParamBlock(32, block, sizeof block);
}

TEST(SegmentCommands, ParallelAtPlusAndMinusFive) {
  struct TCase {
    const char* typed;  // empty: the last distance taken as it is
    TRecords store;
    float stored;
  } cases[] = {
      {"5", {Rec(11, 10, 5), Rec(10, 40, 5)}, 5},
      {"-5", {Rec(11, 10, 15), Rec(10, 40, 15)}, -5},
      {"", {Rec(11, 10, 7.5f), Rec(10, 40, 7.5f)}, 2.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TLineScreen screen;
    torvtest::TZeroedParamImage image;
    image.Install();
    SetLastParallelDistance(2.5f);
    const TRecords layer = {Rec(11, 0, 30), Rec(10, 10, 10), Rec(10, 40, 10)};
    screen.Write(GetCurrentLayerFileName(), layer);
    const std::string typed = *c.typed ? std::string("text ") + c.typed + "\n" : "";
    screen.UseScript(TLineScreen::Click(25, 10.5) + "wait 100\n" + typed + "key Enter\n");
    MakeParallelSegment();
    ExpectRecords(screen.Read(kVectorStoreName), c.store);
    EXPECT_EQ(StoreHoldsData, 1);
    ExpectRecords(screen.Layer(), layer);
    EXPECT_FLOAT_EQ(LastParallelDistance(), c.stored);
    image.Restore();
  }
}

// An arc is no segment: the line point ending an arc record (radius 10,
// start angle 0, half a turn about (20, 10)) and an elliptic arc makes no
// segment with the record before it, whose x and y are a radius and angles.
// A click where such a false segment would run lies nearer to the arc than
// to any line: no segment is picked there. A click nearer to a line than to
// the arc picks the line.
TEST(SegmentCommands, TheEndOfAnArcIsNoSegment) {
  const float pi = 3.14159265f;
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const TRecords layer = {Rec(11, 0, 30),          Rec(10, 40, 30),          Rec(11, 30, 10),
                          Rz(13, 10, 0, pi),       Rec(10, 10, 10),          Rec(11, 60, 10),
                          Rec(20, 5, 5),           Rz(21, 0, 2 * pi, 0),     Rec(10, 60, 10)};
  const struct {
    double x, y;
    TRecords store;
  } cases[] = {
      // On the false segment from (10, 0) to (10, 10): 7 from the arc's end, 27 from the line.
      {10, 3, {}},
      // On the false segment from (0, 2 pi) to (60, 10): 8.5 from the arc's end, 23 from the line.
      {2, 7, {}},
      // 3 below the line, 7 above the arc's top.
      {20, 27, {Rec(11, 0, 25), Rec(10, 40, 25)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    TLineScreen screen;
    torvtest::TZeroedParamImage image;
    image.Install();
    screen.Write(GetCurrentLayerFileName(), layer);
    screen.UseScript(TLineScreen::Click(c.x, c.y) + "wait 100\ntext 5\nkey Enter\n");
    MakeParallelSegment();
    ExpectRecords(screen.Read(kVectorStoreName), c.store);
    EXPECT_EQ(StoreHoldsData, c.store.empty() ? 0 : 1);
    ExpectRecords(screen.Layer(), layer);
    image.Restore();
  }
}

TEST(SegmentCommands, ParallelCancelledLeavesNoSelection) {
  TLineScreen screen;
  const TRecords layer = {Rec(11, 10, 10), Rec(10, 40, 10)};
  screen.Write(GetCurrentLayerFileName(), layer);
  screen.UseScript(TLineScreen::Click(25, 10) + "wait 100\ntext 3\nkey Esc\n");
  MakeParallelSegment();
  EXPECT_TRUE(screen.Read(kVectorStoreName).empty());
  EXPECT_EQ(StoreHoldsData, 0);
  ExpectRecords(screen.Layer(), layer);
}

TEST(SegmentCommands, CornerOfTwoPickedSegments) {
  TLineScreen screen;
  const TRecords layer = {Rec(11, 10, 10), Rec(10, 30, 10), Rec(11, 40, 15), Rec(10, 40, 30)};
  screen.Write(GetCurrentLayerFileName(), layer);
  screen.UseScript(TLineScreen::Click(20, 10) + TLineScreen::Click(40, 22));
  MakeSegmentCorner();
  ExpectRecords(screen.Read(kVectorStoreName), {Rec(11, 10, 10), Rec(10, 40, 10), Rec(10, 40, 30)});
  EXPECT_EQ(StoreHoldsData, 1);
  ExpectRecords(screen.Layer(), layer);
}

TEST(SegmentCommands, ASegmentPickedTwiceIsCollectedOnce) {
  TLineScreen screen;
  const TRecords layer = {Rec(11, 10, 20), Rec(10, 10, 10), Rec(10, 30, 10), Rec(10, 30, 20)};
  screen.Write(GetCurrentLayerFileName(), layer);
  screen.UseScript(TLineScreen::Click(20, 10) + TLineScreen::Click(21, 10) + TLineScreen::Click(30, 15) +
                   TLineScreen::Click(20, 10) + TLineScreen::Click(60, 60, "right"));
  CollectSegmentsToContour();
  // The two segments, each once, joined into one path (the joining's last
  // pass ran over it reversed).
  ExpectRecords(screen.Read(kVectorStoreName), {Rec(11, 30, 20), Rec(10, 30, 10), Rec(10, 10, 10)});
  EXPECT_EQ(StoreHoldsData, 1);
  ExpectRecords(screen.Layer(), layer);
}

// Segments picked in any order and direction come out as one contour:
// closed, counter-clockwise, without a word; a single segment stays as it is.
TEST(SegmentCommands, CollectedSegmentsAreJoinedIntoOneContour) {
  struct TCase {
    const char* what;
    std::vector<std::pair<double, double>> picks;
    size_t records;
    double area;
  } cases[] = {
      {"the square's four sides, top first", {{20, 30}, {10, 20}, {30, 20}, {20, 10}}, 5, 400},
      {"two sides", {{30, 20}, {20, 10}}, 3, 0},
      {"one side", {{10, 20}}, 2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLineScreen screen;
    const TRecords layer = {Rec(11, 10, 10), Rec(10, 30, 10), Rec(10, 30, 30), Rec(10, 10, 30), Rec(10, 10, 10)};
    screen.Write(GetCurrentLayerFileName(), layer);
    std::string script;
    for (const auto& p : c.picks) script += TLineScreen::Click(p.first, p.second);
    screen.UseScript(script + TLineScreen::Click(60, 60, "right") + "key Enter\n");
    CollectSegmentsToContour();
    const TRecords store = screen.Read(kVectorStoreName);
    ASSERT_EQ(store.size(), c.records);
    EXPECT_EQ(store[0].type, kRecContourStart);
    for (size_t i = 1; i < store.size(); ++i) EXPECT_EQ(store[i].type, kRecLinePoint) << i;
    if (c.area > 0) {
      EXPECT_FLOAT_EQ(store.front().x, store.back().x);
      EXPECT_FLOAT_EQ(store.front().y, store.back().y);
      EXPECT_DOUBLE_EQ(cadtest::SignedArea(TRecords(store.begin(), store.end() - 1)), c.area);
    }
    // Only an open chain of several pieces is reported (as ends left open);
    // a closed one and a single segment without any box.
    EXPECT_EQ(TranscriptShows(screen, "msgbox"), c.records == 3) << screen.ReadFile("transcript.txt");
    EXPECT_EQ(StoreHoldsData, 1);
    ExpectRecords(screen.Layer(), layer);
  }
}

TEST(SegmentCommands, NothingPickedLeavesNoSelection) {
  TLineScreen screen;
  screen.Write(GetCurrentLayerFileName(), {Rec(11, 10, 10), Rec(10, 30, 10)});
  screen.UseScript("key Esc\n");
  CollectSegmentsToContour();
  EXPECT_EQ(StoreHoldsData, 0);
  EXPECT_TRUE(screen.Read(kVectorStoreName).empty());
}

// A loop contour shifted into view: segment 2 on x = 30, segment 4 on
// y = x + 10, segment 3 between them; another contour before it.
const TRecords kOther = {Rec(11, 100, 100), Rec(10, 110, 100)};
const TRecords kLoop = {Rec(11, 20, 20), Rec(10, 30, 20), Rec(10, 30, 30), Rec(10, 25, 35), Rec(10, 20, 30),
                        Rec(10, 15, 25)};

TRecords Joined(const TRecords& a, const TRecords& b) {
  TRecords out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST(SegmentCommands, IntersectKeepsTheLoopAndRefusesNeighbours) {
  struct TCase {
    const char* name;
    std::string (*clicks)();
    TRecords layer;
  } cases[] = {
      {"reversed picks", [] { return TLineScreen::Click(22.5, 32.5) + TLineScreen::Click(30, 25); },
       Joined(kOther, {Rec(11, 30, 40), Rec(10, 30, 30), Rec(10, 25, 35), Rec(10, 30, 40)})},
      {"in order", [] { return TLineScreen::Click(30, 25) + TLineScreen::Click(22.5, 32.5); },
       Joined(kOther, {Rec(11, 20, 20), Rec(10, 30, 20), Rec(10, 30, 40), Rec(10, 20, 30), Rec(10, 15, 25)})},
      {"neighbours", [] { return TLineScreen::Click(22.5, 32.5) + TLineScreen::Click(27.5, 32.5); },
       Joined(kOther, kLoop)},
      {"second cancelled", [] { return TLineScreen::Click(22.5, 32.5) + "key Esc\n"; }, Joined(kOther, kLoop)},
      {"nothing at the first point", [] { return TLineScreen::Click(200, 200); }, Joined(kOther, kLoop)},
      {"first cancelled", [] { return std::string("key Esc\n"); }, Joined(kOther, kLoop)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLineScreen screen;
    screen.Write(GetCurrentLayerFileName(), Joined(kOther, kLoop));
    screen.UseScript(c.clicks());
    RunIntersectSegmentsCommand();
    ExpectRecords(screen.Layer(), c.layer);
    EXPECT_EQ(StoreHoldsData, 0);
    EXPECT_TRUE(screen.Read(kVectorStoreName).empty());
  }
}

// A disk that fills at any point of an intersection or a parallel loses no
// contour and no selection the store held: what the layer cannot take stays
// the selection, and the failure is said.
TEST(SegmentCommands, AFullDiskAtAnyPointLosesNoContour) {
  const TRecords held = {Rec(11, 150, 150), Rec(10, 170, 150), Rec(10, 170, 170), Rec(10, 150, 150)};
  edittest::TEditScreen layout(kLoop);  // the clicks need the screen's layout
  edittest::ExpectNoContourLostOnAFullDisk({
      {"intersect", Joined(kOther, kLoop), TLineScreen::Click(30, 25) + TLineScreen::Click(22.5, 32.5),
       [] { RunIntersectSegmentsCommand(); }},
      {"parallel after a selection", Joined(kOther, kLoop), TLineScreen::Click(25, 20) + "wait 100\ntext 3\nkey Enter\n",
       [] { MakeParallelSegment(); }, held},
  });
}

TEST(SegmentCommands, SharpCornerFromThePointsInTheBox) {
  const TRecords chamfer = {Rec(11, 10, 10), Rec(10, 28, 10), Rec(10, 30, 12), Rec(10, 30, 20), Rec(10, 10, 20),
                            Rec(10, 10, 10)};
  // The leaving segment rises 0.5 in 20: its line meets y = 10 at x = 10.
  const TRecords shallow = {Rec(11, 0, 10), Rec(10, 28, 10), Rec(10, 30, 10.5f), Rec(10, 50, 11)};
  struct TCase {
    const char* name;
    TRecords contour;
    std::string (*script)();
    TRecords want;
  } cases[] = {
      {"near corner", chamfer, [] { return TLineScreen::Click(29.5, 10.5); },
       {Rec(11, 10, 10), Rec(10, 30, 10), Rec(10, 30, 20), Rec(10, 10, 20), Rec(10, 10, 10)}},
      {"far corner refused", shallow, [] { return TLineScreen::Click(29.5, 10.5) + "wait 100\nkey n\n"; }, shallow},
      {"far corner taken", shallow, [] { return TLineScreen::Click(29.5, 10.5) + "wait 100\nkey y\n"; },
       {Rec(11, 0, 10), Rec(10, 10, 10), Rec(10, 50, 11)}},
      {"typed point", chamfer, [] { return TLineScreen::Typed("29.5 10.5"); },
       {Rec(11, 10, 10), Rec(10, 30, 10), Rec(10, 30, 20), Rec(10, 10, 20), Rec(10, 10, 10)}},
      {"cancelled", chamfer, [] { return std::string("key Esc\n"); }, chamfer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLineScreen screen;
    BoxCursorHalfWidth = 10;  // 5 mm at 2 pixels per mm
    BoxCursorHalfHeight = 10;
    screen.Write(GetCurrentLayerFileName(), Joined(kOther, c.contour));
    screen.UseScript(c.script());
    RunCornerInWindowCommand();
    ExpectRecords(screen.Layer(), Joined(kOther, c.want));
    EXPECT_EQ(BoxCursorHalfWidth, 10);
  }
}

TEST(SegmentCommands, TheBoxCursorIsDrawnInXorRoundThePoint) {
  TLineScreen screen;
  BoxCursorHalfWidth = 12;
  BoxCursorHalfHeight = 7;
  // The highlight colour as a colour of its own (the test screen's palette
  // may leave it black, which XOR could not show).
  std::vector<uint8_t> kept(256 * 3);
  for (int i = 0; i < 256; ++i) {
    const plat::TColorRef c = GetColorRef(i);
    kept[size_t(i) * 3] = uint8_t(plat::RedOf(c));
    kept[size_t(i) * 3 + 1] = uint8_t(plat::GreenOf(c));
    kept[size_t(i) * 3 + 2] = uint8_t(plat::BlueOf(c));
  }
  std::vector<uint8_t> red = kept;
  red[size_t(HighlightColor) * 3] = 255;
  red[size_t(HighlightColor) * 3 + 1] = 0;
  red[size_t(HighlightColor) * 3 + 2] = 0;
  LoadPaletteEntries(red.data(), HighlightColor, 1);
  const auto before = TLineScreen::Pixels();
  const int x = 300, y = 300;
  DrawBoxCursor(x, y);
  EXPECT_NE(TLineScreen::PixelAt(x - 12, y), before[size_t(y) * size_t(plat::WindowFrameBuffer().width) + size_t(x - 12)]);
  EXPECT_NE(TLineScreen::PixelAt(x, y + 7), before[size_t(y + 7) * size_t(plat::WindowFrameBuffer().width) + size_t(x)]);
  // Inside and just outside the frame nothing changes.
  for (const auto& [px, py] : {std::pair{x, y}, std::pair{x - 13, y}, std::pair{x, y - 8}, std::pair{x + 11, y}})
    EXPECT_EQ(TLineScreen::PixelAt(px, py), before[size_t(py) * size_t(plat::WindowFrameBuffer().width) + size_t(px)])
        << px << " " << py;
  DrawBoxCursor(x, y);
  EXPECT_TRUE(TLineScreen::Pixels() == before) << "drawn twice, the box is gone";
  LoadPaletteEntries(kept.data(), HighlightColor, 1);
  BoxCursorHalfWidth = 10;
  BoxCursorHalfHeight = 10;
}

TEST(SegmentCommands, ThePopupRunsTheChosenTool) {
  struct TCase {
    int entry;
    std::string (*picks)();
    TRecords store;
  } cases[] = {
      {1, [] { return TLineScreen::Click(20, 10) + "wait 100\ntext 5\nkey Enter\n"; }, {Rec(11, 10, 5), Rec(10, 30, 5)}},
      // Segments that already meet at the first one's end: the second's far
      // end, the crossing, the first one's end.
      {2, [] { return TLineScreen::Click(20, 10) + TLineScreen::Click(30, 15); },
       {Rec(11, 30, 20), Rec(10, 30, 10), Rec(10, 30, 10)}},
      {3, [] { return TLineScreen::Click(20, 10) + TLineScreen::Click(30, 15) + TLineScreen::Click(60, 60, "right"); },
       {Rec(11, 30, 20), Rec(10, 30, 10), Rec(10, 10, 10)}},
      {0, [] { return std::string("key Esc\n"); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TLineScreen screen;
    torvtest::TZeroedParamImage image;
    image.Install();
    screen.Write(GetCurrentLayerFileName(), {Rec(11, 10, 20), Rec(10, 10, 10), Rec(10, 30, 10), Rec(10, 30, 20)});
    TPopupList list;
    FillSegmentToolsList(list);
    const std::string choice = c.entry > 0 ? cadtest::PopupEntryClick(list, c.entry) : "";
    screen.UseScript(choice + c.picks());
    RunSegmentToolsCommand();
    ExpectRecords(screen.Read(kVectorStoreName), c.store);
    EXPECT_EQ(StoreHoldsData, c.store.empty() ? 0 : 1);
    image.Restore();
  }
}

TEST(SegmentCommands, CtrlSizesTheBoxWithinItsLimitsAndTheSizesStay) {
  TLineScreen screen;
  BoxCursorHalfWidth = 10;
  BoxCursorHalfHeight = 10;
  const auto before = TLineScreen::Pixels();
  struct TStep {
    uint8_t keys;
    int x, y;
    int width, height;
  } steps[] = {
      {8, 300, 300, 5, 5},     // Ctrl first seen: the anchor; the sizes follow from it
      {8, 340, 303, 40, 5},    // 3 pixels: the least half height is 5
      {8, 500, 100, 100, 100}, // beyond 100 in both
      {8, 290, 280, 10, 20},   // left of and above the anchor
      {0, 600, 600, 10, 20},   // Ctrl released: the sizes stay
  };
  for (const TStep& st : steps) {
    SCOPED_TRACE(st.x);
    MouseKeyFlags = st.keys;
    MouseX = int16_t(st.x);
    MouseY = int16_t(st.y);
    TrackBoxCursorSize();
    EXPECT_EQ(BoxCursorHalfWidth, st.width);
    EXPECT_EQ(BoxCursorHalfHeight, st.height);
  }
  EXPECT_TRUE(TLineScreen::Pixels() == before) << "the box drawn while sizing is erased";
  MouseKeyFlags = 0;
  BoxCursorHalfWidth = 10;
  BoxCursorHalfHeight = 10;
}

}  // namespace

}  // namespace segment_constructions_test
