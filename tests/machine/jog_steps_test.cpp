// The jog step table and the step bar, drawn in the headless frame buffer.
#include "machine/jog_steps.h"

#include <gtest/gtest.h>

#include "frame/window_draw.h"
#include "tests/ui/ui_screen.h"

namespace jog_steps_test {

namespace {

using uitest::TScreen;

uint32_t PixelOf(int colour) { return plat::PixelFromColorRef(GetColorRef(colour)); }

TEST(JogSteps, TheTableRisesFromAHundredthToFiveHundredAndEndsAtAThousand) {
  EXPECT_FLOAT_EQ(GetJogStepSize(0), 0.01f);
  EXPECT_FLOAT_EQ(GetJogStepSize(7), 2.0f);  // the jog window's first step
  EXPECT_FLOAT_EQ(GetJogStepSize(13), 200.0f);
  EXPECT_FLOAT_EQ(GetJogStepSize(14), 500.0f);
  for (int index : {15, 16, 100, 255}) EXPECT_FLOAT_EQ(GetJogStepSize(uint8_t(index)), 1000.0f) << index;
  for (int index = 1; index <= 15; ++index)
    EXPECT_GT(GetJogStepSize(uint8_t(index)), GetJogStepSize(uint8_t(index - 1))) << index;
}

TEST(JogSteps, TheBarFillsItsShareOfTheInnerWidth) {
  struct TCase {
    float maximum, step;
    int filled;  // columns in colour 15 from the left of the inner width
  };
  // The box (100, 100)-(175, 125): inner width 73, columns 101 .. 173.
  const TCase cases[] = {
      {200, 200, 73}, {1000, 1000, 73}, {200, 0, 0},  {200, 100, 36},  // 36.5 rounds to even
      {200, 2, 1},    {200, 500, 73},   {0, 5, 0},    {200, 0.01f, 0},
  };
  const TBox box{1, 100, 100, 175, 125};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.maximum);
    SCOPED_TRACE(c.step);
    TScreen screen;
    const uint32_t outside = TScreen::PixelAt(100, 112);
    DrawJogStepBar(box, c.maximum, c.step);
    // Rows 102 and 122 lie above and below the step text.
    for (int y : {102, 122}) {
      for (int x = 101; x <= 173; ++x)
        EXPECT_EQ(TScreen::PixelAt(x, y), PixelOf(x - 101 < c.filled ? 15 : 260)) << x << "," << y;
    }
    // The box's edges are the button's: left alone.
    EXPECT_EQ(TScreen::PixelAt(100, 112), outside);
    EXPECT_NE(TScreen::PixelAt(174, 112), PixelOf(15));
    EXPECT_NE(TScreen::PixelAt(130, 100), PixelOf(15));
    EXPECT_NE(TScreen::PixelAt(130, 124), PixelOf(15));
  }
}

TEST(JogSteps, TheBarShowsItsStepInTheMiddle) {
  TScreen screen;
  const TBox box{1, 100, 100, 175, 125};
  DrawJogStepBar(box, 200, 0);
  int text = 0;
  for (int y = 104; y <= 121; ++y)
    for (int x = 101; x <= 173; ++x) text += TScreen::PixelAt(x, y) == PixelOf(274);
  EXPECT_GT(text, 10);
}

}  // namespace

}  // namespace jog_steps_test
