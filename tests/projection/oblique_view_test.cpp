// The oblique 3D view on a headless screen: a fixture path drawn where its
// turned and tilted points fall, the depth-shaded top view for angles 0,
// the preview that leaves the settings alone, and the path depth extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "projection/oblique_view.h"
#include "projection/projection_panels.h"
#include "frame/projection_params.h"
#include "projection/projection_services.h"
#include "support/arc_sampler_settings.h"
#include "tests/projection/projection_test_support.h"
#include "tests/ui/ui_screen.h"
#include "view/redraw.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

namespace oblique_view_test {

namespace {

// The OK button of the view panel on a 1024 x 768 screen (a fixed layout
// round the screen centre).
const char kPanelOk[] = "wait 20\nclick 580 440\nwait 20\n";

// A contour at z 0 dropping to depth 5 along x, then back up to 0.
const std::vector<TVectorRecord> kPath = {
    {11, 0, 0, 0}, {12, 40, 0, 5}, {12, 40, 30, 5}, {12, 0, 30, 0}};

class ObliqueViewTest : public projectiontest::ProjectionFolderTest {
 protected:
  void SetUp() override {}
  void Open(const std::string& script) { OpenScreen(script); }
  void Write(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream(screen_->Dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 13));
  }
  static void SetAngles(float tilt, float rotation, uint8_t style) {
    TProjectionParams p;
    GetProjectionParams(p);
    p.ViewTilt = tilt;
    p.ViewRotation = rotation;
    p.ViewStyle = style;
    PutProjectionParams(p);
  }
  // The screen pixel of a path point, projected by the view's own rule:
  // turned about the centre of the extents, then tilted.
  static void ScreenOf(float x, float y, float z, double tiltDegrees, double rotationDegrees, float cx, float cy,
                       int16_t& sx, int16_t& sy) {
    const double r = rotationDegrees * M_PI / 180, t = tiltDegrees * M_PI / 180;
    const double X = cx + (x - cx) * std::cos(r) - (y - cy) * std::sin(r);
    const double Y = cy + (x - cx) * std::sin(r) + (y - cy) * std::cos(r);
    WorldToScreen(float(X), float(Y * std::cos(t) - z * std::sin(t)), sx, sy);
  }
  // True when a pixel of the colour lies within one pixel of (x, y).
  static bool ColourNear(int x, int y, int colourNumber) {
    const plat::TColorRef c = GetColorRef(colourNumber);
    const uint32_t want = uint32_t(plat::RedOf(c)) << 16 | uint32_t(plat::GreenOf(c)) << 8 | plat::BlueOf(c);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((uitest::TScreen::PixelAt(x + dx, y + dy) & 0xFFFFFF) == want) return true;
    return false;
  }
};

TEST_F(ObliqueViewTest, APathIsDrawnWhereItsTurnedAndTiltedPointsFall) {
  Open(kPanelOk);
  Write("PLayer0.TMP", kPath);
  SetAngles(60, 30, 1);
  ShowProjectionView(kObliquePathLayers);
  EXPECT_EQ(ViewSetFlag, kObliqueViewShown);
  const int16_t layerColour = MapLayerToColorIndex(0);
  int hits = 0;
  for (size_t i = 1; i < kPath.size(); ++i) {
    const TVectorRecord &a = kPath[i - 1], &b = kPath[i];
    for (double t : {0.25, 0.5, 0.75}) {
      int16_t sx = 0, sy = 0;
      ScreenOf(float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t), float(a.z + (b.z - a.z) * t), 60, 30, 20,
               15, sx, sy);
      hits += ColourNear(sx, sy, layerColour);
      EXPECT_TRUE(ColourNear(sx, sy, layerColour)) << "segment " << i << " at " << t << ": " << sx << ", " << sy;
    }
  }
  EXPECT_EQ(hits, 9);
  // The box: its vertical edge at the first corner runs from z 0 to z 5 in colour 11.
  int16_t sx = 0, sy = 0;
  ScreenOf(0, 0, 2.5f, 60, 30, 20, 15, sx, sy);
  EXPECT_TRUE(ColourNear(sx, sy, 11)) << sx << ", " << sy;
  // The view is fitted: every drawn point lies inside the graphic window.
  ScreenOf(40, 30, 5, 60, 30, 20, 15, sx, sy);
  EXPECT_GT(sx, DrawingArea.x1);
  EXPECT_LT(sx, DrawingArea.x2);
  EXPECT_GT(sy, DrawingArea.y1);
  EXPECT_LT(sy, DrawingArea.y2);
}

// A path whose second side is a half circle at depth 5, about (40, 15)
// through (55, 15): drawn as an arc about its centre (19, the point that
// ends it) and as an arc from the current point (13), in the oblique view
// and in the depth-shaded top view (angles 0). Either is drawn along the
// circle, not as the chord from (40, 0) to (40, 30).
TEST_F(ObliqueViewTest, ArcsAreDrawnAlongTheirCircle) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  const std::vector<TVectorRecord> paths[] = {
      {{11, 0, 0, 0}, {12, 40, 0, 5}, {19, 40, 15, 1}, {12, 40, 30, 5}, {12, 0, 30, 0}},
      {{11, 0, 0, 0}, {12, 40, 0, 5}, {13, 15, -pi / 2, pi}, {12, 0, 30, 0}},
  };
  const float tilts[] = {60, 0};
  Open(std::string(kPanelOk) + kPanelOk + kPanelOk + kPanelOk);  // one view each, the window cleared for each
  for (const float tilt : tilts)
    for (const std::vector<TVectorRecord>& path : paths) {
      SCOPED_TRACE(testing::Message() << "tilt " << tilt << ", record " << int(path[2].type));
      Write("PLayer0.TMP", path);
      const float rotation = tilt == 0 ? 0.0f : 30.0f;
      SetAngles(tilt, rotation, 1);
      ShowProjectionView(kObliquePathLayers);
      // The oblique view draws in the layer colour, the top view in the
      // colour of depth 5.
      const int colour = tilt == 0 ? DepthShadeColour(5, 0, ComputeDepthColourFactor(false, 5, 0))
                                   : MapLayerToColorIndex(0);
      // The extents take the arc: x 0 .. 55, y 0 .. 30.
      for (const double degrees : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
        const double a = degrees * M_PI / 180;
        int16_t sx = 0, sy = 0;
        ScreenOf(float(40 + 15 * std::cos(a)), float(15 + 15 * std::sin(a)), 5, tilt, rotation, 27.5f, 15, sx, sy);
        EXPECT_TRUE(ColourNear(sx, sy, colour)) << degrees << " degrees: " << sx << ", " << sy;
      }
      for (const double t : {0.4, 0.5, 0.6}) {
        int16_t sx = 0, sy = 0;
        ScreenOf(40, float(30 * t), 5, tilt, rotation, 27.5f, 15, sx, sy);
        EXPECT_FALSE(ColourNear(sx, sy, colour)) << "the chord at " << t;
      }
    }
}

TEST_F(ObliqueViewTest, AnglesZeroGiveTheDepthShadedTopView) {
  Open(kPanelOk);
  Write("PLayer0.TMP", kPath);
  SetAngles(0, 0, 1);
  ShowProjectionView(kObliquePathLayers);
  // Top view: the points at their x, y. The contour start takes the depth
  // the file starts with (the deepest, 5), so the first two segments keep
  // one colour; the last one rises from depth 5 to 0 through the ramp.
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  WorldToScreen(36, 30, x0, y0);
  WorldToScreen(4, 30, x1, y1);
  EXPECT_NE(uitest::TScreen::PixelAt(x0, y0), uitest::TScreen::PixelAt(x1, y1));
  const float factor = ComputeDepthColourFactor(false, 5, 0);
  EXPECT_TRUE(ColourNear(x0, y0, DepthShadeColour(4.5f, 0, factor)));
  EXPECT_TRUE(ColourNear(x1, y1, DepthShadeColour(0.5f, 0, factor)));
  WorldToScreen(40, 8, x0, y0);
  WorldToScreen(40, 22, x1, y1);
  EXPECT_EQ(uitest::TScreen::PixelAt(x0, y0), uitest::TScreen::PixelAt(x1, y1));
  EXPECT_TRUE(ColourNear(x0, y0, DepthShadeColour(5, 0, factor)));
}

TEST(ObliqueZLevel, OfferedAndEnteredLevels) {
  const struct {
    float value, offered, entered;
  } kCases[] = {
      {2, 2, 2},                 // inside the depth range
      {-3, 5, -1},               // below the lowest z: offered the deepest, entered raised to the lowest
      {9, 5, kNoZLevel},         // above the highest z: no level
      {kNoZLevel, 5, kNoZLevel}, // the stored "no level"
      {5, 5, 5},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(OfferedObliqueZLevel(c.value, -1, 5), c.offered) << c.value;
    EXPECT_EQ(EnteredObliqueZLevel(c.value, -1, 5), c.entered) << c.value;
  }
}

TEST_F(ObliqueViewTest, DepthColoursFollowTheRampWithinThePalette) {
  Open("");
  const int c = PaletteSize;
  const float factor = ComputeDepthColourFactor(false, 10, 0);
  EXPECT_FLOAT_EQ(factor, float(c - 32) / 10);
  EXPECT_EQ(DepthShadeColour(10, 0, factor), 32) << "the deepest point: the ramp's first colour";
  EXPECT_EQ(DepthShadeColour(0, 0, factor), c - 1) << "the top stays inside the palette";
  EXPECT_EQ(DepthShadeColour(std::nanf(""), 0, factor), 0);
  EXPECT_FLOAT_EQ(ComputeDepthColourFactor(false, 3, 3), float(c - 32)) << "an empty range counts as 1";
}

TEST_F(ObliqueViewTest, ThePreviewDrawsInTheCornerAndLeavesTheSettings) {
  Open("");
  Write("PLayer0.TMP", kPath);
  SetAngles(10, 20, 0);
  const TParameterImage before = *ParamImage;
  const std::vector<uint32_t> screenBefore = uitest::TScreen::Pixels();
  ShowProjectionPreview();
  EXPECT_EQ(std::memcmp(&before, ParamImage, sizeof before), 0);
  const int right = DrawingArea.x2, top = DrawingArea.y1;
  const std::vector<uint32_t> after = uitest::TScreen::Pixels();
  EXPECT_GT(uitest::TScreen::CountChanged(screenBefore, after, right - 135, top, right, top + 133), 50);
  EXPECT_EQ(uitest::TScreen::CountChanged(screenBefore, after, 0, top + 140, right - 140, DrawingArea.y2), 0)
      << "nothing outside the corner";
}

TEST_F(ObliqueViewTest, WithoutFilesMessage42) {
  Open("key Enter\n");
  Write("PLayer0.TMP", {});
  ShowProjectionView(kObliquePathLayers);
  EXPECT_NE(screen_->ReadFile("transcript.txt").find(GetMessageText(42, -39)), std::string::npos);
}

TEST_F(ObliqueViewTest, DepthExtremesSkipHeaderSizedFiles) {
  Open("key Enter\n");
  std::vector<TVectorRecord> twelve(12, TVectorRecord{12, 1, 1, 99});
  Write("PLayer0.TMP", twelve);
  ShowPathLayerDepthExtremes();
  EXPECT_NE(screen_->ReadFile("transcript.txt").find(GetMessageText(42, -39)), std::string::npos)
      << "a file of 12 records holds no path";
  std::vector<TVectorRecord> path(12, TVectorRecord{1, 0, 0, 0});
  path.push_back({12, 10, 10, -2});
  path.push_back({12, 30, 20, 7});
  Write("PLayer4.TMP", path);
  FitViewToExtent(MakeExtent(0, 0, 40, 30));
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  ShowPathLayerDepthExtremes();
  int16_t lx = 0, ly = 0, hx = 0, hy = 0;
  WorldToScreen(10, 10, lx, ly);
  WorldToScreen(30, 20, hx, hy);
  const std::vector<uint32_t> after = uitest::TScreen::Pixels();
  // Each point gets its marker and a label box beside it.
  EXPECT_GT(uitest::TScreen::CountChanged(before, after, lx - 3, ly - 3, lx + 60, ly + 3), 10);
  EXPECT_GT(uitest::TScreen::CountChanged(before, after, hx - 3, hy - 3, hx + 60, hy + 3), 10);
}

}  // namespace

}  // namespace oblique_view_test
