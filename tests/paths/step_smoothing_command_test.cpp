// The smoothing command on the current layer with scripted answers: the
// result replaces the layer, stops and faults leave it as it was, and the
// clean-up option halves the stored resolution.
#include "paths/step_smoothing_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <fstream>
#include <limits>
#include <numbers>
#include <algorithm>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/layer_files.h"
#include "model/step_smoothing.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "platform/backend.h"
#include "dialog_test_support.h"
#include "paths_test_support.h"
#include "support/arc_sampler_settings.h"
#include "ui/paced_script.h"
#include "ui/ui_screen.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace step_smoothing_command_test {

namespace {

using pathstest::Rec;

class TSmoothingScreen : public pathstest::TRecordScreen {
 public:
  TSmoothingScreen() {
    Check3DPoints = 0;  // no 3D question: 3D points stay, as when kept
  }
  ~TSmoothingScreen() {
    Check3DPoints = savedCheck3D_;
    // The command fits the view when it redraws; later tests expect it as it was.
    ViewKind = view_.viewKind;
    ViewSetFlag = view_.viewSetFlag;
    WorldXMin = view_.x1;
    WorldYMin = view_.y1;
    WorldXMax = view_.x2;
    WorldYMax = view_.y2;
    ViewScaleX = view_.sx;
    ViewScaleY = view_.sy;
    DrawingArea = view_.drawingArea;
    LayerBar = view_.layerBar;
  }
  uint8_t savedCheck3D_ = Check3DPoints;
  struct TKeptView {
    uint8_t viewKind;
    decltype(ViewSetFlag) viewSetFlag;
    decltype(WorldXMin) x1, y1, x2, y2;
    decltype(ViewScaleX) sx, sy;
    TLayoutRect drawingArea, layerBar;
  } view_{ViewKind, ViewSetFlag, WorldXMin, WorldYMin, WorldXMax, WorldYMax, ViewScaleX, ViewScaleY, DrawingArea, LayerBar};
  // Block 23 with the smoothing's settings.
  static void Store(float resolution, uint8_t mode, char option) {
    uint8_t block[28] = {};
    std::memcpy(block, &resolution, 4);
    block[kSmoothingModeByte] = mode;
    block[kSmoothingOptionByte] = uint8_t(option);
    PutParamBlock(kOptimizeSettingsBlock, block, sizeof block);
  }
  static float StoredResolution() {
    uint8_t block[28] = {};
    GetParamBlock(kOptimizeSettingsBlock, block, sizeof block);
    float r = 0;
    std::memcpy(&r, block, 4);
    return r;
  }
  static uint8_t StoredByte(int at) {
    uint8_t block[28] = {};
    GetParamBlock(kOptimizeSettingsBlock, block, sizeof block);
    return block[at];
  }
};

// A 10 x 10 mm square traced from 100 x 100 pixels at 254 dpi, counter-clockwise.
std::vector<TVectorRecord> TracedSquare() {
  return {Rec(11, 1, 1), Rec(10, 11, 1), Rec(10, 11, 11), Rec(10, 1, 11), Rec(10, 1, 1)};
}

// The square's corners that a point of the result comes within tolerance
// of, and whether every point lies within tolerance of its sides.
int SquareCorners(const std::vector<TVectorRecord>& out, double tolerance, bool& onSides) {
  onSides = !out.empty();
  for (const TVectorRecord& r : out) {
    const double x = r.x, y = r.y;
    const bool onX = std::fabs(x - 1) <= tolerance || std::fabs(x - 11) <= tolerance;
    const bool onY = std::fabs(y - 1) <= tolerance || std::fabs(y - 11) <= tolerance;
    onSides = onSides && (onX || onY) && x > 1 - tolerance && x < 11 + tolerance && y > 1 - tolerance &&
              y < 11 + tolerance;
  }
  int corners = 0;
  for (const auto& [cx, cy] : {std::pair{1.0, 1.0}, {11.0, 1.0}, {11.0, 11.0}, {1.0, 11.0}}) {
    bool met = false;
    for (const TVectorRecord& r : out) met = met || std::hypot(r.x - cx, r.y - cy) <= tolerance;
    corners += met;
  }
  return corners;
}

// Modes 0 and 1 round the kept corners by half a pixel.
double CornerTolerance(int mode, double resolution = 254) { return mode <= 1 ? 25.4 / resolution / 2 + 1e-4 : 1e-4; }

TEST(SmoothingCommand, ATracedSquareKeepsItsCornersThroughEveryMode) {
  for (uint8_t mode = 0; mode <= 3; ++mode) {
    TSmoothingScreen screen;
    TSmoothingScreen::Store(254, mode, 'N');
    screen.Write("Layer0.TMP", TracedSquare());
    uitest::NewScript(screen, "key F1\n");
    EXPECT_TRUE(SmoothContourSteps());
    const std::vector<TVectorRecord> out = screen.Read("Layer0.TMP");
    bool onSides = false;
    EXPECT_EQ(SquareCorners(out, CornerTolerance(mode), onSides), 4) << "mode " << int(mode);
    EXPECT_TRUE(onSides) << "mode " << int(mode);
    EXPECT_LE(out.size(), 20u) << "mode " << int(mode);  // straight sides need no points between
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().type, kRecContourStart);
  }
}

// Arcs and curves of the layer are smoothed along their course: a circle
// drawn as one arc record and a half circle closed by a Bezier segment keep
// their shape beside the traced square instead of vanishing or turning into
// their chords.
TEST(SmoothingCommand, ArcsAndCurvesAreSmoothedAlongTheirCourse) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  std::vector<TVectorRecord> layer = TracedSquare();
  // Circle of radius 5 about (30, 6); half circle of radius 5 about (50, 6)
  // from (55, 6) to (45, 6), back by a Bezier bulging down to y about 2.
  for (const TVectorRecord& r : {Rec(11, 35, 6), Rec(13, 5, 0, 2 * pi), Rec(11, 55, 6), Rec(13, 5, 0, pi),
                                 Rec(14, 45, 0.7f), Rec(15, 55, 0.7f), Rec(16, 55, 6)})
    layer.push_back(r);
  for (uint8_t mode : {uint8_t(0), uint8_t(3)}) {
    TSmoothingScreen screen;
    TSmoothingScreen::Store(254, mode, 'N');
    screen.Write("Layer0.TMP", layer);
    uitest::NewScript(screen, "key F1\n");
    EXPECT_TRUE(SmoothContourSteps());
    const std::vector<TVectorRecord> out = screen.Read("Layer0.TMP");
    int starts = 0;
    double circleLeast = 1e9, circleMost = 0, lowestUnderHalf = 1e9, highestOverHalf = 0;
    bool circleQuadrants[4] = {};
    for (const TVectorRecord& r : out) {
      starts += r.type == kRecContourStart;
      if (r.x > 20 && r.x < 40) {
        const double d = std::hypot(r.x - 30.0, r.y - 6.0);
        circleLeast = std::min(circleLeast, d);
        circleMost = std::max(circleMost, d);
        circleQuadrants[(r.x >= 30 ? 0 : 1) + (r.y >= 6 ? 0 : 2)] = true;
      } else if (r.x > 40) {
        if (r.y >= 6) highestOverHalf = std::max(highestOverHalf, double(r.y));
        else lowestUnderHalf = std::min(lowestUnderHalf, double(r.y));
      }
    }
    EXPECT_EQ(starts, 3) << "mode " << int(mode);
    EXPECT_GT(circleLeast, 4.8) << "mode " << int(mode);
    EXPECT_LT(circleMost, 5.2) << "mode " << int(mode);
    for (bool met : circleQuadrants) EXPECT_TRUE(met) << "mode " << int(mode);
    EXPECT_NEAR(highestOverHalf, 11.0, 0.2) << "mode " << int(mode);  // the top of the half circle
    EXPECT_NEAR(lowestUnderHalf, 2.0, 0.3) << "mode " << int(mode);   // the Bezier's lowest point
  }
}

TEST(SmoothingCommand, TheFormStoresItsSettingsAndCancelLeavesAll) {
  TSmoothingScreen screen;
  TSmoothingScreen::Store(1000, 1, 'N');
  screen.Write("Layer0.TMP", TracedSquare());
  const std::string before = screen.ReadFile("Layer0.TMP");
  uitest::NewScript(screen, "text 500\nkey Enter\ntext 3\nkey Esc\n");
  EXPECT_FALSE(SmoothContourSteps());
  EXPECT_EQ(screen.ReadFile("Layer0.TMP"), before);
  EXPECT_FLOAT_EQ(TSmoothingScreen::StoredResolution(), 1000.0f);

  float resolution = 0;
  int mode = 0;
  bool option = false;
  uitest::NewScript(screen, "text 500\nkey Enter\ntext 3\nkey Enter\ntext j\nkey F1\n");
  ASSERT_TRUE(AskStepSmoothingSettings(resolution, mode, option));
  EXPECT_FLOAT_EQ(resolution, 500.0f);
  EXPECT_EQ(mode, 3);
  EXPECT_TRUE(option);
  EXPECT_FLOAT_EQ(TSmoothingScreen::StoredResolution(), 500.0f);
  EXPECT_EQ(TSmoothingScreen::StoredByte(kSmoothingModeByte), 3);
  EXPECT_EQ(TSmoothingScreen::StoredByte(kSmoothingOptionByte), 'J');
}

TEST(SmoothingCommand, TheCleanUpOptionHalvesTheResolutionFrom200Up) {
  struct TCase {
    float before, after;
  } cases[] = {{400, 200}, {150, 150}, {200, 100}, {199, 199}};
  for (const TCase& c : cases) {
    TSmoothingScreen screen;
    TSmoothingScreen::Store(c.before, 0, 'J');
    screen.Write("Layer0.TMP", TracedSquare());
    uitest::NewScript(screen, "key F1\n");
    EXPECT_TRUE(SmoothContourSteps());
    EXPECT_FLOAT_EQ(TSmoothingScreen::StoredResolution(), c.after) << c.before;
    // The passes in both directions may cut a corner by less than a pixel:
    // the area stays within a pixel times the perimeter.
    const std::vector<TVectorRecord> out = screen.Read("Layer0.TMP");
    double area = 0;
    for (size_t i = 1; i < out.size(); ++i)
      area += (double(out[i - 1].x) * out[i].y - double(out[i].x) * out[i - 1].y) / 2;
    EXPECT_NEAR(area, 100.0, 40 * 25.4 / c.before) << c.before;
  }
}

TEST(SmoothingCommand, StopsAndFaultsLeaveTheLayerAsItWas) {
  struct TCase {
    std::vector<TVectorRecord> layer;
    std::string answers;  // for the form
    int16_t message;
  } cases[] = {
      {{Rec(11, 1, 1), Rec(10, 11, 1), Rec(10, 11, 11), Rec(11, 20, 20), Rec(12, 25, 20, -1), Rec(10, 20, 20)},
       "key F1\n",
       kMsgSmooth3DPoint},
      {{Rec(11, 1, 1), Rec(10, 11, 1), Rec(10, std::numeric_limits<float>::quiet_NaN(), 11), Rec(10, 1, 1)},
       "key F1\n",
       kMsgSmoothNumericFault},
  };
  for (const TCase& c : cases) {
    TSmoothingScreen screen;
    TSmoothingScreen::Store(254, 0, 'N');
    screen.Write("Layer0.TMP", c.layer);
    const std::string before = screen.ReadFile("Layer0.TMP");
    uitest::NewScript(screen, c.answers);
    EXPECT_TRUE(SmoothContourSteps()) << c.message;
    EXPECT_EQ(screen.ReadFile("Layer0.TMP"), before) << c.message;
    const std::string transcript = screen.ReadFile("transcript.txt");
    EXPECT_NE(transcript.find(plat::wnd::Utf8FromWin(MessageNumberText(c.message))), std::string::npos) << transcript;
  }
}

}  // namespace

}  // namespace step_smoothing_command_test
