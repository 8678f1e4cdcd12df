// The relief views in the real program, headless, on a dome relief whose
// cells numpy writes: "3D-Ansicht" through the view panel (its kind buttons,
// arrows and OK) in each of the four kinds, the dragged part (1748), the
// level lines (1746), the render menu with its light panel, density,
// smoothing and rendering, then tilted and saved by "EXPGRAFI" as a BMP that
// netpbm reads with the projection grid's size; then the volume views of a layer holding a
// 30 x 20 mm rectangle 2 mm deep for a 3 mm ball: 1204 with its render
// menu and 1203 with its dialog and "Relief speichern", whose groove numpy
// measures. Block 5 keeps the angles and the kind, the relief current
// before is back byte for byte and no "RELAR00.BAK" is left. With the
// relief shaded, the render menu left with Esc draws the dome again whole.
// The screens go to TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "model/relief_header.h"
#include "platform/files.h"
#include "frame/math_constants.h"
#include "frame/projection_params.h"
#include "relief/core/relief_open_save.h"
#include "relief/machining/relief_rendering.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_view_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 47 lines and page 8 ("Bahnen") drop-down lines.
constexpr int kPage47 = 2, k3dView = 2, kRender = 5, k3dPart = 10, kLevelLines = 11, kLeave = 21;
const std::string kVolumeRendered = Click(372, 8) + Click(410, 248) + Pause(3000);
const std::string kVolumeView = Click(372, 8) + Click(410, 231) + Pause(1000);

// The view panel on the 1024 x 768 window: kind buttons 1-4, the tilt and
// turn arrows and OK.
std::string Kind(int k) { return Click(342 + (k - 1) * 83 + 38, 230) + Pause(300); }
const std::string kTiltUp = Click(611, 319) + Pause(400);
const std::string kTurnRight = Click(651, 359) + Pause(400);
const std::string kPanelOk = Click(581, 439) + Pause(500);


std::string DomeRelief(const fs::path& folder) {
  const fs::path cells = folder / "dome.raw";
  const TContourCheck run = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_views.py").string(), {"dome", cells.string(), "101", "1000"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  TReliefHeader h;
  BuildReliefHeader(h, 101, 101, 0, 1000, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Kuppel");
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + ReadFile(cells);
}

// A rectangle 2 mm deep for a 3 mm ball, behind its tool records.
const std::string kRectangleLayer =
    Records({Rec(150, 1.5f, 0, 0), Rec(151, 1.5f, 0, 0), Rec(156, 1000, 2, 5), Rec(157, 10000, 0, 1),
             Rec(11, 10, 10), Rec(10, 40, 10), Rec(10, 40, 30), Rec(10, 10, 30), Rec(10, 10, 10), Rec(9, 0, 0)});

class ReliefViewRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepTrialShots(home_, "view3d_"); }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    dome_ = DomeRelief(home_.Path());
    WriteFile(home_.Path() / "RELAR0.TMR", dome_);
    WriteFile(home_.Path() / "Layer0.TMP", kRectangleLayer);
    PutLayoutArea(home_.Path(), 0, 0, 60, 40);
  }
  TempFolder home_;
  std::string dome_;
};

TEST_F(ReliefViewRun, ViewsRenderAndVolumeThroughTheMenus) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + Shot(home_, "relief.png");
  // Every kind button, back to the grid; tilt 30, turn 20; OK.
  s += SideItem(k3dView) + Kind(1) + Kind(2) + Kind(3) + Kind(4) + Kind(1);
  for (int i = 0; i < 6; ++i) s += kTiltUp;
  for (int i = 0; i < 4; ++i) s += kTurnRight;
  s += Shot(home_, "panel.png") + kPanelOk + Shot(home_, "grid.png");
  s += SideItem(k3dView) + Kind(2) + kPanelOk + Shot(home_, "rows.png");
  s += SideItem(k3dView) + Kind(3) + kPanelOk + Shot(home_, "points.png");
  s += SideItem(k3dView) + Kind(4) + kPanelOk + Shot(home_, "surface.png");
  // Right after a 3D view the part view asks for the rectangle at once.
  s += SideItem(k3dPart) + Click(300, 250) + Pause(300) + Click(600, 500) + Pause(500) + Shot(home_, "part.png");
  s += SideItem(kLevelLines) + Shot(home_, "levels.png");
  // The render menu (its rows 21 pixels apart under the title strip): light
  // panel with arrow 4 twice and OK, density and smoothing stepped, render.
  const int row1 = 76 + 17 * kRender - 32 + 24 + 4 + 10;
  const auto renderRow = [row1](int r) { return Click(960, row1 + 21 * (r - 1)) + Pause(500); };
  s += SideItem(kRender) + Shot(home_, "render_menu.png") + renderRow(2) + Shot(home_, "light_panel.png");
  s += Click(919, 223) + Pause(400) + Click(919, 223) + Pause(400) + Click(927, 303) + Pause(400);
  s += renderRow(3) + renderRow(4) + renderRow(6) + Pause(3000) + Shot(home_, "rendered.png");
  // Tilted and turned in the view panel, rendered again by "EXPGRAFI" and
  // saved as a BMP.
  s += renderRow(1) + kTiltUp + kTiltUp + kTiltUp + kTurnRight + kTurnRight + kPanelOk;
  s += renderRow(7) + Pause(3000) + "text " + plat::DosPathOf((home_.Path() / "RENDER.BMP").string()) + "\n" +
       Pause(50) + "key Enter\n" + Pause(1000) + Shot(home_, "exported.png") + "key Esc\n" + Pause(500);
  s += Shot(home_, "after_render.png") + SideItem(kLeave) + kLayerZero + Pause(300);
  // Volume views of the layer's rectangle.
  s += kVolumeRendered + Shot(home_, "volume_rendered.png") + "key Esc\n" + Pause(500);
  s += kVolumeView + Shot(home_, "volume_dialog.png") + Click(700, 279) + Pause(3000) + Shot(home_, "volume.png");
  s += Click(470, 237 + 21 * 6) + Pause(500) + "text " + plat::DosPathOf((home_.Path() / "GROOVE.HRL").string()) +
       "\n" + Pause(50) + "key Enter\n" + Pause(500) + "key Esc\n" + Pause(500) + Shot(home_, "after_volume.png");
  s += "close\n" + Pause(300);
  TProjectionParams before{};
  std::memcpy(&before, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 0, sizeof before).data(), sizeof before);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;

  // Each view drew its own picture into the graphic window.
  const TPicture relief = ReadPng(home_.Path() / "relief.png"), grid = ReadPng(home_.Path() / "grid.png");
  const TPicture rows = ReadPng(home_.Path() / "rows.png"), points = ReadPng(home_.Path() / "points.png");
  const TPicture surface = ReadPng(home_.Path() / "surface.png"), levels = ReadPng(home_.Path() / "levels.png");
  const TPicture rendered = ReadPng(home_.Path() / "rendered.png");
  for (const TPicture* p : {&relief, &grid, &rows, &points, &surface, &levels, &rendered}) ASSERT_EQ(p->error, "");
  EXPECT_GT(CountChanged(grid, relief, 40, 60, 850, 760), 5000) << "grid";
  EXPECT_GT(CountChanged(rows, grid, 40, 60, 850, 760), 5000) << "row lines";
  EXPECT_GT(CountChanged(points, rows, 40, 60, 850, 760), 5000) << "points";
  EXPECT_GT(CountChanged(surface, points, 40, 60, 850, 760), 5000) << "surface";
  EXPECT_GT(CountChanged(levels, surface, 40, 60, 850, 760), 5000) << "level lines";

  // Block 5 keeps the angles and the last kind.
  const std::string kind = ReadParamBytes(home_.Path(), kProjectionParamsBlock, 123, 2);
  EXPECT_EQ(int(kind[0]), 4);
  float tilt = 0, turn = 0, wx = 0;
  std::memcpy(&tilt, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 87, 4).data(), 4);
  std::memcpy(&turn, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 91, 4).data(), 4);
  std::memcpy(&wx, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 95, 4).data(), 4);
  EXPECT_EQ(tilt, 30.0f);
  EXPECT_EQ(turn, 20.0f);
  EXPECT_EQ(wx, 30.0f) << "1204 sets the light of its defaults";

  // The BMP has the size of the projection grid of the dome, tilted by 15
  // and turned by 10 degrees more than the render settings before, at the
  // other density; netpbm reads it.
  const std::string bmp = (home_.Path() / "RENDER.BMP").string();
  ASSERT_TRUE(fs::exists(bmp)) << transcript;
  TReliefHeader dome;
  std::memcpy(&dome, dome_.data(), sizeof dome);
  const double tiltDegrees = before.RenderTilt + 15.0f, turnDegrees = before.RenderRotation + 10.0f;
  const int density = before.RenderDensity == 1 ? 2 : 1;
  TProjectionFrame frame;
  TReliefHeader projected{};
  SetUpProjectionGrid(dome, density, turnDegrees * kDegree, tiltDegrees * kDegree,
                      RenderHeightFactor(before.RenderHeightFactor), frame, projected);
  EXPECT_NE(int(projected.rows) * 100000 + projected.cellsPerRow, 101 * 100000 + 101) << "a grid of its own";
  const TContourCheck pnm = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_views.py").string(), {"pnmsize", bmp});
  ASSERT_EQ(pnm.exitCode, 0) << pnm.out;
  std::istringstream words(pnm.out);
  int width = 0, height = 0;
  words >> width >> height;
  EXPECT_EQ(width, int(projected.cellsPerRow)) << pnm.out;
  EXPECT_EQ(height, int(projected.rows)) << pnm.out;

  // The relief current before is back byte for byte; nothing left aside.
  EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), dome_);
  EXPECT_FALSE(fs::exists(home_.Path() / "RELAR00.BAK"));
  // The saved block holds the groove of the ball along the rectangle.
  ASSERT_TRUE(fs::exists(home_.Path() / "GROOVE.HRL")) << transcript;
  const TContourCheck groove = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_views.py").string(),
      {"groove", (home_.Path() / "GROOVE.HRL").string(), "10", "10", "40", "30", "2", "3"});
  EXPECT_EQ(groove.exitCode, 0) << groove.out;
}

// The view panel's preview box, drawn as the panel's own rule says: the
// box 100 x 80 x 28 turned by A about its middle and tilted by B, its top
// (colour 7) or bottom, its back side and the side facing the viewer (the
// x = 100 side while A < 0, the x = 0 side from A = 0) painted in that
// order. Each sample of the preview away from the edges must show its
// face's colour; the faces differ from each other and from the white ground.
struct TPanelFace {
  double corners[4][3];
};
const TPanelFace kPanelFaces[5] = {
    {{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}},     {{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}},
    {{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}}, {{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}},
    {{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}}};

void PanelPoint(const double (&c)[3], double a, double b, double& sx, double& sy) {
  const double u = c[0] - 50, v = c[1] - 40, r = std::hypot(u, v), phi = std::atan2(v, u) - a * kPi / 180;
  sx = std::round(r * std::cos(phi)) + 102;
  const double yy = std::round(r * std::sin(phi)) + 40;
  sy = std::round((yy - 28) * std::cos(b * kPi / 180) - c[2] * std::sin(b * kPi / 180)) + 100;
}

// Which painted face covers (x, y) in preview coordinates: -1 the ground,
// -2 too near an edge to judge.
int PanelFaceAt(double x, double y, double a, double b) {
  const int order[3] = {b >= 90 ? 0 : 1, 2, a >= 0 ? 4 : 3};
  int found = -1;
  for (int f : order) {
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) PanelPoint(kPanelFaces[f].corners[i], a, b, px[i], py[i]);
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
      const double ex = px[i] - px[j], ey = py[i] - py[j], len = std::hypot(ex, ey);
      if (len > 0) {
        const double t = std::clamp(((x - px[j]) * ex + (y - py[j]) * ey) / (len * len), 0.0, 1.0);
        if (std::hypot(px[j] + t * ex - x, py[j] + t * ey - y) < 2.5) return -2;
      }
      if ((py[i] > y) != (py[j] > y) && x < px[j] + (y - py[j]) * ex / ey) inside = !inside;
    }
    if (inside) found = f;
  }
  return found;
}

// The panel opened by the 3D view (kind 1, so the kind buttons stand above
// it) on the 1024 x 768 window: the preview's corner.
constexpr int kPreviewLeft = 336 + 4, kPreviewTop = 259 + 4;

void ExpectPanelPreview(const TPicture& shot, double a, double b) {
  std::map<int, std::map<uint32_t, int>> colours;
  for (int y = 0; y < 190; y += 3)
    for (int x = 0; x < 200; x += 3) {
      const int f = PanelFaceAt(x, y, a, b);
      if (f != -2) ++colours[f][shot.At(kPreviewLeft + x, kPreviewTop + y)];
    }
  std::map<uint32_t, int> owner;
  for (const auto& [face, seen] : colours) {
    int total = 0, best = 0;
    uint32_t colour = 0;
    for (const auto& [c, n] : seen) {
      total += n;
      if (n > best) best = n, colour = c;
    }
    EXPECT_GE(best * 100, total * 97) << "face " << face << " at A " << a << " B " << b;
    EXPECT_EQ(owner.count(colour), 0u) << "faces " << owner[colour] << " and " << face << " look alike";
    owner[colour] = face;
  }
  EXPECT_GE(colours.size(), 3u) << "the ground and at least two faces wide enough to judge";
}

// Through the real menus: the 3D view's panel, turned right four times
// (A -10 to 10: the viewer's side changes) and tilted up twice (B 30 to
// 40); each step redraws the preview, OK stores both angles in block 5.
TEST_F(ReliefViewRun, TheViewPanelsPreviewFollowsTurnAndTilt) {
  const float turn = -10, tilt = 30;
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 91, &turn, sizeof turn);
  PutParamBytes(home_.Path(), kProjectionParamsBlock, 87, &tilt, sizeof tilt);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + SideItem(k3dView) + Kind(1);
  s += Shot(home_, "turn0.png");
  for (int i = 0; i < 4; ++i) s += kTurnRight;
  s += Shot(home_, "turn1.png") + kTiltUp + kTiltUp + Shot(home_, "turn2.png") + kPanelOk + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const TPicture shot0 = ReadPng(home_.Path() / "turn0.png"), shot1 = ReadPng(home_.Path() / "turn1.png"),
                 shot2 = ReadPng(home_.Path() / "turn2.png");
  for (const TPicture* p : {&shot0, &shot1, &shot2}) ASSERT_EQ(p->error, "");
  ExpectPanelPreview(shot0, -10, 30);
  ExpectPanelPreview(shot1, 10, 30);
  ExpectPanelPreview(shot2, 10, 40);
  EXPECT_GT(CountChanged(shot0, shot1, kPreviewLeft, kPreviewTop, kPreviewLeft + 199, kPreviewTop + 189), 500);
  EXPECT_GT(CountChanged(shot1, shot2, kPreviewLeft, kPreviewTop, kPreviewLeft + 199, kPreviewTop + 189), 500);
  float storedTurn = 0, storedTilt = 0;
  std::memcpy(&storedTurn, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 91, 4).data(), 4);
  std::memcpy(&storedTilt, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 87, 4).data(), 4);
  EXPECT_EQ(storedTurn, 10.0f);
  EXPECT_EQ(storedTilt, 40.0f);
}

// The simulation render menu of 1204: its first row picks the resolution
// among the kinds 0 .. 5 and reruns the simulation; a cancelled choice gives
// kind 2 whatever was chosen before. Block 5 keeps the last kind.
TEST_F(ReliefViewRun, TheRenderMenusCancelledResolutionChoiceGivesKindTwo) {
  const std::string resolutionRow = Click(650, 254) + Pause(500);
  const std::string medium = Click(700, 322) + Pause(3000);  // "mittel", kind 3
  const struct {
    const char* name;
    std::string steps;
    int kind;
  } cases[] = {
      {"chosen", resolutionRow + medium, 3},
      {"chosen, then cancelled", resolutionRow + medium + resolutionRow + "key Esc\n" + Pause(3000), 2},
  };
  for (const auto& c : cases) {
    const std::string s = StartScript() + "wait 10\n" + kLayerZero + Pause(300) + kVolumeRendered + c.steps +
                          "key Esc\n" + Pause(500) + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished) << c.name;
    EXPECT_EQ(run.exitCode, 0) << c.name;
    int16_t kind = -1;
    std::memcpy(&kind, ReadParamBytes(home_.Path(), kProjectionParamsBlock, 127, 2).data(), 2);
    EXPECT_EQ(kind, c.kind) << c.name;
    // The relief current before is back whatever the menu simulated.
    EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), dome_) << c.name;
  }
}

// The dome shaded (display kind 3): the render menu left with Esc gives
// the relief view back whole, not stopped after its first row by the Esc.
TEST_F(ReliefViewRun, RenderMenuLeftWithEscRedrawsTheShadedRelief) {
  PutParamBytes(home_.Path(), kReliefSettingsBlock, 6, std::string(1, '\x03'));
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + Pause(500) + Shot(home_, "shaded.png");
  s += SideItem(kRender) + Shot(home_, "render_menu_esc.png") + "key Esc\n" + Pause(1000) + Shot(home_, "shaded_again.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TPicture before = ReadPng(home_.Path() / "shaded.png"), after = ReadPng(home_.Path() / "shaded_again.png");
  ASSERT_EQ(before.error, "");
  ASSERT_EQ(after.error, "");
  // The middle of the dome is light grey when shaded; the view stopped
  // after its first row leaves it black.
  EXPECT_LT(CountDark(before, 200, 300, 500, 600, 60), 100) << "the dome shaded";
  EXPECT_LT(CountDark(after, 200, 300, 500, 600, 60), 100) << "the dome shaded again in full";
}

// A path less than 0.1 mm wide in X (one straight cut along Y) gives the
// simulation nothing to sweep: both volume views say so in a box instead of
// ending without a word. 1203 with its limits switched to the path's own
// box; 1204 (limits 0) on a layout area no wider than the path.
TEST_F(ReliefViewRun, AVolumeViewOfAPathWithoutWidthSaysThereIsNothing) {
  const std::string line = Records({Rec(150, 1.5f, 0, 0), Rec(151, 1.5f, 0, 0), Rec(156, 1000, 2, 5),
                                    Rec(157, 10000, 0, 1), Rec(11, 20, 10), Rec(10, 20, 30), Rec(9, 0, 0)});
  const struct {
    const char* name;
    std::string steps;
    float layoutWidth;
  } cases[] = {
      {"1203, the path's own box", kVolumeView + Click(700, 237) + Pause(500) + Click(700, 279) + Pause(2000), 60},
      {"1204, a layout area without width", kVolumeRendered, 0},
  };
  for (const auto& c : cases) {
    WriteFile(home_.Path() / "Layer0.TMP", line);
    PutLayoutArea(home_.Path(), 20, 0, 20 + c.layoutWidth, 40);
    fs::remove(home_.Path() / "transcript.txt");
    const std::string s = StartScript() + "wait 10\n" + kLayerZero + Pause(300) + c.steps + "key Enter\n" +
                          Pause(500) + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished) << c.name;
    EXPECT_EQ(run.exitCode, 0) << c.name;
    const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
    EXPECT_NE(transcript.find("Nichts zu bearbeiten (keine Daten)"), std::string::npos) << c.name << transcript;
    EXPECT_EQ(ReadFile(home_.Path() / "RELAR0.TMR"), dome_) << c.name;
  }
}

}  // namespace

}  // namespace relief_view_run_test
