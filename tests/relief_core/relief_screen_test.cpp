// The relief side of the view: world positions to screen pixels, and the
// cell spans and markers drawn there.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "platform/window.h"
#include "relief/core/relief_screen.h"
#include "view/view_transform.h"
#include "view/world_lines.h"
#include "support/headless_window.h"

namespace relief_screen_test {

namespace {

// Pins the view to round numbers so that expected pixels can be worked out by hand: a column is 5
// + (x - 10) * 2 and a row is 300 - (y - 20) * 4, rows counting downwards as world y grows.
class ReliefScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    torvtest::OpenHeadlessWindow();
    FillColorRect(0, 0, 400, 400, plat::Rgb(255, 255, 255));
    // Taken before the view globals are overwritten; the values must follow the member order of
    // saved_, since they are matched by position.
    saved_ = {WorldXMin, WorldYMin, ViewScaleX, ViewScaleY, DrawingArea.x1, DrawingArea.y2};
    WorldXMin = 10;
    WorldYMin = 20;
    ViewScaleX = 2;
    ViewScaleY = 4;
    DrawingArea.x1 = 5;
    DrawingArea.y2 = 300;
  }
  void TearDown() override {
    WorldXMin = saved_.xMin;
    WorldYMin = saved_.yMin;
    ViewScaleX = saved_.sx;
    ViewScaleY = saved_.sy;
    DrawingArea.x1 = saved_.left;
    DrawingArea.y2 = saved_.bottom;
    ReleaseWindowDc();
    plat::CloseWindow();
  }
  // Compares the colour bits only, ignoring the top byte. There is no bounds check, so x and y
  // must lie inside the frame buffer, and within the 400 x 400 white fill for the answer to mean
  // anything.
  bool White(int x, int y) const {
    const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
    return (fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)] & 0xFFFFFF) == 0xFFFFFF;
  }
  struct {
    float xMin, yMin, sx, sy;
    int16_t left, bottom;
  } saved_{};
};

TEST_F(ReliefScreen, WorldToScreenPixels) {
  // Halves go to the even neighbour: 4.5 pixels give 4, 0.5 give 0.
  const struct { float x, y; int column, row; } cases[] = {
      {10, 20, 5, 300}, {12.3f, 21, 10, 296}, {12.25f, 21.125f, 9, 296}, {9, 19.5f, 3, 302}, {60, 70, 105, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(WorldXToScreenColumn(c.x), c.column) << c.x;
    EXPECT_EQ(WorldYToScreenRow(c.y), c.row) << c.y;
  }
}

TEST_F(ReliefScreen, RowSpanCoversItsCells) {
  TReliefHeader h;
  BuildReliefHeader(h, 1, 50, 0, 0, 0.5f, 0.5f, 0.01f, 20, 0, 0, "");
  // With origin 20 and step 0.5, cells 4 and 10 lie at world x 22 and 25; 150 is already a screen
  // row.
  DrawReliefRowSpan(h, 4, 10, 150);  // columns 5 + (10 + 2) x 2 = 29 to 5 + (10 + 5) x 2 = 35
  EXPECT_TRUE(White(28, 150));
  for (int x = 29; x < 35; ++x) EXPECT_FALSE(White(x, 150)) << x;
  EXPECT_TRUE(White(29, 149));
  PlotReliefPixel(60, 60);
  EXPECT_FALSE(White(59, 60));
  EXPECT_TRUE(White(60, 60)) << "a line leaves out its last pixel";
}

TEST_F(ReliefScreen, DoubleSquareMarker) {
  SetLinePenMode(13, 0);
  // The first argument sets the reach: the outer frame's corner lies 3 pixels from the centre, the
  // inner one's 2.
  DrawDoubleSquareMarker(3, 60, 45);  // screen (105, 200)
  EXPECT_FALSE(White(102, 197)) << "outer frame";
  EXPECT_FALSE(White(103, 198)) << "inner frame";
  EXPECT_TRUE(White(104, 199)) << "inside stays";
  EXPECT_TRUE(White(101, 196));
}

}  // namespace

}  // namespace relief_screen_test
