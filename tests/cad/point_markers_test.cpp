// Numbered point markers: the saved block under a marker at the window's
// edge, a point outside the view, the height text, restoring the pixels
// exactly, and moving a point by typed coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cad/point_markers.h"
#include "frame/param_file.h"
#include "layers_screen.h"
#include "model/layer_files.h"
#include "ui/paced_script.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace point_markers_test {

using namespace viewtest;

namespace {

std::vector<uint32_t> Frame() { return plat::WindowFrameBuffer().pixels; }

int Yellow(int x1, int y1, int x2, int y2) { return CountPixels(x1, y1, x2, y2, ColourOf(14)); }

}  // namespace

class PointMarkers : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenParamImage(1);
    FillParamDefaults();
    FitViewToExtent(Extent(0, 0, 100, 75));
    FillColorRect(0, 0, MaxX, MaxY, plat::Rgb(255, 255, 255));
  }
  void TearDown() override {
    FreePointMarkerTable();
    OpenParamImage(0);
  }
  static TPointRecord AtScreen(int sx, int sy) {
    return TPointRecord{0, float(WorldXMin + (sx - DrawingArea.x1) / ViewScaleX),
                        float(WorldYMin + (DrawingArea.y2 - sy) / ViewScaleY)};
  }
  TViewScreen screen_;
};

TEST_F(PointMarkers, TheBlockAtTheLeftEdgeStartsAtTheEdge) {
  const TPointRecord p = AtScreen(DrawingArea.x1 + 5, 90);
  SavePointMarkerBackground(p, 1);
  ASSERT_NE(PointMarkerTable, nullptr);
  const TPointMarkerEntry& e = PointMarkerTable[1];
  EXPECT_EQ(e.x1, DrawingArea.x1);
  EXPECT_LE(e.x2 - e.x1, 45);
  EXPECT_NE(e.saved, 0u);
  RestorePointMarkerBackground(1);
}

TEST_F(PointMarkers, APointOutsideTheViewHasNoMarker) {
  const auto before = Frame();
  DrawNumberedPointMarker(TPointRecord{0, 500, 500}, 12, 2, 1);
  ASSERT_NE(PointMarkerTable, nullptr);
  EXPECT_EQ(PointMarkerTable[2].x1, -1);
  RestorePointMarkerBackground(2);
  EXPECT_TRUE(Frame() == before);
}

// Drawing and restoring gives back every pixel; an unknown height shows
// "?" in yellow, a known one no yellow; a negative index uses entry 0.
TEST_F(PointMarkers, RestoringGivesBackThePixelsExactly) {
  for (int i = 0; i < 100; ++i) FillColorRect(20 + 2 * i, 20, 21 + 2 * i, 169, plat::Rgb(uint8_t(i * 2), 90, 200));
  const auto before = Frame();
  const TPointRecord p = AtScreen(100, 100);
  DrawNumberedPointMarker(p, 12, 0, -9999.5f);
  EXPECT_GT(Yellow(100, 88, 140, 110), 0) << "\"?\" in yellow";
  EXPECT_FALSE(Frame() == before);
  RestorePointMarkerBackground(0);
  EXPECT_TRUE(Frame() == before);
  DrawNumberedPointMarker(p, 12, 1, 12.5f);
  EXPECT_EQ(Yellow(100, 88, 140, 110), 0);
  RestorePointMarkerBackground(1);
  EXPECT_TRUE(Frame() == before);
  DrawNumberedPointMarker(p, 12, -1, 3);
  EXPECT_NE(PointMarkerTable[0].saved, 0u) << "entry 0 holds the block";
  RestorePointMarkerBackground(-1);
  EXPECT_TRUE(Frame() == before);
}

class EditPointTyped : public ::testing::Test {
 protected:
  EditPointTyped() : screen_("wait 5\ntext 12 34\nkey Enter\nwait 5\nkey Esc\n") {}
  void SetUp() override {
    OpenParamImage(1);
    FillParamDefaults();
    FitViewToExtent(Extent(0, 0, 100, 75));
  }
  void TearDown() override {
    FreePointMarkerTable();
    OpenParamImage(0);
  }
  TViewScreen screen_;
};

// Typed "12 34" with Enter moves the point; Esc keeps it.
TEST_F(EditPointTyped, TypedCoordinatesMoveThePointEscKeepsIt) {
  uint8_t record[13] = {};
  const TPointRecord start{0, 50, 40};
  const float z = 2.5f;
  std::memcpy(record, &start, sizeof start);
  std::memcpy(record + 9, &z, 4);
  EditPoint(record, 0, -3);
  TPointRecord moved;
  std::memcpy(&moved, record, sizeof moved);
  EXPECT_EQ(moved.type, 10);
  EXPECT_FLOAT_EQ(moved.x, 12);
  EXPECT_FLOAT_EQ(moved.y, 34);
  float keptZ;
  std::memcpy(&keptZ, record + 9, 4);
  EXPECT_FLOAT_EQ(keptZ, 2.5f);
  uint8_t copy[13];
  std::memcpy(copy, record, 13);
  EditPoint(record, 0, -3);
  EXPECT_EQ(std::memcmp(copy, record, 13), 0) << "Esc keeps the point";
}

// The middle button fixes the point at the cursor also where no catch mode
// is asked for (catch modes below -2); Esc keeps it.
TEST(EditPointMiddle, TheMiddleButtonTakesTheCursorWithoutACatchMode) {
  TViewScreen screen("move 400 300\nwait 5\nclick 400 300 middle\nwait 5\nmove 500 200\nwait 5\nkey Esc\n");
  OpenParamImage(1);
  FillParamDefaults();
  FitViewToExtent(Extent(0, 0, 100, 75));
  const TPointRecord start{0, 50, 40};
  TPointRecord p = start;
  bool changed = false;
  EditPointWithMarker(p, 0, -3, 1.0f, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(p.type, 10);
  EXPECT_FLOAT_EQ(p.x, CursorPoint.x);
  EXPECT_FLOAT_EQ(p.y, CursorPoint.y);
  EXPECT_FALSE(p.x == start.x && p.y == start.y) << "the cursor lay elsewhere";
  const TPointRecord kept = p;
  WaitForMouseRelease();  // as the callers' menus do between two picks
  EditPointWithMarker(p, 0, -3, 1.0f, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(p.type, 0);
  EXPECT_FLOAT_EQ(p.x, kept.x);
  FreePointMarkerTable();
  OpenParamImage(0);
}

// A middle click with a catch mode: the point the mode catches is the new
// point, not where the cursor stood when the menu was opened. The end point
// (50, 40) of the line in the current layer, clicked beside it.
TEST(EditPointMiddle, TheCaughtPointIsTheNewPoint) {
  cadtest::TLayersScreen screen;
  geomtest::WriteRaw(BuildLayerBareName(0), {{kRecContourStart, 80, 40, 0}, {kRecLinePoint, 50, 40, 0}});
  int16_t sx = 0, sy = 0;
  WorldToScreen(50.6f, 40.6f, sx, sy);
  const std::string beside = std::to_string(sx) + " " + std::to_string(sy);
  // The menu opens at (300, 300); its second line is "Endpunkt".
  uitest::NewScript(screen, "move 300 300\nclick 300 300 middle\nclick 380 358 left\nmove " + beside + "\nclick " +
                                beside + " left\n");
  TPointRecord p{0, 10, 10};
  bool changed = false;
  EditPointWithMarker(p, 0, -1, 1.0f, changed);
  EXPECT_TRUE(changed);
  EXPECT_FLOAT_EQ(p.x, 50);
  EXPECT_FLOAT_EQ(p.y, 40);
  FreePointMarkerTable();
}

}  // namespace point_markers_test
