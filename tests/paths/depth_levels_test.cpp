// The depth-level display: segments cut at the levels, and files drawn in
// the three colours, checked on the frame buffer; the level panel's limits
// and its cancel.
#include <gtest/gtest.h>

#include <vector>

#include "frame/param_file.h"
#include "model/layer_files.h"
#include "paths/depth_levels.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace depth_levels_test {

using namespace viewtest;

TEST(DepthLevelSegments, ASegmentIsCutAtBothLevels) {
  const auto pieces = SplitSegmentByDepth(Rec(12, 0, 0, -4), Rec(12, 80, 0, 4), -1, 1);
  ASSERT_EQ(pieces.size(), 3u);
  const int colours[3] = {9, 10, 7};
  const double ends[3] = {30, 50, 80};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pieces[size_t(i)].colour, colours[i]) << i;
    EXPECT_DOUBLE_EQ(pieces[size_t(i)].x2, ends[i]) << i;
  }
  // Downwards the pieces still run from the lower end up.
  const auto down = SplitSegmentByDepth(Rec(12, 80, 0, 4), Rec(12, 0, 0, -4), -1, 1);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_DOUBLE_EQ(down[0].x1, 0);
  // Wholly below, between and above.
  EXPECT_EQ(SplitSegmentByDepth(Rec(12, 0, 0, -5), Rec(12, 1, 0, -2), -1, 1).size(), 1u);
  EXPECT_EQ(SplitSegmentByDepth(Rec(12, 0, 0, -5), Rec(12, 1, 0, -2), -1, 1)[0].colour, 9);
  EXPECT_EQ(SplitSegmentByDepth(Rec(12, 0, 0, 0), Rec(12, 1, 0, 0.5f), -1, 1)[0].colour, 10);
  EXPECT_EQ(SplitSegmentByDepth(Rec(12, 0, 0, 2), Rec(12, 1, 0, 3), -1, 1)[0].colour, 7);
}

class DepthLevelScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenParamImage(1);
    FillParamDefaults();
    FitViewToExtent(Extent(0, 0, 100, 75));
    ErrorCode = 0;
  }
  void TearDown() override { OpenParamImage(0); }
  static uint32_t At(float x, float y) {
    int16_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    return PixelAt(sx, sy);
  }
  TViewScreen screen_;
};

TEST_F(DepthLevelScreen, AFileIsDrawnInThreeColours) {
  // From z -4 to z 4 with the levels -1 and 1.
  WriteRecordFile("PATH.TMP", {Rec(11, 10, 40, -4), Rec(12, 90, 40, 4)});
  DrawFileByDepthLevels("PATH.TMP", 1, -1);
  EXPECT_EQ(At(25, 40), ColourOf(9));
  EXPECT_EQ(At(50, 40), ColourOf(10));
  EXPECT_EQ(At(75, 40), ColourOf(7));
  // A line point after a feed record of y -3 lies at -3 whatever its z says.
  WriteRecordFile("LINE.TMP", {Rec(156, 10, -3, 5), Rec(11, 10, 60, -3), Rec(10, 90, 60, 50)});
  DrawFileByDepthLevels("LINE.TMP", 0, -2);
  EXPECT_EQ(At(20, 60), ColourOf(9));
  EXPECT_EQ(At(85, 60), ColourOf(9));
}

// Levels set per file: the moves at the top (z 5) light grey, the cutting
// moves at z -2 blue; each switched-on tool layer by its own top (the
// second one's top is z 1), a layer switched off not drawn.
TEST_F(DepthLevelScreen, LevelsJustBelowTheTopOfEachToolLayer) {
  WriteRecordFile(BuildWLayerFileName(0),
                  {Rec(11, 10, 20, 5), Rec(12, 40, 20, 5), Rec(12, 40, 20, -2), Rec(12, 90, 20, -2)});
  WriteRecordFile(BuildWLayerFileName(1), {Rec(11, 10, 50, 1), Rec(12, 40, 50, 1), Rec(12, 90, 50, 0.5f)});
  WriteRecordFile(BuildWLayerFileName(2), {Rec(11, 10, 65, 1), Rec(12, 90, 65, -1)});
  uint8_t block7[kParamBlockSizes[7]] = {};
  GetParamBlock(7, block7, sizeof block7);
  block7[53] = 0;
  block7[54] = 1;
  block7[55] = 1;
  block7[56] = 0;
  PutParamBlock(7, block7, sizeof block7);
  ShowToolLayerDepthLevels(0);
  EXPECT_EQ(At(25, 20), ColourOf(7));
  EXPECT_EQ(At(65, 20), ColourOf(9));
  EXPECT_EQ(At(25, 50), ColourOf(7)) << "at its own top";
  EXPECT_EQ(At(65, 50), ColourOf(9));
  EXPECT_NE(At(25, 65), ColourOf(7)) << "switched off";
  EXPECT_NE(At(25, 65), ColourOf(9));
}

// The panel at the right of the 200-pixel test window: Level1 raised with
// plus stops at Level2; the cancel picture leaves the screen as it was.
class DepthLevelPanel : public ::testing::Test {
 protected:
  explicit DepthLevelPanel() : screen_(Script()) {}
  static std::string Script() {
    // Plus of Level1 (y 168..193) ten times, then OK.
    std::string s;
    for (int i = 0; i < 10; ++i) s += "click 200 180\nwait 20\n";
    return s + "click 180 90\nwait 20\n";
  }
  TViewScreen screen_;
};

TEST_F(DepthLevelPanel, RaisingLevelOneStopsAtLevelTwo) {
  float lower = 0, upper = 0.5f;
  int result = 0;
  AskDepthLevels(lower, upper, 9, result, 7, -2, 0.5f);
  EXPECT_EQ(result, 2);
  EXPECT_FLOAT_EQ(lower, 0.5f);
  EXPECT_FLOAT_EQ(upper, 0.5f);
}

class DepthLevelCancel : public ::testing::Test {
 protected:
  DepthLevelCancel() : screen_("click 200 180\nwait 20\nclick 206 90\nwait 20\n") {}
  TViewScreen screen_;
};

// The graphic window's pixels (the status row's coordinates may change).
std::vector<uint32_t> GraphicPixels() {
  std::vector<uint32_t> p;
  for (int y = DrawingArea.y1; y <= DrawingArea.y2; ++y)
    for (int x = DrawingArea.x1; x <= DrawingArea.x2; ++x) p.push_back(PixelAt(x, y));
  return p;
}

TEST_F(DepthLevelCancel, TheCancelPictureKeepsTheLevelsAndTheScreen) {
  const auto before = GraphicPixels();
  float lower = -1, upper = 0.5f;
  int result = 0;
  AskDepthLevels(lower, upper, 9, result, 7, -2, 0.5f);
  EXPECT_EQ(result, 3);
  EXPECT_FLOAT_EQ(lower, -1);
  EXPECT_FLOAT_EQ(upper, 0.5f);
  EXPECT_TRUE(GraphicPixels() == before) << "the screen under the panel comes back";
}

}  // namespace depth_levels_test
