// The directional surface: its property line ("*" for no scale curve),
// the profile stretched across each span and scaled with it for the
// directions 0 and 90 (a rising linear profile gives every cell its
// distance from the span's start over the profile's length), a scale curve
// shorter than the box (factor 1 beyond it) and measured from both sides,
// an island left empty, a replay whose profile has gone, the scale curve
// shown in the side panel while it is chosen, and the direction
// arrow: its lines for the angle and the screen it may use beside the
// panels it must keep off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "platform/script.h"
#include "relief/operations/directional_surface.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/core/relief_generator_support.h"
#include "replay_test_support.h"
#include "support/arc_sampler_settings.h"
#include "support/program_runner.h"

namespace directional_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// The contours: a 16 x 12 rectangle from (10, 8).
const TRecs kRectangle = {Rec(11, 10, 8), Rec(10, 26, 8), Rec(10, 26, 20), Rec(10, 10, 20), Rec(10, 10, 8)};

class DirectionalSurface : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
    // Rising from 0 to 1 over 10 mm; a scale of 2 over the first 8 mm.
    Put("PROJECT/RISE.PLI", PointBytes({{11, 0, 0}, {10, 10, 1}}));
    Put("PROJECT/SCALE.PLI", PointBytes({{11, 0, 2}, {10, 8, 2}}));
  }
  double MmAt(int x, int y) const {
    const std::string bytes = Get("RELAR0.TMR");
    const int row = replaytest::kRows - 1 - y;
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + 2 * (row * replaytest::kCols + x), 2);
    return v * double(replaytest::kZUnit);
  }
};

TEST_F(DirectionalSurface, PropertyLineWithAndWithoutScaleCurve) {
  PutRecords(kVectorStoreName, kRectangle);
  TDirectionalSurfaceParams p;
  p.angle = -45.5f;
  p.lowerLimit = 0.25f;
  p.profileName = "RISE.PLI";
  p.mode = 5;
  p.smoothing = 3;
  p.direction = kMeasureFromBoth;
  ASSERT_TRUE(WriteDirectionalSurfaceParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "SURFAR -45.5 0.25 \"RISE.PLI\" \"*\" 5 3 2");
  TDirectionalSurfaceParams back;
  ReadDirectionalSurfaceParams(1, back);
  EXPECT_EQ(back.scaleName, "") << "\"*\" reads back as no scale curve";
  EXPECT_EQ(back.profileName, "RISE.PLI");
  EXPECT_EQ(back.smoothing, 3);
  EXPECT_EQ(back.direction, kMeasureFromBoth);
  p.scaleName = "SCALE.PLI";
  ASSERT_TRUE(WriteDirectionalSurfaceParams(kVectorStoreName, p));
  ReadDirectionalSurfaceParams(1, back);
  EXPECT_EQ(back.scaleName, "SCALE.PLI");
  TDirectionalSurfaceParams none;
  ReadDirectionalSurfaceParams(9, none);
  EXPECT_EQ(none.mode, 4);
  EXPECT_EQ(none.angle, 0.0f);
  EXPECT_EQ(none.profileName, "");
}

TEST_F(DirectionalSurface, ProfileStretchedAcrossEachSpanForBothAxes) {
  const struct {
    float angle;
    const char* scale;
    uint8_t direction;
    double (*height)(int x, int y);
    const char* why;
  } cases[] = {
      {0, "", kMeasureFromLeft, [](int, int y) { return (20.0 - y) / 10; }, "angle 0: down each vertical span"},
      {90, "", kMeasureFromLeft, [](int x, int) { return (x - 10.0) / 10; }, "angle 90: across each horizontal span"},
      {0, "SCALE.PLI", kMeasureFromLeft,
       [](int x, int y) { return (20.0 - y) / 10 * (x - 10 <= 8 ? 2 : 1); }, "a scale of 2 for 8 mm from the left"},
      {0, "SCALE.PLI", kMeasureFromBoth,
       [](int x, int y) { return (20.0 - y) / 10 * (x - 10 <= 8 || 26 - x <= 8 ? 2 : 1); },
       "measured from both sides: the whole box within 8 of a side"},
      {0, "SCALE.PLI", kMeasureFromRight,
       [](int x, int y) { return (20.0 - y) / 10 * (26 - x <= 8 ? 2 : 1); }, "from the right"},
  };
  for (const auto& c : cases) {
    Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
    PutRecords(kVectorStoreName, kRectangle);
    ComputeDirectionalSurfaceRelief(kRelCopy, 0, c.direction, false, *c.scale ? Project(c.scale) : "",
                                    Project("RISE.PLI"), c.angle, 0);
    ASSERT_EQ(ErrorCode, 0) << c.why;
    int checked = 0;
    for (int y = 10; y <= 18; ++y)
      for (int x = 12; x <= 24; ++x) {
        if (x == 18) continue;  // the scale's step lies between cells 18 and 19
        // Samples step 12/13 mm along a span: a cell takes the nearest one's height.
        EXPECT_NEAR(MmAt(x, y), c.height(x, y), 0.1 * (c.height(x, y) > 1.05 ? 2 : 1) + 0.011)
            << c.why << " at " << x << " " << y;
        ++checked;
      }
    EXPECT_GT(checked, 80);
    EXPECT_EQ(MmAt(5, 5), 0) << "outside";
    EXPECT_EQ(MmAt(30, 25), 0) << "outside";
  }
}

TEST_F(DirectionalSurface, AnIslandStaysEmptyAndAShortProfileComputesNothing) {
  TRecs both = kRectangle;
  // Wider than the 5-cell gaps the rows are filled over.
  const TRecs hole = {Rec(11, 13, 11), Rec(10, 23, 11), Rec(10, 23, 17), Rec(10, 13, 17), Rec(10, 13, 11)};
  both.insert(both.end(), hole.begin(), hole.end());
  PutRecords(kVectorStoreName, both);
  ComputeDirectionalSurfaceRelief(kRelCopy, 0, 0, false, "", Project("RISE.PLI"), 0, 0);
  EXPECT_EQ(MmAt(18, 14), 0) << "inside the island";
  EXPECT_GT(MmAt(11, 14), 0.3) << "beside it";
  Put("PROJECT/DOT.PLI", PointBytes({{11, 0, 0}, {10, 0.005f, 1}}));
  const std::string before = Get("RELAR0.TMR");
  PutRecords(kVectorStoreName, kRectangle);
  ComputeDirectionalSurfaceRelief(kRelCopy, 0, 0, false, "", Project("DOT.PLI"), 0, 0);
  EXPECT_EQ(Get("RELAR0.TMR"), before) << "a profile shorter than 0.01 mm: nothing";
}

TEST_F(DirectionalSurface, AReplayWhoseProfileHasGoneNamesItAndLeavesTheRelief) {
  TRecs chain = kRectangle;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nSURFAR 0 0 \"GONE.PLI\" \"*\" 4 0 0\r\n");
  const std::string before = Get("RELAR0.TMR");
  Script("key Enter\nkey Enter\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayDirectionalSurfaceOperation(1);
  EXPECT_NE(Transcript().find("GONE.PLI"), std::string::npos) << Transcript();
  EXPECT_EQ(Get("RELAR0.TMR"), before);
}

// While the scale curve is chosen the side panel shows it, not the profile:
// a shot of the panel under the dialog and one under the scale curve's
// popup differ. Both popups are left with Esc: nothing changes.
TEST_F(DirectionalSurface, TheScaleCurvePopupShowsTheScaleCurve) {
  TRecs chain = kRectangle;
  chain[0].z = -1001;
  PutRecords(replaytest::kListName, chain);
  Put(kPropertyStoreName, "#000001\r\nSURFAR 0 0 \"RISE.PLI\" \"SCALE.PLI\" 4 0 0\r\n");
  const std::string line = Get(kPropertyStoreName);
  // The side panel and its preview box below the title strip.
  TPopupFrame panel{};
  OpenSidePanel(panel);
  ClosePopupFrame(panel);
  TDirectionalSurfaceDialog shown;
  shown.params.profileName = "RISE.PLI";
  shown.params.scaleName = "SCALE.PLI";
  const std::string a = (dir_ / "a.png").string(), b = (dir_ / "b.png").string();
  Script("wait 300\nshot " + a + "\n" + ClickKindRow(DirectionalSurfaceKind, DirectionalSurfaceSteps, kDirScaleRow, shown) +
         "wait 300\nshot " + b + "\nkey Esc\nkey Esc\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  EditSelectedReliefOperation();
  const torvtest::TPicture before = torvtest::ReadPng(a), after = torvtest::ReadPng(b);
  ASSERT_TRUE(before.error.empty() && after.error.empty()) << before.error << after.error;
  int changed = 0;
  for (int y = panel.top + 2; y < panel.bottom - 2; ++y)
    for (int x = panel.left + 2; x < panel.right - 2; ++x) changed += before.At(x, y) != after.At(x, y);
  EXPECT_GT(changed, 20) << "the scale curve is previewed in the side panel";
  EXPECT_EQ(Get(kPropertyStoreName), line);
}

// The dialog's arrow lies over the box of the marked contours; a circle
// kept as two arc records spans its circle's box (14..26 x 9..21), not the
// points its radius and angles would make.
TEST_F(DirectionalSurface, TheArrowSpansTheBoxOfACircleOfArcs) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  PutRecords(kVectorStoreName, replaytest::ArcCircle(20, 15, 6));
  TGeneratorRun run;
  TDirectionalSurfaceDialog d;
  DirectionalSurfaceSteps.openDialog(run, d, false);
  EXPECT_NEAR(d.arrow.box.x0, 14, 0.01);
  EXPECT_NEAR(d.arrow.box.y0, 9, 0.01);
  EXPECT_NEAR(d.arrow.box.x1, 26, 0.01);
  EXPECT_NEAR(d.arrow.box.y1, 21, 0.01);
  DirectionalSurfaceSteps.closeDialog(run, d);
  EXPECT_FALSE(d.arrow.shown);
}

// The arrow over the box 10..26 x 8..20: half as long as the box is wide
// (or the least half length given), through its centre (18, 14), its
// barbs 2 % of the view's height back and 1 % to the sides.
TEST(DirectionArrow, ShaftAndBarbsForTheAngle) {
  const TArrowBox box{10, 8, 26, 20};
  struct TCase {
    double angle, minHalf;
    TArrowLine shaft, left, right;
  };
  const TCase cases[] = {
      {0, 1, {10, 14, 26, 14}, {24, 15, 26, 14}, {24, 13, 26, 14}},
      {90, 1, {18, 6, 18, 22}, {17, 20, 18, 22}, {19, 20, 18, 22}},
      {180, 12, {30, 14, 6, 14}, {8, 13, 6, 14}, {8, 15, 6, 14}},
      {-90, 1, {18, 22, 18, 6}, {19, 8, 18, 6}, {17, 8, 18, 6}},
  };
  for (const TCase& c : cases) {
    const std::array<TArrowLine, 3> lines = DirectionArrowLines(box, c.angle, c.minHalf, 100);
    const TArrowLine expected[3] = {c.shaft, c.left, c.right};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lines[i].x1, expected[i].x1, 1e-9) << c.angle << " line " << i;
      EXPECT_NEAR(lines[i].y1, expected[i].y1, 1e-9) << c.angle << " line " << i;
      EXPECT_NEAR(lines[i].x2, expected[i].x2, 1e-9) << c.angle << " line " << i;
      EXPECT_NEAR(lines[i].y2, expected[i].y2, 1e-9) << c.angle << " line " << i;
    }
  }
}

// The drawing area without the holes (the side panel, the angle's popup):
// pieces that do not overlap, cover no hole pixel and every other pixel.
TEST(DirectionArrow, RectsOutsideTheHolesCoverTheRestOnce) {
  const TArrowRect area{0, 0, 40, 30};
  struct TCase {
    const char* name;
    std::vector<TArrowRect> holes;
  };
  const TCase cases[] = {
      {"none", {}},
      {"inside", {{10, 10, 20, 20}}},
      {"over an edge", {{30, -5, 50, 12}}},
      {"outside", {{50, 50, 60, 60}}},
      {"everything", {{-1, -1, 41, 31}}},
      {"two overlapping", {{5, 5, 25, 15}, {20, 10, 35, 28}}},
      {"empty", {{10, 10, 10, 20}}},
  };
  for (const TCase& c : cases) {
    const std::vector<TArrowRect> rects = RectsOutside(area, c.holes);
    for (int y = area.y1; y < area.y2; ++y)
      for (int x = area.x1; x < area.x2; ++x) {
        int covered = 0;
        for (const TArrowRect& r : rects) covered += x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
        bool inHole = false;
        for (const TArrowRect& h : c.holes) inHole = inHole || (x >= h.x1 && x < h.x2 && y >= h.y1 && y < h.y2);
        ASSERT_EQ(covered, inHole ? 0 : 1) << c.name << " at " << x << " " << y;
      }
  }
}

}  // namespace

}  // namespace directional_surface_test
