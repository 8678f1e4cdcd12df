// The transform drag with values typed on the prompt line: moves (relative
// and to an absolute target), scales by percent, shears and turns about the
// reference point; the copy and new-content placements; curve records made
// lines before a shear; the factors taken from the mouse; the reference
// point's prompt left with Esc; a point caught during the drag, and a catch
// that fails.
#include "cad/transform_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "support/arc_sampler_settings.h"
#include "layers_screen.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"
#include "frame/window_draw.h"
#include "view/view_transform.h"

namespace transform_drag_test {

namespace {

using geomtest::ReadRaw;
using geomtest::Rec;

using TDragScreen = cadtest::TLayersScreen;

// The square (20, 20) .. (30, 30).
const std::vector<TVectorRecord> kSquare = {Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 30, 20),
                                            Rec(kRecLinePoint, 30, 30), Rec(kRecLinePoint, 20, 30),
                                            Rec(kRecLinePoint, 20, 20)};

std::vector<TVectorRecord> WithMark(float x, float y) {
  std::vector<TVectorRecord> r = {Rec(kRecContourStart, x, y, -3.0f)};
  r.insert(r.end(), kSquare.begin(), kSquare.end());
  return r;
}

void ExpectPoints(const std::vector<TVectorRecord>& r, size_t first, const std::vector<std::pair<double, double>>& p) {
  ASSERT_GE(r.size(), first + p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_NEAR(r[first + i].x, p[i].first, 1e-3) << i;
    EXPECT_NEAR(r[first + i].y, p[i].second, 1e-3) << i;
  }
}

TEST(TransformDrag, TypedValuesApplyAboutTheReferencePoint) {
  struct TCase {
    const char* name;
    uint8_t mode;
    bool mark;  // a reference mark at (0, 0) leads the selection
    const char* typed;
    std::vector<std::pair<double, double>> square;  // the first three corners afterwards
  } cases[] = {
      {"move", kDragMove, true, "10 20", {{30, 40}, {40, 40}, {40, 50}}},
      {"move to a target", kDragMove | kDragAbsolute, true, "10 20", {{30, 40}, {40, 40}, {40, 50}}},
      {"move in x", kDragMoveX, true, "-5", {{15, 20}, {25, 20}, {25, 30}}},
      {"move in y to a target", kDragMoveY | kDragAbsolute, true, "7", {{20, 27}, {30, 27}, {30, 37}}},
      // Without a mark the scales and the shear go about the lower left (20, 20).
      {"150 percent", kDragScale, false, "150", {{20, 20}, {35, 20}, {35, 35}}},
      {"150 percent in x", kDragScaleX, false, "150", {{20, 20}, {35, 20}, {35, 30}}},
      {"50 percent in y", kDragScaleY, false, "50", {{20, 20}, {30, 20}, {30, 25}}},
      {"percent about the mark", kDragScale, true, "200", {{40, 40}, {60, 40}, {60, 60}}},
      {"shear 45", kDragShear, false, "45", {{20, 20}, {30, 20}, {40, 30}}},
      {"turn 90 about the mark", kDragRotate, true, "90", {{-20, 20}, {-20, 30}, {-30, 30}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDragScreen screen;
    TDragScreen::Select(c.mark ? WithMark(0, 0) : kSquare);
    uitest::NewScript(screen, std::string("text ") + c.typed + "\nkey Enter\n");
    RunTransformDrag(c.mode, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    const size_t first = c.mark ? 1 : 0;
    ASSERT_EQ(store.size(), first + kSquare.size());
    ExpectPoints(store, first, c.square);
    EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty()) << "placement 0 leaves nothing behind";
  }
}

TEST(TransformDrag, AMoveToATargetPutsTheMarkThere) {
  TDragScreen screen;
  TDragScreen::Select(WithMark(2, 3));
  uitest::NewScript(screen, "text 10 20\nkey Enter\n");
  RunTransformDrag(kDragMove | kDragAbsolute, kPlaceReplace);
  const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
  ASSERT_FALSE(store.empty());
  EXPECT_FLOAT_EQ(store[0].x, 10);
  EXPECT_FLOAT_EQ(store[0].y, 20);
  EXPECT_FLOAT_EQ(store[0].z, -3);
  ExpectPoints(store, 1, {{28, 37}});
}

TEST(TransformDrag, PlacementOneKeepsTheOriginalInTheLayer) {
  TDragScreen screen;
  TDragScreen::Select(WithMark(0, 0));
  uitest::NewScript(screen, "text 100 0\nkey Enter\n");
  RunTransformDrag(kDragMove, kPlaceCopy);
  const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
  ASSERT_EQ(layer.size(), kSquare.size() + 1);
  ExpectPoints(layer, 1, {{20, 20}, {30, 20}, {30, 30}});
  ExpectPoints(ReadRaw(kVectorStoreName), 1, {{120, 20}, {130, 20}, {130, 30}});
}

TEST(TransformDrag, CancelledPlacementsOfNewContentEmptyTheStore) {
  struct TCase {
    uint8_t placement;
    const char* cancel;
    bool emptied;
  } cases[] = {
      {kPlaceNew, "key Esc\n", true},
      {kPlaceNew, "click 300 300 right\n", true},
      {kPlaceReplace, "key Esc\n", false},
      {kPlaceCopy, "key Esc\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.placement) + " " + c.cancel);
    TDragScreen screen;
    TDragScreen::Select(WithMark(0, 0));
    uitest::NewScript(screen, std::string("text 10 10\n") + c.cancel);
    RunTransformDrag(kDragMove, c.placement);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    if (c.emptied) {
      EXPECT_TRUE(store.empty());
      EXPECT_EQ(StoreHoldsData, 0);
    } else {
      ASSERT_EQ(store.size(), kSquare.size() + 1);
      ExpectPoints(store, 1, {{20, 20}, {30, 20}});
    }
    EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
  }
}

TEST(TransformDrag, AShearTurnsCurvesIntoLinesFirst) {
  // A half circle of radius 5 from (25, 20) over (30, 25)... sheared by 45°:
  // every point moves right by its height over the reference (20, 20).
  TDragScreen screen;
  TDragScreen::Select({Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 30, 20),
                       Rec(kRecArc, 5, float(-kPi / 2), float(kPi)), Rec(kRecLinePoint, 20, 30)});
  uitest::NewScript(screen, "text 45\nkey Enter\n");
  RunTransformDrag(kDragShear, kPlaceReplace);
  const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
  ASSERT_GT(store.size(), 6u);
  bool topReached = false;
  for (const TVectorRecord& r : store) {
    EXPECT_NE(r.type, kRecArc);
    // Before the shear the arc's points satisfy (x - 30)^2 + (y - 25)^2 = 25.
    const double x = double(r.x) - (double(r.y) - 20), y = r.y;
    if (r.type == kRecLinePoint && y > 20.01 && y < 29.99) {
      EXPECT_NEAR(std::hypot(x - 30, y - 25), 5, 0.01) << r.x << " " << r.y;
    }
    topReached = topReached || (std::fabs(r.x - 40) < 1e-3 && std::fabs(r.y - 30) < 1e-3);
  }
  EXPECT_TRUE(topReached);
}

TEST(TransformDrag, ThePreviewShowsCirclesWhereTheyWillBe) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  TDragScreen screen;
  const int16_t keptHighlight = HighlightColor;
  HighlightColor = 261;  // white: the xor preview shows on the screen
  // A circle of radius 10 about (50, 50), by an arc record and by its
  // centre. Sheared by 1 about the reference (40, 40) its top (50, 60) goes
  // to (70, 60) and its bottom stays at (50, 40), where the arc of the
  // unsheared radius from the moved start never passes; moved by (15, 0)
  // its top and bottom are (65, 60) and (65, 40).
  const std::vector<TVectorRecord> byArc = {Rec(kRecContourStart, 60, 50), Rec(kRecArc, 10, 0, 6.2831855f)};
  const std::vector<TVectorRecord> byCentre = {Rec(kRecContourStart, 60, 50), Rec(kRecArcCentre, 50, 50, 1),
                                               Rec(kRecLinePoint, 60, 50)};
  const struct {
    const char* what;
    uint8_t mode;
    float anchorX, anchorY;
    std::vector<TVectorRecord> circle;
    std::vector<std::pair<float, float>> on;
    std::pair<float, float> off;
  } cases[] = {
      {"shear, arc", kDragShear, 60, 70, byArc, {{70, 60}, {50, 40}}, {60, 60}},
      {"shear, centre", kDragShear, 60, 70, byCentre, {{70, 60}, {50, 40}}, {60, 60}},
      {"move, arc", kDragMove, 55, 40, byArc, {{65, 60}, {65, 40}}, {50, 60}},
      {"move, centre", kDragMove, 55, 40, byCentre, {{65, 60}, {65, 40}}, {50, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTransformDrag d;
    d.mode = c.mode;
    ASSERT_TRUE(AllocVectorBuffer(d.buffer, int32_t(c.circle.size())));
    std::copy(c.circle.begin(), c.circle.end(), d.buffer.records);
    d.extent = {{kRecMinCorner, 40, 40}, {kRecMaxCorner, 60, 60}};
    d.reference = {kRecLinePoint, 40, 40};
    d.anchor = {kRecLinePoint, c.anchorX, c.anchorY};
    const std::vector<uint32_t> before = uitest::TScreen::Pixels();
    DrawTransformPreview(d);
    const std::vector<uint32_t> after = uitest::TScreen::Pixels();
    auto changedAround = [&](std::pair<float, float> p) {
      int32_t sx = 0, sy = 0;
      WorldToScreenLong(p.first, p.second, sx, sy);
      return uitest::TScreen::CountChanged(before, after, sx - 2, sy - 2, sx + 2, sy + 2);
    };
    for (const auto& p : c.on) EXPECT_GT(changedAround(p), 0) << p.first << " " << p.second;
    EXPECT_EQ(changedAround(c.off), 0) << "not where it was or would be unsheared";
    DrawTransformPreview(d);  // xor: drawn twice, gone (the top bar keeps its text)
    EXPECT_EQ(uitest::TScreen::CountChanged(before, uitest::TScreen::Pixels(), DrawingArea.x1 + 1, DrawingArea.y1 + 1,
                                            DrawingArea.x2 - 1, DrawingArea.y2 - 1),
              0);
    FreeVectorBuffer(d.buffer);
  }
  HighlightColor = keptHighlight;
}

TEST(TransformDrag, OnlyAnUnequalScaleTurnsArcsIntoLines) {
  // Typed factors about the extent's lower left corner (20, 20).
  const struct {
    uint8_t mode;
    const char* typed;
    bool arcKept;
    double radius;
  } cases[] = {{kDragScaleX, "200", false, 0}, {kDragScaleY, "50", false, 0}, {kDragScale, "200", true, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
    TDragScreen screen;
    TDragScreen::Select({Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 30, 20),
                         Rec(kRecArc, 5, float(-kPi / 2), float(kPi)), Rec(kRecLinePoint, 20, 30)});
    uitest::NewScript(screen, std::string("text ") + c.typed + "\nkey Enter\n");
    RunTransformDrag(c.mode, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    if (c.arcKept) {
      ASSERT_EQ(store.size(), 4u);
      ASSERT_EQ(store[2].type, kRecArc);
      EXPECT_NEAR(store[2].x, c.radius, 1e-4);
      continue;
    }
    ASSERT_GT(store.size(), 6u);
    for (const TVectorRecord& r : store) EXPECT_NE(r.type, kRecArc);
  }
}

TEST(TransformDrag, AZeroScaleLeavesTheSelectionAsItIs) {
  TDragScreen screen;
  TDragScreen::Select(kSquare);
  uitest::NewScript(screen, "text 0\nkey Enter\n");
  RunTransformDrag(kDragScale, kPlaceReplace);
  ExpectPoints(ReadRaw(kVectorStoreName), 0, {{20, 20}, {30, 20}, {30, 30}, {20, 30}});
}

TEST(TransformDrag, FactorsFromTheMouse) {
  TTransformDrag d;
  d.reference = TPointRecord{kRecLinePoint, 20, 20};
  d.extent.minCorner = TPointRecord{1, 20, 20};
  d.extent.maxCorner = TPointRecord{5, 30, 30};
  d.maxX = 10;
  d.maxY = 10;
  struct TCase {
    uint8_t mode;
    float ax, ay;
    double sx, sy, shear, angleDegrees;
  } cases[] = {
      // A uniform scale takes the factor of smaller magnitude, each keeping its sign.
      {kDragScale, 40, 15, 0.5, -0.5, 0, 0},
      {kDragScale, 10, 50, -1, 1, 0, 0},
      {kDragScaleX, 35, 0, 1.5, 1, 0, 0},
      {kDragShear, 25, 99, 1, 1, 0.5, 0},
      // The cursor straight above the reference turns by 0.
      {kDragRotate, 20, 40, 1, 1, 0, 0},
      {kDragRotate, 30, 30, 1, 1, 0, 45},
      {kDragRotate, 10, 30, 1, 1, 0, 135},
      {kDragRotate, 10, 10, 1, 1, 0, 225},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.ax) + "," + std::to_string(c.ay));
    d.mode = c.mode;
    d.anchor = TPointRecord{kRecLinePoint, c.ax, c.ay};
    d.typed.clear();
    ComputeTransformValues(d);
    EXPECT_NEAR(d.sx, c.sx, 1e-9);
    EXPECT_NEAR(d.sy, c.sy, 1e-9);
    EXPECT_NEAR(d.shear, c.shear, 1e-9);
    EXPECT_NEAR(d.angle / kDegree, c.angleDegrees, 1e-9);
  }
}

// The square of side 10 from (x1, y1), led by the reference mark at (0, 0).
std::vector<TVectorRecord> MarkedSquareAt(float x1, float y1) {
  return {Rec(kRecContourStart, 0, 0, -3.0f), Rec(kRecContourStart, x1, y1), Rec(kRecLinePoint, x1 + 10, y1),
          Rec(kRecLinePoint, x1 + 10, y1 + 10), Rec(kRecLinePoint, x1, y1 + 10), Rec(kRecLinePoint, x1, y1)};
}

std::string ClickAtWorld(float wx, float wy) {
  int16_t sx = 0, sy = 0;
  WorldToScreen(wx, wy, sx, sy);
  const std::string at = std::to_string(sx) + " " + std::to_string(sy);
  return "move " + at + "\nclick " + at + " left\n";
}

// A drag scales by the cursor's distance from the mark over the reach of
// the selection, the larger of its two sides: a selection lying left of or
// below its mark (an inserted drawing) scales as one lying right and above.
TEST(TransformDrag, TheReachIsTheLargerSideOfTheMark) {
  struct TCase {
    const char* name;
    float x1, y1;  // the square's lower left corner
    uint8_t mode;
    double fx, fy;  // the factors a click at (30, 40) gives
  } cases[] = {
      {"right and above", 10, 10, kDragScale, 1.5, 1.5},   // reach 20: 1.5 and 2, the smaller
      {"left", -20, 10, kDragScale, 1.5, 1.5},             // reach 20 to the left
      {"below", 10, -20, kDragScale, 1.5, 1.5},            // reach 20 downwards
      {"left and below", -10, -10, kDragScale, 3, 3},      // reach 10 on both axes
      {"left and below in x", -10, -10, kDragScaleX, 3, 1},
      {"left and below in y", -10, -10, kDragScaleY, 1, 4},
      {"left in x", -20, 10, kDragScaleX, 1.5, 1},
      {"below in y", 10, -20, kDragScaleY, 1, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDragScreen screen;
    const std::vector<TVectorRecord> before = MarkedSquareAt(c.x1, c.y1);
    TDragScreen::Select(before);
    uitest::NewScript(screen, ClickAtWorld(30, 40));
    RunTransformDrag(c.mode, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    ASSERT_EQ(store.size(), before.size());
    // Half a pixel of the two-pixel view, over a reach of 10 or 20, moves
    // a corner at most 0.5 mm.
    for (size_t i = 1; i < before.size(); ++i) {
      EXPECT_NEAR(store[i].x, before[i].x * c.fx, 0.6) << i;
      EXPECT_NEAR(store[i].y, before[i].y * c.fy, 0.6) << i;
    }
  }
}

// A dragged scale of placed content is an undo step of its own: undo takes
// back the scale and leaves the placement; the placement itself took none
// (its command took the step before it).
TEST(TransformDrag, AScaleOfPlacedContentIsItsOwnUndoStep) {
  TDragScreen screen;
  const std::vector<TVectorRecord> before = MarkedSquareAt(-10, -10);
  TDragScreen::Select(before);
  uitest::NewScript(screen, "text 0 0\nkey Enter\n");
  RunTransformDrag(kDragMove | kDragAbsolute, kPlaceNew);
  ASSERT_EQ(ReadRaw(kVectorStoreName).size(), before.size());
  uitest::NewScript(screen, ClickAtWorld(30, 40));
  RunTransformDrag(kDragScale, kPlaceReplace);
  ASSERT_NEAR(ReadRaw(kVectorStoreName)[1].x, -30, 0.6);
  ASSERT_TRUE(StepUndoRedo(0));
  const std::vector<TVectorRecord> undone = ReadRaw(kVectorStoreName);
  ASSERT_EQ(undone.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(undone[i].x, before[i].x) << i;
    EXPECT_EQ(undone[i].y, before[i].y) << i;
  }
  EXPECT_FALSE(UndoSlotHoldsStep(0)) << "the placement took no step";
}

TEST(TransformDrag, AClickAppliesTheCursorPosition) {
  // The mark at (0, 0) is the reference; the click's world point drives the drag.
  struct TCase {
    const char* name;
    uint8_t mode;
    float wx, wy;  // the world point clicked
    std::vector<std::pair<double, double>> square;
    double tolerance;  // half a pixel of the two-pixel view
  } cases[] = {
      {"move", kDragMove, 50, 40, {{70, 60}, {80, 60}, {80, 70}}, 0.5},
      {"move in y only", kDragMoveY, 50, 40, {{20, 60}, {30, 60}, {30, 70}}, 0.5},
      // Straight above the reference: no preview, and the click turns by 0.
      {"turn straight up", kDragRotate, 0, 60, {{20, 20}, {30, 20}, {30, 30}}, 1e-4},
      {"turn by 45",
       kDragRotate,
       40,
       40,
       {{0, std::sqrt(800.0)}, {std::sqrt(50.0), std::sqrt(1250.0)}, {0, std::sqrt(1800.0)}},
       0.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDragScreen screen;
    TDragScreen::Select(WithMark(0, 0));
    int16_t sx = 0, sy = 0;
    WorldToScreen(c.wx, c.wy, sx, sy);
    uitest::NewScript(screen, "move " + std::to_string(sx) + " " + std::to_string(sy) + "\nclick " +
                                  std::to_string(sx) + " " + std::to_string(sy) + " left\n");
    RunTransformDrag(c.mode, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    ASSERT_EQ(store.size(), kSquare.size() + 1);
    for (size_t i = 0; i < c.square.size(); ++i) {
      EXPECT_NEAR(store[1 + i].x, c.square[i].first, c.tolerance) << i;
      EXPECT_NEAR(store[1 + i].y, c.square[i].second, c.tolerance) << i;
    }
  }
}

// A middle click during the drag opens the catch menu over the current
// layer while the selection waits aside. The object modes (centre, crossing
// with the line, extreme point) make a scratch store of their own: when the
// catch fails or is left, the drag is cancelled and the selection must be
// back in the store as it was, not replaced by the scratch store.
TEST(TransformDrag, AFailedCatchDuringTheDragKeepsTheSelection) {
  struct TCase {
    const char* name;
    int entryY;          // the catch mode's line in the menu opened at (300, 300)
    const char* answer;  // what the mode's object click gets
  } cases[] = {
      {"object centre left with Esc", 400, "key Esc\n"},
      {"object centre on nothing", 400, "click 900 700 left\n"},
      {"line crossing left with Esc", 505, "key Esc\n"},
      {"extreme point left with Esc", 526, "key Esc\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDragScreen screen;
    const std::vector<TVectorRecord> before = WithMark(0, 0);
    TDragScreen::Select(before);
    const std::string entry = "click 380 " + std::to_string(c.entryY) + " left\n";
    uitest::NewScript(screen, "move 300 300\nclick 300 300 middle\n" + entry + c.answer + "key Esc\n");
    RunTransformDrag(kDragMove, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    ASSERT_EQ(store.size(), before.size()) << "the selection is still in the store";
    ExpectPoints(store, 1, {{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    EXPECT_NE(StoreHoldsData, 0);
    EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
  }
}

// Esc or the right button on the reference point's prompt ("Ersten Punkt
// angeben") ends the command: no drag follows that a later click would apply.
TEST(TransformDrag, CancellingTheReferencePointEndsTheDrag) {
  struct TCase {
    const char* name;
    uint8_t mode;
    const char* cancel;
  } cases[] = {
      {"move, Esc", kDragMove, "key Esc\n"},
      {"move, right button", kDragMove, "click 500 300 right\n"},
      {"turn, Esc", kDragRotate, "key Esc\n"},
      {"move in y, Esc", kDragMoveY, "key Esc\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDragScreen screen;
    TDragScreen::Select(kSquare);
    uitest::NewScript(screen, std::string(c.cancel) + ClickAtWorld(50, 40));
    RunTransformDrag(c.mode, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    ASSERT_EQ(store.size(), kSquare.size());
    ExpectPoints(store, 0, {{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    EXPECT_NE(StoreHoldsData, 0) << "the selection stays selected";
    EXPECT_FALSE(UndoSlotHoldsStep(0)) << "nothing to undo";
  }
}

// A point caught during the drag drives it as exactly as a typed one: the
// end point (50, 40) of the line in the current layer, clicked a pixel or
// two beside it, moves the mark there, whatever the preview showed when the
// menu was opened.
TEST(TransformDrag, ACaughtPointIsTheTargetOfTheDrag) {
  struct TCase {
    const char* name;
    uint8_t mode;
    std::vector<std::pair<double, double>> square;
  } cases[] = {
      {"move", kDragMove, {{70, 60}, {80, 60}, {80, 70}}},
      {"move in x", kDragMoveX, {{70, 20}, {80, 20}, {80, 30}}},
      {"turn towards it", kDragRotate, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDragScreen screen;
    geomtest::WriteRaw(BuildLayerBareName(0), {Rec(kRecContourStart, 80, 40), Rec(kRecLinePoint, 50, 40)});
    TDragScreen::Select(WithMark(0, 0));
    int16_t sx = 0, sy = 0;
    WorldToScreen(50.6f, 40.6f, sx, sy);
    const std::string beside = std::to_string(sx) + " " + std::to_string(sy);
    // The menu opened at (300, 300); its second line is "Endpunkt".
    uitest::NewScript(screen, "move 300 300\nclick 300 300 middle\nclick 380 358 left\nmove " + beside + "\nclick " +
                                  beside + " left\n");
    RunTransformDrag(c.mode, kPlaceReplace);
    const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
    ASSERT_EQ(store.size(), kSquare.size() + 1);
    if (c.mode == kDragRotate) {
      // The turn by atan(40 / 50) about the mark.
      const double a = std::atan2(40.0, 50.0);
      EXPECT_NEAR(store[1].x, 20 * std::cos(a) - 20 * std::sin(a), 1e-3);
      EXPECT_NEAR(store[1].y, 20 * std::sin(a) + 20 * std::cos(a), 1e-3);
      continue;
    }
    ExpectPoints(store, 1, c.square);
    EXPECT_NEAR(store[0].x, c.square[0].first - 20, 1e-4) << "the mark went with the selection";
  }
}

}  // namespace

}  // namespace transform_drag_test
