// Lead-in and lead-out moves: arcs on the chosen side, ramps along the
// contour, the exit feed, and the tool checks.
#include "paths/lead_moves.h"

#include <cmath>
#include <string>

#include "paths_test_support.h"

namespace lead_moves_test {

namespace {

using pathstest::Boxes;
using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

TToolRecord Tool(float tip = 1.5f, float depth = 2, int16_t station = 1) {
  TToolRecord t;
  SetToolRecordDefaults(t, 2);
  t.tipRadius = tip;
  t.plungeDepth = depth;
  t.changeStation = station;
  t.feedXY = 10;
  t.clearanceHeight = 5;
  return t;
}

// A rectangle from the origin, counter-clockwise, closed.
TRecords Rectangle(float w, float h) {
  return {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, w, 0), Rec(kRecLinePoint, w, h), Rec(kRecLinePoint, 0, h),
          Rec(kRecLinePoint, 0, 0)};
}

TLeadSettings Settings(int16_t kind, int16_t side) {
  TLeadSettings s;
  s.kind = kind;
  s.side = side;
  return s;
}

// On an edge of the 40 x 30 rectangle (within float rounding).
bool OnRectangle(const TVectorRecord& r) {
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
  return (near(r.y, 0) || near(r.y, 30) || near(r.x, 0) || near(r.x, 40)) && r.x > -1e-4f && r.x < 40 + 1e-4f &&
         r.y > -1e-4f && r.y < 30 + 1e-4f;
}

size_t CountType(const TRecords& r, uint8_t type) {
  size_t n = 0;
  for (const TVectorRecord& v : r) n += v.type == type;
  return n;
}


using LeadMoves = PathsTest;

// The rectangle 40 x 30 from (0, 0) counter-clockwise with a holding tab on
// its last stretch: from (0, 4) down the left side to the start, raised to
// z 1.
TRecords TabbedRectangle() {
  return {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 40, 0), Rec(kRecLinePoint, 40, 30),
          Rec(kRecLinePoint, 0, 30),   Rec(kRecLinePoint, 0, 4),  Rec(kRec3DPoint, 0, 4, 1.0f),
          Rec(kRec3DPoint, 0, 0, 1.0f)};
}

// Picked at (20, 0) on the lower side, travelling +x: side 1 puts the arc
// centre on the right (below, y -3), side 2 on the left (above, y +3).
TEST_F(LeadMoves, TheSideDecidesWhereTheArcCentreLies) {
  const struct {
    int16_t side;
    double centreY;
  } cases[] = {{1, -3.0}, {2, 3.0}};
  for (const auto& c : cases) {
    TRecords out;
    BuildTangentialArcLead(Rectangle(40, 30), 1, 20, 0, Tool(), Settings(2, c.side), out);
    ASSERT_GT(out.size(), 7u);
    EXPECT_EQ(out.front().type, kRecContourStart);
    EXPECT_EQ(CountType(out, kRecContourStart), 1u);
    // The start and the end of the path: on the circle of radius 3 about
    // (20, centreY), a quarter turn from F, behind and ahead of it.
    EXPECT_NEAR(+(out.front().x), 17.0, 1e-4) << c.side;
    EXPECT_NEAR(+(out.front().y), c.centreY, 1e-4) << c.side;
    EXPECT_NEAR(+(out.back().x), 23.0, 1e-4) << c.side;
    EXPECT_NEAR(+(out.back().y), c.centreY, 1e-4) << c.side;
    for (size_t i = 0; i < out.size(); ++i) {
      const TVectorRecord& r = out[i];
      const bool onArc = std::fabs(std::hypot(r.x - 20.0, r.y - c.centreY) - 3.0) < 1e-3;
      const bool onContour = OnRectangle(r);
      EXPECT_TRUE(onArc || onContour) << i << ": " << +(r.x) << " " << +(r.y);
    }
    // The contour runs once round from F back to F.
    double round = 0;
    for (size_t i = 1; i < out.size(); ++i)
      if (OnRectangle(out[i]) && OnRectangle(out[i - 1]))
        round += std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y);
    EXPECT_NEAR(round, 140.0, 1e-3) << c.side;
  }
}

TEST_F(LeadMoves, KindOneHasNoLeadOut) {
  TRecords out;
  BuildTangentialArcLead(Rectangle(40, 30), 1, 20, 0, Tool(), Settings(1, 1), out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(+(out.back().x), 20.0f);
  EXPECT_EQ(+(out.back().y), 0.0f);
}

// A pick on the first segment: the rotated contour runs from record 1 on.
TEST_F(LeadMoves, APickOnTheFirstSegmentStartsWithItsEnd) {
  TRecords out;
  BuildTangentialArcLead(Rectangle(40, 30), 1, 5, 0, Tool(), Settings(1, 1), out);
  const float tail[5][2] = {{40, 0}, {40, 30}, {0, 30}, {0, 0}, {5, 0}};
  ASSERT_GT(out.size(), 6u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(+(out[out.size() - 5 + k].x), tail[k][0]) << k;
    EXPECT_EQ(+(out[out.size() - 5 + k].y), tail[k][1]) << k;
  }
}

// A holding tab ending at the contour's start (raised 3D points from x 4
// to the start at depth 1.0 of 2) keeps its points through the lead, and
// the path steps down at the start before it goes on at depth.
TEST_F(LeadMoves, ATabSetBeforeIsKept) {
  const TRecords contour = TabbedRectangle();
  for (int16_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    TRecords out;
    BuildTangentialArcLead(contour, 2, 40, 15, Tool(), Settings(kind, 1), out);
    size_t raised = 0, at = 0;
    for (size_t k = 0; k < out.size(); ++k)
      if (out[k].type == kRec3DPoint && out[k].z == 1.0f) raised++, at = k;
    ASSERT_EQ(raised, 2u) << "the tab's two points";
    ASSERT_LT(at + 2, out.size());
    EXPECT_EQ(out[at + 1].type, kRecLinePoint) << "the step down at the start";
    EXPECT_EQ(+(out[at + 1].x), 0.0f);
    EXPECT_EQ(+(out[at + 1].y), 0.0f);
    EXPECT_EQ(+(out[at + 2].x), 40.0f) << "then on at depth";
  }
}

// The tab of the contour above runs from (0, 4) to (0, 0) at z 1 (depth 2):
// an attach point there would put the tool at depth in the tab.
TEST_F(LeadMoves, AnAttachPointInATabsStretchIsTold) {
  const TRecords contour = TabbedRectangle();
  struct TCase {
    int32_t i;
    double fx, fy;
    bool onTab;
  } cases[] = {
      {6, 0, 2, true},     // inside the stretch
      {6, 0, 0.5, true},   // near its end
      {6, 0, 4, true},     // on its start, but on the raised piece: the path would climb over the tab
      {4, 0, 4, false},    // on its start, reached at depth from before it
      {4, 0, 10, false},   // on the side before it, at depth
      {1, 20, 0, false},   // the lower side, after the contour's start
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.fy));
    EXPECT_EQ(AttachPointOnTab(contour, c.i, c.fx, c.fy, Tool()), c.onTab);
  }
  // A deeper tool: the points still stand above its depth.
  EXPECT_TRUE(AttachPointOnTab(contour, 6, 0, 2, Tool(1.5f, 3)));
  // Raised points at the tool's own depth are no tab.
  EXPECT_FALSE(AttachPointOnTab(contour, 6, 0, 2, Tool(1.5f, 1.0f)));
}

// The depth a path point is cut at: a line point at the tool's depth, a 3D
// point at its z.
double CutDepth(const TVectorRecord& r, double depth) { return r.type == kRec3DPoint ? double(r.z) : depth; }

// A path with a tab changes its depth only in place (the tab's rise and its
// step down), never along a stretch: a slope from the tab's top to the
// depth would cut into the tab or leave the stretch after it uncut.
std::string FirstSlope(const TRecords& path, double depth) {
  for (size_t k = 1; k < path.size(); ++k) {
    const TVectorRecord &a = path[k - 1], &b = path[k];
    if (a.type == kRecContourStart) continue;
    const double run = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (run > 1e-4 && std::fabs(CutDepth(a, depth) - CutDepth(b, depth)) > 1e-4)
      return "slope from " + std::to_string(a.x) + " " + std::to_string(a.y) + " to " + std::to_string(b.x) + " " +
             std::to_string(b.y);
  }
  return "";
}

// The tab of the contour above ends at the contour's start. A lead picked
// after the start, on the first segment, runs round to the tab, down at the
// start and on at depth to F (not down a slope from the tab's top to F).
TEST_F(LeadMoves, ALeadAfterATabsEndStepsDownAtTheStart) {
  const TRecords contour = TabbedRectangle();
  for (int16_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    TRecords out;
    BuildTangentialArcLead(contour, 1, 20, 0, Tool(), Settings(kind, 1), out);
    EXPECT_EQ(FirstSlope(out, 2), "");
    size_t atTab = 0;
    for (size_t k = 0; k < out.size(); ++k)
      if (out[k].type == kRec3DPoint && out[k].x == 0 && out[k].y == 0) atTab = k;
    ASSERT_GT(atTab, 0u) << "the tab's end stays raised";
    ASSERT_LT(atTab + 2, out.size());
    EXPECT_EQ(out[atTab + 1].type, kRecLinePoint) << "down at the start";
    EXPECT_EQ(+(out[atTab + 1].x), 0.0f);
    EXPECT_EQ(+(out[atTab + 2].x), 20.0f) << "then at depth to F";
    EXPECT_EQ(out[atTab + 2].type, kRecLinePoint);
  }
}

// Picks at the tab's ends attach beside the tab, where the path is cut at
// depth; a pick inside its stretch is refused with 7403 and builds nothing.
// A ramp (kind 3, 6.9 mm back along the contour) from the tab's end would
// run down through the tab: refused with 7800.
TEST_F(LeadMoves, APickAtATabsEndAttachesBesideIt) {
  const TRecords contour = TabbedRectangle();
  const struct {
    int32_t i;
    double px, py;
    int16_t message, rampMessage;
  } cases[] = {
      {6, 0, 0, 0, 7800},       // the tab's end, on its raised segment: beside it at the start
      {6, -1, 4, 0, 0},         // the tab's start, on its raised segment: beside it, where the step up is
      {6, 0, 2, 7403, 7403},    // inside the stretch
      {6, 0.5, 0.5, 7403, 7403},
      {1, 0, 0, 0, 7800},       // the start, on the first segment
      {4, 0, 4, 0, 0},          // the tab's start, reached at depth
  };
  for (int16_t kind : {2, 3}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(kind) + ": " + std::to_string(c.px) + " " + std::to_string(c.py));
      TRecords worked{Rec(kRecLinePoint, 1, 1)};
      double fx = -1, fy = -1;
      const int16_t message = kind == 3 ? c.rampMessage : c.message;
      EXPECT_EQ(BuildLeadOnContour(contour, c.i, c.px, c.py, Tool(), Settings(kind, 1), worked, fx, fy), message);
      if (message != 0) {
        EXPECT_TRUE(worked.empty());
        continue;
      }
      ASSERT_FALSE(worked.empty());
      // The tab stands whole: its two raised points, and no slope into or out of it.
      size_t raised = 0;
      for (const TVectorRecord& r : worked) raised += r.type == kRec3DPoint && r.z == 1.0f && r.x == 0;
      EXPECT_EQ(raised, 2u);
      if (kind <= 2) {
        EXPECT_EQ(FirstSlope(worked, 2), "");
      }
      // The ramp's path ends at F at the tool's depth, beside the tab.
      if (kind == 3) {
        EXPECT_EQ(worked.back().type, kRecLinePoint);
        EXPECT_NEAR(worked.back().x, fx, 1e-4);
        EXPECT_NEAR(worked.back().y, fy, 1e-4);
      }
    }
  }
  // A segment without length.
  TRecords worked;
  double fx = 0, fy = 0;
  TRecords point = contour;
  point.insert(point.begin() + 1, Rec(kRecLinePoint, 0, 0));
  EXPECT_EQ(BuildLeadOnContour(point, 1, 3, 3, Tool(), Settings(1, 1), worked, fx, fy), 2856);
}

// A ramp lead runs back along the contour from F: where it would come down
// through the tab's stretch (the left side, (0, 4) to (0, 0) at z 1 of 2)
// below its top it is refused with 7800 and builds nothing.
TEST_F(LeadMoves, ARampDownThroughATabIsRefused) {
  const TRecords contour = TabbedRectangle();
  const struct {
    double fx;
    float angle;  // ramp length 2 x 2 tan(90 - angle): 6.9 at 30 degrees, 0.7 at 80
    int16_t message;
  } cases[] = {
      {20, 30, 0},     // the ramp ends at (13.1, 0), clear of the tab
      {3, 30, 7800},   // round the corner and up the left side, at z 1.1 at the corner
      {3, 80, 0},      // a steep ramp ends before the corner
      {0.5, 80, 0},    // round the corner, but above the tab's top there (z 0.6)
      {0.1, 80, 7800}, // at z 1.7 at the corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.angle));
    TLeadSettings s = Settings(3, 1);
    s.plungeAngle = c.angle;
    TRecords worked;
    double fx = 0, fy = 0;
    EXPECT_EQ(BuildLeadOnContour(contour, 1, c.fx, 0, Tool(), s, worked, fx, fy), c.message);
    EXPECT_EQ(worked.empty(), c.message != 0);
  }
}

// At the sharp corner (40, 0) of a thin triangle an arc lead attached
// 4.1 mm after it, on the inner side (2), swings across the first side at
// x 36.6-37.6 at the tool's depth (the arc 37.6, a single chord 36.6),
// its lead-out at x 33-34.3: with a tab's raised stretch there it would
// cut the tab and is refused with 7840; a tab clear of the crossings, or
// the arc on the outer side, keeps the lead.
TEST_F(LeadMoves, AnArcAcrossATabIsRefused) {
  const struct {
    float tabEnd;
    int16_t kind, side, message;
  } cases[] = {
      {39, 1, 2, 7840},    // the lead-in crosses the tab
      {39, 2, 2, 7840},    // with a lead-out as well
      {39, 1, 1, 0},       // the arc outside the triangle crosses nothing
      {35.8f, 2, 2, 7840}, // the lead-out crosses
      {35.8f, 1, 2, 0},    // no lead-out: the tab ends before the lead-in's crossing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tabEnd) + " kind " + std::to_string(c.kind) + " side " + std::to_string(c.side));
    const TRecords contour = {Rec(kRecContourStart, 0, 0),   Rec(kRecLinePoint, 30, 0),
                              Rec(kRec3DPoint, 30, 0, 1.0f), Rec(kRec3DPoint, c.tabEnd, 0, 1.0f),
                              Rec(kRecLinePoint, c.tabEnd, 0), Rec(kRecLinePoint, 40, 0),
                              Rec(kRecLinePoint, 0, 10),     Rec(kRecLinePoint, 0, 0)};
    TRecords worked{Rec(kRecLinePoint, 1, 1)};
    double fx = 0, fy = 0;
    EXPECT_EQ(BuildLeadOnContour(contour, 6, 36, 1, Tool(), Settings(c.kind, c.side), worked, fx, fy), c.message);
    EXPECT_EQ(worked.empty(), c.message != 0);
    EXPECT_NEAR(fx, 36, 1e-3);
    EXPECT_NEAR(fy, 1, 1e-3);
  }
}

TEST_F(LeadMoves, RampsDescendAlongTheContourToTheAttachPoint) {
  for (int16_t kind : {3, 4}) {
    TLeadSettings s = Settings(kind, 1);
    s.plungeAngle = 45;  // ramp length = depth
    TRecords out;
    BuildRampLead(Rectangle(40, 30), 1, 20, 0, Tool(), s, out);
    ASSERT_GT(out.size(), 5u);
    EXPECT_EQ(out.front().type, kRecContourStart);
    EXPECT_NEAR(+(out.front().z), 0.0f, 1e-6) << "the ramp starts at the surface";
    size_t atDepth = 0;
    while (atDepth < out.size() && !(out[atDepth].type == kRec3DPoint && out[atDepth].z == 2.0f)) ++atDepth;
    ASSERT_LT(atDepth, out.size());
    EXPECT_EQ(+(out[atDepth].x), 20.0f);
    EXPECT_EQ(+(out[atDepth].y), 0.0f) << "the ramp reaches the depth at F";
    for (size_t i = 1; i <= atDepth; ++i) EXPECT_GE(+(out[i].z), +(out[i - 1].z)) << "only downwards, kind " << kind;
    if (kind == 3) {
      for (size_t i = 0; i <= atDepth; ++i) EXPECT_EQ(+(out[i].y), 0.0f) << "along the contour";
    } else {
      EXPECT_LT(+(out.front().y), 0.0f) << "side 1 fans out to the right";
    }
    EXPECT_EQ(+(out.back().x), 20.0f);
  }
}

TEST_F(LeadMoves, NoExitFeedRecordsWithoutAnExitStretch) {
  const struct {
    float percent, exit;
    size_t records;
  } cases[] = {{50, 0, 0}, {100, 10, 0}, {50, 10, 2}};
  for (const auto& c : cases) {
    TLeadSettings s = Settings(2, 1);
    s.feedPercent = c.percent;
    s.exitDistance = c.exit;
    TRecords arc, ramp;
    BuildTangentialArcLead(Rectangle(40, 30), 1, 20, 0, Tool(), s, arc);
    s.kind = 3;
    BuildRampLead(Rectangle(40, 30), 1, 20, 0, Tool(), s, ramp);
    EXPECT_EQ(CountType(arc, kRecToolFeed), c.records) << c.percent << " " << c.exit;
    EXPECT_EQ(CountType(ramp, kRecToolFeed), c.records) << c.percent << " " << c.exit;
    if (c.records == 2) {
      EXPECT_EQ(arc.back().type, kRecToolFeed);
      EXPECT_FLOAT_EQ(+(arc.back().x), 10) << "the full feed again after the path";
    }
  }
}

TEST_F(LeadMoves, UnusableToolsAreToldWithTheirReason) {
  const struct {
    TToolRecord tool;
    int16_t kind;
    int16_t message;
  } cases[] = {
      {Tool(0.05f), 1, 1032},
      {Tool(1, 0.005f), 3, 978},
      {Tool(1, 2, 0), 2, 1034},
  };
  for (const auto& c : cases) {
    const int before = Boxes(TranscriptLines(), GetMessageLine(c.message));
    const int heads = Boxes(TranscriptLines(), GetMessageLine(4960));
    EXPECT_FALSE(CheckLeadTool(c.tool, c.kind));
    const std::vector<std::string> lines = TranscriptLines();
    EXPECT_EQ(Boxes(lines, GetMessageLine(c.message)) - before, 1) << c.message;
    EXPECT_EQ(Boxes(lines, GetMessageLine(4960)) - heads, 1) << c.message;
  }
  EXPECT_TRUE(CheckLeadTool(Tool(0.05f), 3)) << "the ramps need no tip radius";
}

// The contour in the store: an open one is refused with 1641, a pick on a
// segment without length with 2856; nothing is built.
TEST_F(LeadMoves, OpenContoursAndPointSegmentsAreRefused) {
  TRecords open = Rectangle(40, 30);
  open.pop_back();
  TRecords pointSegment = Rectangle(40, 30);
  pointSegment.insert(pointSegment.begin() + 1, Rec(kRecLinePoint, 0, 0));
  const struct {
    TRecords contour;
    TPointRecord pick;
    int16_t message;
  } cases[] = {{open, {10, 20, 0}, 1641}, {pointSegment, {10, -1, -1}, 2856}};
  for (const auto& c : cases) {
    const int before = Boxes(TranscriptLines(), GetMessageLine(c.message));
    WriteVectors(kVectorStoreName, c.contour);
    TRecords worked{Rec(kRecLinePoint, 1, 1)};
    EXPECT_FALSE(WorkLeadContour(c.pick, Tool(), Settings(2, 1), worked)) << c.message;
    EXPECT_TRUE(worked.empty());
    EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(c.message)) - before, 1) << c.message;
  }
  WriteVectors(kVectorStoreName, Rectangle(40, 30));
  TRecords worked;
  EXPECT_TRUE(WorkLeadContour(TPointRecord{10, 20, 1}, Tool(), Settings(2, 1), worked));
  EXPECT_FALSE(worked.empty());
}

// A plate of 60 x 40 with a hole of 20 x 20, both drawn counter-clockwise:
// the part is the plate outside the hole. A lead must stay on the waste
// side: outside the plate, inside the hole. On the side that would put it
// into the part it is refused with a box that names the side; the layer
// round the contour decides which outline is a hole, copies of an outline
// (depth passes) counting once.
TEST_F(LeadMoves, ALeadIntoThePartIsRefusedNamingItsSide) {
  auto shifted = [](TRecords r, float x, float y, float z) {
    for (TVectorRecord& v : r) {
      v.x += x;
      v.y += y;
      if (z != 0 && v.type == kRecLinePoint) v.type = kRec3DPoint, v.z = z;
    }
    return r;
  };
  const TRecords plate = Rectangle(60, 40), hole = shifted(Rectangle(20, 20), 20, 10, 0);
  TRecords passes;
  for (float z : {0.5f, 1.0f, 1.5f}) {
    const TRecords pass = shifted(plate, 0, 0, z);
    passes.insert(passes.end(), pass.begin(), pass.end());
  }
  const struct {
    const char* name;
    TRecords picked;
    TRecords rest;
    TPointRecord pick;
    int16_t side;
    bool refused;
  } cases[] = {
      {"hole, from the right", hole, plate, {kRecLinePoint, 40, 20}, 1, true},
      {"hole, from the left", hole, plate, {kRecLinePoint, 40, 20}, 2, false},
      {"plate, from the right", plate, hole, {kRecLinePoint, 60, 20}, 1, false},
      {"plate, from the left", plate, hole, {kRecLinePoint, 60, 20}, 2, true},
      {"hole in a plate cut in passes", hole, passes, {kRecLinePoint, 40, 20}, 1, true},
      {"hole in a plate cut in passes, left", hole, passes, {kRecLinePoint, 40, 20}, 2, false},
  };
  for (const auto& c : cases) {
    const std::string side = GetMessageLine(c.side == 1 ? 2561 : 2560);
    const int before = Boxes(TranscriptLines(), GetMessageLine(4731));
    const int named = Boxes(TranscriptLines(), side);
    WriteLayer(c.rest);
    WriteVectors(kVectorStoreName, c.picked);
    TRecords worked;
    EXPECT_EQ(WorkLeadContour(c.pick, Tool(), Settings(2, c.side), worked), !c.refused) << c.name;
    EXPECT_EQ(Boxes(TranscriptLines(), GetMessageLine(4731)) - before, c.refused ? 1 : 0) << c.name;
    EXPECT_EQ(Boxes(TranscriptLines(), side) - named, c.refused ? 1 : 0) << c.name;
    if (c.refused) {
      EXPECT_TRUE(worked.empty()) << c.name;
      continue;
    }
    // Every point of the path lies on the waste side or on the contour,
    // the lead's well off it.
    int offContour = 0;
    for (const TVectorRecord& r : worked) {
      if (r.type != kRecContourStart && r.type != kRecLinePoint) continue;
      const bool inPlate = r.x > 1e-3 && r.x < 60 - 1e-3 && r.y > 1e-3 && r.y < 40 - 1e-3;
      const bool inHole = r.x > 20 - 1e-3 && r.x < 40 + 1e-3 && r.y > 10 - 1e-3 && r.y < 30 + 1e-3;
      EXPECT_FALSE(inPlate && !inHole) << c.name << ": " << +(r.x) << " " << +(r.y);
      const bool deepInHole = r.x > 21 && r.x < 39 && r.y > 11 && r.y < 29;
      offContour += deepInHole || r.x < -1 || r.x > 61 || r.y < -1 || r.y > 41;
    }
    EXPECT_GE(offContour, 2) << c.name;
  }
}

TEST_F(LeadMoves, SettingsKeepTheirTwoBlocks) {
  TLeadSettings s;
  LoadLeadSettings(s);
  EXPECT_EQ(s.kind, 1);
  EXPECT_FLOAT_EQ(s.arcAngle, 90);
  EXPECT_FLOAT_EQ(s.radiusFactor, 2);
  EXPECT_FLOAT_EQ(s.feedPercent, 100);
  s.kind = 4, s.side = 2, s.exitDistance = 7, s.feedPercent = 40;
  StoreLeadSettings(s);
  TLeadSettings back;
  LoadLeadSettings(back);
  EXPECT_EQ(back.kind, 4);
  EXPECT_EQ(back.side, 2);
  EXPECT_FLOAT_EQ(back.exitDistance, 7);
  EXPECT_FLOAT_EQ(back.feedPercent, 40);
}

}  // namespace

}  // namespace lead_moves_test
