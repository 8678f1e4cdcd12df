// Joining, closing and deleting contours: the nearest-end search, merging
// or bridging two ends, closing, the contour under a segment, and the
// commands through scripted clicks on the current layer.
#include "cad/contour_joining_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "contour_edit_screen.h"
#include "geometry_test_support.h"
#include "model/layer_files.h"
#include "cad/contour_editing.h"
#include "cad/contour_splitting.h"
#include "cad/point_editing.h"
#include "frame/param_file.h"
#include "model/vector_store.h"
#include "support/arc_sampler_settings.h"

namespace contour_joining_edit_test {

namespace {

using geomtest::Closed;
using geomtest::ReadRaw;
using geomtest::Rec;
using geomtest::WriteRaw;
using edittest::TEditScreen;

std::string Xs(const std::vector<TVectorRecord>& r) {
  std::string s;
  for (const TVectorRecord& x : r)
    s += std::to_string(int(x.type)) + ":" + std::to_string(std::lround(x.x * 100)) + "," +
         std::to_string(std::lround(x.y * 100)) + " ";
  return s;
}

// The records as bytes: a comparison that misses no field.
std::string Bytes(const std::vector<TVectorRecord>& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// Two open contours: A (0, 0) - (10, 0) - (10, 10) and on along an arc
// about (5, 10) to (7.70, 14.21), and B (20, 0) - (30, 0).
std::vector<TVectorRecord> TwoOpen() {
  return {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecLinePoint, 10, 10), Rec(kRecArc, 5, 0, 1),
          Rec(kRecContourStart, 20, 0), Rec(kRecLinePoint, 30, 0), Rec(kRecContourStart, 50, 50)};
}

TEST(ContourJoining, NearestEndFindsStartsAndLastPoints) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  struct TCase {
    double x, y, limit;
    bool found;
    size_t begin, end;
    bool start;
  } cases[] = {
      {1, 1, 10000, true, 0, 4, true},       // A's start
      {11, 9, 10000, true, 0, 4, false},     // A's end, where its arc ends (7.70, 14.21)
      {7.7f, 14.2f, 0.5, true, 0, 4, false}, // beside the arc's end, far from A's last point
      {19, 1, 10000, true, 4, 6, true},      // B's start
      {31, 0, 10000, true, 4, 6, false},     // B's end
      {50, 50, 10000, true, 4, 6, false},    // the lone start on the point is no end: B's end wins
      {31, 0, 0.5, false, 0, 0, false},      // beyond the limit
  };
  for (const TCase& c : cases) {
    size_t begin = 99, end = 99;
    bool start = false;
    const bool found = FindContourByNearestEnd(TwoOpen(), c.x, c.y, c.limit, begin, end, start);
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    ASSERT_EQ(found, c.found);
    if (!found) continue;
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(start, c.start);
  }
}

TEST(ContourJoining, EndsWithinTwoHundredthsMergeWiderGapsGetALine) {
  struct TCase {
    float gap;
    const char* joined;
    const char* closed;
  } cases[] = {
      {0.01f, "11:0,0 10:1000,0 10:2001,0 ", "11:0,0 10:1000,0 10:0,0 "},
      {0.03f, "11:0,0 10:1000,0 10:1003,0 10:2003,0 ", "11:0,0 10:1000,0 10:3,0 10:0,0 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.gap);
    std::vector<TVectorRecord> first = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)};
    const std::vector<TVectorRecord> second = {Rec(kRecContourStart, 10 + c.gap, 0), Rec(kRecLinePoint, 20 + c.gap, 0)};
    AppendContourAtEnd(first, second);
    EXPECT_EQ(Xs(first), c.joined);
    // Closing: the last point (c.gap, 0) lies gap from the start.
    std::vector<TVectorRecord> open = {Rec(kRecContourStart, 0, 0, -4), Rec(kRecLinePoint, 10, 0),
                                       Rec(kRecLinePoint, c.gap, 0)};
    CloseContourEnds(open);
    EXPECT_EQ(Xs(open), c.closed);
    EXPECT_EQ(float(open.back().z), 0.0f) << "the closing line point carries no start mark";
  }
}

TEST(ContourJoining, CloseByLineOnlyWhenTheEndsDiffer) {
  std::vector<TVectorRecord> two = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0)};
  EXPECT_FALSE(CloseContourByLine(two)) << "a contour of two records stays";
  EXPECT_EQ(two.size(), 2u);
  std::vector<TVectorRecord> square = Closed({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_FALSE(CloseContourByLine(square));
  std::vector<TVectorRecord> open = {Rec(kRecContourStart, 0, 0, 7), Rec(kRecLinePoint, 10, 0),
                                     Rec(kRecLinePoint, 0, 0.0001f)};
  EXPECT_TRUE(CloseContourByLine(open)) << "exact comparison: 0.0001 apart is open";
  EXPECT_EQ(Xs(open), "11:0,0 10:1000,0 10:0,0 10:0,0 ");
}

TEST(ContourJoining, SegmentPickEndsTheContourAtTheNextStart) {
  // A long segment (0, 0) - (100, 0); a second contour with a vertex at
  // (50, 8) but its segments farther away; an arc and a layer record in the
  // first contour and a type-27 start after it.
  const std::vector<TVectorRecord> records = {
      Rec(kRecContourStart, 0, 0),  Rec(kRecLinePoint, 100, 0),    Rec(kRecArc, 5, 0, 1), Rec(kRecLayer, 2, 0),
      Rec(kRecLinePoint, 100, 5),   Rec(kRecAltContourStart, 50, 8), Rec(kRecLinePoint, 50, 30),
      Rec(kRecContourStart, 40, 8), Rec(kRecLinePoint, 40, 30)};
  size_t begin = 0, end = 0;
  ASSERT_TRUE(FindContourBySegment(records, 50, 3, begin, end));
  EXPECT_EQ(begin, 0u);
  EXPECT_EQ(end, 5u) << "the arc and layer records go with their contour";
  ASSERT_TRUE(FindContourBySegment(records, 51, 20, begin, end));
  EXPECT_EQ(begin, 5u);
  EXPECT_EQ(end, 7u);
  // The layer record (2, 0) is no point: no segment runs from it to (100, 5).
  ASSERT_TRUE(FindContourBySegment(records, 51, 4.5, begin, end));
  EXPECT_EQ(begin, 5u) << "(50, 8) - (50, 30) lies nearer than the bottom edge";
  ASSERT_TRUE(FindContourBySegment(records, 39, 20, begin, end));
  EXPECT_EQ(begin, 7u);
  EXPECT_EQ(end, 9u);
  EXPECT_FALSE(FindContourBySegment({Rec(kRecContourStart, 0, 0)}, 0, 0, begin, end));
}

// The contour picks by segment and by nearest point measure a contour as
// it is drawn: along its arcs and curves, never a chord across an arc, nor
// its centre or control points.
TEST(ContourJoining, ContourPicksMeasureArcsAndCurvesAsDrawn) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  using TRecs = std::vector<TVectorRecord>;
  // Half circles of radius 10 (40) about the origin from (10, 0) counter-clockwise.
  const TRecs arcRecord = {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, pi)};
  const TRecs centreArc = {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, -10, 0)};
  const TRecs bigCentreArc = {Rec(kRecContourStart, 40, 0), Rec(kRecArcCentre, 0, 0, 1), Rec(kRecLinePoint, -40, 0)};
  // Controls at height 40; the curve rises to (20, 30).
  const TRecs bezier = {Rec(kRecContourStart, 0, 0), Rec(kRecBezierControl1, 0, 40), Rec(kRecBezierControl2, 40, 40),
                        Rec(kRecBezierEnd, 40, 0)};
  const auto line = [](float x0, float y0, float x1, float y1) {
    return TRecs{Rec(kRecContourStart, x0, y0), Rec(kRecLinePoint, x1, y1)};
  };
  const struct {
    const char* what;
    TRecs curve, other;
    float x, y;
    bool bySegment, curveWins;
  } cases[] = {
      {"bulge of an arc record", arcRecord, line(-30, 14, 30, 14), 0, 10.5f, true, true},
      {"bulge of an arc about a centre", centreArc, line(-30, 14, 30, 14), 0, 10.5f, true, true},
      {"chord of an arc about a centre", centreArc, line(-30, -3, 30, -3), 0, 0, true, false},
      {"top of a Bezier", bezier, line(-30, 33, 30, 33), 20, 29.5f, true, true},
      {"centre of an arc", bigCentreArc, line(-30, -5, 30, -5), 0, 0, false, false},
      {"control point of a Bezier", bezier, line(0, 46, 30, 80), 0, 41, false, false},
      {"a point along a Bezier", bezier, line(0, 46, 30, 80), 20, 29, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRecs records = c.other;
    records.insert(records.end(), c.curve.begin(), c.curve.end());
    const size_t curveBegin = c.other.size();
    const int64_t k = FindNearestContourRange(records, SplitContourRanges(records), c.x, c.y, 100, c.bySegment);
    EXPECT_EQ(k, c.curveWins ? 1 : 0);
    if (!c.bySegment) continue;
    size_t begin = 99, end = 99;
    ASSERT_TRUE(FindContourBySegment(records, c.x, c.y, begin, end));
    EXPECT_EQ(begin, c.curveWins ? curveBegin : 0u);
    EXPECT_EQ(end, c.curveWins ? records.size() : curveBegin);
  }
}

// --- the commands through scripted clicks ---------------------------------------------------

TEST(ContourJoiningCommands, DeleteContourTakesItWhole) {
  const std::vector<TVectorRecord> square = Closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  std::vector<TVectorRecord> layer = square;
  layer.push_back(Rec(kRecArc, 5, 0, 1));
  const std::vector<TVectorRecord> other = {Rec(kRecAltContourStart, 50, 8), Rec(kRecLinePoint, 50, 30)};
  layer.insert(layer.end(), other.begin(), other.end());
  TEditScreen screen(layer);
  // Near the middle of the long bottom segment; (50, 8) is the nearest vertex.
  uitest::NewScript(screen, TEditScreen::Click(50, 2));
  RunDeleteContourCommand(BuildLayerBareName(0));
  EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(other)) << "no orphan arc record stays";
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  EXPECT_EQ(StoreHoldsData, 0);
}

TEST(ContourJoiningCommands, DeleteContourOnAnEmptyLayerOrCancelledChangesNothing) {
  {
    TEditScreen screen({});
    uitest::NewScript(screen, "key Enter\n");
    RunDeleteContourCommand(BuildLayerBareName(0));
    EXPECT_TRUE(TEditScreen::Layer().empty());
  }
  {
    const std::vector<TVectorRecord> square = Closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    TEditScreen screen(square);
    uitest::NewScript(screen, TEditScreen::Click(50, 5, "right"));
    RunDeleteContourCommand(BuildLayerBareName(0));
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(square));
  }
}

TEST(ContourJoiningCommands, CloseContourAddsTheLineBack) {
  TEditScreen screen({Rec(kRecContourStart, 10, 10, -4), Rec(kRecLinePoint, 60, 10), Rec(kRecLinePoint, 60, 60)});
  uitest::NewScript(screen, TEditScreen::Click(60, 58));
  RunCloseContourCommand();
  EXPECT_EQ(Xs(TEditScreen::Layer()), "11:1000,1000 10:6000,1000 10:6000,6000 10:1000,1000 ");
  EXPECT_EQ(float(TEditScreen::Layer().back().z), 0.0f);
}

TEST(ContourJoiningCommands, ConnectEndsMergesOrBridges) {
  struct TCase {
    float gap;
    const char* result;
  } cases[] = {
      {0.01f, "11:1000,1000 10:6000,1000 10:11001,1000 "},
      {0.03f, "11:1000,1000 10:6000,1000 10:6003,1000 10:11003,1000 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.gap);
    // A ends at (60, 10); B starts gap to the right of it.
    TEditScreen screen({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), Rec(kRecContourStart, 60 + c.gap, 10),
                        Rec(kRecLinePoint, 110 + c.gap, 10)});
    uitest::NewScript(screen, TEditScreen::Click(59, 11));
    RunConnectEndsCommand();
    EXPECT_EQ(Xs(TEditScreen::Layer()), c.result);
  }
}

TEST(ContourJoiningCommands, ConnectEndsWithoutAnotherEndClosesTheContour) {
  TEditScreen screen({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), Rec(kRecLinePoint, 60, 60),
                      Rec(kRecContourStart, 200, 200), Rec(kRecLinePoint, 250, 200)});
  uitest::NewScript(screen, TEditScreen::Click(60, 59));
  RunConnectEndsCommand();
  EXPECT_EQ(Xs(TEditScreen::Layer()), "11:1000,1000 10:6000,1000 10:6000,6000 10:1000,1000 11:20000,20000 10:25000,20000 ");
}

// A contour ending in an arc is picked by the arc's end: it is taken
// whole, its arc as it was, and the contour whose end is next nearest is
// joined on behind it (not the other way round, which would turn the arc
// into line points).
TEST(ContourJoiningCommands, ConnectEndsPicksAContourByItsArcsEnd) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  // A: (10, 10) - (60, 10), then about (60, 35) up to (60, 60).
  const TVectorRecord arc = Rec(kRecArc, 25, -1.5707964f, 3.1415927f);
  TEditScreen screen({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), arc,
                      Rec(kRecContourStart, 200, 200), Rec(kRecLinePoint, 60, 45)});
  uitest::NewScript(screen, TEditScreen::Click(60, 59));
  RunConnectEndsCommand();
  const std::vector<TVectorRecord> layer = TEditScreen::Layer();
  ASSERT_GE(layer.size(), 5u);
  EXPECT_EQ(Bytes({layer[0], layer[1], layer[2]}), Bytes({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), arc}));
  EXPECT_EQ(Xs({layer[3], layer.back()}), "10:6000,4500 10:20000,20000 ") << Xs(layer);
  int starts = 0;
  for (const TVectorRecord& r : layer) starts += r.type == kRecContourStart;
  EXPECT_EQ(starts, 1);
}

// A contour with an arc is taken whole by its end: the arc and the points
// after it go with it, none is left behind to hang on another contour.
TEST(ContourJoiningCommands, ConnectEndsTakesAContourWithAnArcWhole) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  TEditScreen screen({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), Rec(kRecArcCentre, 60, 35, 1),
                      Rec(kRecLinePoint, 60, 60), Rec(kRecContourStart, 200, 200), Rec(kRecLinePoint, 250, 200)});
  uitest::NewScript(screen, TEditScreen::Click(60, 59));
  RunConnectEndsCommand();
  // The taken one closed back to its start where it stood, with its arc
  // record as it was, centre and direction; then the other contour.
  const std::vector<TVectorRecord> expected = {
      Rec(kRecContourStart, 10, 10),  Rec(kRecLinePoint, 60, 10), Rec(kRecArcCentre, 60, 35, 1),
      Rec(kRecLinePoint, 60, 60),     Rec(kRecLinePoint, 10, 10), Rec(kRecContourStart, 200, 200),
      Rec(kRecLinePoint, 250, 200)};
  const std::vector<TVectorRecord> layer = TEditScreen::Layer();
  EXPECT_EQ(Xs(layer), Xs(expected));
  EXPECT_EQ(Bytes(layer), Bytes(expected));
}

TEST(ContourJoiningCommands, JoinByNearestEnds) {
  // A: (10, 10) - (60, 10); B: (100, 10) - (100, 60). Picking A at its start
  // reverses A; the second click near B's end reverses B.
  const std::vector<TVectorRecord> layer = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                            Rec(kRecContourStart, 100, 10), Rec(kRecLinePoint, 100, 60)};
  {
    TEditScreen screen(layer);
    uitest::NewScript(screen, TEditScreen::Click(11, 10) + TEditScreen::Click(100, 59));
    RunJoinContoursCommand();
    // From A's far end through A's start to B's picked end (not to the click
    // beside it), then on along B.
    EXPECT_EQ(Xs(TEditScreen::Layer()), "11:6000,1000 10:1000,1000 10:10000,6000 10:10000,1000 ");
  }
  {
    // No other end nearer to the second click than A's own start: A is
    // closed where it stood, before B.
    TEditScreen screen(layer);
    uitest::NewScript(screen, TEditScreen::Click(59, 10) + TEditScreen::Click(20, 20));
    RunJoinContoursCommand();
    EXPECT_EQ(Xs(TEditScreen::Layer()), "11:1000,1000 10:6000,1000 10:1000,1000 11:10000,1000 10:10000,6000 ");
  }
}

TEST(ContourJoiningCommands, JoinTurnsOnlyAContourPickedAtTheWrongEnd) {
  // A: (10, 10) - (60, 10); B: (100, 10) - (100, 60). A must end at its
  // picked end and B begin at its own; the joint runs to B's end itself, the
  // second click beside it only picks it.
  const std::vector<TVectorRecord> layer = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                            Rec(kRecContourStart, 100, 10), Rec(kRecLinePoint, 100, 60)};
  struct TCase {
    const char* what;
    double ax, ay, bx, by;
    const char* result;
  } cases[] = {
      {"both starts: A turns", 11, 10, 100, 11, "11:6000,1000 10:1000,1000 10:10000,1000 10:10000,6000 "},
      {"both last points: B turns", 59, 10, 100, 59, "11:1000,1000 10:6000,1000 10:10000,6000 10:10000,1000 "},
      {"A's end, B's start: neither turns", 59, 10, 100, 11, "11:1000,1000 10:6000,1000 10:10000,1000 10:10000,6000 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(layer);
    uitest::NewScript(screen, TEditScreen::Click(c.ax, c.ay) + TEditScreen::Click(c.bx, c.by));
    RunJoinContoursCommand();
    EXPECT_EQ(Xs(TEditScreen::Layer()), c.result);
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

TEST(ContourJoiningCommands, AppendPointAddsALineAtThePickedEnd) {
  TEditScreen screen({Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10)});
  uitest::NewScript(screen, TEditScreen::Click(11, 10) + TEditScreen::Click(10, 50));
  RunAppendPointCommand();
  EXPECT_EQ(Xs(TEditScreen::Layer()), "11:6000,1000 10:1000,1000 10:1000,5000 ");
}

// A layer that holds tool path blocks: each block's header (extents, path
// records, the eight tool records) and its end record belong to no contour.
// Deleting the contour of a block takes that contour alone: the block keeps
// its end and the next block its header, and so its tool.
std::vector<TVectorRecord> PathBlock(float y, float tip) {
  std::vector<TVectorRecord> b = {Rec(kRecMinCorner, 0, y), Rec(kRecMaxCorner, 100, y + 20), Rec(kRecPathFactor, 1, 0),
                                  Rec(kRecPathLayer, 1, 0)};
  for (uint8_t t = kRecTool1; t <= kRecTool8; ++t) b.push_back(Rec(t, tip, 0, 0));
  b.push_back(Rec(kRecContourStart, 10, y));
  b.push_back(Rec(kRecLinePoint, 60, y));
  b.push_back(Rec(kRecLinePoint, 60, y + 20));
  b.push_back(Rec(kRecPathEnd, 0, 0));
  return b;
}

// Two path blocks, tools 1 and 2, contours at y 10 and 100: records 12-14 are
// the first block's contour, 28-30 the second's.
std::vector<TVectorRecord> TwoPathBlocks() {
  std::vector<TVectorRecord> layer = PathBlock(10, 1);
  const std::vector<TVectorRecord> second = PathBlock(100, 2);
  layer.insert(layer.end(), second.begin(), second.end());
  return layer;
}

TEST(ContourJoiningCommands, DeletingAContourOfAPathBlockLeavesTheBlocksFrames) {
  const std::vector<TVectorRecord> layer = TwoPathBlocks();
  // Records 12-14 are the first block's contour, 28-30 the second's.
  struct TCase {
    const char* what;
    double x, y;
    size_t from;
  } cases[] = {
      {"the first block's contour", 35, 11, 12},
      {"the second block's contour, the file's last", 61, 110, 28},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> rest = layer;
    rest.erase(rest.begin() + std::ptrdiff_t(c.from), rest.begin() + std::ptrdiff_t(c.from + 3));
    TEditScreen screen(layer);
    uitest::NewScript(screen, TEditScreen::Click(c.x, c.y));
    RunDeleteContourCommand(BuildLayerBareName(0));
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(rest));
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

// Closing a contour closes it where it stands: in a layer of path blocks it
// stays in its block, under its block's tool, and the blocks keep their
// frames; in a drawing the contours keep their order and arcs stay arcs.
TEST(ContourJoiningCommands, ClosingAContourKeepsItInItsPlace) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> blocks = TwoPathBlocks();
  std::vector<TVectorRecord> closedBlocks = blocks;
  closedBlocks.insert(closedBlocks.begin() + 15, Rec(kRecLinePoint, 10, 10));
  const std::vector<TVectorRecord> drawing = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                              Rec(kRecLinePoint, 60, 60), Rec(kRecContourStart, 200, 200),
                                              Rec(kRecLinePoint, 250, 200)};
  std::vector<TVectorRecord> closedDrawing = drawing;
  closedDrawing.insert(closedDrawing.begin() + 3, Rec(kRecLinePoint, 10, 10));
  // An arc stays an arc: its end point, not its record, is the contour's end.
  const std::vector<TVectorRecord> arc = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                          Rec(kRecArcCentre, 60, 35, 1), Rec(kRecLinePoint, 60, 60)};
  std::vector<TVectorRecord> closedArc = arc;
  closedArc.push_back(Rec(kRecLinePoint, 10, 10));
  struct TCase {
    const char* what;
    const std::vector<TVectorRecord>& layer;
    double x, y;
    const std::vector<TVectorRecord>& result;
  } cases[] = {
      {"a contour of the first path block", blocks, 60, 29, closedBlocks},
      {"the first contour of a drawing", drawing, 60, 59, closedDrawing},
      {"a contour ending in an arc", arc, 60, 59, closedArc},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(c.layer);
    uitest::NewScript(screen, TEditScreen::Click(c.x, c.y));
    RunCloseContourCommand();
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(c.result));
    EXPECT_EQ(Bytes(TEditScreen::Layer()), Bytes(c.result)) << "every other record stays byte for byte";
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
    EXPECT_EQ(StoreHoldsData, 0);
  }
}

// A disk that fills while the layer is written back leaves the layer as it
// was, for the delete and the close, the point edits' pick and the break
// alike: the layer is written aside and put in place whole.
TEST(ContourJoiningCommands, AFullDiskLeavesTheLayerWhole) {
  const std::vector<TVectorRecord> layer = TwoPathBlocks();
  const struct {
    const char* what;
    double x, y;
    void (*run)();
  } cases[] = {
      {"delete", 35, 11, [] { RunDeleteContourCommand(BuildLayerBareName(0)); }},
      {"close", 60, 29, [] { RunCloseContourCommand(); }},
      // The pick every point edit shares takes the contour out of the layer.
      {"delete a point", 60, 29, [] { RunDeletePointCommand(); }},
      {"break at a point", 60, 10, [] { RunBreakAtPointCommand(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(layer);
    uitest::NewScript(screen, TEditScreen::Click(c.x, c.y) + "key Enter\n");
    plat::gDiskBytesLeft = int64_t(layer.size() * sizeof(TVectorRecord) / 2);
    const uint8_t checked = CheckToolRecords;
    CheckToolRecords = 0;  // the tool records stay, unasked
    c.run();
    CheckToolRecords = checked;
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(layer));
    // The failed write is said, not passed over.
    EXPECT_NE(screen.ReadFile("transcript.txt").find("msgbox"), std::string::npos) << screen.ReadFile("transcript.txt");
  }
}


// --- one rule for where a contour ends ------------------------------------------------------

// A path block of two contours and a second block after it. The block's frame
// records lie where a window or a click finds them: its tool records at
// (1, 0), its minimum corner at (0, 10), its end at (0, 0). A (records 12-15)
// holds an arc record between its points; B (16-18) begins with a type-27
// start; C (32-34) is the second block's contour.
std::vector<TVectorRecord> BlockOfTwoContours() {
  std::vector<TVectorRecord> layer = {Rec(kRecMinCorner, 0, 10), Rec(kRecMaxCorner, 160, 40), Rec(kRecPathFactor, 1, 0),
                                      Rec(kRecPathLayer, 1, 0)};
  for (uint8_t t = kRecTool1; t <= kRecTool8; ++t) layer.push_back(Rec(t, 1, 0, 0));
  const std::vector<TVectorRecord> contours = {
      Rec(kRecContourStart, 10, 10),     Rec(kRecLinePoint, 60, 10),  Rec(kRecArc, 5, 0, 1), Rec(kRecLinePoint, 60, 30),
      Rec(kRecAltContourStart, 100, 10), Rec(kRecLinePoint, 150, 10), Rec(kRecLinePoint, 150, 30),
      Rec(kRecPathEnd, 0, 0)};
  layer.insert(layer.end(), contours.begin(), contours.end());
  const std::vector<TVectorRecord> second = PathBlock(100, 2);
  layer.insert(layer.end(), second.begin(), second.end());
  return layer;
}

std::vector<TVectorRecord> Slice(const std::vector<TVectorRecord>& r, size_t from, size_t to) {
  return std::vector<TVectorRecord>(r.begin() + std::ptrdiff_t(from), r.begin() + std::ptrdiff_t(to));
}

// Every command that takes a contour out of a layer takes exactly its
// records, its arc included and no frame record, and leaves every frame
// record where it was; the edit pick turns the arc into line points.
TEST(ContourRange, EveryPickTakesTheContourAloneAndLeavesTheFrames) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const std::vector<TVectorRecord> layer = BlockOfTwoContours();
  const auto window = [](float x0, float y0, float x1, float y1) {
    return TExtentsPair{{kRecMinCorner, x0, y0}, {kRecMaxCorner, x1, y1}};
  };
  struct TCase {
    const char* what;
    size_t from, to;  // the contour's records
    bool exact;       // the store holds them unchanged (else as line points)
    std::function<bool()> take;
  } cases[] = {
      {"mark A by its vertex", 12, 16, true,
       [] {
         uint8_t found = 0;
         PickContourIntoStore(BuildLayerBareName(0), {0, 60, 29}, kPickRemove, found);
         return found == 1;
       }},
      {"mark B by its segment", 16, 19, true,
       [] {
         uint8_t found = 0;
         PickContourIntoStore(BuildLayerBareName(0), {0, 125, 11}, kPickBySegment | kPickRemove, found);
         return found == 1;
       }},
      {"A by a window wholly round it", 12, 16, true,
       [&] {
         uint8_t found = 0;
         TakeContoursInRectangle(BuildLayerBareName(0), window(-1, -1, 70, 35), 0, found);
         return found == 1;
       }},
      {"B by a window round one of its points", 16, 19, true,
       [&] {
         uint8_t found = 0;
         TakeContoursInRectangle(BuildLayerBareName(0), window(140, 25, 155, 35), kRectAnyPoint, found);
         return found == 1;
       }},
      {"the edit pick of B", 16, 19, true, [] { return PickContourForEdit({0, 125, 11}, kPickBySegment); }},
      {"the edit pick of A", 12, 16, false, [] { return PickContourForEdit({0, 60, 29}, 0); }},
      {"the edit window round B", 16, 19, true,
       [] {
         TPointRecord w[2] = {{0, 90, 5}, {0, 155, 35}};
         return TakeContoursForEdit(w);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(layer);
    ASSERT_TRUE(c.take());
    const std::vector<TVectorRecord> contour = Slice(layer, c.from, c.to);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    if (c.exact) {
      EXPECT_EQ(Xs(store), Xs(contour));
    } else {
      ASSERT_FALSE(store.empty());
      EXPECT_EQ(Xs({store.front()}), Xs({contour.front()}));
      EXPECT_EQ(Xs({store.back()}), Xs({contour.back()})) << Xs(store);
      for (const TVectorRecord& r : store) EXPECT_TRUE(IsContourPointType(r.type)) << Xs(store);
    }
    std::vector<TVectorRecord> rest = layer;
    rest.erase(rest.begin() + std::ptrdiff_t(c.from), rest.begin() + std::ptrdiff_t(c.to));
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(rest));
  }
}

// The searches of the joining edits find the same ranges.
TEST(ContourRange, TheSearchesOfTheJoiningEditsEndAContourAtAFrame) {
  const std::vector<TVectorRecord> layer = BlockOfTwoContours();
  size_t begin = 0, end = 0;
  bool start = false;
  ASSERT_TRUE(FindContourByNearestEnd(layer, 150, 31, 10000, begin, end, start));
  EXPECT_EQ(begin, 16u);
  EXPECT_EQ(end, 19u) << "the block's end record is no part of B";
  EXPECT_FALSE(start);
  ASSERT_TRUE(FindContourByNearestVertex(layer, 60, 29, 10, begin, end));
  EXPECT_EQ(begin, 12u);
  EXPECT_EQ(end, 16u);
  ASSERT_TRUE(FindContourByNearestVertex(layer, 149, 29, 10, begin, end));
  EXPECT_EQ(begin, 16u);
  EXPECT_EQ(end, 19u);
  EXPECT_FALSE(FindContourByNearestVertex(layer, 1, 1, 0.5, begin, end)) << "a frame record is no vertex";
  ASSERT_TRUE(FindContourBySegment(layer, 125, 11, begin, end));
  EXPECT_EQ(begin, 16u);
  EXPECT_EQ(end, 19u);
}

// --- edits that stay in their place -------------------------------------------------------

// A block of two plain contours, A (records 12-14) and B (15-17, a type-27
// start), its end record (18) and a second block after it.
std::vector<TVectorRecord> BlockOfTwoPlainContours() {
  std::vector<TVectorRecord> layer = BlockOfTwoContours();
  layer.erase(layer.begin() + 14);  // A's arc
  return layer;
}

// An edit with the tool data kept puts the edited contour back where it
// stood: inside its block, under its tool; every other record of the layer
// stays byte for byte.
TEST(ContourPlace, EditedContoursStayInTheirBlock) {
  const std::vector<TVectorRecord> layer = BlockOfTwoPlainContours();
  struct TCase {
    const char* what;
    std::vector<std::pair<double, double>> clicks;
    const char* tail;
    void (*run)();
    size_t from, to;  // the records the edit replaces
    std::vector<TVectorRecord> edited;
  } cases[] = {
      {"a point appended to A", {{59, 30}, {80, 30}}, "", [] { RunAppendPointCommand(); }, 12, 15,
       {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), Rec(kRecLinePoint, 60, 30),
        Rec(kRecLinePoint, 80, 30)}},
      {"A joined to B", {{59, 30}, {101, 10}}, "", [] { RunJoinContoursCommand(); }, 12, 18,
       {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10), Rec(kRecLinePoint, 60, 30),
        Rec(kRecLinePoint, 100, 10), Rec(kRecLinePoint, 150, 10), Rec(kRecLinePoint, 150, 30)}},
      {"a point of B deleted", {{150, 11}}, "key Esc\n", [] { RunDeletePointCommand(); }, 15, 18,
       {Rec(kRecAltContourStart, 100, 10), Rec(kRecLinePoint, 150, 30)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(layer);
    std::string script;
    for (const auto& [x, y] : c.clicks) script += TEditScreen::Click(x, y);
    uitest::NewScript(screen, script + c.tail);
    // No question about the tool records: they stay, as when the user keeps them.
    const uint8_t checked = CheckToolRecords;
    CheckToolRecords = 0;
    c.run();
    CheckToolRecords = checked;
    std::vector<TVectorRecord> expected = Slice(layer, 0, c.from);
    expected.insert(expected.end(), c.edited.begin(), c.edited.end());
    const std::vector<TVectorRecord> after = Slice(layer, c.to, layer.size());
    expected.insert(expected.end(), after.begin(), after.end());
    const std::vector<TVectorRecord> result = TEditScreen::Layer();
    EXPECT_EQ(Xs(result), Xs(expected)) << screen.ReadFile("transcript.txt");
    EXPECT_EQ(Bytes(result), Bytes(expected)) << "the other records stay byte for byte";
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

// --- nothing lost, nothing shown that was not saved ----------------------------------------

// The number of boxes of the transcript that say message n.
int BoxesSaying(const TEditScreen& screen, int16_t n) {
  int count = 0;
  for (const std::string& box : uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")))
    count += box.find(uitest::TranscriptMessage(n)) != std::string::npos;
  return count;
}

// A contour moved by its end into a store that already holds a selection,
// on a disk that fills while the layer is written back without it: the
// layer keeps every contour, the store exactly what it held (the moved
// contour stands nowhere twice), and the failure is said.
TEST(ContourJoiningCommands, AFullDiskWhileMovingAContourByItsEndKeepsLayerAndStore) {
  std::vector<TVectorRecord> layer;
  for (int i = 0; i < 40; ++i) {
    const std::vector<TVectorRecord> square = Closed({{20.0f * i, 0}, {20.0f * i + 10, 0}, {20.0f * i + 10, 10}});
    layer.insert(layer.end(), square.begin(), square.end());
  }
  const std::vector<TVectorRecord> held = {Rec(kRecContourStart, 500, 500), Rec(kRecLinePoint, 510, 500)};
  TEditScreen screen(layer);
  WriteRaw(kVectorStoreName, held);
  // Room for the contour in the store, not for the layer after it.
  plat::gDiskBytesLeft = int64_t(5 * sizeof(TVectorRecord) + 100);
  bool start = false, found = true;
  int64_t place = -7;
  MoveContourByNearestEnd(BuildLayerBareName(0), kVectorStoreName, TPointRecord{kRecLinePoint, 0.5f, 0.5f}, start,
                          found, 10000, &place);
  plat::gDiskBytesLeft = -1;
  EXPECT_FALSE(found);
  EXPECT_EQ(place, -7);
  EXPECT_EQ(Bytes(TEditScreen::Layer()), Bytes(layer)) << TEditScreen::Layer().size() << " of " << layer.size();
  EXPECT_EQ(Xs(ReadRaw(kVectorStoreName)), Xs(held));
  EXPECT_EQ(BoxesSaying(screen, 8), 1) << screen.ReadFile("transcript.txt");
}

// A close that could not be saved draws no closing line: the screen shows
// what the layer holds. Saved, the line is drawn.
TEST(ContourJoiningCommands, AClosingLineIsDrawnOnlyWhenSaved) {
  // Open: (10, 10) - (60, 10) - (60, 60); its closing line runs through (35, 35).
  const std::vector<TVectorRecord> layer = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                            Rec(kRecLinePoint, 60, 60), Rec(kRecContourStart, 200, 200),
                                            Rec(kRecLinePoint, 250, 200)};
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full disk" : "room");
    TEditScreen screen(layer);
    uitest::NewScript(screen, TEditScreen::Click(60, 58) + "key Enter\n");
    const int cx = DrawingArea.x1 + 70, cy = DrawingArea.y2 - 70;
    const std::vector<uint32_t> before = uitest::TScreen::Pixels();
    if (full) plat::gDiskBytesLeft = int64_t(sizeof(TVectorRecord));
    RunCloseContourCommand();
    plat::gDiskBytesLeft = -1;
    const int changed = uitest::TScreen::CountChanged(before, uitest::TScreen::Pixels(), cx - 2, cy - 2, cx + 2, cy + 2);
    if (full) {
      EXPECT_EQ(changed, 0) << "no line stands on the screen that the layer does not hold";
      EXPECT_EQ(Bytes(TEditScreen::Layer()), Bytes(layer));
      EXPECT_EQ(BoxesSaying(screen, 8), 1) << screen.ReadFile("transcript.txt");
    } else {
      EXPECT_GT(changed, 0) << "the saved closing line is drawn";
      EXPECT_EQ(TEditScreen::Layer().size(), layer.size() + 1);
    }
  }
}

// Points after a path block's end and before the next start belong to no
// contour: the delete's segment search and the marking pick agree, neither
// takes them, and the delete takes the nearest real contour instead.
TEST(ContourRange, LoosePointsAfterABlockBelongToNoContour) {
  std::vector<TVectorRecord> layer = PathBlock(10, 1);  // its contour: records 12-14, the end 15
  const std::vector<TVectorRecord> loose = {Rec(kRecLinePoint, 10, 60), Rec(kRecLinePoint, 90, 60)};
  layer.insert(layer.end(), loose.begin(), loose.end());  // records 16, 17
  const std::vector<TVectorRecord> second = PathBlock(100, 2);
  layer.insert(layer.end(), second.begin(), second.end());
  // Loose points at the head of a file, before any start, are no contour either.
  std::vector<TVectorRecord> headed = loose;
  headed.push_back(Rec(kRecContourStart, 10, 10));
  headed.push_back(Rec(kRecLinePoint, 60, 10));
  struct TCase {
    const char* what;
    const std::vector<TVectorRecord>& records;
    double x, y;
    size_t begin, end;  // the contour of the nearest segment
  } cases[] = {
      {"after a block's end", layer, 50, 59, 12, 15},
      {"before the first start", headed, 50, 59, 2, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    size_t begin = 0, end = 0;
    ASSERT_TRUE(FindContourBySegment(c.records, c.x, c.y, begin, end));
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
    // The marking pick, within its 20 pixels, finds nothing there.
    TEditScreen screen(c.records);
    uint8_t found = 1;
    PickContourIntoStore(BuildLayerBareName(0), {0, float(c.x), float(c.y)}, kPickBySegment, found);
    EXPECT_EQ(found, 0);
  }
  // Deleting at the loose points takes the nearest contour; the loose points stay.
  TEditScreen screen(layer);
  uitest::NewScript(screen, TEditScreen::Click(50, 59));
  RunDeleteContourCommand(BuildLayerBareName(0));
  std::vector<TVectorRecord> rest = layer;
  rest.erase(rest.begin() + 12, rest.begin() + 15);
  EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(rest));
}

// Connecting ends puts the result where the picked contour A stood, also
// when B stood before it; the other contours keep their order.
TEST(ContourPlace, ConnectedEndsStayWhereThePickedContourStood) {
  const std::vector<TVectorRecord> a = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10)};
  const std::vector<TVectorRecord> b = {Rec(kRecContourStart, 60.03f, 10), Rec(kRecLinePoint, 110, 10)};
  const std::vector<TVectorRecord> joined = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                             Rec(kRecLinePoint, 60.03f, 10), Rec(kRecLinePoint, 110, 10)};
  const auto line = [](float y) {
    return std::vector<TVectorRecord>{Rec(kRecContourStart, 200, y), Rec(kRecLinePoint, 250, y)};
  };
  const auto join = [](std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<TVectorRecord> p = line(200), q = line(300), r = line(400);
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer, result;
  } cases[] = {
      {"B after A", join({p, a, q, b, r}), join({p, joined, q, r})},
      {"B before A", join({p, b, q, a, r}), join({p, q, joined, r})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(c.layer);
    uitest::NewScript(screen, TEditScreen::Click(59, 11));
    RunConnectEndsCommand();
    EXPECT_EQ(Xs(TEditScreen::Layer()), Xs(c.result));
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
    EXPECT_EQ(CountVectorRecordsQuiet(kRectangleRestName), 0);
  }
}

// A disk that fills at any point of joining, connecting or lengthening
// loses no contour: until the result is written the picked contours stay
// in the store, and a result the layer cannot take leaves them there as
// the selection, said.
TEST(ContourJoiningCommands, AFullDiskAtAnyPointLosesNoContour) {
  std::vector<TVectorRecord> fillers;
  for (int i = 0; i < 6; ++i) {
    const std::vector<TVectorRecord> square = Closed({{20.0f * i, 200}, {20.0f * i + 10, 200}, {20.0f * i + 10, 210}});
    fillers.insert(fillers.end(), square.begin(), square.end());
  }
  const std::vector<TVectorRecord> a = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 35, 10),
                                        Rec(kRecLinePoint, 60, 10)};
  const std::vector<TVectorRecord> b = {Rec(kRecContourStart, 100, 10), Rec(kRecLinePoint, 100, 60)};
  const std::vector<TVectorRecord> near = {Rec(kRecContourStart, 60.03f, 10), Rec(kRecLinePoint, 110, 10)};
  const auto join = [](std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  TEditScreen layout(a);  // the clicks need the screen's layout
  const std::string atAB = TEditScreen::Click(59, 10) + TEditScreen::Click(100, 11);
  edittest::ExpectNoContourLostOnAFullDisk({
      {"join, B after A", join({fillers, a, b}), atAB, [] { RunJoinContoursCommand(); }},
      {"join, B before A", join({b, fillers, a}), atAB, [] { RunJoinContoursCommand(); }},
      {"connect ends", join({near, fillers, a}), TEditScreen::Click(59, 11), [] { RunConnectEndsCommand(); }},
      {"append a point", join({fillers, a, b}), TEditScreen::Click(59, 10) + TEditScreen::Click(80, 30),
       [] { RunAppendPointCommand(); }},
  });
}

}  // namespace

}  // namespace contour_joining_edit_test
