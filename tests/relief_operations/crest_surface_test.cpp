// The surface rising to a crest curve: its property line (the name word
// always ".PLI", a stored cell step of 0 read as 1), the crest as it is kept
// (line points made 3D points of factor 1, the first repeated) and read
// (a start takes the z after it), heights on a rectangle against numpy for
// the distance modes 1 and 2, a crest whose factor falls to 0 and a lower
// limit (check_crest.py, one run for the table), the crest and edge cells,
// distance mode 3 kept finite, the cell step of 5, and a replay from the
// stored object equal to the computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "model/vector_store.h"
#include "support/property_line.h"
#include "view/view_transform.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/crest_surface.h"
#include "relief/operations/nearest_segments.h"
#include "relief/operations/operation_dispatch.h"
#include "distance_shapes_test_support.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"

namespace crest_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

using namespace replaytest::scanrect;

// The crest: a line along the middle, (12, 15) to (28, 15).
const TRecs kCrestLine = {Rec(kRec3DPoint, 12, 15, 1), Rec(kRec3DPoint, 28, 15, 1)};

// The shared starting point of the tests: a kind 1 profile without flat run, written with kRelCopy
// at every cell. Lower limit, reserved value and name word keep the defaults of
// TCrestSurfaceParams, so a test that needs others sets them on the returned copy.
TCrestSurfaceParams Chamfer(float p, uint8_t distanceMode) {
  TCrestSurfaceParams params;
  params.kind = 1;
  params.profileHeight = p;
  params.flatRun = 0;
  params.distanceMode = distanceMode;
  params.mode = kRelCopy;
  params.cellStep = 1;
  return params;
}

class CrestSurface : public replaytest::ScanRectWindow {
 protected:
  // ComputeCrestSurfaceRelief takes no crest argument: it finds the crest in kCrestCurveFile, so
  // the file has to be written before the call. The start on a fresh rectangle comes first, so
  // that a second Compute in one test does not build on the relief of the first.
  void Compute(const TCrestSurfaceParams& p, const TRecs& crest = kCrestLine) {
    StartAgainOnTheRect();
    PutRecords(kCrestCurveFile, crest);
    ComputeCrestSurfaceRelief(p, false);
  }
};

TEST_F(CrestSurface, PropertyLineWritesTheNameWordAndReadsAZeroCellStepAsOne) {
  PutRecords(kVectorStoreName, kRect);
  // The values differ from the reader's defaults checked at the end (height 1, kind 2, mode 4,
  // cell step 1), so a field that is not read back shows up.
  TCrestSurfaceParams p = Chamfer(2.5f, 3);
  p.flatRun = 1.25f;
  p.reserved = 7;
  p.lowerLimit = 0.5f;
  p.mode = 5;
  p.cellStep = 4;
  p.nameWord = "X.PLI";
  ASSERT_TRUE(WriteCrestSurfaceParams(kVectorStoreName, p));
  // The order of the words is height, flat run, reserved, lower limit, kind, distance mode, mode,
  // name word, cell step. The name word set to X.PLI above must not reach the line.
  EXPECT_EQ(LineOf(1), "SURFA3 2.5 1.25 7 0.5 1 3 5 \".PLI\" 4");
  TCrestSurfaceParams back;
  ReadCrestSurfaceParams(1, back);
  EXPECT_EQ(back.profileHeight, 2.5f);
  EXPECT_EQ(back.flatRun, 1.25f);
  EXPECT_EQ(back.reserved, 7.0f) << "written back as read";
  EXPECT_EQ(back.lowerLimit, 0.5f);
  EXPECT_EQ(back.kind, 1);
  EXPECT_EQ(back.distanceMode, 3);
  EXPECT_EQ(back.mode, 5);
  EXPECT_EQ(back.cellStep, 4);
  const struct {
    const char* line;
    // The cell step is the last word of the line: 0 and a missing word both have to come back as
    // 1, while 5 is taken as it stands.
    uint8_t cellStep;
  } steps[] = {{"SURFA3 1 0 0 0 2 2 4 \".PLI\" 0", 1}, {"SURFA3 1 0 0 0 2 2 4 \".PLI\"", 1},
               {"SURFA3 1 0 0 0 2 2 4 \".PLI\" 5", 5}};
  for (const auto& c : steps) {
    const TCrestSurfaceParams q = torvtest::ReadObjectLine<TCrestSurfaceParams>(c.line, ReadCrestSurfaceParams);
    EXPECT_EQ(q.cellStep, c.cellStep) << c.line;
    // The distance mode stands before the name word, so it must be read correctly even where the
    // line ends without a cell step.
    EXPECT_EQ(q.distanceMode, 2) << c.line;
  }
  // No line is stored for number 9, so the reader has to fill in its defaults by itself.
  TCrestSurfaceParams none;
  ReadCrestSurfaceParams(9, none);
  EXPECT_EQ(none.profileHeight, 1.0f);
  EXPECT_EQ(none.kind, 2);
  EXPECT_EQ(none.mode, 4);
  EXPECT_EQ(none.cellStep, 1);
}

TEST_F(CrestSurface, TheCrestIsKeptAs3DPointsAndReadWithItsFactors) {
  // Five records go in and six come out. The first gives kept[0] and kept[1], and from there
  // marked[k] is kept[k + 1]: the start at (7, 8), marked[3], is checked as kept[4].
  const TRecs marked = {Rec(kRecContourStart, 1, 2, -10000), Rec(kRecLinePoint, 3, 4, 0), Rec(kRec3DPoint, 5, 6, 0.5f),
                        Rec(kRecContourStart, 7, 8, -10000), Rec(kRecLinePoint, 9, 9, 0)};
  const TRecs kept = MakeCrestCurve(marked);
  ASSERT_EQ(kept.size(), 6u);
  EXPECT_EQ(kept[0].type, kRecContourStart) << "the first unchanged";
  EXPECT_EQ(kept[1].type, kRec3DPoint) << "the first repeated as a 3D point";
  EXPECT_EQ(kept[1].x, 1.0f);
  EXPECT_EQ(kept[1].z, 1.0f);
  EXPECT_EQ(kept[2].z, 1.0f) << "a line point: factor 1";
  EXPECT_EQ(kept[3].z, 0.5f) << "a 3D point keeps its z";
  EXPECT_EQ(kept[4].type, kRec3DPoint) << "a later start becomes a 3D point";
  EXPECT_TRUE(MakeCrestCurve({}).empty());
  // The -10000 of the starts and the 7 of the line point are no factors and must not come through
  // as such. Only the 0.25 of the 3D point may, and the start before it takes the same value.
  PutRecords(kCrestCurveFile, {Rec(kRecContourStart, 0, 0, -10000), Rec(kRec3DPoint, 1, 0, 0.25f),
                               Rec(kRecContourStart, 2, 0, -10000), Rec(kRecLinePoint, 3, 0, 7)});
  const TRecs read = ReadCrestCurve(kCrestCurveFile);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].z, 0.25f) << "a start takes the z after it";
  EXPECT_EQ(read[2].z, 1.0f) << "a start before a line point: 1";
  EXPECT_EQ(read[3].z, 1.0f) << "a line point: 1";
}

TEST_F(CrestSurface, HeightsOnARectangleMatchNumpy) {
  // The factor runs evenly along a segment, so halfway along this crest, at x 20, it is 0.5.
  const TRecs falling = {Rec(kRec3DPoint, 12, 15, 1), Rec(kRec3DPoint, 28, 15, 0)};
  const TRecs bent = {Rec(kRec3DPoint, 10, 10, 1), Rec(kRec3DPoint, 20, 20, 1), Rec(kRec3DPoint, 30, 12, 1)};
  const struct {
    uint8_t distanceMode;
    float p, lower;
    const TRecs* crest;
    const char* why;
  } cases[] = {
      {2, 2, 0, &kCrestLine, "mode 2: rising by dEdge / (dEdge + dCrest) to 2 at the crest"},
      {1, 2, 0, &kCrestLine, "mode 1: along the line through the crest point"},
      {2, 1.5f, 0, &falling, "a crest whose factor falls from 1 to 0"},
      {1, 3, 0.25f, &bent, "a bent crest with a lower limit"},
  };
  // The arguments of all cases are gathered here and the Python checker is started once, after the
  // loop.
  std::vector<std::string> args;
  int i = 0;
  for (const auto& c : cases) {
    TCrestSurfaceParams p = Chamfer(c.p, c.distanceMode);
    p.lowerLimit = c.lower;
    Compute(p, *c.crest);
    ASSERT_EQ(ErrorCode, 0) << c.why;
    // The next case overwrites kCrestCurveFile, but the checker reads the crests only after the
    // loop. Each case therefore leaves its own copy, CREST0.TMP to CREST3.TMP.
    const std::string crest = "CREST" + std::to_string(i) + ".TMP";
    PutRecords(crest, *c.crest);
    AddRectCheck(args, i, {HostOf(crest), std::to_string(int(c.distanceMode)), std::to_string(c.p),
                           std::to_string(c.lower)});
    ++i;
  }
  EXPECT_TRUE(replaytest::CheckerPasses("check_crest.py", args));
}

TEST_F(CrestSurface, CrestAndEdgeCellsAndAFlatRun) {
  const struct {
    uint8_t kind, distanceMode;
    float p, q;
    int x, y;
    // Cell values are hundredths of a millimetre: a height of 2 gives 200 at the crest, 1.5 gives
    // 150.
    int16_t want;
    const char* why;
  } cases[] = {
      {1, 1, 2, 0, 20, 15, 200, "on the crest, mode 1: d1 = d2, the end height"},
      {1, 2, 2, 0, 20, 15, 200, "on the crest, mode 2"},
      {2, 1, 1.5f, 2, 16, 15, 150, "a cove with a flat run: P at the crest"},
      {1, 2, 2, 0, 20, 4, 0, "on the lower edge: the start height"},
      {5, 2, 2, 0, 4, 15, 0, "a cubic on the left edge"},
  };
  for (const auto& c : cases) {
    TCrestSurfaceParams p = Chamfer(c.p, c.distanceMode);
    p.kind = c.kind;
    p.flatRun = c.q;
    Compute(p);
    ASSERT_EQ(ErrorCode, 0) << c.why;
    // Two units, 0.02 mm, are allowed for rounding.
    EXPECT_NEAR(CellAt(c.x, c.y), c.want, 2) << c.why;
  }
}

TEST_F(CrestSurface, DistanceModeThreeStaysFiniteAndWithinTheProfile) {
  Compute(Chamfer(2, 3));
  ASSERT_EQ(ErrorCode, 0);
  // Mode 3 is held only to its bounds here: 0 is the start height and 200 the profile height of 2
  // mm. The loops run over the whole grid, so cells outside the rectangle have to stay within them
  // too.
  for (int y = 0; y < replaytest::kRows; ++y)
    for (int x = 0; x < replaytest::kCols; ++x) {
      EXPECT_GE(CellAt(x, y), 0) << x << " " << y;
      EXPECT_LE(CellAt(x, y), 200) << x << " " << y;
    }
}

TEST_F(CrestSurface, CellStepFiveComputesEveryFifthColumnAndFillsTheGaps) {
  Compute(Chamfer(2, 2));
  // The relief with every column computed is the reference. It has to be read before the second
  // Compute, which writes to the same file.
  const std::string full = Get("RELAR0.TMR");
  TCrestSurfaceParams p = Chamfer(2, 2);
  p.cellStep = 5;
  Compute(p);
  ASSERT_EQ(ErrorCode, 0);
  const std::string stepped = Get("RELAR0.TMR");
  replaytest::ExpectStepColumnsComputedAndGapsFilled(stepped, full, 5);
}

TEST_F(CrestSurface, ReplayFromTheStoredObjectEqualsTheComputation) {
  TCrestSurfaceParams p = Chamfer(2, 2);
  Compute(p);
  // Read now, because the replay writes its result to the same relief file.
  const std::string computed = Get("RELAR0.TMR");
  // The property line has to say the same as Chamfer(2, 2): height 2, no flat run, kind 1,
  // distance mode 2, cell step 1. If Chamfer changes, this line must follow, or the comparison
  // below fails.
  ASSERT_TRUE(StoreOperationForReplay(
      kRect, kCrestCurveFile, [&] { PutRecords(kCrestCurveFile, kCrestLine); },
      "SURFA3 2 0 0 0 1 2 0 \".PLI\" 1", before_));
  // Only the object number is passed, so the parameters and the crest both have to come from what
  // was stored.
  ReplayCrestSurfaceOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), computed) << "the replay splits the crest off and computes the same";
}


TEST_F(CrestSurface, NewOperationThroughBothSelectionsAndItsReplay) {
  // The crest line lies inside the rectangle, in the drawing selection beside it.
  const TRecs line = {Rec(kRecContourStart, 12, 15, -10000), Rec(kRecLinePoint, 28, 15)};
  // Both shapes lie in one selection, and the clicks alone decide which is the contour and which
  // the crest.
  PutRecords(kScratchStoreName, replaytest::Join({kRect, line}));
  TCrestSurfaceDialog d;
  // The first click takes the rectangle at its left edge and the second the line at its middle. Of
  // the three dialog rows, the first two change a value and the last accepts the dialog.
  Script(ClickWorld(kX0, 10) + ClickWorld(20, 15) + ClickKindRow(CrestSurfaceKind, CrestSurfaceSteps, kCrestRowKind, d) +
         ClickKindRow(CrestSurfaceKind, CrestSurfaceSteps, kCrestRowCellStep, d) +
         ClickKindRow(CrestSurfaceKind, CrestSurfaceSteps, kCrestModeRows + 7, d));
  GenerateCrestSurfaceRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  // The kind cycles 2 -> 4; the cell step 3 -> 4.
  EXPECT_EQ(LineOf(1), "SURFA3 1 0 0 0 4 2 4 \".PLI\" 4");
  const TRecs list = Records(replaytest::kListName);
  // The crest's two records become three in the list: one that carries the mark, then the first
  // point again and the end point, both as 3D points.
  ASSERT_EQ(list.size(), kRect.size() + 3) << "the contours, the marker and the crest as 3D points";
  EXPECT_EQ(list[kRect.size()].z, kSecondPartMarkZ);
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);
  // The dialog's height of 1 gives 100 at the crest, and this cell lies 1 mm beside it.
  EXPECT_GT(CellAt(20, 14), 90) << "near the crest";
  ExpectReplayRemakes(before_, made);
  EXPECT_EQ(Records(replaytest::kListName).size(), list.size()) << "the list unchanged";
}

// A crest marked with an arc (a line from (12, 15) to (16, 15), then a half
// circle about (22, 15) over its top at y 21) is kept as 3D points along
// the arc, not as the arc record's radius and angles.
TEST_F(CrestSurface, ACrestWithAnArcIsKeptAlongTheArc) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  // The arc record holds radius 6, start angle pi and a sweep of -pi. From (16, 15) this puts the
  // centre at (22, 15), passes (22, 21) at angle pi / 2 and ends at (28, 15) at angle 0.
  const TRecs crest = {Rec(kRecContourStart, 12, 15, -10000), Rec(kRecLinePoint, 16, 15),
                       Rec(kRecArc, 6, float(M_PI), -float(M_PI))};
  PutRecords(kScratchStoreName, replaytest::Join({kRect, crest}));
  TCrestSurfaceDialog d;
  Script(ClickWorld(kX0, 10) + ClickWorld(14, 15) +
         ClickKindRow(CrestSurfaceKind, CrestSurfaceSteps, kCrestModeRows + 7, d));
  GenerateCrestSurfaceRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  const TRecs list = Records(replaytest::kListName);
  ASSERT_GT(list.size(), kRect.size() + 12) << "the contours, the marker and the crest along the arc";
  EXPECT_EQ(list[kRect.size()].z, kSecondPartMarkZ);
  double top = 0;
  for (size_t i = kRect.size() + 1; i < list.size(); ++i) {
    const TVectorRecord& r = list[i];
    EXPECT_EQ(r.type, kRec3DPoint) << i;
    const bool onLine = r.x <= 16.001f && std::fabs(r.y - 15) < 1e-4;
    // A point has to lie on the straight part or 6 mm from the arc's centre. The arc record taken
    // as a point, (6, 3.14), fails both: it is almost 12 mm below the line and about 20 mm from
    // the centre.
    EXPECT_TRUE(onLine || std::fabs(std::hypot(r.x - 22.0, r.y - 15.0) - 6) < 0.01) << i << " " << r.x << " " << r.y;
    top = std::max(top, double(r.y));
  }
  // For this a sampled point has to fall within about 0.058 radians of the top, since 6 *
  // cos(0.058) is 5.99.
  EXPECT_NEAR(top, 21, 0.01);
  EXPECT_NEAR(list.back().x, 28, 0.01);
  // The upper cell is 1 mm below the arc's top and the lower one 4 mm. Had the arc been replaced
  // by its chord at y 15, the lower cell would be the nearer one and the comparison would turn
  // round.
  EXPECT_GT(CellAt(22, 20), CellAt(22, 17)) << "the relief rises towards the arc";
}

TEST_F(CrestSurface, CancellingEitherStepPutsTheSelectionsBackAndStoresNothing) {
  const TRecs line = {Rec(kRecContourStart, 12, 15, -10000), Rec(kRecLinePoint, 28, 15)};
  const TRecs parked = replaytest::Join({kRect, line});
  TCrestSurfaceDialog d;
  int16_t sx = 0, sy = 0;
  WorldToScreen(20, 15, sx, sy);
  // The script's click takes screen pixels, so the world point is converted first. The right
  // button ends the marking of the crest without a choice.
  const std::string rightClick = "click " + std::to_string(sx) + " " + std::to_string(sy) + " right\n";
  const struct {
    std::string script;
    // Leaving the first step gives back the records as parked. In the second step the crest has
    // already been converted, so its two records come back as three.
    size_t parkedAfter;
    const char* why;
  } cases[] = {
      {ClickWorld(kX0, 10) + rightClick, parked.size(), "nothing marked as the crest"},
      {ClickWorld(kX0, 10) + ClickWorld(20, 15) + "key Esc\n", parked.size() + 1,
       "the dialog left with Esc: the crest back as kept (its first point repeated)"},
  };
  for (const auto& c : cases) {
    // Selection, operation list and script are set anew for each case, because the run before has
    // changed them.
    PutRecords(kScratchStoreName, parked);
    Put(replaytest::kListName, "");
    Script(c.script);
    GenerateCrestSurfaceRelief(1);
    EXPECT_EQ(MessageBoxes(), 0) << c.why << Transcript();
    EXPECT_EQ(Get(replaytest::kListName), "") << c.why;
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << c.why;
    EXPECT_EQ(Records(kScratchStoreName).size(), c.parkedAfter) << c.why;
    // The error word is global and would otherwise carry over into the next case.
    ErrorCode = 0;
  }
}


TEST_F(CrestSurface, TheIndexedSearchMeasuresAsTheWalkOverEveryRecord) {
  // A star with a square island (so edge points hide behind corners and the
  // island) and a crest in two parts with factors.
  const TRecs contours = replaytest::StarWithIsland();
  const TRecs crest = {Rec(kRecContourStart, 12, 14, 0.5f), Rec(kRec3DPoint, 12, 14, 0.5f),
                       Rec(kRec3DPoint, 18, 17, 1),         Rec(kRec3DPoint, 20, 10, 0.25f),
                       Rec(kRecContourStart, 26, 20, 2),    Rec(kRec3DPoint, 30, 18, 0.75f)};
  // The fixed seed makes a failing point come up again on the next run.
  std::mt19937 random(139);
  std::uniform_real_distribution<double> x(2, 38), y(0, 30);
  int compared = 0;
  for (int n = 0; n < 300; ++n) {
    const double qx = x(random), qy = y(random);
    for (const uint8_t mode : {1, 2, 3}) {
      const TCrestDistances walked = MeasureCrestCell(contours, crest, mode, 0.5, qx, qy, false);
      const TCrestDistances indexed = MeasureCrestCell(contours, crest, mode, 0.5, qx, qy, true);
      // Compared for equality, not within a tolerance: the index may only skip records that cannot
      // be nearest, so the same record must win and give the same bits.
      EXPECT_EQ(indexed.d1, walked.d1) << int(mode) << " at " << qx << " " << qy;
      EXPECT_EQ(indexed.d2, walked.d2) << int(mode) << " at " << qx << " " << qy;
      EXPECT_EQ(indexed.factor, walked.factor) << int(mode) << " at " << qx << " " << qy;
      ++compared;
    }
  }
  // 300 points times 3 modes.
  EXPECT_EQ(compared, 900);
  // Cells asked one after another through one set of grids, along rows
  // and with jumps (each search starts near the level of the one before).
  std::vector<std::pair<double, double>> walk;
  // 10 rows of 80 cells, followed by 100 random jumps, 900 cells in all.
  for (double qy = 0.25; qy < 30; qy += 3.1)
    for (double qx = 2.1; qx < 38; qx += 0.45) walk.push_back({qx, qy});
  for (int n = 0; n < 100; ++n) walk.push_back({x(random), y(random)});
  for (const uint8_t mode : {1, 2, 3}) {
    // The indexed search answers all cells in one call and so carries its state from cell to cell.
    // Below, each is set against a walk that starts afresh, so a result that depends on the cell
    // before shows up.
    const std::vector<TCrestDistances> together = MeasureCrestCells(contours, crest, mode, 0.5, walk, true);
    ASSERT_EQ(together.size(), walk.size());
    for (size_t i = 0; i < walk.size(); ++i) {
      const TCrestDistances alone = MeasureCrestCell(contours, crest, mode, 0.5, walk[i].first, walk[i].second, false);
      EXPECT_EQ(together[i].d1, alone.d1) << int(mode) << " at " << walk[i].first << " " << walk[i].second;
      EXPECT_EQ(together[i].d2, alone.d2) << int(mode) << " at " << walk[i].first << " " << walk[i].second;
      EXPECT_EQ(together[i].factor, alone.factor) << int(mode) << " at " << walk[i].first << " " << walk[i].second;
    }
  }
  // On the crest's second part: its factor, and d1 = d2 in mode 1.
  const TCrestDistances on = MeasureCrestCell(contours, crest, 1, 0.5, 28, 19, true);
  // (28, 19) is the middle of the segment from (26, 20) with factor 2 to (30, 18) with factor
  // 0.75, hence (2 + 0.75) / 2 = 1.375.
  EXPECT_NEAR(on.factor, 1.375, 1e-6);
  EXPECT_NEAR(on.d1, on.d2, 1e-9);
}


// The computation's road, distance mode 2's nearest crest and edge points
// deep inside from distance fields over the relief's cells, against the
// walk on the shapes (a circle, a letter with holes, thin strokes, a
// concave star and a U), cell by cell as a relief scan asks them: the
// distances within the field's tolerance, the crest's factor the nearest
// place's. Modes 1 and 3 measure as the walk, cell for cell.
TEST_F(CrestSurface, TheDistanceFieldRoadMeasuresAsTheWalkOnManyShapes) {
  std::mt19937 random(1715);
  TRecs crest;
  for (int k = 0; k < 40; ++k)
    crest.push_back(Rec(k == 0 ? kRecContourStart : kRec3DPoint, float(6 + 0.7 * k),
                        float(15 + 4 * std::sin(k * 0.4)), float(0.5 + 0.02 * k)));
  // A part of one point, without any segment. Its factor 2 lies well above the 0.5 to 1.28 of the
  // wave, so a cell given to the wrong part is plain to see.
  crest.push_back(Rec(kRecContourStart, 30, 8, 2));
  const double cell = 0.1;
  const TReliefHeader h = distanceshapes::ReliefOverShapes(cell);
  // The tolerance grows with the cell size, so it has to be taken from the same cell as the
  // header.
  const double tolerance = TNearestField::kFieldTolerance * cell;
  for (const distanceshapes::TShape& shape : distanceshapes::ShapesWithU(random))
    for (const uint8_t mode : {1, 2, 3}) {
      const std::vector<std::pair<double, double>> cells = distanceshapes::ReliefScanCells(h, mode == 2 ? 3 : 15);
      // Both calls get the same cells in the same order, so index i means the same cell in both
      // results.
      const std::vector<TCrestDistances> field = MeasureCrestReliefCells(shape.contours, crest, mode, h, cells);
      const std::vector<TCrestDistances> walked = MeasureCrestCells(shape.contours, crest, mode, cell, cells, false);
      ASSERT_EQ(field.size(), cells.size());
      ASSERT_EQ(walked.size(), cells.size());
      double worst = 0;
      int differing = 0;
      for (size_t i = 0; i < cells.size(); ++i) {
        const TCrestDistances &f = field[i], &w = walked[i];
        const bool same = f.d1 == w.d1 && f.d2 == w.d2 && f.factor == w.factor;
        differing += !same;
        worst = std::max({worst, std::fabs(f.d1 - w.d1), std::fabs(f.d2 - w.d2)});
        // Modes 1 and 3 must agree exactly, and the assertion ends the whole test at the first
        // cell that does not. The count printed below is therefore 0 for them.
        if (mode != 2) {
          ASSERT_TRUE(same) << shape.name << " mode " << int(mode) << " at " << cells[i].first << " " << cells[i].second;
          continue;
        }
        ASSERT_NEAR(f.d1, w.d1, tolerance) << shape.name << " at " << cells[i].first << " " << cells[i].second;
        ASSERT_NEAR(f.d2, w.d2, 2 * tolerance) << shape.name << " at " << cells[i].first << " " << cells[i].second;
        // The factor gets almost no room although the distances do: it follows the place on the
        // crest, so another place that is merely about as near would give a different factor.
        EXPECT_NEAR(f.factor, w.factor, 1e-12) << shape.name << " at " << cells[i].first << " " << cells[i].second;
      }
      std::printf("%s mode %d: %d of %zu differ, at most %.3g mm\n", shape.name, int(mode), differing, cells.size(),
                  worst);
    }
}

TEST_F(CrestSurface, CellsAskedRowByRowMeasureAsTheWalkOnManyShapes) {
  std::mt19937 random(1711);
  const std::vector<distanceshapes::TShape> shapes = distanceshapes::Shapes(random);
  // A wavy crest with factors, and a second part as a single point.
  TRecs crest;
  for (int k = 0; k < 40; ++k)
    crest.push_back(Rec(k == 0 ? kRecContourStart : kRec3DPoint, float(6 + 0.7 * k),
                        float(15 + 4 * std::sin(k * 0.4)), float(0.5 + 0.02 * k)));
  crest.push_back(Rec(kRecContourStart, 30, 8, 2));
  int compared = 0;
  for (const distanceshapes::TShape& shape : shapes)
    for (const double cell : {0.1, 0.37}) {
      const std::vector<std::pair<double, double>> cells = distanceshapes::RasterCells(cell, cell < 0.2 ? 9 : 2);
      for (const uint8_t mode : {1, 2, 3}) {
        const std::vector<TCrestDistances> scanned = MeasureCrestCells(shape.contours, crest, mode, cell, cells, true);
        const std::vector<TCrestDistances> walked = MeasureCrestCells(shape.contours, crest, mode, cell, cells, false);
        ASSERT_EQ(scanned.size(), cells.size());
        ASSERT_EQ(walked.size(), cells.size());
        // compared counts along with i, over all shapes, cell sizes and modes.
        for (size_t i = 0; i < cells.size(); ++i, ++compared)
          if (scanned[i].d1 != walked[i].d1 || scanned[i].d2 != walked[i].d2 ||
              scanned[i].factor != walked[i].factor) {
            // One report with both results, then out: a broken search would differ at thousands of
            // cells and bury the first.
            ADD_FAILURE() << shape.name << " cell " << cell << " mode " << int(mode) << " at " << cells[i].first << " "
                          << cells[i].second << ": " << scanned[i].d1 << " " << scanned[i].d2 << " "
                          << scanned[i].factor << " against " << walked[i].d1 << " " << walked[i].d2 << " "
                          << walked[i].factor;
            return;
          }
      }
    }
  // Keeps the test from passing on empty shape or cell lists, where the loops would compare
  // nothing.
  EXPECT_GT(compared, 50000);
}

}  // namespace

}  // namespace crest_surface_test
