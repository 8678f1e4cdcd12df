// The curve through clicked points run by scripted clicks: the line points
// it leaves, the clicks it ignores, the end on the contour start, and the
// record form whose conversion gives the line form's points.
#include "cad/curve_construction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/construction_frame.h"
#include "cad/construction_screen.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "platform/system.h"
#include "support/contour_checker.h"
#include "view/curves_to_lines.h"
#include "model/curve_records.h"
#include "view/screen_scheme.h"

namespace curve_construction_test {

namespace {
using namespace cadtest;

// The curve points per span for the test, and the conversion's the same.
class TCurveResolution {
 public:
  explicit TCurveResolution(int m) : arc_(ArcResolution), conversion_(CurvePointCount) {
    ArcResolution = uint8_t(m);
    CurvePointCount = uint8_t(m);
  }
  ~TCurveResolution() {
    ArcResolution = arc_;
    CurvePointCount = conversion_;
  }

 private:
  uint8_t arc_, conversion_;
};

struct TClick {
  double x, y;
};

TVectorRecord At(const TClick& c) {
  return TVectorRecord{kRecLinePoint, float(TLineScreen::WorldX(c.x)), float(TLineScreen::WorldY(c.y)), 0.0f};
}

// Script lines are made once the screen has laid out its drawing area.
using TScriptPart = std::string (*)();

std::string Clicks(const std::vector<TClick>& clicks) {
  std::string script;
  for (const TClick& c : clicks) script += TLineScreen::Click(c.x, c.y);
  return script;
}

// A curve from the contour start (10, 10): the run ends with the right
// button or Esc, so the contour ends up in the vector store.
std::vector<TVectorRecord> RunCurve(TLineScreen& screen, int code, const std::string& script) {
  screen.Write(GetCurrentLayerFileName(), {Rec(kRecContourStart, 10, 10)});
  StoreHoldsData = 0;
  uitest::Script(screen, script);
  screen.Run(code);
  EXPECT_TRUE(screen.Layer().empty());
  EXPECT_EQ(StoreHoldsData, 1);
  return screen.Read(kVectorStoreName);
}

void ExpectSamePlace(const TVectorRecord& got, const TVectorRecord& want) {
  EXPECT_EQ(float(got.x), float(want.x));
  EXPECT_EQ(float(got.y), float(want.y));
}

// Turning angle (radians) at b of the path a, b, c.
double Turn(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
  const double in = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
  const double out = std::atan2(double(c.y) - b.y, double(c.x) - b.x);
  return std::fabs(std::remainder(out - in, 2 * M_PI));
}

TEST(CurveThroughPoints, CollinearClicksGiveTheStraightLine) {
  TLineScreen screen;
  TCurveResolution m(5);
  const std::vector<TVectorRecord> r = RunCurve(screen, 95, Clicks({{30, 10}, {50, 10}, {70, 10}}) + "key Esc\n");
  ASSERT_EQ(r.size(), 1u + 3 * 5);
  EXPECT_EQ(r[0].type, kRecContourStart);
  for (size_t i = 1; i < r.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    EXPECT_EQ(int(r[i].type), kRecLinePoint);
    EXPECT_NEAR(r[i].y, 10.0, 1e-4);
    EXPECT_GT(float(r[i].x), float(r[i - 1].x));
  }
  ExpectSamePlace(r.back(), At({70, 10}));
}

TEST(CurveThroughPoints, ClicksWithinTwoPixelsOfThePreviousPointAreIgnored) {
  // 2 pixels per mm: the second click lies that many pixels above the first.
  const struct { int pixels; bool taken; } cases[] = {{2, false}, {3, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels << " pixels");
    TLineScreen screen;
    TCurveResolution m(4);
    const TClick near{30, 10 + c.pixels / 2.0};
    const std::vector<TVectorRecord> r =
        RunCurve(screen, 95, Clicks({{30, 10}, near, {50, 30}}) + "key Esc\n");
    ASSERT_EQ(r.size(), 1u + (c.taken ? 3 : 2) * 4);
    ExpectSamePlace(r[4], At({30, 10}));
    if (c.taken) ExpectSamePlace(r[8], At(near));
    ExpectSamePlace(r.back(), At({50, 30}));
  }
}

TEST(CurveThroughPoints, TheCurvePassesThroughEveryClickWithMPointsPerSpan) {
  // Esc at the last click adds nothing (a beep); the right button (or a
  // Ctrl+click) elsewhere is the last point of the curve; a window closing with the cursor
  // elsewhere ends the curve at the last click.
  const std::vector<TClick> clicks = {{30, 20}, {45, 5}, {60, 30}, {80, 10}};
  const struct { TScriptPart end; std::vector<TClick> through; bool beep; } cases[] = {
      {[] { return std::string("key Esc\n"); }, clicks, true},
      {[] { return TLineScreen::Click(95, 25, "right"); }, {{30, 20}, {45, 5}, {60, 30}, {80, 10}, {95, 25}}, false},
      // Ctrl held on a left click ends the curve there as the right button
      // does: a click after it is no longer the curve's.
      {[] { return TLineScreen::Click(95, 25, "left ctrl") + TLineScreen::Click(110, 5); },
       {{30, 20}, {45, 5}, {60, 30}, {80, 10}, {95, 25}}, false},
      {[] {
         return "move " + std::to_string(TLineScreen::ScreenX(95)) + " " + std::to_string(TLineScreen::ScreenY(25)) +
                "\n";
       },
       clicks, false},
  };
  for (const auto& c : cases) {
    TLineScreen screen;
    SCOPED_TRACE(c.end());
    TCurveResolution m(10);
    const int beeps = plat::BeepCount();
    const std::vector<TVectorRecord> r = RunCurve(screen, 95, Clicks(clicks) + c.end());
    EXPECT_EQ(plat::BeepCount() > beeps, c.beep);
    ASSERT_EQ(r.size(), 1 + 10 * c.through.size());
    ExpectSamePlace(r[0], Rec(kRecContourStart, 10, 10));
    for (size_t k = 0; k < c.through.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "click " << k);
      ExpectSamePlace(r[10 * (k + 1)], At(c.through[k]));
      // Smooth through the click: the polygon of the clicks turns by 70 to
      // 105 degrees there, the curve's points by less than half of that.
      if (k + 1 < c.through.size()) {
        const TVectorRecord before = k == 0 ? r[0] : At(c.through[k - 1]);
        const double corner = Turn(before, At(c.through[k]), At(c.through[k + 1]));
        const size_t i = 10 * (k + 1);
        EXPECT_LT(Turn(r[i - 1], r[i], r[i + 1]), corner / 2);
      }
    }
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(int(r[i].type), kRecLinePoint);
  }
}

TEST(CurveThroughPoints, CatchingTheContourStartClosesTheCurveOnIt) {
  TLineScreen screen;
  TCurveResolution m(4);
  const int beeps = plat::BeepCount();
  // The last click lies 1 mm (under 8 pixels) from the start: it is caught
  // and ends the curve there.
  const std::vector<TVectorRecord> r = RunCurve(screen, 95, Clicks({{40, 10}, {40, 40}, {10.5, 10.5}}));
  EXPECT_GT(plat::BeepCount(), beeps);  // the closing flash
  ASSERT_EQ(r.size(), 1u + 3 * 4);
  EXPECT_EQ(r.back().type, kRecLinePoint);
  ExpectSamePlace(r.back(), r[0]);
  // Closed on the start, smooth without crossing itself, counter-clockwise
  // like the clicks.
  screen.Write("CLOSED.LG1", r);
  const torvtest::TContourCheck check = torvtest::RunContourChecker(
      {(screen.Dir() / "CLOSED.LG1").string(), "--count", "1", "--closed", "--tolerance", "0", "--simple",
       "--orientation", "ccw"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  // The contour was closed: the next curve has to start anew.
  screen.Write(GetCurrentLayerFileName(), r);
  StoreHoldsData = 0;
  uitest::Script(screen, TLineScreen::Click(70, 70));
  screen.Run(95);
  ExpectRecords(screen.Layer(), [&] {
    std::vector<TVectorRecord> want = r;
    want.push_back(Rec(kRecContourStart, 70, 70));
    return want;
  }());
}

TEST(CurveThroughPoints, EndingAfterOneOrTwoPointsWritesNothing) {
  const TScriptPart endings[] = {
      [] { return TLineScreen::Click(30, 20, "right"); },
      [] { return TLineScreen::Click(30, 20) + "key Esc\n"; },
      [] { return TLineScreen::Click(30, 20) + TLineScreen::Click(50, 10, "right"); },
      [] { return TLineScreen::Click(30, 20) + TLineScreen::Click(11, 11); },  // caught start
  };
  for (int code : {95, 218}) {
    for (TScriptPart ending : endings) {
      TLineScreen screen;
      const std::string script = ending();
      SCOPED_TRACE(testing::Message() << code << ": " << script);
      TCurveResolution m(4);
      ExpectRecords(RunCurve(screen, code, script), {Rec(kRecContourStart, 10, 10)});
    }
  }
}

TEST(CurveThroughPoints, StartsWithAStartPointOnAnEmptyLayer) {
  TLineScreen screen;
  TCurveResolution m(3);
  screen.UseScript(TLineScreen::Click(20, 20) + Clicks({{40, 30}, {60, 20}}) + TLineScreen::Click(80, 30, "right"));
  screen.Run(95);
  EXPECT_EQ(StoreHoldsData, 0);
  ExpectRecords(screen.Layer(), {Rec(kRecContourStart, 20, 20)});
  screen.Run(95);
  const std::vector<TVectorRecord> r = screen.Read(kVectorStoreName);
  ASSERT_EQ(r.size(), 1u + 3 * 3);
  ExpectSamePlace(r[0], Rec(kRecContourStart, 20, 20));
  ExpectSamePlace(r.back(), At({80, 30}));
}

TEST(CurveThroughPoints, RecordFormConvertsToTheLineFormsPoints) {
  const std::vector<TClick> clicks = {{30, 20}, {45, 5}, {60, 30}, {80, 10}};
  const struct { TScriptPart end; size_t curvePoints; } cases[] = {
      {[] { return std::string("key Esc\n"); }, 4},
      {[] { return TLineScreen::Click(95, 25, "right"); }, 5},
      {[] { return TLineScreen::Click(11, 11); }, 5},  // closed on the start
  };
  for (const auto& c : cases) {
    TLineScreen screen;
    SCOPED_TRACE(c.end());
    TCurveResolution m(6);
    const std::vector<TVectorRecord> lines = RunCurve(screen, 95, Clicks(clicks) + c.end());
    const std::vector<TVectorRecord> records = RunCurve(screen, 218, Clicks(clicks) + c.end());
    // Start, 17, one 18 per point of the curve, 17, the last point.
    ASSERT_EQ(records.size(), c.curvePoints + 4);
    const TVectorRecord& start = records[0];
    ExpectSamePlace(start, Rec(kRecContourStart, 10, 10));
    EXPECT_EQ(records[1].type, kRecSplineStartEnd);
    for (size_t k = 0; k < c.curvePoints; ++k) {
      SCOPED_TRACE(testing::Message() << "curve point " << k);
      EXPECT_EQ(records[2 + k].type, kRecSplinePoint);
      ExpectSamePlace(records[2 + k], lines[6 * (k + 1)]);
    }
    EXPECT_EQ(records[records.size() - 2].type, kRecSplineStartEnd);
    EXPECT_EQ(records.back().type, kRecLinePoint);
    ExpectSamePlace(records.back(), lines.back());
    // The first 17 mirrored through the start is the guide point before it.
    TVectorRecord before{};
    ComputeArcOvershootPoint(start, records[2], records[3], before, true);
    EXPECT_NEAR(2.0 * start.x - records[1].x, before.x, 1e-4);
    EXPECT_NEAR(2.0 * start.y - records[1].y, before.y, 1e-4);
    // The guide point past the end lies beyond the last point, on the arc
    // through the last three.
    TVectorRecord after{};
    const size_t n = records.size();
    ComputeArcOvershootPoint(records[n - 5], records[n - 4], records[n - 3], after, false);
    EXPECT_NEAR(records[n - 2].x, after.x, 1e-4);
    EXPECT_NEAR(records[n - 2].y, after.y, 1e-4);

    screen.Write("CURVE.LG1", records);
    ConvertCurvesToLines("CURVE.LG1", "LINES.TMP", 7, 0);
    const std::vector<TVectorRecord> converted = screen.Read("LINES.TMP");
    ASSERT_EQ(converted.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "point " << i);
      EXPECT_EQ(converted[i].type, lines[i].type);
      EXPECT_NEAR(converted[i].x, lines[i].x, 0.001);
      EXPECT_NEAR(converted[i].y, lines[i].y, 0.001);
    }
  }
}

}  // namespace

}  // namespace curve_construction_test
