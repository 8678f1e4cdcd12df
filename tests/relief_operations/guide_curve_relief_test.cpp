// The relief along guide curves: its property line and reader defaults,
// the curve file (heights kept off the curve header marks, at most 1000
// curves), the blend of the three profiles, the control point catch, the
// scrolled height, heights on a rectangle against numpy for both curve
// choices and the lower limit (check_guide_curve.py, one run for the
// table), the cells on the curve and on the edge, the cell step of 5, the
// piece count held at 80, the indexed search against the walk over every
// segment, a replay from the stored object and a new operation through the
// dialog with its replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/guide_curve_relief.h"
#include "relief/operations/operation_dispatch.h"
#include "distance_shapes_test_support.h"
#include "replay_test_support.h"
#include "support/property_line.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace guide_curve_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

using namespace replaytest::scanrect;

// The four points go in order: start P0, inner points C1 and C2, end P3. Each gets the type
// kRec3DPoint, which must not stay 0, because the control point search skips a curve whose first
// type byte is 0.
TGuideCurve Curve(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                  float y3, float z3) {
  TGuideCurve c;
  c.p[0] = Rec(kRec3DPoint, x0, y0, z0);
  c.p[1] = Rec(kRec3DPoint, x1, y1, z1);
  c.p[2] = Rec(kRec3DPoint, x2, y2, z2);
  c.p[3] = Rec(kRec3DPoint, x3, y3, z3);
  return c;
}
// A straight curve from (x0, y) to (x3, y), control points at the thirds, all heights z.
TGuideCurve Straight(float x0, float x3, float y, float z) {
  // Straight(8, 32, 15, 5) puts its points at x = 8, 16, 24 and 32. The tool tests below click on
  // these places, so a change of the spacing moves their targets too.
  return Curve(x0, y, z, x0 + (x3 - x0) / 3, y, z, x0 + 2 * (x3 - x0) / 3, y, z, x3, y, z);
}
// The curve Compute takes by default. Its height of 5 reads as 500 in the relief cells. The dialog
// tests type in a curve with the same x and y but with heights of 0.5, and use this one only to
// describe a dialog that holds one curve.
const std::vector<TGuideCurve> kMiddle = {Straight(8, 32, 15, 5)};

// Smoothing is 0 so that the cells come out as the blend gives them; a smoothing pass would blur
// the exact heights the tests look for. The lower limit and the cell step default to values that
// leave the blend alone: no floor above 0, and no columns left out.
TPolylineReliefParams Params(int16_t profile, uint8_t choice, float lower = 0, uint8_t cellStep = 1) {
  TPolylineReliefParams p;
  p.profile = profile;
  p.curveChoice = choice;
  p.lowerLimit = lower;
  p.cellStep = cellStep;
  p.smoothing = 0;
  p.mode = kRelCopy;
  return p;
}

// CurvePointCount is a global setting of the program, the number of pieces a curve is cut into.
// The fixture fixes it at 20 for a test and puts the old value back, so a test may set it freely
// without changing the result of the next one.
class GuideCurveRelief : public replaytest::ScanRectWindow {
 protected:
  void SetUp() override {
    ScanRectWindow::SetUp();
    // Kept before the overwrite; TearDown writes this value back even when an assertion has ended
    // the test early.
    keptCount_ = CurvePointCount;
    CurvePointCount = 20;
  }
  void TearDown() override {
    CurvePointCount = keptCount_;
    ScanRectWindow::TearDown();
  }
  // The chain as a stored operation holds it: contours, marker, curves.
  void PutChain(const std::vector<TGuideCurve>& curves) {
    // The marker is not a record of its own: it sits in the header of the first curve. A curve
    // takes five records, a header and four points, so two curves lengthen the chain by 10 and not
    // by 11.
    PutRecords(kVectorStoreName, kRect);
    ASSERT_TRUE(WriteGuideCurves(kGuideCurveFile, curves));
    AppendVectorFileAsContour(kVectorStoreName, kGuideCurveFile);
  }
  void Compute(const TPolylineReliefParams& p, const std::vector<TGuideCurve>& curves = kMiddle) {
    // The relief is put back first, because the computation changes RELAR0.TMR. Two calls in one
    // test thus start from the same cells, and their results can be compared.
    Put("RELAR0.TMR", before_);
    PutChain(curves);
    ComputePolylineRelief(p, false);
  }
  uint8_t keptCount_ = 0;
};

// Covers both directions of the property line: what the writer puts down, what the reader makes of
// it, and what it falls back on when values are missing or out of range.
TEST_F(GuideCurveRelief, PropertyLineRoundTripAndReaderDefaults) {
  PutRecords(kVectorStoreName, kRect);
  TPolylineReliefParams p = Params(2, 2, 1.25f, 4);
  p.smoothing = 3;
  p.mode = 5;
  ASSERT_TRUE(WritePolylineReliefParams(kVectorStoreName, p));
  // The order on the line is lower limit, mode, profile, cell step, smoothing, curve choice. It
  // differs from the order of the arguments of Params, so a line written by hand in a test has to
  // follow this one.
  EXPECT_EQ(LineOf(1), "POLYLA 1.25 5 2 4 3 2");
  TPolylineReliefParams back;
  ReadPolylineReliefParams(1, back);
  EXPECT_EQ(back.lowerLimit, 1.25f);
  EXPECT_EQ(back.mode, 5);
  EXPECT_EQ(back.profile, 2);
  EXPECT_EQ(back.cellStep, 4);
  EXPECT_EQ(back.smoothing, 3);
  EXPECT_EQ(back.curveChoice, 2);
  // Out of range does not mean the same for every value. In the third line the cell step 9 and the
  // smoothing 200 come down to 5, but profile 7 falls to 0 and curve choice 3 to 1, not to their
  // greatest values. In the last line the cell step 300 does not fit a byte, reads 0, and then
  // becomes 1 like the 0 of the first line.
  const struct {
    const char* line;
    uint8_t cellStep, smoothing, choice;
    int16_t profile;
    const char* why;
  } cases[] = {
      {"POLYLA 0 1 1 0 1 2", 1, 1, 2, 1, "a cell step of 0 reads 1"},
      {"POLYLA 0 1 1", 1, 0, 1, 1, "a short line: the missing values read 0"},
      {"POLYLA 0 1 7 9 200 3", 5, 5, 1, 0, "values beyond their ranges held in them"},
      {"POLYLA 0 1 -1 300 1 2", 1, 1, 2, 0, "a byte outside 0..255 reads 0"},
  };
  for (const auto& c : cases) {
    const TPolylineReliefParams q = torvtest::ReadObjectLine<TPolylineReliefParams>(c.line, ReadPolylineReliefParams);
    EXPECT_EQ(q.cellStep, c.cellStep) << c.why;
    EXPECT_EQ(q.smoothing, c.smoothing) << c.why;
    EXPECT_EQ(q.curveChoice, c.choice) << c.why;
    EXPECT_EQ(q.profile, c.profile) << c.why;
  }
  TPolylineReliefParams none;
  // No object 9 is stored, and its defaults are not those of a short line: here the cell step is 2
  // and the mode 4, whereas a cell step missing from a line that exists reads 1.
  ReadPolylineReliefParams(9, none);
  EXPECT_EQ(none.lowerLimit, 0.0f);
  EXPECT_EQ(none.mode, 4);
  EXPECT_EQ(none.profile, 0);
  EXPECT_EQ(none.cellStep, 2);
  EXPECT_EQ(none.smoothing, 0);
  EXPECT_EQ(none.curveChoice, 1);
}

// The limit of the heights is 9999 to both sides. -10000 and -10001 both come back as -9999, 12000
// as 9999, while 2.5 passes unchanged, and x, y and the point type are not touched.
TEST_F(GuideCurveRelief, CurveHeightsOfTheHeaderMarksSurviveTheStoredChain) {
  // Heights the scroll tool can reach: stored as they are, -10000 and
  // -10001 would come back as curve headers and break the curve apart.
  const std::vector<TGuideCurve> curves = {Curve(1, 2, -10000, 3, 4, -10001, 5, 6, 12000, 7, 8, 2.5f),
                                           Straight(10, 20, 5, 1)};
  PutChain(curves);
  TRecs chain = Records(kVectorStoreName);
  // An assertion that ends the test, since the next line reads the record just behind the
  // contours.
  ASSERT_EQ(chain.size(), kRect.size() + 10);
  EXPECT_EQ(chain[kRect.size()].z, kSecondPartMarkZ);
  // The split works on the store itself: the curves move to the curve file and the store is cut
  // back to the contours. The chain has to be looked at before this call.
  SplitVectorFileAtMarker(kVectorStoreName, kGuideCurveFile);
  EXPECT_EQ(Records(kVectorStoreName).size(), kRect.size()) << "the store keeps the contours";
  const std::vector<TGuideCurve> back = ReadGuideCurves(kGuideCurveFile);
  ASSERT_EQ(back.size(), 2u);
  const float want[4] = {-9999, -9999, 9999, 2.5f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(back[0].p[k].z, want[k]) << k;
    EXPECT_EQ(back[0].p[k].x, curves[0].p[k].x) << k;
    EXPECT_EQ(back[0].p[k].type, kRec3DPoint) << k;
  }
  EXPECT_EQ(back[1].p[3].x, 20.0f);
}

// Three kinds of odd curve files: one that ends too early, one with points that are not finite,
// and one with more curves than there is room for. The reader keeps what it can use instead of
// refusing the file.
TEST_F(GuideCurveRelief, TheReaderTakesWholeCurvesUpToItsPlaces) {
  // A file cut inside the second curve: the first only.
  std::vector<TGuideCurve> two = {Straight(0, 3, 1, 1), Straight(0, 6, 2, 2)};
  ASSERT_TRUE(WriteGuideCurves(kGuideCurveFile, two));
  const std::string bytes = Get(kGuideCurveFile);
  // Two curves are ten records. Without the last one, the second curve has its header and three
  // points, and a curve short of a point is dropped whole.
  Put(kGuideCurveFile, bytes.substr(0, bytes.size() - sizeof(TVectorRecord)));
  EXPECT_EQ(ReadGuideCurves(kGuideCurveFile).size(), 1u);
  // Points that are no numbers read as 0.
  TRecs hostile = {Rec(kRecContourStart, 0, 0), Rec(kRec3DPoint, NAN, 1, INFINITY), Rec(kRec3DPoint, 1, 1, 1),
                   Rec(kRec3DPoint, 2, 1, 1), Rec(kRec3DPoint, 3, 1, NAN)};
  PutRecords(kGuideCurveFile, hostile);
  const std::vector<TGuideCurve> read = ReadGuideCurves(kGuideCurveFile);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].p[0].x, 0.0f);
  EXPECT_EQ(read[0].p[0].z, 0.0f);
  EXPECT_EQ(read[0].p[3].z, 0.0f);
  // 1001 curves in the file: the places of the array hold 1000.
  std::vector<TGuideCurve> many(size_t(kGuideCurveMax) + 1, Straight(0, 1, 0, 1));
  // The writer accepts the longer list, so the limit is held when reading: the curves beyond
  // kGuideCurveMax are left out and the earlier ones stay usable.
  ASSERT_TRUE(WriteGuideCurves(kGuideCurveFile, many));
  EXPECT_EQ(ReadGuideCurves(kGuideCurveFile).size(), size_t(kGuideCurveMax));
}

// The blend of the guide curves and of line equalising (its level line as
// the curve): height z at distance b from the curve, a from the edge.
TEST(GuideCurveBlend, TheThreeProfilesAtTheEdgeTheMiddleAndTheCurve) {
  // With e = a / (a + b) the straight profile gives z * e. For a = 1, b = 3, z = 8, e is 0.25: the
  // parabola gives 8 * 0.4375 = 3.5 and the S-curve 8 * 0.15625 = 1.25. Where a + b is 0 there is
  // no ratio to form, and the height is 0.
  const struct {
    double a, b, z;
    int profile;
    double want;
    const char* why;
  } cases[] = {
      {0, 4, 8, 0, 0, "on the edge, straight"},     {0, 4, 8, 1, 0, "on the edge, parabola"},
      {0, 4, 8, 2, 0, "on the edge, S-curve"},      {4, 0, 8, 0, 8, "on the curve, straight"},
      {4, 0, 8, 1, 8, "on the curve, parabola"},    {4, 0, 8, 2, 8, "on the curve, S-curve"},
      {3, 3, 8, 0, 4, "midway, straight: half"},    {3, 3, 8, 1, 6, "midway, parabola: three quarters"},
      {3, 3, 8, 2, 4, "midway, S-curve: half"},     {1, 3, 8, 1, 8 * (2 * 0.25 - 0.0625), "parabola = 2e - e^2"},
      {1, 3, 8, 2, 8 * (3 * 0.0625 - 2 * 0.015625), "S-curve = 3e^2 - 2e^3"},
      {0, 0, 8, 0, 0, "c = 0"},                     {0, 0, 8, 1, 0, "c = 0, parabola"},
      {-1, 3, 8, 0, 0, "straight: a not above 0"},
      {0, 5, 4, 0, 0, "level line: on the edge, linear"},
      {0, 5, 4, 1, 0, "level line: on the edge, parabolic"},
      {0, 5, 4, 2, 0, "level line: on the edge, cubic"},
      {5, 0, 4, 0, 4, "level line: on the line, linear"},
      {5, 0, 4, 1, 4, "level line: on the line, parabolic"},
      {5, 0, 4, 2, 4, "level line: on the line, cubic"},
      {3, 3, 4, 0, 2, "level line: midway, linear: half"},
      {3, 3, 4, 1, 3, "level line: midway, parabolic: three quarters"},
      {3, 3, 4, 2, 2, "level line: midway, cubic: half"},
      {0, 0, 4, 1, 0, "level line: g = 0"},
      {-1, 4, 4, 0, 0, "level line: linear, d not above 0"},
  };
  for (const auto& c : cases) EXPECT_NEAR(BlendGuideHeight(c.a, c.b, c.z, c.profile), c.want, 1e-12) << c.why;
}

// The search answers with a curve index counted from 0 but a point number counted from 1. A caller
// has to take 1 off the point before using it as an index into p.
TEST(GuideCurveTools, TheNearestControlPointAndTheScrolledHeight) {
  std::vector<TGuideCurve> curves = {Straight(0, 30, 0, 1), Straight(0, 30, 10, 2)};
  int curve = -1, point = -1;
  // The second curve has points at (0, 10), (10, 10), (20, 10) and (30, 10). (19, 9) is nearest to
  // the third of them, hence curve 1 and point 3.
  FindNearestControlPoint(curves, 19, 9, curve, point);
  EXPECT_EQ(curve, 1);
  EXPECT_EQ(point, 3);
  // The first curve starts 9990 mm away and the second exactly 10000 mm, so the first wins
  // although both are far off.
  FindNearestControlPoint(curves, 0, -9990, curve, point);
  EXPECT_EQ(curve, 0) << "9990 mm from P0: caught";
  EXPECT_EQ(point, 1);
  // The nearest point is (0, 10), 10010 mm away. Beyond the catch distance the curve comes back as
  // -1, which a caller must test before using it as an index.
  FindNearestControlPoint(curves, 0, 10020, curve, point);
  EXPECT_EQ(curve, -1) << "farther than 10000 mm from every control point";
  curves[1].p[0].type = 0;
  // (0, 10) is exactly the first point of the second curve, so only the skipping can make the
  // first curve the answer.
  FindNearestControlPoint(curves, 0, 10, curve, point);
  EXPECT_EQ(curve, 0) << "a curve whose first type byte is 0 is skipped";
  const struct {
    float z;
    int32_t p, q;
    float want;
  } scrolls[] = {{0.5f, 10, 9, float(16.0 / 30)}, {0.5f, 10, 12, float(13.0 / 30)}, {0, 5, 5, 0},
                 {9999, 10, 0, 9999},          {-9998, 0, 100, -9999}};
  // The height changes by (p - q) / 30. From 0.5 = 15/30, p = 10 and q = 9 add one step to 16/30,
  // and q = 12 takes two off to 13/30. -9998 with 100 steps down would reach about -10001.3 and is
  // held at -9999, clear of the header marks.
  for (const auto& s : scrolls) EXPECT_NEAR(ScrolledGuideHeight(s.z, s.p, s.q), s.want, 1e-4) << s.z << " " << s.q;
}

// The cases pair the two curve choices: 1 takes the height from the nearest curve and may go below
// 0, 2 takes the greatest height of the curves and stays at 0 or above.
TEST_F(GuideCurveRelief, HeightsOnARectangleMatchNumpy) {
  const std::vector<TGuideCurve> negative = {Straight(8, 32, 15, -2)};
  const std::vector<TGuideCurve> two = {Curve(8, 8, 2, 14, 14, 3, 20, 8, 1, 30, 10, 4), Straight(10, 30, 20, 5)};
  const std::vector<TGuideCurve> none;
  const struct {
    int16_t profile;
    uint8_t choice;
    float lower;
    const std::vector<TGuideCurve>* curves;
    const char* why;
  } cases[] = {
      {0, 1, 0, &kMiddle, "straight: a / (a + b) up to 5 at the curve"},
      {1, 1, 0, &kMiddle, "parabola"},
      {2, 2, 0, &kMiddle, "S-curve"},
      {0, 1, 0, &negative, "choice 1 with negative heights gives negative cells"},
      {0, 2, 0, &negative, "choice 2 never goes below 0"},
      {1, 2, 0.5f, &two, "the greatest of two curves, with a lower limit"},
      {2, 1, 0, &two, "the nearest of two bent curves with varying heights"},
      {0, 1, 0.25f, &none, "no curves: the lower limit alone"},
  };
  std::vector<std::string> args;
  int i = 0;
  for (const auto& c : cases) {
    // Computed in the loop, but judged only after it: the checker gets the arguments of all cases
    // in a single call.
    Compute(Params(c.profile, c.choice, c.lower), *c.curves);
    ASSERT_EQ(ErrorCode, 0) << c.why;
    // A file of its own for each case. The checker reads these files after the loop, when the
    // shared curve file would hold only the curves of the last case.
    const std::string curves = "CURVES" + std::to_string(i) + ".TMP";
    ASSERT_TRUE(WriteGuideCurves(curves, *c.curves));
    AddRectCheck(args, i, {HostOf(curves), std::to_string(int(CurvePointCount)), std::to_string(c.profile),
                           std::to_string(int(c.choice)), std::to_string(c.lower)});
    ++i;
  }
  EXPECT_TRUE(replaytest::CheckerPasses("check_guide_curve.py", args));
}

TEST_F(GuideCurveRelief, CellsOnTheCurveAndOnTheEdge) {
  // Row 15 lies 0.1 mm below its scan line, the curve on y = 15.
  const struct {
    int16_t profile;
    int x, y;
    int16_t want;
    const char* why;
  } cases[] = {
      {0, 20, 15, 500, "on the curve: its height"}, {2, 20, 15, 500, "on the curve, S-curve"},
      {0, 20, 4, 0, "on the lower edge: 0"},        {1, 4, 15, 0, "on the left edge, parabola"},
  };
  for (const auto& c : cases) {
    Compute(Params(c.profile, 1));
    ASSERT_EQ(ErrorCode, 0) << c.why;
    // The tolerance of 5 covers the offset of the row. With the edge about 11 mm away and the
    // curve 0.1 mm away, the straight blend gives 5 * 10.9 / 11 = 4.95, which is a cell of 495
    // rather than 500.
    EXPECT_NEAR(CellAt(c.x, c.y), c.want, 5) << c.why;
  }
}

TEST_F(GuideCurveRelief, CellStepFiveComputesEveryFifthColumnAndFillsTheGaps) {
  // The run with cell step 1 is the reference. The stepped run differs from it in nothing but the
  // cell step, so its computed columns can be held against the same columns here.
  Compute(Params(1, 2));
  const std::string full = Get("RELAR0.TMR");
  Compute(Params(1, 2, 0, 5));
  ASSERT_EQ(ErrorCode, 0);
  const std::string stepped = Get("RELAR0.TMR");
  replaytest::ExpectStepColumnsComputedAndGapsFilled(stepped, full, 5);
}

// The same curve is computed with 80 and with 200 pieces and has to give the same relief byte for
// byte. The setting itself is left at 200; the limit is applied where the piece count is asked
// for.
TEST_F(GuideCurveRelief, MorePiecesThanTheComputationReservesAreHeldAtEighty) {
  CurvePointCount = 80;
  Compute(Params(1, 1), {Curve(8, 8, 2, 14, 24, 3, 26, 4, 1, 32, 18, 4)});
  const std::string eighty = Get("RELAR0.TMR");
  CurvePointCount = 200;
  Compute(Params(1, 1), {Curve(8, 8, 2, 14, 24, 3, 26, 4, 1, 32, 18, 4)});
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), eighty);
  // Asked while CurvePointCount is still 200, since a setting within the limit would not show that
  // it is held.
  EXPECT_EQ(GuideCurveSegments(), kGuideSegmentsMax);
}

// The last argument of EvaluateGuideCells selects the road: false walks over all segments, true
// uses the index. The walk is the simple road and serves as the reference.
TEST_F(GuideCurveRelief, TheIndexedSearchEvaluatesAsTheWalkOverEverySegment) {
  // A star with a square island and three curves, one dipping below 0.
  const TRecs contours = replaytest::StarWithIsland();
  const std::vector<TGuideCurve> curves = {Curve(12, 14, 1, 14, 20, 3, 18, 20, -1, 20, 10, 2),
                                           Straight(24, 30, 18, 1.5f), Curve(8, 8, -2, 9, 9, -2, 10, 8, 4, 14, 8, 0)};
  // A fixed seed, so that a cell that fails does so again on the next run.
  std::mt19937 random(140);
  const std::vector<TPointRecord> points = replaytest::PointsOverStar(random, 300);
  int compared = 0;
  for (const uint8_t choice : {1, 2})
    for (const int profile : {0, 1, 2}) {
      const std::vector<double> walked = EvaluateGuideCells(contours, curves, 20, profile, choice, 0.5, points, false);
      const std::vector<double> indexed = EvaluateGuideCells(contours, curves, 20, profile, choice, 0.5, points, true);
      ASSERT_EQ(walked.size(), points.size());
      ASSERT_EQ(indexed.size(), points.size());
      // Compared for equality and not within a tolerance: the index may leave out segments, but it
      // must end at the same one and the same number as the walk.
      for (size_t i = 0; i < points.size(); ++i, ++compared)
        EXPECT_EQ(indexed[i], walked[i]) << int(choice) << " " << profile << " at " << points[i].x << " "
                                         << points[i].y;
    }
  // 2 curve choices * 3 profiles * 300 points. The count shows that no part of the loops was
  // passed over.
  EXPECT_EQ(compared, 1800);
  // (27, 18) lies on the second curve, which runs from x = 24 to 30 at y = 18. The distance to the
  // curve is 0 there, so the blend gives its full height of 1.5.
  const std::vector<double> on = EvaluateGuideCells(contours, curves, 20, 0, 1, 0.5, {{kRecLinePoint, 27, 18}}, true);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_NEAR(on[0], 1.5, 1e-6) << "on a curve";
}

// Unlike the random points of the test above, neighbouring cells follow each other here as in a
// scan. A search that carries something over from the last cell would show its mistakes only in
// such an order.
TEST_F(GuideCurveRelief, CellsAskedRowByRowEvaluateAsTheWalkOnManyShapes) {
  std::mt19937 random(1712);
  const std::vector<distanceshapes::TShape> shapes = distanceshapes::Shapes(random);
  // Thirty short curves scattered over the area, some dipping below 0 or
  // wholly below it, and a long one across.
  std::uniform_real_distribution<float> x(2, 38), y(2, 28), z(-1, 4), d(-3, 3);
  std::vector<TGuideCurve> curves;
  for (int k = 0; k < 30; ++k) {
    const float x0 = x(random), y0 = y(random);
    // Every seventh curve, k = 0, 7, 14, 21 and 28, is lowered by 6. Its heights, drawn from -1 to
    // 4, then lie between -7 and -2, so the curve is below 0 along its whole length.
    const float lift = k % 7 == 0 ? -6.0f : 0.0f;
    // The compiler is free to choose the order in which the arguments draw their numbers, so the
    // curves can differ between compilers. The test does not depend on it, as both roads get the
    // same curves.
    curves.push_back(Curve(x0, y0, z(random) + lift, x0 + d(random), y0 + d(random), z(random) + lift,
                           x0 + d(random), y0 + d(random), z(random) + lift, x0 + d(random), y0 + d(random),
                           z(random) + lift));
  }
  curves.push_back(Curve(3, 5, 1, 15, 28, 2, 25, 2, 1, 37, 25, 2));
  int compared = 0;
  for (const distanceshapes::TShape& shape : shapes)
    for (const double cell : {0.1, 0.37}) {
      std::vector<TPointRecord> points;
      for (const auto& [px, py] : distanceshapes::RasterCells(cell, cell < 0.2 ? 9 : 2))
        points.push_back({kRecLinePoint, float(px), float(py)});
      for (const uint8_t choice : {1, 2})
        for (const int profile : {0, 1, 2}) {
          const std::vector<double> scanned =
              EvaluateGuideCells(shape.contours, curves, 12, profile, choice, cell, points, true);
          const std::vector<double> walked =
              EvaluateGuideCells(shape.contours, curves, 12, profile, choice, cell, points, false);
          ASSERT_EQ(scanned.size(), points.size());
          ASSERT_EQ(walked.size(), points.size());
          for (size_t i = 0; i < points.size(); ++i, ++compared)
            if (scanned[i] != walked[i]) {
              // ADD_FAILURE does not end the test by itself, so the return after it does. One
              // differing cell is enough to look into, and a broken search would otherwise print
              // thousands of them.
              ADD_FAILURE() << shape.name << " cell " << cell << " choice " << int(choice) << " profile " << profile
                            << " at " << points[i].x << " " << points[i].y << ": " << scanned[i] << " against "
                            << walked[i];
              return;
            }
        }
    }
  // Keeps the test from passing on nothing should the shapes or the raster ever yield only a few
  // cells.
  EXPECT_GT(compared, 100000);
}

// The computation's road, the nearest contour and curve segments deep
// inside from distance fields over the relief's cells, against the walk on
// the shapes (a circle, a letter with holes, thin strokes, a concave star
// and a U) with curves scattered over them, cell by cell as a relief scan
// asks them.
TEST_F(GuideCurveRelief, TheDistanceFieldRoadMeasuresAsTheWalkOnManyShapes) {
  // The start points keep 4 mm away from the border of a 40 by 30 area and the other points lie at
  // most 4 mm from them, so the curves stay within that area.
  std::mt19937 random(1714);
  std::uniform_real_distribution<float> x(4, 36), y(4, 26), z(0.5f, 4), d(-4, 4);
  std::vector<TGuideCurve> curves;
  for (int k = 0; k < 12; ++k) {
    const float x0 = x(random), y0 = y(random);
    curves.push_back(Curve(x0, y0, z(random), x0 + d(random), y0 + d(random), z(random), x0 + d(random),
                           y0 + d(random), z(random), x0 + d(random), y0 + d(random), z(random)));
  }
  // The header carries the cell size for the distance field road, while the walk gets it as a
  // number. Both have to say 0.1, or the two roads would be asked about different reliefs.
  const TReliefHeader h = distanceshapes::ReliefOverShapes(0.1);
  const std::vector<TPointRecord> points = distanceshapes::ReliefScanPoints(h, 3);
  for (const distanceshapes::TShape& shape : distanceshapes::ShapesWithU(random))
    for (const uint8_t choice : {1, 2})
      for (const int profile : {0, 1, 2}) {
        const std::vector<double> field = EvaluateGuideReliefCells(shape.contours, curves, 12, profile, choice, h, points);
        const std::vector<double> walked =
            EvaluateGuideCells(shape.contours, curves, 12, profile, choice, 0.1, points, false);
        // A fatal failure inside a helper leaves only that helper. The macro passes it on and ends
        // the test here, instead of repeating it for the remaining profiles and shapes.
        ASSERT_NO_FATAL_FAILURE(distanceshapes::ExpectFieldAsWalk(
            field, walked, points, h.zUnit,
            std::string(shape.name) + " choice " + std::to_string(choice) + " profile " + std::to_string(profile)));
      }
}

// Curve choice 2 where another curve than the nearest gives a cell its
// height: the distance field road against the walk over every curve, cell
// for cell as a relief scan asks them.
TEST_F(GuideCurveRelief, TheGreatestHeightOfRivalCurvesMeasuresAsTheWalk) {
  using distanceshapes::AddPolygon;
  using distanceshapes::Circle;
  struct TCase {
    const char* name;
    TRecs contours;
    std::vector<TGuideCurve> curves;
  };
  // Contours added inside the first one count as holes. The curves are chosen so that the nearest
  // and the highest are often two different ones; the check on the raised cells further down
  // proves it for each case.
  std::vector<TCase> cases(3);
  cases[0].name = "curves of different heights in one contour";
  AddPolygon(cases[0].contours, Circle(20, 15, 13, 300));
  cases[0].curves = {Straight(10, 30, 15, 1), Curve(12, 8, 4, 16, 12, 4, 20, 6, 0.5f, 26, 9, 3),
                     Straight(14, 26, 21, 0.4f), Curve(22, 18, 6, 24, 24, 1, 28, 20, 2, 30, 24, 5)};
  cases[1].name = "a curve crossing a hole";
  AddPolygon(cases[1].contours, {{8, 3}, {24, 3}, {32, 8}, {30, 14}, {33, 20}, {26, 27}, {8, 27}});
  AddPolygon(cases[1].contours, Circle(18, 9, 3.5, 40));
  AddPolygon(cases[1].contours, Circle(18, 20, 3.8, 44));
  cases[1].curves = {Curve(10, 9, 1, 15, 10, 3, 21, 8, 3, 28, 9, 1), Straight(10, 28, 15, 2),
                     Curve(11, 25, 0.5f, 18, 24, 2.5f, 18, 17, 2.5f, 25, 16, 1)};
  cases[2].name = "curves nearly touching";
  AddPolygon(cases[2].contours, {{4, 4}, {36, 4}, {36, 26}, {4, 26}});
  // The first three curves lie 0.04 and 0.03 mm apart, less than one cell of 0.1, so which of them
  // is nearest changes between neighbouring cells. Their heights of 1, 3 and 2 make a mix-up
  // visible at once.
  cases[2].curves = {Straight(8, 32, 15, 1), Straight(8, 32, 15.04f, 3), Straight(20, 32, 14.97f, 2),
                     Curve(8, 10, 2, 16, 15.02f, 4, 24, 15.02f, 4, 32, 20, 1)};
  const TReliefHeader h = distanceshapes::ReliefOverShapes(0.1);
  const std::vector<TPointRecord> points = distanceshapes::ReliefScanPoints(h, 2);
  for (const TCase& c : cases)
    for (const int profile : {0, 1, 2}) {
      const std::vector<double> field = EvaluateGuideReliefCells(c.contours, c.curves, 12, profile, 2, h, points);
      const std::vector<double> walked = EvaluateGuideCells(c.contours, c.curves, 12, profile, 2, 0.1, points, false);
      ASSERT_EQ(field.size(), points.size());
      ASSERT_EQ(walked.size(), points.size());
      int differing = 0;
      // The comparison is written as not (difference <= limit), so a result that is no number
      // counts as differing too. The counter rises only for differing cells: the first three are
      // printed, the others are just counted.
      for (size_t i = 0; i < points.size(); ++i)
        if (!(std::fabs(field[i] - walked[i]) <= 1e-6 * h.zUnit) && ++differing <= 3)
          ADD_FAILURE() << c.name << " profile " << profile << " at " << points[i].x << " " << points[i].y << ": "
                        << field[i] << " against " << walked[i];
      EXPECT_EQ(differing, 0) << c.name << " profile " << profile;
      // The case has cells that a curve other than the nearest raises.
      const std::vector<double> nearest = EvaluateGuideReliefCells(c.contours, c.curves, 12, profile, 1, h, points);
      int raised = 0;
      for (size_t i = 0; i < points.size(); ++i) raised += walked[i] > nearest[i] + 0.01;
      EXPECT_GT(raised, 100) << c.name << " profile " << profile;
    }
}

// Curve choice 2 in contours far from every curve, where several curves
// compete for a cell and only a few of their many pieces can be its
// nearest: a lattice of circles with 80-piece curves of different heights
// in its first row (one dipping below 0), the scan road exactly and the
// distance field road within its tolerance of the walk.
TEST_F(GuideCurveRelief, FarFromTheCurvesTheGreatestHeightMeasuresAsTheWalk) {
  TRecs contours;
  std::vector<TGuideCurve> curves;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 8; ++i) {
      const float cx = 2.5f + 5 * float(i), cy = 2.5f + 5 * float(j), r = 2.25f, z = 1 + 0.15f * float(i % 3);
      distanceshapes::AddPolygon(contours, distanceshapes::Circle(cx, cy, r, 40));
      if (j == 0)
        curves.push_back(Curve(cx - 0.6f * r, cy, z, cx - 0.2f * r, cy + 0.5f * r, i == 5 ? -3 : 2 * z,
                               cx + 0.2f * r, cy - 0.5f * r, z, cx + 0.6f * r, cy, 2 * z));
    }
  const TReliefHeader h = distanceshapes::ReliefOverShapes(0.1);
  const std::vector<TPointRecord> points = distanceshapes::ReliefScanPoints(h, 5);
  for (const int profile : {0, 1, 2}) {
    const std::vector<double> walked = EvaluateGuideCells(contours, curves, 80, profile, 2, 0.1, points, false);
    const std::vector<double> scanned = EvaluateGuideCells(contours, curves, 80, profile, 2, 0.1, points, true);
    const std::vector<double> field = EvaluateGuideReliefCells(contours, curves, 80, profile, 2, h, points);
    ASSERT_EQ(walked.size(), points.size());
    ASSERT_EQ(scanned.size(), points.size());
    ASSERT_EQ(field.size(), points.size());
    int differing = 0;
    // Two demands at once: the scan road has to equal the walk exactly, the distance field road
    // may differ by a millionth of the height unit. All three values are printed, which shows the
    // road that went wrong.
    for (size_t i = 0; i < points.size(); ++i)
      if ((scanned[i] != walked[i] || !(std::fabs(field[i] - walked[i]) <= 1e-6 * h.zUnit)) && ++differing <= 3)
        ADD_FAILURE() << "profile " << profile << " at " << points[i].x << " " << points[i].y << ": scanned "
                      << scanned[i] << ", field " << field[i] << " against " << walked[i];
    EXPECT_EQ(differing, 0) << "profile " << profile;
    // The check on the setup below is made for the straight profile alone; the comparison of the
    // roads above has already run for this profile and still runs for the others.
    if (profile != 0) continue;
    // Far from the curves another curve than the nearest raises many cells.
    const std::vector<double> nearest = EvaluateGuideCells(contours, curves, 80, profile, 1, 0.1, points, false);
    int raised = 0;
    // y > 10 leaves the first two rows out. The limit is only 0.001 because little height remains
    // there: in the middle of a circle at y = 12.5 the edge is about 2.25 away and the curve about
    // 10, so less than a fifth of the curve's height is left.
    for (size_t i = 0; i < points.size(); ++i) raised += points[i].y > 10 && walked[i] > nearest[i] + 0.001;
    EXPECT_GT(raised, 1000);
  }
}

// The parameters exist twice, as p for the direct computation and as a line for the replay. The
// line reads lower limit 0.5, mode 0, profile 1, cell step 2, smoothing 0, choice 2 and has to be
// changed together with p.
TEST_F(GuideCurveRelief, ReplayFromTheStoredObjectEqualsTheComputation) {
  const TPolylineReliefParams p = Params(1, 2, 0.5f, 2);
  Compute(p);
  // Read before the operation is stored and replayed, because the replay writes its result to the
  // same relief file.
  const std::string computed = Get("RELAR0.TMR");
  ASSERT_TRUE(StoreOperationForReplay(
      kRect, kGuideCurveFile, [] { ASSERT_TRUE(WriteGuideCurves(kGuideCurveFile, kMiddle)); },
      "POLYLA 0.5 0 1 2 0 2", before_));
  ReplayPolylineOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), computed) << "the replay splits the curves off and computes the same";
}

TEST_F(GuideCurveRelief, TheCurveAfterTheArraysLastPlaceIsRefusedWithAMessage) {
  // An operation holding 1000 curves opened for editing: row 1 refuses a
  // further one before anything is entered, and the dialog goes on.
  std::vector<TGuideCurve> full(size_t(kGuideCurveMax), Straight(8, 32, 15, 1));
  TRecs chain = kRect;
  chain[0].z = 1;
  PutRecords(kVectorStoreName, chain);
  ASSERT_TRUE(WriteGuideCurves(kGuideCurveFile, full));
  AppendVectorFileAsContour(kVectorStoreName, kGuideCurveFile);
  Put(kPropertyStoreName, "#000001\r\nPOLYLA 0 1 0 1 0 1\r\n");
  TPolylineReliefDialog d;
  // ClickKindRow is given the dialog as it stands when the click comes. The stored operation opens
  // with its 1000 curves, so the description needs them as well.
  d.curves = full;
  // The script is laid down before the dialog starts and is then played into it: Enter answers the
  // message, Esc leaves the dialog. If the refusal came later, after a point was asked for, the
  // keys would meet another step.
  Script(ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowAdd, d, true) + "key Enter\n" +
         "key Esc\n");
  EditPolylineReliefOperation();
  EXPECT_TRUE(Shows(kMsgGuideCurveArrayFull)) << Transcript();
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
}

TEST_F(GuideCurveRelief, TheCurveToolsMoveAndDeleteAndTheStoredChainHoldsTheResult) {
  // Two end points are typed, and the two further Enters leave the inner points at the thirds, x =
  // 16 and 24. The clicks of the tools below rely on these places.
  const std::string enter = "text 8 15\nkey Enter\ntext 32 15\nkey Enter\nkey Enter\nkey Enter\n";
  TPolylineReliefDialog none, one;
  one.curves = kMiddle;
  // Used for the rows after the curve has been entered, when the dialog holds one curve. The row
  // that adds the curve is clicked with the empty dialog instead.
  auto row = [&](int r) { return ClickKindRow(PolylineReliefKind, PolylineReliefSteps, r, one); };
  // A point of a tool: the cursor rests on it before the click.
  auto at = [](float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    const std::string xy = std::to_string(sx) + " " + std::to_string(sy);
    return "move " + xy + "\nwait 20\nclick " + xy + " left\n";
  };
  // A move takes two clicks: the first catches the control point, the second puts it down. The
  // second case clicks the same place twice, so the point must neither shift nor lose its height
  // of 0.5.
  const struct {
    std::string tool;
    int point;  // 0..3 the control point looked at, -1: no curve left
    float x, y, z;
    const char* why;
  } cases[] = {
      {row(kPolylineRowMove) + at(32, 15) + at(30, 20) + "key Esc\n", 3, 30, 20, 0.5f,
       "the end point put down at a click"},
      {row(kPolylineRowMove) + at(16, 15) + at(16, 15) + "key Esc\n", 1, 16, 15, 0.5f,
       "a point put down where it was stays"},
      {row(kPolylineRowDelete) + at(8, 15) + "key Enter\n", -1, 0, 0, 0, "the curve deleted on Yes"},
      {row(kPolylineRowDelete) + at(8, 15) + "key Esc\n", 0, 8, 15, 0.5f, "No keeps the curve"},
  };
  for (const auto& c : cases) {
    // The stores, the list and the relief are set anew for each case, so that the operation made
    // is again number 1 and nothing of the last case is left in the list.
    PutRecords(kScratchStoreName, kRect);
    Put(replaytest::kListName, "");
    CreateEmptyPropertyStore();
    Put("RELAR0.TMR", before_);
    Script(ClickWorld(kX0, 10) + ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowAdd, none) + enter +
           c.tool + row(kPolylineModeRows + 7));
    GeneratePolylineRelief(1);
    EXPECT_EQ(ErrorCode, 0) << c.why;
    const TRecs list = Records(replaytest::kListName);
    // Without a curve there is no marker either, as it is part of the first curve's header. The
    // list then holds exactly the contours.
    if (c.point < 0) {
      EXPECT_EQ(list.size(), kRect.size()) << c.why << ": the contours alone";
    } else {
      ASSERT_EQ(list.size(), kRect.size() + 5) << c.why;
      // The 1 steps over the header that carries the marker. For the end point, number 3, this
      // gives the record at kRect.size() + 4, the last of the list.
      const TVectorRecord& p = list[kRect.size() + 1 + size_t(c.point)];
      EXPECT_NEAR(p.x, c.x, 1e-3) << c.why;
      EXPECT_NEAR(p.y, c.y, 1e-3) << c.why;
      EXPECT_NEAR(p.z, c.z, 1e-5) << c.why;
    }
    // ErrorCode is global; an error of one case would otherwise be reported again by the next.
    ErrorCode = 0;
  }
}

TEST_F(GuideCurveRelief, AHeightTypedBeyondTheLimitIsStoredAt9999AndNotAsACurveHeader) {
  // -10000 would come back from the stored chain as a curve header.
  TPolylineReliefDialog none, one;
  one.curves = kMiddle;
  int16_t sx = 0, sy = 0;
  // (24, 15) is the second inner point of the typed curve, the one the check below finds three
  // records behind the marker.
  WorldToScreen(24, 15, sx, sy);
  const std::string xy = std::to_string(sx) + " " + std::to_string(sy);
  PutRecords(kScratchStoreName, kRect);
  Script(ClickWorld(kX0, 10) + ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowAdd, none) +
         "text 8 15\nkey Enter\ntext 32 15\nkey Enter\nkey Enter\nkey Enter\n" +
         ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowType, one) + "move " + xy +
         "\nwait 20\nclick " + xy + " left\nwait 20\ntext -10000\nwait 20\nkey Enter\nkey Esc\n" +
         ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineModeRows + 7, one));
  GeneratePolylineRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kRect.size() + 5) << Transcript();
  EXPECT_EQ(list[kRect.size() + 3].z, -9999.0f) << "C2 typed -10000";
  // Reads the list back the way a replay does. Had the height been stored as -10000, the point
  // would have started a new curve here and the count of one would fail.
  SplitVectorFileAtMarker(replaytest::kListName, kGuideCurveFile);
  const std::vector<TGuideCurve> back = ReadGuideCurves(kGuideCurveFile);
  ASSERT_EQ(back.size(), 1u) << "still one curve";
  EXPECT_EQ(back[0].p[2].z, -9999.0f);
  EXPECT_EQ(back[0].p[3].x, 32.0f);
}

// A step upwards adds 1/30 to the height, so three up and one down lead from 15/30 to 17/30, about
// 0.5667.
TEST_F(GuideCurveRelief, WheelStepsMoveTheScrolledHeightAndStayWhereTheyLeftIt) {
  // Three notches up and one down: two steps of 1/30 mm above 0.5, each
  // step kept (a wheel step leaves the scroll bar where it is).
  TPolylineReliefDialog none, one;
  one.curves = kMiddle;
  int16_t sx = 0, sy = 0;
  WorldToScreen(8, 15, sx, sy);
  const std::string xy = std::to_string(sx) + " " + std::to_string(sy);
  PutRecords(kScratchStoreName, kRect);
  Script(ClickWorld(kX0, 10) + ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowAdd, none) +
         "text 8 15\nkey Enter\ntext 32 15\nkey Enter\nkey Enter\nkey Enter\n" +
         ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowScroll, one) + "move " + xy +
         "\nwait 20\nclick " + xy + " left\nwait 20\n" +
         "wheel 120\nwait 20\nwheel 120\nwait 20\nwheel 120\nwait 20\nwheel -120\nwait 20\n" +
         "click 400 300 left\nkey Esc\n" +
         ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineModeRows + 7, one));
  GeneratePolylineRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kRect.size() + 5) << Transcript();
  // kRect.size() is the header with the marker, so the next record is the start point at (8, 15),
  // the one clicked. The record after it shows that the wheel moved this point alone.
  EXPECT_NEAR(list[kRect.size() + 1].z, 17.0f / 30, 1e-5) << "P0 scrolled";
  EXPECT_EQ(list[kRect.size() + 2].z, 0.5f) << "C1 untouched";
}

// Two dialog states are needed for the clicks: the empty one until the curve has been entered, the
// one with a curve for the rows after it.
TEST_F(GuideCurveRelief, NewOperationWithATypedCurveAndItsReplay) {
  PutRecords(kScratchStoreName, kRect);
  TPolylineReliefDialog d;
  const std::string curve = "text 8 15\nkey Enter\ntext 32 15\nkey Enter\nkey Enter\nkey Enter\n";
  TPolylineReliefDialog withCurve;
  withCurve.curves = kMiddle;
  Script(ClickWorld(kX0, 10) + ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowAdd, d) + curve +
         ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineRowProfile, withCurve) +
         ClickKindRow(PolylineReliefKind, PolylineReliefSteps, kPolylineModeRows + 7, withCurve));
  GeneratePolylineRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  // A new operation: maximum, parabola -> S-curve, cell step 3, one pass, greatest height.
  EXPECT_EQ(LineOf(1), "POLYLA 0 1 2 3 1 2");
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kRect.size() + 5) << "the contours, the marker and one curve";
  EXPECT_EQ(list[kRect.size()].z, kSecondPartMarkZ);
  EXPECT_EQ(list[kRect.size() + 1].z, 0.5f) << "a new curve's heights are 0.5";
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);
  // The curve's height of 0.5 is a cell of 50. The cell step of 3 and the smoothing pass work on
  // the neighbouring cells too, so the value is only expected to be near it.
  EXPECT_NEAR(CellAt(20, 15), 50, 3) << "on the curve";
  // The replay starts from the relief as it was before the operation and must arrive at the one
  // the dialog made. It needs the curves out of the stored chain, yet the list has to keep its
  // length, so that a further replay finds them again.
  ExpectReplayRemakes(before_, made);
  EXPECT_EQ(Records(replaytest::kListName).size(), list.size()) << "the list unchanged";
}

}  // namespace

}  // namespace guide_curve_relief_test
