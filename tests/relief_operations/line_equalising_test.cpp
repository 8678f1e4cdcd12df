// Line equalising: its property line (a stored cell step of 0 read as 1,
// the start marked as a line point, the end as one while it differs), the
// blend of the three transitions at the edge, the line and the middle,
// heights on a rectangle against numpy for a line, a level point and a
// line outside the contours (check_line_equalising.py, one run for the
// table), a line outside keeping every cell below the height, the cell
// step of 4, the indexed search against the walk over every segment, a
// replay from the stored object and a new operation through the dialog
// with its replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "model/vector_store.h"
#include "relief/operations/line_equalising.h"
#include "relief/operations/operation_dispatch.h"
#include "distance_shapes_test_support.h"
#include "replay_test_support.h"
#include "support/property_line.h"
#include "view/view_transform.h"

namespace line_equalising_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

using namespace replaytest::scanrect;

// The mode is kRelCopy, which the property line test below sees written as 0. Both ends are typed
// as line points even when they coincide, so a level point built here is told by its equal
// coordinates, whereas the reader gives such an end the type 0.
TLineEqualisingParams Level(float sx, float sy, float ex, float ey, float height, int16_t transition,
                            uint8_t cellStep = 1) {
  TLineEqualisingParams p;
  p.mode = kRelCopy;
  p.start = {kRecLinePoint, sx, sy};
  p.end = {kRecLinePoint, ex, ey};
  p.height = height;
  p.transition = transition;
  p.cellStep = cellStep;
  return p;
}

class LineEqualising : public replaytest::ScanRectWindow {
 protected:
  // Starting again on the rectangle first lets a test call this several times and compare the
  // results, since no run builds on the heights of the one before.
  void Compute(const TLineEqualisingParams& p) {
    StartAgainOnTheRect();
    ComputeLineEqualisingRelief(p, false);
  }
};

// The height row names the level's height in mm (DOS code page: 0x94 is
// the o with dots), followed by the value.
TEST_F(LineEqualising, TheHeightRowNamesTheLevelHeight) {
  TGeneratorRun run;
  TPopupList list;
  TLineEqualisingDialog d;
  d.params.height = 2.5f;
  BuildGeneratorPopup(LineEqualisingKind, LineEqualisingSteps, run, d, list);
  // Rows count from 1 and captions from 0, hence the minus 1. The letter after \x94 is no hex
  // digit, so the escape ends there; a letter from a to f in that place would be read as part of
  // it. The value is shown with three decimals, 2.5 as 2.500.
  EXPECT_EQ(list.captions[kLevelRowHeight - 1], "H\x94he (mm) 2.500");
}

TEST_F(LineEqualising, PropertyLineRoundTripAndReaderDefaults) {
  PutRecords(kVectorStoreName, kRect);
  const TLineEqualisingParams p = Level(10, 15.5f, 30, 15.5f, 2.25f, 2, 4);
  ASSERT_TRUE(WriteLineEqualisingParams(kVectorStoreName, p));
  // The order is mode, start x and y, end x and y, height, transition, cell step. The types of the
  // two ends are not stored, so the reader has to derive them from the coordinates, as the checks
  // below show.
  EXPECT_EQ(LineOf(1), "LINIEA 0 10 15.5 30 15.5 2.25 2 4");
  TLineEqualisingParams back;
  ReadLineEqualisingParams(1, back);
  EXPECT_EQ(back.mode, 0);
  EXPECT_EQ(back.start.x, 10.0f);
  EXPECT_EQ(back.end.x, 30.0f);
  EXPECT_EQ(back.start.type, kRecLinePoint) << "the start a line point";
  EXPECT_EQ(back.end.type, kRecLinePoint) << "the end differs from the start";
  EXPECT_EQ(back.height, 2.25f);
  EXPECT_EQ(back.transition, 2);
  EXPECT_EQ(back.cellStep, 4);
  // Out-of-range values are not treated alike: a transition of 7 comes back as 0, not as the
  // highest one, 2, while a cell step of 9 comes back as 5. In the short line the end reads as 0
  // 0, which differs from the start 1 2 and so is still a line point, and the missing cell step
  // goes from 0 to 1.
  const struct {
    const char* line;
    uint8_t cellStep;
    int16_t transition;
    uint8_t endType;
    const char* why;
  } cases[] = {
      {"LINIEA 4 1 2 3 4 1 1 0", 1, 1, kRecLinePoint, "a stored cell step of 0 reads 1"},
      {"LINIEA 4 5 5 5 5 1 0 3", 3, 0, 0, "a level point: the end's type 0"},
      {"LINIEA 4 1 2 3 4 1 7 9", 5, 0, kRecLinePoint, "values beyond their ranges held in them"},
      {"LINIEA 4 1 2", 1, 0, kRecLinePoint, "a short line: the missing values read 0"},
  };
  for (const auto& c : cases) {
    const TLineEqualisingParams q = torvtest::ReadObjectLine<TLineEqualisingParams>(c.line, ReadLineEqualisingParams);
    EXPECT_EQ(q.cellStep, c.cellStep) << c.why;
    EXPECT_EQ(q.transition, c.transition) << c.why;
    EXPECT_EQ(q.end.type, c.endType) << c.why;
  }
  // Object 9 has no line at all, which is a different case from a short line: mode and height take
  // the defaults 4 and 1 instead of 0.
  TLineEqualisingParams none;
  ReadLineEqualisingParams(9, none);
  EXPECT_EQ(none.mode, 4);
  EXPECT_EQ(none.height, 1.0f);
  EXPECT_EQ(none.transition, 0);
  EXPECT_EQ(none.cellStep, 1);
  EXPECT_EQ(none.start.x, 0.0f);
  EXPECT_EQ(none.end.type, 0) << "the zero line is a level point";
}

// The blend of the heights between edge and line: GuideCurveBlend (guide_curve_relief_test).
TEST(LineEqualisingBlend, TheDistanceToTheLevelLine) {
  // The point 13 4 lies 3 beyond the end 10 0 and 4 above it, which gives 5; -3 -4 gives 5 from
  // the start in the same way. The level point has no length, so there is no direction to find a
  // foot on, and the plain distance from 3 4 to 0 0 is expected.
  const TLineEqualisingParams line = Level(0, 0, 10, 0, 1, 0), point = Level(3, 4, 3, 4, 1, 0);
  EXPECT_DOUBLE_EQ(DistanceToLevelLine(line, 5, 2), 2) << "the foot on the line";
  EXPECT_DOUBLE_EQ(DistanceToLevelLine(line, 13, 4), 5) << "beyond the end: the nearer end";
  EXPECT_DOUBLE_EQ(DistanceToLevelLine(line, -3, -4), 5) << "before the start: the nearer end";
  EXPECT_DOUBLE_EQ(DistanceToLevelLine(point, 0, 0), 5) << "a level point";
}

TEST_F(LineEqualising, HeightsOnARectangleMatchNumpy) {
  const struct {
    float sx, sy, ex, ey, height;
    int16_t transition;
    const char* why;
  } cases[] = {
      {10, 15, 30, 15, 2, 0, "linear towards a line along the middle"},
      {10, 15, 30, 15, 2, 1, "parabolic"},
      {12, 8, 28, 22, 3, 2, "cubic towards a slanting line"},
      {20, 15, 20, 15, 2, 1, "a level point"},
      {40, 2, 50, 30, 2, 0, "a line outside the contours"},
  };
  std::vector<std::string> args;
  int i = 0;
  for (const auto& c : cases) {
    Compute(Level(c.sx, c.sy, c.ex, c.ey, c.height, c.transition));
    ASSERT_EQ(ErrorCode, 0) << c.why;
    // The relief file is made anew by the next Compute, so each case has to be handed over here,
    // before the loop goes on. The script itself runs once, after the loop.
    AddRectCheck(args, i++,
                 {std::to_string(c.sx), std::to_string(c.sy), std::to_string(c.ex), std::to_string(c.ey),
                  std::to_string(c.height), std::to_string(c.transition)});
  }
  EXPECT_TRUE(replaytest::CheckerPasses("check_line_equalising.py", args));
}

TEST_F(LineEqualising, ALineOutsideTheContoursKeepsEveryCellBelowTheHeight) {
  for (const int16_t transition : {0, 1, 2}) {
    Compute(Level(40, 2, 50, 30, 2, transition));
    ASSERT_EQ(ErrorCode, 0);
    const std::string relief = Get("RELAR0.TMR");
    // The upper bound alone would also hold for an empty relief, so the cells above 0 are counted
    // too. The loops visit 31 by 21 positions, 651 in all, and 551 of them are off the outer ring;
    // asking for more than 500 leaves room for heights of 0 along the edge.
    int inside = 0;
    for (int y = 5; y <= 25; ++y)
      for (int x = 5; x <= 35; ++x) {
        EXPECT_LT(CellOf(relief, x, y), 200) << transition << " at " << x << " " << y;
        inside += CellOf(relief, x, y) > 0;
      }
    EXPECT_GT(inside, 500) << transition;
  }
}

TEST_F(LineEqualising, CellStepFourComputesEveryFourthColumnAndFillsTheGaps) {
  Compute(Level(10, 15, 30, 15, 2, 1));
  // The full result is read before the second Compute replaces the file. It is the reference both
  // for the columns that step 4 computes and for judging the filled gaps.
  const std::string full = Get("RELAR0.TMR");
  Compute(Level(10, 15, 30, 15, 2, 1, 4));
  ASSERT_EQ(ErrorCode, 0);
  const std::string stepped = Get("RELAR0.TMR");
  replaytest::ExpectStepColumnsComputedAndGapsFilled(stepped, full, 4);
}

TEST_F(LineEqualising, TheIndexedSearchEvaluatesAsTheWalkOverEverySegment) {
  const TRecs contours = replaytest::StarWithIsland();
  // The fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 random(154);
  const std::vector<TPointRecord> points = replaytest::PointsOverStar(random, 300);
  int compared = 0;
  for (const int16_t transition : {0, 1, 2}) {
    const TLineEqualisingParams p = Level(14, 10, 26, 21, 3, transition);
    const std::vector<double> indexed = EvaluateLineEqualisingHeights(contours, p, 0.5, points, true);
    const std::vector<double> walked = EvaluateLineEqualisingHeights(contours, p, 0.5, points, false);
    ASSERT_EQ(indexed.size(), points.size());
    ASSERT_EQ(walked.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i, ++compared)
      EXPECT_EQ(indexed[i], walked[i]) << transition << " at " << points[i].x << " " << points[i].y;
  }
  // Three transitions times 300 points; the count shows that the loops did compare something.
  EXPECT_EQ(compared, 900);
}

// The computation's road, the nearest contour segment deep inside from a
// distance field over the relief's cells, against the walk on the shapes
// (a circle, a letter with holes, thin strokes, a concave star and a U),
// cell by cell as a relief scan asks them: every height within a
// thousandth of a Z unit of the walk's.
TEST_F(LineEqualising, TheDistanceFieldRoadMeasuresAsTheWalkOnManyShapes) {
  std::mt19937 random(1713);
  // The 0.1 here and the 0.1 passed to the walk below belong together; change both or neither.
  const TReliefHeader h = distanceshapes::ReliefOverShapes(0.1);
  const std::vector<TPointRecord> points = distanceshapes::ReliefScanPoints(h, 3);
  for (const distanceshapes::TShape& shape : distanceshapes::ShapesWithU(random))
    for (const int16_t transition : {0, 1, 2}) {
      const TLineEqualisingParams p = Level(10, 12, 30, 18, 2, transition);
      const std::vector<double> field = EvaluateLineEqualisingCells(shape.contours, p, h, points);
      const std::vector<double> walked = EvaluateLineEqualisingHeights(shape.contours, p, 0.1, points, false);
      // A fatal failure inside the helper would only leave the helper. The macro ends the test as
      // well, so one bad shape does not bring a flood of reports from the rest.
      ASSERT_NO_FATAL_FAILURE(distanceshapes::ExpectFieldAsWalk(field, walked, points, h.zUnit,
                                                                std::string(shape.name) + " transition " +
                                                                    std::to_string(transition)));
    }
}

TEST_F(LineEqualising, ReplayFromTheStoredObjectEqualsTheComputation) {
  Compute(Level(10, 15, 30, 15, 2, 2, 3));
  const std::string computed = Get("RELAR0.TMR");
  TRecs stored = kRect;
  // The start record's z carries the object number as -1000 minus the number, so -1001 ties these
  // contours to the line under #000001.
  stored[0].z = -1001;
  PutRecords(replaytest::kListName, stored);
  // These values repeat the Level call at the top of the test and must be kept in step with it, or
  // the two reliefs would differ for that reason alone.
  Put(kPropertyStoreName, "#000001\r\nLINIEA 0 10 15 30 15 2 2 3\r\n");
  // With the vector store emptied and the relief put back, the replay can get its contours only
  // from the list, through the copy of its first object.
  Put(kVectorStoreName, "");
  Put("RELAR0.TMR", before_);
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayLineEqualisingOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), computed);
}

TEST_F(LineEqualising, ACancelledStartKeepsTheLineAndTheRightButtonMakesALevelPoint) {
  TLineEqualisingDialog d;
  int16_t sx = 0, sy = 0;
  // The right click falls on 30 15, away from the start. The second case expects 12 14 twice, so
  // the place of the right click is not taken as the end.
  WorldToScreen(30, 15, sx, sy);
  const std::string rightClick = "move " + std::to_string(sx) + " " + std::to_string(sy) + "\nclick " +
                                 std::to_string(sx) + " " + std::to_string(sy) + " right\n";
  const std::string pick = ClickKindRow(LineEqualisingKind, LineEqualisingSteps, kLevelRowLine, d);
  const struct {
    std::string steps;
    const char* line;
    const char* why;
  } cases[] = {
      {pick + "text 10 15\nkey Enter\ntext 30 15\nkey Enter\n" + pick + "key Esc\n", "LINIEA 4 10 15 30 15 1 0 2",
       "the start cancelled: the line picked before stays"},
      {pick + "text 12 14\nkey Enter\n" + rightClick, "LINIEA 4 12 14 12 14 1 0 2",
       "the right button at the end: a level point at the start"},
  };
  for (const auto& c : cases) {
    // Each case needs the contours parked again and the list, the properties and the relief reset,
    // so that its operation gets number 1 and LineOf(1) reads its own line.
    PutRecords(kScratchStoreName, kRect);
    Put(replaytest::kListName, "");
    CreateEmptyPropertyStore();
    Put("RELAR0.TMR", before_);
    Script(ClickWorld(kX0, 10) + c.steps +
           ClickKindRow(LineEqualisingKind, LineEqualisingSteps, kLevelModeRows + 7, d));
    GenerateLineEqualisingRelief(1);
    EXPECT_EQ(ErrorCode, 0) << c.why;
    EXPECT_EQ(LineOf(1), c.line) << c.why;
    ErrorCode = 0;
  }
}

TEST_F(LineEqualising, NewOperationWithATypedLineAndHeightAndItsReplay) {
  PutRecords(kScratchStoreName, kRect);
  TLineEqualisingDialog d;
  // All the click positions are worked out from the unchanged defaults in d, though the script
  // alters the values on the way; this holds as long as new values do not move the rows. The
  // single click on the transition row takes it from 0 to 1.
  Script(ClickWorld(kX0, 10) + ClickKindRow(LineEqualisingKind, LineEqualisingSteps, kLevelRowLine, d) +
         "text 10 15\nkey Enter\ntext 30 15\nkey Enter\n" +
         ClickKindRow(LineEqualisingKind, LineEqualisingSteps, kLevelRowHeight, d) + "text 2\nkey Enter\n" +
         ClickKindRow(LineEqualisingKind, LineEqualisingSteps, kLevelRowTransition, d) +
         ClickKindRow(LineEqualisingKind, LineEqualisingSteps, kLevelModeRows + 7, d));
  GenerateLineEqualisingRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  // The last 2 is the cell step a new dialog starts with; the reader's default for an object
  // without a line is 1.
  EXPECT_EQ(LineOf(1), "LINIEA 4 10 15 30 15 2 1 2");
  const std::string made = Get("RELAR0.TMR");
  // Without this check a computation that changed nothing could still agree with a replay that
  // changed nothing.
  EXPECT_NE(made, before_);
  ExpectReplayRemakes(before_, made);
}

}  // namespace

}  // namespace line_equalising_test
