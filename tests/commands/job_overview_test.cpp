// The detail rectangle of the job overview: page steps over the layout area
// with their wrap-round, growing and shrinking within their limits, and the
// detail it starts with.
#include <gtest/gtest.h>

#include "commands/job_overview.h"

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

}  // namespace job_overview_test
