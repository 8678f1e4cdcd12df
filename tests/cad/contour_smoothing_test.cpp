// Smoothing contours into curves: the stretch a pick means, cutting it out
// and putting it back, the editor's point operations (thirds, reduction,
// handles, refused edits), the curve through the points, and the refusals of
// the command.
#include "cad/contour_smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "contour_edit_screen.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "support/arc_sampler_settings.h"

namespace contour_smoothing_test {

namespace {

using edittest::TEditScreen;
using geomtest::Rec;

// Loads the records and then places the two handles, which the editor keeps in the same array as
// the contour points: slot 0 and slot N are handles, slots 1 to N - 1 the contour. Three records
// thus give N = 4 and an end handle in slot 4. A failed load is reported but does not stop the
// calling test.
TSmoothingEditor EditorOf(const std::vector<TVectorRecord>& records) {
  TSmoothingEditor e;
  EXPECT_TRUE(LoadSmoothingRecords(records, e));
  ComputeSmoothingHandles(e);
  return e;
}

// The first pair becomes the contour start and the later ones line points, because out is still
// empty when the first record is built. Nothing closes the contour; a closed one needs its first
// point repeated at the end.
std::vector<TVectorRecord> Polyline(const std::vector<std::pair<float, float>>& points) {
  std::vector<TVectorRecord> out;
  for (const auto& p : points) out.push_back(Rec(out.empty() ? kRecContourStart : kRecLinePoint, p.first, p.second));
  return out;
}

// A zig-zag of ten points a metre high: no tolerance of the reduction removes any.
const std::vector<TVectorRecord> kBigZigZag = Polyline(
    {{0, 0}, {1000, 1000}, {2000, 0}, {3000, 1000}, {4000, 0}, {5000, 1000}, {6000, 0}, {7000, 1000}, {8000, 0},
     {9000, 1000}});

// Reads the block before writing it back, so that the other optimize settings keep their values
// and just the resolution changes.
void SetBlock23Resolution(float r) {
  TOptimizeSettings s{};
  GetParamBlock(kOptimizeSettingsBlock, &s, sizeof s);
  s.resolution = r;
  PutParamBlock(kOptimizeSettingsBlock, &s, sizeof s);
}

// Equal picks a and b mean the whole contour. Otherwise c picks the side: from a up to but not
// including b it is inner, elsewhere outer, so with a = 2 and b = 6 a c of 2 is inner and a c of 6
// outer.
TEST(SmoothingStretch, ThePicksChooseTheStretch) {
  struct TCase {
    // The count includes the closing record of a closed contour. An inner stretch holds b - a + 1
    // points and an outer one count - (b - a), as the closing record and record 0 are one place.
    // Either needs three: picks 2 and 3 give two points, count 6 with picks 1 and 5 gives 6 - 4 =
    // 2, and count 7 gives 3, which is enough.
    int32_t count, a, b, c;
    bool closed;
    TStretchChoice want;
  } cases[] = {
      {10, 3, 3, 0, true, TStretchChoice::kWhole},
      {10, 2, 6, 2, true, TStretchChoice::kInner},
      {10, 2, 6, 5, true, TStretchChoice::kInner},
      {10, 2, 6, 6, true, TStretchChoice::kOuter},
      {10, 2, 6, 1, true, TStretchChoice::kOuter},
      {10, 2, 6, 8, false, TStretchChoice::kOpenContour},
      {10, 2, 6, 3, false, TStretchChoice::kInner},
      {10, 2, 3, 2, true, TStretchChoice::kTooShort},
      {6, 1, 5, 0, true, TStretchChoice::kTooShort},
      {7, 1, 5, 0, true, TStretchChoice::kOuter},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ChooseSmoothingStretch(c.count, c.a, c.b, c.c, c.closed), c.want)
        << c.count << " " << c.a << " " << c.b << " " << c.c << " " << c.closed;
}

TEST(SmoothingStretch, TheOuterStretchWrapsRoundTheStartWhichMovesToTheSecondPick) {
  // A closed octagon-like contour of nine records (record 8 closes on record 0).
  const std::vector<TVectorRecord> contour = geomtest::Closed(
      {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 20}, {0, 10}});
  ASSERT_EQ(contour.size(), 9u);
  // The outer stretch runs from the second pick over the end of the contour to the first: records
  // 5, 6, 7, 8, 1, 2. Record 0 is left out because record 8 already stands at its place; taking
  // both would put two coinciding points into the stretch.
  const std::vector<TVectorRecord> stretch = CutSmoothingStretch(contour, 2, 5, false);
  const float want[6][2] = {{10, 20}, {0, 20}, {0, 10}, {0, 0}, {10, 0}, {20, 0}};
  ASSERT_EQ(stretch.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    // Even the first record of a cut stretch is a line point, so putting it back has to restore
    // the contour start.
    EXPECT_EQ(int(stretch[i].type), kRecLinePoint) << i;
    EXPECT_EQ(float(stretch[i].x), want[i][0]) << i;
    EXPECT_EQ(float(stretch[i].y), want[i][1]) << i;
  }
  // The six stretch records come first, then the untouched records 3 and 4, then record 5 again to
  // close the contour: 6 + 2 + 1 = 9, as many as before.
  const std::vector<TVectorRecord> back = PutBackSmoothingStretch(contour, 2, 5, false, stretch);
  ASSERT_EQ(back.size(), 9u);
  EXPECT_EQ(int(back[0].type), kRecContourStart);
  EXPECT_EQ(float(back[0].x), 10.0f) << "the contour starts at the second pick";
  EXPECT_EQ(float(back[0].y), 20.0f);
  EXPECT_EQ(float(back.back().x), 10.0f);
  EXPECT_EQ(float(back.back().y), 20.0f);
  // Inner: records 2 .. 5 out and back give the contour unchanged.
  const std::vector<TVectorRecord> inner = CutSmoothingStretch(contour, 2, 5, true);
  ASSERT_EQ(inner.size(), 4u);
  const std::vector<TVectorRecord> same = PutBackSmoothingStretch(contour, 2, 5, true, inner);
  ASSERT_EQ(same.size(), contour.size());
  for (size_t i = 0; i < same.size(); ++i) {
    EXPECT_EQ(int(same[i].type), int(contour[i].type));
    EXPECT_EQ(float(same[i].x), float(contour[i].x));
    EXPECT_EQ(float(same[i].y), float(contour[i].y));
  }
}

// Loading and checking refuse different things. Loading turns away a second contour start and too
// many points, while coinciding ends and fewer than three points load without complaint and are
// caught by CheckSmoothingPoints, so a caller needs both.
TEST(SmoothingPoints, LoadingRefusesSecondContoursTooManyPointsAndCoincidingEnds) {
  TSmoothingEditor e;
  EXPECT_FALSE(LoadSmoothingRecords({Rec(11, 0, 0), Rec(10, 1, 0), Rec(11, 2, 0), Rec(10, 3, 0)}, e));
  std::vector<TVectorRecord> many = {Rec(11, 0, 0)};
  // Together with the start record this makes exactly kSmoothingLoadLimit records. The limit
  // itself is already refused; one record fewer loads.
  for (int i = 1; i < kSmoothingLoadLimit; ++i) many.push_back(Rec(10, float(i), float(i % 2)));
  EXPECT_FALSE(LoadSmoothingRecords(many, e)) << "4998 points";
  many.pop_back();
  EXPECT_TRUE(LoadSmoothingRecords(many, e)) << "4997 points";
  // The first two points lie 0.0005 apart, not at equal coordinates: the check works with a
  // tolerance. The same editor is loaded again and again here, so a load must replace the points
  // of the one before.
  ASSERT_TRUE(LoadSmoothingRecords(Polyline({{0, 0}, {0, 0.0005f}, {5, 5}, {10, 0}}), e));
  EXPECT_FALSE(CheckSmoothingPoints(e)) << "first two coincide";
  ASSERT_TRUE(LoadSmoothingRecords(Polyline({{0, 0}, {5, 5}, {10, 0}, {10.0005f, 0}}), e));
  EXPECT_FALSE(CheckSmoothingPoints(e)) << "last two coincide";
  ASSERT_TRUE(LoadSmoothingRecords(Polyline({{0, 0}, {5, 5}}), e));
  EXPECT_FALSE(CheckSmoothingPoints(e)) << "two points";
  ASSERT_TRUE(LoadSmoothingRecords(Polyline({{0, 0}, {5, 5}, {10, 0}}), e));
  EXPECT_TRUE(CheckSmoothingPoints(e));
}

// The corner (3, 0) gives way to two points, each a third of its side away from it: (2, 0) on the
// side of length 3 and (3, 2) on the side of length 6. The ends stay, so three points become four
// and N goes from 4 to 5.
TEST(SmoothingPoints, ThreePointsCutAtThirdsAndRefuseReduction) {
  TSmoothingEditor e = EditorOf(Polyline({{0, 0}, {3, 0}, {3, 6}}));
  // Copies, because cutting moves the end handle from slot 4 to slot 5 while its position must
  // stay the same.
  const TPointRecord handles[2] = {e.points[0], e.points[4]};
  ASSERT_EQ(CutCornersAtThirds(e), TSmoothingResult::kDone);
  const float want[4][2] = {{0, 0}, {2, 0}, {3, 2}, {3, 6}};
  ASSERT_EQ(e.N, 5);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(e.points[size_t(k)].x, want[k - 1][0], 1e-5) << k;
    EXPECT_NEAR(e.points[size_t(k)].y, want[k - 1][1], 1e-5) << k;
  }
  EXPECT_EQ(float(e.points[0].x), float(handles[0].x)) << "the handles stay";
  EXPECT_EQ(float(e.points[5].y), float(handles[1].y));
  TSmoothingEditor three = EditorOf(Polyline({{0, 0}, {3, 0}, {3, 6}}));
  EXPECT_EQ(ReduceSmoothingPoints(three), TSmoothingResult::kRefused);
  EXPECT_EQ(three.N, 4);
}

// Five points have three inner corners, so the result has 2 + 3 * 2 = 8. A side between two
// corners is cut at both thirds, as (3, 0) to (3, 3) is at (3, 1) and (3, 2); the first and last
// sides are cut just near their inner corner, which keeps the end points in place.
TEST(SmoothingPoints, CornerCuttingDoublesTheInnerPoints) {
  TSmoothingEditor e = EditorOf(Polyline({{0, 0}, {3, 0}, {3, 3}, {6, 3}, {6, 6}}));
  ASSERT_EQ(CutCornersAtThirds(e), TSmoothingResult::kDone);
  const float want[8][2] = {{0, 0}, {2, 0}, {3, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {6, 6}};
  ASSERT_EQ(e.N - 1, 8);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_NEAR(e.points[size_t(k)].x, want[k - 1][0], 1e-5) << k;
    EXPECT_NEAR(e.points[size_t(k)].y, want[k - 1][1], 1e-5) << k;
  }
}

TEST(SmoothingPoints, HandlesOfAClosedContourContinueAcrossTheClosingPoint) {
  const std::vector<TVectorRecord> square = geomtest::Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const TSmoothingEditor e = EditorOf(square);
  // The number of contour points without the two handles. The square counts five, since its
  // closing point is stored as a point of its own.
  const int32_t n = e.N - 1;
  ASSERT_EQ(n, 5);
  // Start handle towards the second-last point (0, 10), end handle towards point 2 (10, 0).
  EXPECT_NEAR(e.points[0].x, 0, 1e-5);
  EXPECT_NEAR(e.points[0].y, 2, 1e-5);
  EXPECT_NEAR(e.points[size_t(e.N)].x, 2, 1e-5);
  EXPECT_NEAR(e.points[size_t(e.N)].y, 0, 1e-5);
  // An open contour: both handles two millimetres from their ends, pointing outward.
  const TSmoothingEditor open = EditorOf(Polyline({{0, 0}, {10, 0}, {20, 0}}));
  EXPECT_NEAR(open.points[0].x, -2, 1e-5);
  EXPECT_NEAR(open.points[0].y, 0, 1e-5);
  EXPECT_NEAR(open.points[4].x, 22, 1e-5);
  EXPECT_NEAR(open.points[4].y, 0, 1e-5);
}

// Slots 1 and N - 1 hold the ends of the stretch, which have to meet the rest of the contour when
// it is put back. Edits of them answer kNothing and leave the points alone, whereas the handles
// beside them may be moved.
TEST(SmoothingPoints, TheEndPointsNeitherMoveNorGo) {
  TSmoothingEditor e = EditorOf(Polyline({{0, 0}, {5, 5}, {10, 0}, {15, 5}, {20, 0}}));
  const TPointRecord moved{kRecLinePoint, 50, 50};
  for (int32_t index : {1, 5}) {
    EXPECT_EQ(DeleteSmoothingPoint(e, index), TSmoothingResult::kNothing) << index;
    EXPECT_EQ(MoveSmoothingPoint(e, index, moved), TSmoothingResult::kNothing) << index;
  }
  EXPECT_EQ(e.N, 6);
  EXPECT_EQ(float(e.points[1].x), 0.0f);
  EXPECT_EQ(float(e.points[5].x), 20.0f);
  EXPECT_EQ(DeleteSmoothingPoint(e, 3), TSmoothingResult::kDone);
  EXPECT_EQ(e.N, 5);
  // The points behind the deleted one move down a slot: (15, 5) was in slot 4 and is now in slot
  // 3.
  EXPECT_EQ(float(e.points[3].x), 15.0f);
  EXPECT_EQ(MoveSmoothingPoint(e, 0, moved), TSmoothingResult::kDone) << "a handle moves";
  EXPECT_EQ(float(e.points[0].x), 50.0f);
  // The new point takes the given slot itself and pushes the old occupant up, so it ends up
  // between slots 1 and 2 as they were before.
  EXPECT_EQ(InsertSmoothingPoint(e, 2, TPointRecord{kRecLinePoint, 2, 1}), TSmoothingResult::kDone);
  EXPECT_EQ(float(e.points[2].x), 2.0f);
  EXPECT_EQ(e.N, 6);
  // Three points left: no more deleting.
  TSmoothingEditor three = EditorOf(Polyline({{0, 0}, {5, 5}, {10, 0}}));
  EXPECT_EQ(DeleteSmoothingPoint(three, 2), TSmoothingResult::kNothing);
}

// Handles take part in the slot pick along with the contour points. A segment is named by the slot
// at its far end: the one from slot 1 to slot 2 is 2, which is also the index InsertSmoothingPoint
// needs to put a point on that segment.
TEST(SmoothingPoints, PicksTakeTheNearestSlotAndSegment) {
  const TSmoothingEditor e = EditorOf(Polyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}}));
  EXPECT_EQ(PickSmoothingSlot(e, 9, 1), 2);
  EXPECT_EQ(PickSmoothingSlot(e, 0.1, 2.2), 0) << "the start handle (0, 2)";
  EXPECT_EQ(PickSmoothingSegment(e, 5, 1), 2);
  EXPECT_EQ(PickSmoothingSegment(e, 11, 5), 3);
  EXPECT_EQ(PickSmoothingSegment(e, 15, 9), 4);
}

TEST(SmoothingPoints, ThirteenReductionsHalveTheResolutionToZeroAndAnEditResetsIt) {
  TEditScreen screen({});
  SetBlock23Resolution(1200.4f);
  TSmoothingEditor e = EditorOf(kBigZigZag);
  EXPECT_EQ(e.reductionResolution, 4800);
  // Integer halving, which drops the remainder: 75 gives 37, 37 gives 18 and 9 gives 4. The
  // halving takes place even when a reduction removes no point, so repeated calls reach 0 after 13
  // steps.
  const int32_t want[13] = {2400, 1200, 600, 300, 150, 75, 37, 18, 9, 4, 2, 1, 0};
  for (int32_t w : want) {
    ASSERT_EQ(ReduceSmoothingPoints(e), TSmoothingResult::kDone);
    EXPECT_EQ(e.reductionResolution, w);
    EXPECT_EQ(e.N, 11) << "no point lies within the tolerance";
  }
  EXPECT_EQ(ReduceSmoothingPoints(e), TSmoothingResult::kRefused) << "no tolerance at 0";
  EXPECT_EQ(ReductionRefusalMessage(e), 5016) << "the tolerance is used up, not the points too few";
  ASSERT_EQ(MoveSmoothingPoint(e, 4, TPointRecord{kRecLinePoint, 3000, 1500}), TSmoothingResult::kDone);
  // An edit does not bring back the 4800 of the freshly loaded editor; it takes the stored 1200.4
  // rounded to 1200.
  EXPECT_EQ(e.reductionResolution, 1200) << "block 23's resolution, rounded";
  ASSERT_EQ(ReduceSmoothingPoints(e), TSmoothingResult::kDone);
  // A block 23 holding 0 refuses the reduction until it holds more.
  SetBlock23Resolution(0);
  // Corner cutting counts as an edit too and reads the block afresh, which is how the 0 just
  // stored reaches the editor.
  ASSERT_EQ(CutCornersAtThirds(e), TSmoothingResult::kDone);
  EXPECT_EQ(e.reductionResolution, 0);
  EXPECT_EQ(ReduceSmoothingPoints(e), TSmoothingResult::kRefused);
}

// Each refused reduction names its own reason.
TEST(SmoothingPoints, ARefusedReductionSaysWhy) {
  TSmoothingEditor few = EditorOf(Polyline({{0, 0}, {10, 10}, {20, 0}}));
  ASSERT_EQ(ReduceSmoothingPoints(few), TSmoothingResult::kRefused);
  EXPECT_EQ(ReductionRefusalMessage(few), 1233) << "five points or fewer";
  // Both reasons for a refusal now hold at once, and the message must still be the one about the
  // points.
  few.reductionResolution = 0;
  EXPECT_EQ(ReductionRefusalMessage(few), 1233) << "too few points comes first";
}

TEST(SmoothingPoints, ReductionDropsPointsOnAStraightStretch) {
  std::vector<std::pair<float, float>> points;
  // The points swing by 0.001 about the x axis, well within the tolerance of the first reduction.
  // Point 20 is even and so lies exactly at (20, 0), the corner before the last point (20, 10).
  for (int i = 0; i <= 20; ++i) points.push_back({float(i), i % 2 == 0 ? 0.0f : 0.001f});
  points.push_back({20, 10});
  TSmoothingEditor e = EditorOf(Polyline(points));
  ASSERT_EQ(ReduceSmoothingPoints(e), TSmoothingResult::kDone);
  // A bound and not an exact count: how many points of the straight part survive is left open,
  // while the ends and the corner are checked one by one below.
  EXPECT_LT(e.N - 1, 8);
  EXPECT_EQ(float(e.points[1].x), 0.0f) << "the first point stays";
  EXPECT_EQ(float(e.points[size_t(e.N - 1)].x), 20.0f) << "the corner and the last point stay";
  EXPECT_EQ(float(e.points[size_t(e.N - 1)].y), 10.0f);
  EXPECT_EQ(float(e.points[size_t(e.N - 2)].x), 20.0f);
  EXPECT_EQ(float(e.points[size_t(e.N - 2)].y), 0.0f);
}

TEST(SmoothingCurve, TheCurvePassesThroughEveryPointFromFirstToLast) {
  for (int16_t resolution : {2, 8, 80}) {
    for (const auto& records : {Polyline({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}}),
                                Polyline({{0, 0}, {10, 10}, {20, 0}})}) {
      TSmoothingEditor e = EditorOf(records);
      e.curveResolution = resolution;
      const std::vector<TVectorRecord> curve = BuildSmoothingCurve(e);
      const int32_t n = e.N - 1;
      // A span between neighbouring points adds as many records as the resolution, and the start
      // record adds one: six points at resolution 8 give 1 + 5 * 8 = 41. Contour point k therefore
      // sits at index (k - 1) * resolution, point 3 at 16.
      ASSERT_EQ(curve.size(), size_t(1 + (n - 1) * resolution)) << resolution;
      EXPECT_EQ(int(curve.front().type), kRecContourStart);
      for (int32_t k = 1; k <= n; ++k) {
        const TVectorRecord& p = curve[size_t((k - 1) * resolution)];
        EXPECT_NEAR(p.x, e.points[size_t(k)].x, 1e-4) << k;
        EXPECT_NEAR(p.y, e.points[size_t(k)].y, 1e-4) << k;
      }
    }
  }
}

// --- the command's refusals ------------------------------------------------------------------

TEST(ContourSmoothingCommand, RefusedStretchesGoBackUnchanged) {
  const std::vector<TVectorRecord> open = Polyline({{10, 10}, {30, 10}, {50, 10}, {70, 10}, {90, 10}});
  struct TCase {
    const char* what;
    double a, b, c;
    const char* message;
  } cases[] = {
      {"the outer stretch of an open contour", 30, 70, 85, "Offene Kontur"},
      {"an inner stretch too short", 30, 50, 40, "Abschnitt zu kurz"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(open);
    uitest::NewScript(screen, TEditScreen::Click(c.a, 10) + TEditScreen::Click(c.b, 10) +
                                  TEditScreen::Click(c.c, 10) + "key Enter\n");
    RunContourSmoothingCommand();
    const std::vector<TVectorRecord> layer = TEditScreen::Layer();
    ASSERT_EQ(layer.size(), open.size());
    for (size_t i = 0; i < open.size(); ++i) {
      EXPECT_EQ(int(layer[i].type), int(open[i].type));
      EXPECT_EQ(float(layer[i].x), float(open[i].x));
    }
    EXPECT_NE(screen.ReadFile("transcript.txt").find(c.message), std::string::npos) << screen.ReadFile("transcript.txt");
    // The store must end up empty as well, or records of the refused stretch would be left behind
    // there although the layer has them back.
    EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
  }
}

// A contour with an arc side is smoothed along the arc: its points are the
// points the arc is drawn with, not the arc's two ends (which would cut the
// side off along its chord).
TEST(ContourSmoothingCommand, AnArcSideIsEditedAsThePointsAlongIt) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  // A slot: bottom side, a half circle about (50, 30) out to x = 70, top side,
  // closed by the left side.
  const std::vector<TVectorRecord> slot = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 50, 10),
                                           Rec(kRecArc, 20, float(-std::numbers::pi / 2), float(std::numbers::pi)),
                                           Rec(kRecLinePoint, 10, 50), Rec(kRecLinePoint, 10, 10)};
  TEditScreen screen(slot);
  // The same point twice: the whole contour; then "Als Polylinie".
  uitest::NewScript(screen, TEditScreen::Click(30, 10) + TEditScreen::Click(30, 10) + "key P\n");
  RunContourSmoothingCommand();
  const std::vector<TVectorRecord> layer = TEditScreen::Layer();
  // The slot went in as five records, so more than ten can come about only if the arc was replaced
  // by points along it.
  ASSERT_GT(layer.size(), 10u) << "the arc came back as its points";
  double maxX = 0;
  int onArc = 0;
  for (const TVectorRecord& r : layer) {
    EXPECT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint) << int(r.type);
    maxX = std::max(maxX, double(r.x));
    // The straight sides end at x = 50, so the test picks out points on the arc and leaves its two
    // ends aside. Cutting along the chord would give no such point and a largest x of 50 instead
    // of 70.
    if (r.x > 50.5) {
      EXPECT_NEAR(std::hypot(r.x - 50.0, r.y - 30.0), 20.0, 0.01);
      ++onArc;
    }
  }
  EXPECT_NEAR(maxX, 70.0, 0.05);
  EXPECT_GT(onArc, 8);
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
}

}  // namespace

}  // namespace contour_smoothing_test
