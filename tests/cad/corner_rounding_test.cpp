// Corner records of fillets, arc corners and chamfers, the refused corners
// and the rebuilt contour, with the arc points checked by shapely.
#include "cad/corner_rounding.h"
#include "cad/contour_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/arc_sampler.h"
#include "../support/contour_checker.h"
#include "contour_edit_screen.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/milling_dispatch.h"
#include "platform/files.h"
#include "frame/program_state.h"
#include "model/model_hooks.h"
#include "geometry_test_support.h"

namespace corner_rounding_test {

namespace {

using geomtest::Closed;
using geomtest::Rec;
using geomtest::WriteRaw;
using edittest::TEditScreen;

constexpr double kPi = 3.14159265358979323846;

// Takes the centre as doubles, so the record's float coordinates are widened before the
// subtraction. The arc tests below use it to measure how far a point lies from the expected
// centre.
double Dist(const TVectorRecord& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// P (0, 0), V (10, 0), N (10, 10): a left turn of 90 degrees at V.
const TVectorRecord kP = Rec(kRecLinePoint, 0, 0), kV = Rec(kRecLinePoint, 10, 0), kN = Rec(kRecLinePoint, 10, 10);

// The tangent distance is R * tan(turn / 2). Here that is 1 * tan(45 degrees) = 1, so T1 is (9,
// 0), T2 is (10, 1) and the centre is (9, 1).
TEST(CornerRounding, FilletAtRightAngleTouchesOneMillimetreFromTheCorner) {
  const TFreshArcSampler sampler;
  TVectorRecord t1{};
  double start = 0, sweep = 0;
  // The corner is worked out in two steps: this call gives the first tangent point, the start
  // angle and the sweep, and BuildCornerRecords makes the records from them. It must succeed
  // first, as the second step has no way to refuse a corner.
  ASSERT_TRUE(ComputeFillet(kP, kV, kN, 1.0, t1, start, sweep));
  EXPECT_NEAR(t1.x, 9.0, 1e-5);
  EXPECT_NEAR(t1.y, 0.0, 1e-5);
  EXPECT_NEAR(sweep, kPi / 2, 1e-9);
  std::vector<TVectorRecord> corner;
  BuildCornerRecords(kCornerFillet, t1, start, sweep, 1.0, corner);
  ASSERT_GE(corner.size(), 3u);
  EXPECT_NEAR(corner.back().x, 10.0, 1e-4);  // T2: 1 mm after V on V-N
  EXPECT_NEAR(corner.back().y, 1.0, 1e-4);
  for (const TVectorRecord& r : corner) {
    EXPECT_EQ(int(r.type), kRecLinePoint);
    EXPECT_NEAR(Dist(r, 9.0, 1.0), 1.0, 1e-4) << "every arc point on the fillet circle about (9, 1)";
  }
}

// The chamfer uses the same ComputeFillet result as the fillet, and only the kind passed to
// BuildCornerRecords differs. That call gets neither V nor N, so T2 has to come from T1, the
// angles and the radius.
TEST(CornerRounding, ChamferJoinsTheFilletsTangentPoints) {
  const TFreshArcSampler sampler;
  TVectorRecord t1{};
  double start = 0, sweep = 0;
  ASSERT_TRUE(ComputeFillet(kP, kV, kN, 1.0, t1, start, sweep));
  std::vector<TVectorRecord> corner;
  BuildCornerRecords(kCornerChamfer, t1, start, sweep, 1.0, corner);
  ASSERT_EQ(corner.size(), 2u);
  EXPECT_NEAR(corner[0].x, 9.0, 1e-5);
  EXPECT_NEAR(corner[0].y, 0.0, 1e-5);
  EXPECT_NEAR(corner[1].x, 10.0, 1e-5);
  EXPECT_NEAR(corner[1].y, 1.0, 1e-5);
}

// The sign of the sweep carries the direction: a left turn gives a positive angle and a right turn
// a negative one. With R = 2 the tangent points are (8, 0) and (10, -2), about the centre (8, -2).
TEST(CornerRounding, RightTurnSweepsClockwise) {
  const TFreshArcSampler sampler;
  // P (0, 0), V (10, 0), N (10, -10): the centre lies below the incoming segment.
  TVectorRecord t1{};
  double start = 0, sweep = 0;
  ASSERT_TRUE(ComputeFillet(kP, kV, Rec(kRecLinePoint, 10, -10), 2.0, t1, start, sweep));
  EXPECT_NEAR(sweep, -kPi / 2, 1e-9);
  std::vector<TVectorRecord> corner;
  BuildCornerRecords(kCornerFillet, t1, start, sweep, 2.0, corner);
  EXPECT_NEAR(corner.back().x, 10.0, 1e-4);
  EXPECT_NEAR(corner.back().y, -2.0, 1e-4);
  for (const TVectorRecord& r : corner) EXPECT_NEAR(Dist(r, 8.0, -2.0), 2.0, 1e-4);
}

// Here the radius is measured from V itself, so the arc starts 2 mm before V at (8, 0) and ends 2
// mm after it at (10, 2). No tangent distance comes into it.
TEST(CornerRounding, CornerArcIsCentredOnTheVertex) {
  const TFreshArcSampler sampler;
  TVectorRecord t1{};
  double start = 0, sweep = 0;
  ASSERT_TRUE(ComputeCornerArc(kP, kV, kN, 2.0, t1, start, sweep));
  std::vector<TVectorRecord> corner;
  BuildCornerRecords(kCornerArc, t1, start, sweep, 2.0, corner);
  EXPECT_NEAR(corner.front().x, 8.0, 1e-5);
  EXPECT_NEAR(corner.back().x, 10.0, 1e-4);
  EXPECT_NEAR(corner.back().y, 2.0, 1e-4);
  // Seen from V the ends lie at 180 and 90 degrees, so the arc could span 90 or 270 degrees. Both
  // ways end at the same points, which is why the sweep is checked as well.
  EXPECT_LT(std::fabs(sweep), kPi) << "the shorter way round";
  for (const TVectorRecord& r : corner) EXPECT_NEAR(Dist(r, 10.0, 0.0), 2.0, 1e-4);
}

// One corner that must be refused, given by its three points. Each is tried twice, directly on the
// compute function and again through RoundContourCorner.
struct TFailCase {
  const char* what;
  TVectorRecord p, v, n;
  double r;
  // Only kCornerArc goes to ComputeCornerArc. A chamfer is worked out by ComputeFillet and so is
  // refused for the same reasons as a fillet.
  int kind;
};

TEST(CornerRounding, CornersThatCannotBeBuiltFail) {
  const TFreshArcSampler sampler;
  // With R = 0.001 the tangent distance is 0.001 * tan(89.75 degrees), about 0.23 mm, which fits
  // easily on the 5 mm segment. The refusal therefore has to come from the angle and not from the
  // length.
  const double turn = 179.5 * kPi / 180.0;  // the contour nearly turns back at V
  // For the length cases R = 5 at a right angle needs 5 mm on each side, but V-N has only 3. The
  // points said to coincide are 0.005 to 0.015 mm apart, so a test for exact equality would not
  // catch them.
  const TFailCase cases[] = {
      {"179.5 degrees of turn", kP, kV, Rec(kRecLinePoint, float(10 + 5 * std::cos(turn)), float(5 * std::sin(turn))),
       0.001, kCornerFillet},
      {"tangent distance beyond the shorter segment", kP, kV, Rec(kRecLinePoint, 10, 3), 5.0, kCornerFillet},
      {"tangent distance beyond the shorter segment, chamfer", kP, kV, Rec(kRecLinePoint, 10, 3), 5.0, kCornerChamfer},
      {"P on V", Rec(kRecLinePoint, 10.01f, 0.01f), kV, kN, 1.0, kCornerFillet},
      {"V on N", kP, kV, Rec(kRecLinePoint, 10.0f, 0.015f), 1.0, kCornerFillet},
      {"P on V, arc", Rec(kRecLinePoint, 10.005f, 0), kV, kN, 1.0, kCornerArc},
  };
  for (const TFailCase& c : cases) {
    TVectorRecord t1{};
    double start = 0, sweep = 0;
    const bool ok = c.kind == kCornerArc ? ComputeCornerArc(c.p, c.v, c.n, c.r, t1, start, sweep)
                                         : ComputeFillet(c.p, c.v, c.n, c.r, t1, start, sweep);
    EXPECT_FALSE(ok) << c.what;
    // The vertex is record 1 of 3, so it has a neighbour on both sides. The answer must then be
    // kFailed, for a corner that cannot be built, and not kOpenEnd.
    std::vector<TVectorRecord> contour = {Rec(kRecContourStart, c.p.x, c.p.y), c.v, c.n}, out;
    EXPECT_EQ(RoundContourCorner(contour, 1, c.r, c.kind, out), TCornerResult::kFailed) << c.what;
  }
  // 179 degrees still turns.
  TVectorRecord t1{};
  double start = 0, sweep = 0;
  // The counterpart to the 179.5 degree case: the tangent distance is about 0.11 mm and the corner
  // is accepted. Together the two cases hold the angle limit between 179 and 179.5 degrees.
  const double ok = 179.0 * kPi / 180.0;
  EXPECT_TRUE(ComputeFillet(kP, kV, Rec(kRecLinePoint, float(10 + 5 * std::cos(ok)), float(5 * std::sin(ok))), 0.001,
                            t1, start, sweep));
}

// The vertex goes out and T1 and T2 come in, so 4 records become 5. The records on either side
// keep their order and their coordinates.
TEST(CornerRounding, MiddleCornerReplacesTheVertex) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> contour = {Rec(kRecContourStart, 0, 0, 7), kV, kN, Rec(kRecLinePoint, 20, 10)};
  std::vector<TVectorRecord> out;
  ASSERT_EQ(RoundContourCorner(contour, 1, 1.0, kCornerChamfer, out), TCornerResult::kBuilt);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(int(out[0].type), kRecContourStart);
  // The start's z must survive when a later corner is rounded, so the start record has to be
  // copied whole and not built anew from x and y.
  EXPECT_EQ(float(out[0].z), 7.0f);
  EXPECT_NEAR(out[1].x, 9.0, 1e-5);
  EXPECT_NEAR(out[2].y, 1.0, 1e-5);
  EXPECT_EQ(float(out[3].x), 10.0f);
  EXPECT_EQ(float(out[3].y), 10.0f);
  EXPECT_EQ(float(out[4].x), 20.0f);
}

TEST(CornerRounding, StartOrClosingRecordOfAClosedContourRoundsTheStart) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> square = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Records 0 and 4 are the same point (0, 0), so either pick means the same corner and both
  // records must give way. The segment coming in starts at record 3, as record 4 only repeats the
  // vertex.
  for (int32_t pick : {0, 4}) {
    std::vector<TVectorRecord> out;
    ASSERT_EQ(RoundContourCorner(square, pick, 1.0, kCornerChamfer, out), TCornerResult::kBuilt) << pick;
    // T1 (0, 1) on the segment from (0, 10), T2 (1, 0), then the other corners, closed at T1.
    ASSERT_EQ(out.size(), 6u) << pick;
    EXPECT_EQ(int(out[0].type), kRecContourStart);
    EXPECT_NEAR(out[0].x, 0.0, 1e-5);
    EXPECT_NEAR(out[0].y, 1.0, 1e-5);
    EXPECT_NEAR(out[1].x, 1.0, 1e-5);
    EXPECT_NEAR(out[1].y, 0.0, 1e-5);
    EXPECT_EQ(int(out[5].type), kRecLinePoint);
    // Compared exactly and not within a tolerance: the closing record must be a copy of the new
    // start, or the contour would no longer count as closed under an exact comparison.
    EXPECT_EQ(float(out[5].x), float(out[0].x));
    EXPECT_EQ(float(out[5].y), float(out[0].y));
    for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(int(out[i].type), kRecLinePoint);
  }
}

// An end of an open contour has only one segment and so no corner, whatever the kind. This has its
// own result, apart from kFailed, so that the command can give a different message.
TEST(CornerRounding, EndsOfAnOpenContourAreRefused) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> open = {Rec(kRecContourStart, 0, 0), kV, kN, Rec(kRecLinePoint, 0, 10)};
  for (int kind : {kCornerFillet, kCornerArc, kCornerChamfer}) {
    for (int32_t pick : {0, 3}) {
      // A record that no corner could produce, so that a refused call which clears or fills the
      // output shows up.
      std::vector<TVectorRecord> out = {Rec(kRecLinePoint, 99, 99)};
      EXPECT_EQ(RoundContourCorner(open, pick, 1.0, kind, out), TCornerResult::kOpenEnd) << kind << " " << pick;
      EXPECT_EQ(out.size(), 1u) << "out untouched";
    }
  }
  std::vector<TVectorRecord> out;
  // A lone start record has no segments, and index 9 lies beyond the 4 records of the open
  // contour. Both are kImpossible, a third result beside an open end and a corner that does not
  // fit.
  EXPECT_EQ(RoundContourCorner({Rec(kRecContourStart, 0, 0)}, 0, 1.0, 1, out), TCornerResult::kImpossible);
  EXPECT_EQ(RoundContourCorner(open, 9, 1.0, 1, out), TCornerResult::kImpossible);
}

// The rounded square: area 100 - (4 - pi) R^2 for each rounded corner, the
// arc points on the fillet circle, checked with shapely.
TEST(CornerRounding, RoundedSquareCheckedWithShapely) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> square = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  std::vector<TVectorRecord> out;
  ASSERT_EQ(RoundContourCorner(square, 2, 2.0, kCornerFillet, out), TCornerResult::kBuilt);
  // The process number in the name keeps test programs running at the same time from writing over
  // each other's file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("torv_fillet_" + std::to_string(::getpid()) + ".vek");
  WriteRaw(file.string(), out);
  // Only the corner (10, 10) is rounded. It loses its 2 by 2 square less a quarter disc of radius
  // 2, that is 4 - pi, which leaves about 99.14. The chords between the arc points cut off
  // slightly more, hence the tolerance.
  const double area = 100.0 - (4.0 - kPi);
  torvtest::TContourCheck run = torvtest::RunContourChecker(
      {file.string(), "--closed", "--simple", "--orientation", "ccw", "--area", std::to_string(area),
       "--area-tolerance", "0.01"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // Records 2 .. size-4 are the arc from (10, 8) to (8, 10) about (8, 8).
  const size_t arcEnd = out.size() - 3;
  // Two records, (0, 0) and (10, 0), come before the arc, and two, (0, 10) and the closing (0, 0),
  // after it. The area alone would not show whether each arc point lies at the right place.
  run = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "support" / "check_arc_points.py").string(),
      {file.string(), "--cx", "8", "--cy", "8", "--radius", "2", "--first", "2", "--last", std::to_string(arcEnd),
       "--tolerance", "0.0005"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NEAR(out[2].x, 10.0, 1e-5);
  EXPECT_NEAR(out[2].y, 8.0, 1e-5);
  EXPECT_NEAR(out[arcEnd].x, 8.0, 1e-4);
  EXPECT_NEAR(out[arcEnd].y, 10.0, 1e-4);
  std::filesystem::remove(file);
}

// The same corner (10, 10) of the square as an arc about the corner and as a
// chamfer: the arc goes the short way, inside the square, so the quarter disc
// comes off (100 - pi R^2 / 4); the chamfer cuts off the triangle of legs R.
TEST(CornerRounding, CornerArcAndChamferCheckedWithShapely) {
  const TFreshArcSampler sampler;
  const std::vector<TVectorRecord> square = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct TCase {
    const char* what;
    int kind;
    // With R = 2 the quarter disc takes off pi, leaving about 96.86, and the triangle takes off 2
    // * 2 / 2 = 2, leaving 98.
    double area;
    bool arcAboutCorner;
  } cases[] = {
      {"arc about the corner", kCornerArc, 100.0 - kPi, true},
      {"chamfer", kCornerChamfer, 98.0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TVectorRecord> out;
    ASSERT_EQ(RoundContourCorner(square, 2, 2.0, c.kind, out), TCornerResult::kBuilt);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("torv_corner_" + std::to_string(::getpid()) + ".vek");
    WriteRaw(file.string(), out);
    torvtest::TContourCheck run = torvtest::RunContourChecker(
        {file.string(), "--closed", "--simple", "--orientation", "ccw", "--area", std::to_string(c.area),
         "--area-tolerance", "0.01"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Records 2 .. size-3 run from (10, 8) to (8, 10).
    ASSERT_GE(out.size(), 6u);
    const size_t last = out.size() - 3;
    EXPECT_NEAR(out[2].x, 10.0, 1e-4);
    EXPECT_NEAR(out[2].y, 8.0, 1e-4);
    EXPECT_NEAR(out[last].x, 8.0, 1e-4);
    EXPECT_NEAR(out[last].y, 10.0, 1e-4);
    if (c.arcAboutCorner) {
      // A straight cut gives 6 records and so last = 3. Anything above that means at least one
      // point between the two ends.
      EXPECT_GT(last, 3u) << "points between the ends";
      run = torvtest::RunPythonScript(
          (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "support" / "check_arc_points.py").string(),
          {file.string(), "--cx", "10", "--cy", "10", "--radius", "2", "--first", "2", "--last",
           std::to_string(last), "--tolerance", "0.0005"});
      EXPECT_EQ(run.exitCode, 0) << run.out;
    } else {
      EXPECT_EQ(out.size(), 6u) << "the chamfer is one line";
    }
    std::filesystem::remove(file);
  }
}

// --- the command through the form and scripted clicks ---------------------------------------

void SetCornerSettings(float radius, uint8_t kind) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  // Copied byte by byte, since the offset in the block need not be aligned for a float.
  std::memcpy(block + kCornerRadiusOffset, &radius, sizeof radius);
  block[kCornerKindOffset] = kind;
  PutParamBlock(0, block, sizeof block);
}

const std::vector<TVectorRecord> kLayerSquare = Closed({{10, 10}, {60, 10}, {60, 60}, {10, 60}});

TEST(CornerRoundingCommand, RoundsPickedCornersUntilStopped) {
  TEditScreen screen(kLayerSquare);
  // Has to come before the command: the script accepts the form with F1 without typing anything,
  // so the radius and kind come from these stored settings.
  SetCornerSettings(5, kCornerFillet);
  // The form taken as it is, then two corners: (60, 10) and the start (10, 10).
  uitest::NewScript(screen, "key F1\n" + TEditScreen::Click(60, 10) + TEditScreen::Click(10, 10) +
                                TEditScreen::Click(100, 100, "right"));
  RunCornerRoundingCommand();
  const std::vector<TVectorRecord> layer = TEditScreen::Layer();
  // Two corners cut by straight lines would turn the 5 records into 7, so more than 8 shows that
  // arc points were put in.
  ASSERT_GT(layer.size(), 8u);
  EXPECT_EQ(int(layer.front().type), kRecContourStart);
  EXPECT_NEAR(layer.front().x, 10.0, 1e-4) << "the rounded start begins at its first tangent point";
  EXPECT_NEAR(layer.front().y, 15.0, 1e-4);
  // Each corner of radius 5 loses (4 - pi) * 25 / 4, about 5.37, so two of them leave about
  // 2489.27 of the 2500.
  const torvtest::TContourCheck run = torvtest::RunContourChecker(
      {(screen.Dir() / BuildLayerBareName(0)).string(), "--count", "1", "--closed", "--simple", "--area",
       std::to_string(2500 - (4 - kPi) * 25 / 2), "--area-tolerance", "0.2"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The vector store must hold no records once the command is done; the result belongs in the
  // layer only.
  EXPECT_EQ(CountVectorRecordsQuiet(kVectorStoreName), 0);
}

TEST(CornerRoundingCommand, RefusedCornersLeaveTheContourAsItWas) {
  const std::vector<TVectorRecord> open = {Rec(kRecContourStart, 10, 10), Rec(kRecLinePoint, 60, 10),
                                           Rec(kRecLinePoint, 60, 60)};
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> layer;
    float radius;
    double x, y;
    // Only a part of the message is searched for in the transcript, so its remaining text may
    // change without breaking the test.
    const char* message;
  } cases[] = {
      {"the start of an open contour", open, 1, 10, 10, "Konturende: keine Ecke"},
      {"the end of an open contour", open, 1, 60, 60, "Konturende: keine Ecke"},
      {"a radius too large for the segments", kLayerSquare, 60, 60, 10, "Ecke mit diesem Radius"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditScreen screen(c.layer);
    SetCornerSettings(c.radius, kCornerFillet);
    uitest::NewScript(screen, "key F1\n" + TEditScreen::Click(c.x, c.y) + "key Enter\n");
    RunCornerRoundingCommand();
    const std::vector<TVectorRecord> layer = TEditScreen::Layer();
    ASSERT_EQ(layer.size(), c.layer.size());
    // Compared record by record and exactly, since a refused corner must not even move a point by
    // rounding. In the last case R = 60 at a right angle needs 60 mm of sides that are 50 long.
    for (size_t i = 0; i < layer.size(); ++i) {
      EXPECT_EQ(int(layer[i].type), int(c.layer[i].type));
      EXPECT_EQ(float(layer[i].x), float(c.layer[i].x));
      EXPECT_EQ(float(layer[i].y), float(c.layer[i].y));
    }
    EXPECT_NE(screen.ReadFile("transcript.txt").find(c.message), std::string::npos) << screen.ReadFile("transcript.txt");
  }
}

TEST(CornerRoundingCommand, EscInTheFormChangesNothing) {
  TEditScreen screen(kLayerSquare);
  SetCornerSettings(5, kCornerChamfer);
  uitest::NewScript(screen, "key Esc\n" + TEditScreen::Click(60, 10));
  RunCornerRoundingCommand();
  // A chamfer at the clicked corner would make 6 records out of 5, so the count alone shows that
  // the click after Esc had no effect.
  EXPECT_EQ(TEditScreen::Layer().size(), kLayerSquare.size());
}

// Command 55 of the milling dispatcher: every marked contour runs the other
// way; an arc record is turned into line points, not dropped.
TEST(ReverseMarkedContours, EveryContourOfTheStoreRunsTheOtherWay) {
  TEditScreen screen({});
  const std::vector<TVectorRecord> square = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  std::vector<TVectorRecord> store = square;
  // (20, 0) - (30, 0), then a half circle about (30, 5) up to (30, 10).
  store.push_back(Rec(kRecContourStart, 20, 0));
  store.push_back(Rec(kRecLinePoint, 30, 0));
  // An arc record holds radius, start angle and sweep instead of a position. Its centre follows
  // from the point before it: from (30, 0), which lies at -90 degrees, 5 mm up to (30, 5).
  store.push_back(Rec(kRecArc, 5, float(-kPi / 2), float(kPi)));
  WriteRaw(kVectorStoreName, store);
  // The store file is written directly here, so the flag that goes with it has to be set by hand.
  StoreHoldsData = 1;
  uitest::NewScript(screen, "");
  // The dispatcher takes no argument and reads the command from this global, so it must be set
  // before the call.
  CommandWord = 55;
  DispatchMilling2DCommand();
  const std::vector<TVectorRecord> out = geomtest::ReadRaw(kVectorStoreName);
  const auto parts = geomtest::Contours(out);
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0].size(), 5u);
  // The closed square still starts and ends at (0, 0); only the corners between come in the
  // opposite order.
  const float want[5][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(float(parts[0][i].x), want[i][0]) << i;
    EXPECT_EQ(float(parts[0][i].y), want[i][1]) << i;
  }
  ASSERT_GT(parts[1].size(), 4u) << "the arc became points";
  // The reversed contour begins where the arc ended. That point is computed from angles and so
  // gets a tolerance, while the old start (20, 0) is carried over and compared exactly.
  EXPECT_NEAR(parts[1].front().x, 30.0, 1e-3);
  EXPECT_NEAR(parts[1].front().y, 10.0, 1e-3);
  EXPECT_EQ(float(parts[1].back().x), 20.0f);
  EXPECT_EQ(float(parts[1].back().y), 0.0f);
  for (const TVectorRecord& r : out) EXPECT_NE(int(r.type), kRecArc);
  // The last record (20, 0) is left out as it is not on the circle. The point before it, (30, 0),
  // is where the arc began and also lies 5 mm from the centre.
  for (size_t i = 0; i + 1 < parts[1].size(); ++i) EXPECT_NEAR(Dist(parts[1][i], 30, 5), 5.0, 1e-3) << i;
}

// The store's arcs (an arc record and an arc about its centre) turned into
// line points on a disk that fills after each budget in turn, from no room
// to the room the conversion uses: the store holds the line points whole,
// or, told, the records it held, never a part of either.
TEST(ReverseMarkedContours, AFullDiskLeavesTheStoreWholeWhenItsCurvesBecomePoints) {
  const TFreshArcSampler sampler;
  std::vector<TVectorRecord> store = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  store.push_back(Rec(kRecContourStart, 20, 0));
  store.push_back(Rec(kRecLinePoint, 30, 0));
  store.push_back(Rec(kRecArc, 5, float(-kPi / 2), float(kPi)));
  store.push_back(Rec(kRecArcCentre, 30, 20, 1));
  store.push_back(Rec(kRecLinePoint, 30, 15));
  // Far more bytes than the conversion needs, so this first run never meets a full disk and the
  // drop in the counter gives the room it uses.
  constexpr int64_t kRoom = int64_t(1) << 40;
  std::vector<TVectorRecord> lines;
  int64_t used = 0;
  {
    TEditScreen screen({});
    WriteRaw(kVectorStoreName, store);
    plat::gDiskBytesLeft = kRoom;
    EXPECT_TRUE(ConvertStoreCurvesToLines());
    used = kRoom - plat::gDiskBytesLeft;
    // Set back to -1 straight after the conversion, so that the limit applies to that call alone
    // and not to the reading and checking that follow.
    plat::gDiskBytesLeft = -1;
    lines = geomtest::ReadRaw(kVectorStoreName);
    ASSERT_GT(lines.size(), store.size() + 8);
    for (const TVectorRecord& r : lines) EXPECT_TRUE(IsContourPointType(r.type)) << int(r.type);
  }
  int failures = 0;
  // Each budget is smaller than what the unhindered run used. A success is still allowed, provided
  // the store then holds the full line points.
  for (int64_t budget = 0; budget < used; budget += 13) {
    SCOPED_TRACE(budget);
    TEditScreen screen({});
    WriteRaw(kVectorStoreName, store);
    uitest::NewScript(screen, "key Enter\n");
    plat::gDiskBytesLeft = budget;
    const bool converted = ConvertStoreCurvesToLines();
    plat::gDiskBytesLeft = -1;
    const std::vector<TVectorRecord> now = geomtest::ReadRaw(kVectorStoreName);
    // The return value decides which content is expected: true promises the converted records and
    // false the old ones. A mixture or a shortened store fails either way.
    EXPECT_TRUE(edittest::SameRecords(now, converted ? lines : store)) << now.size() << " records";
    if (converted) continue;
    ++failures;
    EXPECT_FALSE(uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")).empty()) << "the failure is told";
  }
  // Guards the loop itself: if no budget made the conversion fail, the checks on a full disk would
  // have passed without testing anything.
  EXPECT_GT(failures, 0) << "some budget makes the write fail";
}

// Esc confirmed during the conversion of a large store leaves the store as
// it was: the part converted is not put in place of all of it.
TEST(ReverseMarkedContours, EscDuringTheConversionLeavesTheStoreWhole) {
  const TFreshArcSampler sampler;
  std::vector<TVectorRecord> store;
  for (int i = 0; i < 4000; ++i) {
    store.push_back(Rec(kRecContourStart, float(i), 0));
    store.push_back(Rec(kRecArc, 0.2f, float(-kPi / 2), float(kPi)));
  }
  TEditScreen screen({});
  WriteRaw(kVectorStoreName, store);
  const auto kept = ModelUiDoor.checkEscape;
  // Stands in for the user: from the first time it is asked, the hook reports Esc as confirmed, by
  // the error code as well as by its return value.
  ModelUiDoor.checkEscape = [] {
    ErrorCode = 1;
    return uint8_t(1);
  };
  const bool converted = ConvertStoreCurvesToLines();
  // Hook and error code are global, so both are put back before the checks; otherwise the tests
  // that run later would start out cancelled.
  ModelUiDoor.checkEscape = kept;
  ErrorCode = 0;
  EXPECT_FALSE(converted);
  EXPECT_TRUE(edittest::SameRecords(geomtest::ReadRaw(kVectorStoreName), store));
}

}  // namespace

}  // namespace corner_rounding_test
