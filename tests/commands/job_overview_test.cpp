// The detail rectangle of the job overview: page steps over the layout area
// with their wrap-round, growing and shrinking within their limits, and the
// detail it starts with.
#include <gtest/gtest.h>

#include "commands/job_overview.h"

#include <string>

#include "frame/program_state.h"
#include "ui/ui_screen.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace job_overview_test {

namespace {
const TExtentsPair kLayout = {{1, 0, 0}, {5, 300, 200}};
}  // namespace

// Pages of 100 x 100 on a 300 x 200 layout: left to right, then down, and
// from the lower right back to the upper left; back runs the other way.
TEST(JobOverviewDetail, PagesRunRightThenDownAndWrap) {
  TDetailRect d{50, 150, 50, 50};
  const double expected[][2] = {{150, 150}, {250, 150}, {50, 50}, {150, 50}, {250, 50}, {50, 150}};
  for (const auto& e : expected) {
    StepDetailPageForward(d, kLayout);
    EXPECT_DOUBLE_EQ(d.cx, e[0]);
    EXPECT_DOUBLE_EQ(d.cy, e[1]);
  }
  for (int i = 4; i >= 0; --i) {
    StepDetailPageBack(d, kLayout);
    const auto& e = i == 4 ? expected[4] : expected[i];
    EXPECT_DOUBLE_EQ(d.cx, e[0]) << i;
    EXPECT_DOUBLE_EQ(d.cy, e[1]) << i;
  }
}

TEST(JobOverviewDetail, GrowingAndShrinkingStopAtTheirLimits) {
  TDetailRect d{150, 100, 50, 40};
  for (int i = 0; i < 100; ++i) GrowDetailRect(d, kLayout);
  EXPECT_DOUBLE_EQ(d.hw, 300);  // twice the layout's half width
  EXPECT_DOUBLE_EQ(d.hh, 200);
  for (int i = 0; i < 200; ++i) ShrinkDetailRect(d, kLayout);
  EXPECT_DOUBLE_EQ(d.hw, 0.05 * 150);
  EXPECT_DOUBLE_EQ(d.hh, 0.05 * 100);
  TDetailRect one{150, 100, 50, 40};
  GrowDetailRect(one, kLayout);
  EXPECT_DOUBLE_EQ(one.hw, 55);
  ShrinkDetailRect(one, kLayout);
  EXPECT_NEAR(one.hw, 49.5, 1e-9);
}

// A view wider or taller than 80 % of the layout starts the detail at the
// layout's upper-left corner with 40 % of its size; a smaller one is taken.
TEST(JobOverviewDetail, TheStartDetail) {
  const struct {
    TExtentsPair view;
    TDetailRect start;
  } cases[] = {
      {{{1, 10, 10}, {5, 110, 60}}, {60, 35, 50, 25}},
      {{{1, 0, 0}, {5, 250, 20}}, {60, 160, 60, 40}},
      {{{1, 0, 0}, {5, 20, 170}}, {60, 160, 60, 40}},
  };
  for (const auto& c : cases) {
    const TDetailRect d = StartDetailRect(c.view, kLayout);
    EXPECT_DOUBLE_EQ(d.cx, c.start.cx);
    EXPECT_DOUBLE_EQ(d.cy, c.start.cy);
    EXPECT_DOUBLE_EQ(d.hw, c.start.hw);
    EXPECT_DOUBLE_EQ(d.hh, c.start.hh);
  }
}

namespace {

bool SameExtent(const TExtentsPair& a, const TExtentsPair& b) {
  return a.minCorner.x == b.minCorner.x && a.minCorner.y == b.minCorner.y && a.maxCorner.x == b.maxCorner.x &&
         a.maxCorner.y == b.maxCorner.y;
}

// A screen showing a part of the 300 x 200 layout.
struct TOverviewScreen : uitest::TScreen {
  TOverviewScreen() {
    LayoutArea = kLayout;
    CurrentViewExtent = {{1, 10, 10}, {5, 110, 60}};
    FitViewToExtent(CurrentViewExtent);
  }
  static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
};

}  // namespace

// Esc in the overview leaves the view as it was, even when a click follows;
// a click in the box alone takes the detail under it.
TEST(JobOverviewWindow, EscLeavesTheViewAndAClickTakesTheDetail) {
  const struct {
    const char* keys;
    bool taken;
  } cases[] = {{"", true}, {"key Esc\n", false}, {"key n\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TOverviewScreen screen;
    const TExtentsPair before = CurrentViewExtent;
    const std::string centre = TOverviewScreen::At((DrawingArea.x1 + DrawingArea.x2) / 2,
                                                   (DrawingArea.y1 + DrawingArea.y2) / 2);
    screen.UseScript(std::string(c.keys) + "move " + centre + "\nclick " + centre + " left\n");
    RunJobOverview();
    EXPECT_EQ(!SameExtent(CurrentViewExtent, before), c.taken);
    EXPECT_EQ(ErrorCode, 0);
  }
}

// Esc before the press ends drag panning without a move; a drag alone moves
// the view by the dragged distance.
TEST(DragPanning, EscBeforeThePressEndsWithoutAMove) {
  const struct {
    const char* keys;
    bool moved;
  } cases[] = {{"", true}, {"key Esc\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TOverviewScreen screen;
    const float x1 = WorldXMin;
    const int y = (DrawingArea.y1 + DrawingArea.y2) / 2, x = (DrawingArea.x1 + DrawingArea.x2) / 2;
    screen.UseScript(std::string(c.keys) + "move " + TOverviewScreen::At(x, y) + "\npress " +
                     TOverviewScreen::At(x, y) + " left\nmove " + TOverviewScreen::At(x + 40, y) + "\nrelease " +
                     TOverviewScreen::At(x + 40, y) + " left\n");
    PanViewByDragging(1);
    if (c.moved) EXPECT_NEAR(WorldXMin, x1 - 40 / ViewScaleX, 0.5 / ViewScaleX);
    else EXPECT_EQ(WorldXMin, x1);
  }
}

}  // namespace job_overview_test
