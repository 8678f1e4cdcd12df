// The guide-line command run with scripted input: new lines, the full list,
// moving and deleting a line, and the menu's switches.
#include <gtest/gtest.h>

#include "cad/snapping.h"
#include "param_world_screen.h"
#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "ui/ui_screen.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace guide_line_command_test {

namespace {

// Added to the command number in each call below: the numbers 0 to 3 stay under 256, so the sum
// carries both, as in 2 + 256 = 258 for a vertical line.
constexpr uint16_t kNoRedraw = 256;

// World (0, 0) at the lower left of the graphic area, 2 pixels per mm, the
// parameter image loaded; the menu opens at (100, 100).
class TGuideScreen : public cadtest::TParamWorldScreen {
 public:
  TGuideScreen() {
    // The menu takes its place from the mouse position, so this must be set before a command runs;
    // Entry() counts on the result.
    MouseX = 100;
    MouseY = 132;
    InvalidateSnapPointCache();
  }
  static std::string Click(double x, double y) {
    // World y grows upwards and screen y downwards, so y is taken off the lower edge. At 2 pixels
    // per mm, (30, 40) lies 60 pixels right of x1 and 80 above y2; the 0.5 rounds to the nearest
    // pixel.
    const std::string at =
        std::to_string(DrawingArea.x1 + int(x * 2 + 0.5)) + " " + std::to_string(DrawingArea.y2 - int(y * 2 + 0.5));
    return "move " + at + "\nclick " + at + " left\n";
  }
  // Entries count from 1 and are 21 pixels high; the 10 aims at the middle of the row. Entry 1 is
  // clicked at y 138, entry 6 at 243 and entry 8 at 285.
  static std::string Entry(int k) { return "click 140 " + std::to_string(100 + 28 + (k - 1) * 21 + 10) + "\n"; }
  // Reads the stored block afresh: a command changes that one, not the copy a test holds.
  static TGuideLineBlock Block() {
    TGuideLineBlock block;
    ReadGuideLineBlock(block);
    return block;
  }
};

TEST(GuideLineCommand, NewLineAtTheClickSwitchesTheLinesOn) {
  TGuideScreen screen;
  TGuideLineBlock block;
  ClearGuideLines(block);
  WriteGuideLineBlock(block);
  screen.UseScript(TGuideScreen::Click(30, 40));
  RunGuideLineCommand(1 + kNoRedraw);  // horizontal
  block = TGuideScreen::Block();
  // Horizontal lines are kept by their y in yLines, vertical ones by their x in xLines, so one
  // click fills a single list.
  EXPECT_FLOAT_EQ(block.yLines[0], 40.0f);
  EXPECT_FLOAT_EQ(block.xLines[0], kFreeGuideLine);
  EXPECT_EQ(block.shown, 1);
  EXPECT_EQ(block.catching, 1);
  EXPECT_EQ(GuideSnapOn, 1);
}

TEST(GuideLineCommand, TheFiftyFirstLineIsRefused) {
  TGuideScreen screen;
  TGuideLineBlock block;
  ClearGuideLines(block);
  // Each line's position equals its index, so an overwritten last slot would show up below.
  for (int i = 0; i < kGuideLinesManaged; ++i) AddGuideLine(block, true, float(i));
  block.shown = block.catching = 1;
  WriteGuideLineBlock(block);
  screen.UseScript(TGuideScreen::Click(100, 40) + "key Enter\n");
  RunGuideLineCommand(2 + kNoRedraw);  // vertical
  block = TGuideScreen::Block();
  EXPECT_FLOAT_EQ(block.xLines[kGuideLinesManaged - 1], float(kGuideLinesManaged - 1));
  // The array reaches past the managed lines; this slot must stay free.
  EXPECT_FLOAT_EQ(block.xLines[kGuideLinesManaged], kFreeGuideLine);
  EXPECT_NE(screen.ReadFile("transcript.txt").find("Keine weitere Hilfslinie"), std::string::npos)
      << screen.ReadFile("transcript.txt");
}

TEST(GuideLineCommand, MovingAndDeletingTheNearestLine) {
  TGuideScreen screen;
  TGuideLineBlock block = cadtest::WriteCatchingGuideLines({}, {40.0f, 60.0f, 80.0f});

  // Command 3 picks its line by CursorPoint, so it is set before the call. From y 58 the line at
  // 60 is nearest, 2 mm away against 18 and 22.
  CursorPoint = TPointRecord{0, 10.0f, 58.0f};
  screen.UseScript(TGuideScreen::Click(10, 66));
  RunGuideLineCommand(3 + kNoRedraw);
  block = TGuideScreen::Block();
  EXPECT_FLOAT_EQ(block.yLines[1], 66.0f);

  // Delete: the line goes and the gap closes.
  CursorPoint = TPointRecord{0, 10.0f, 41.0f};
  screen.UseScript("move 300 300\nkey Del\n");
  RunGuideLineCommand(3 + kNoRedraw);
  block = TGuideScreen::Block();
  // The first run left 40, 66 and 80; without 40 the others move up one slot.
  EXPECT_FLOAT_EQ(block.yLines[0], 66.0f);
  EXPECT_FLOAT_EQ(block.yLines[1], 80.0f);
  EXPECT_FLOAT_EQ(block.yLines[2], kFreeGuideLine);
}

TEST(GuideLineCommand, CatchingSwitchedOnWhileHiddenShowsTheLines) {
  TGuideScreen screen;
  TGuideLineBlock block = cadtest::WriteCatchingGuideLines({20.0f});
  // Catching off, lines hidden (catching stays off), catching on.
  screen.UseScript(TGuideScreen::Entry(8) + TGuideScreen::Entry(7) + TGuideScreen::Entry(8) + "key Esc\n");
  RunGuideLineCommand(0 + kNoRedraw);
  block = TGuideScreen::Block();
  // Entry 7 had hidden the lines, so this 1 comes from switching catching on again.
  EXPECT_EQ(block.shown, 1);
  EXPECT_EQ(block.catching, 1);
  EXPECT_EQ(GuideSnapOn, 1);
  EXPECT_FLOAT_EQ(block.xLines[0], 20.0f);
}

TEST(GuideLineCommand, MenuDeletesAllLines) {
  TGuideScreen screen;
  TGuideLineBlock block = cadtest::WriteCatchingGuideLines({20.0f}, {30.0f});
  screen.UseScript(TGuideScreen::Entry(6) + "key Esc\n");
  RunGuideLineCommand(0 + kNoRedraw);
  block = TGuideScreen::Block();
  EXPECT_FLOAT_EQ(block.xLines[0], kFreeGuideLine);
  EXPECT_FLOAT_EQ(block.yLines[0], kFreeGuideLine);
  // With no line left, showing and snapping go off too.
  EXPECT_EQ(block.shown, 0);
  EXPECT_EQ(GuideSnapOn, 0);
}

}  // namespace

}  // namespace guide_line_command_test
