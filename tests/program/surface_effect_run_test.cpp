// The 3D surface effect and the segment area through the real menus,
// headless. A user draws a
// rectangle in layer 0, lays out a new flat relief on layer 1 and chooses
// "Flächen" > "Effekt 3D": the rectangle marked, the form row once (walls
// with base face), the position row with H 2 and both angles 0, OK. The
// rectangle is filled at H x Z scale (0.2) + lower limit (0), the rest of
// the relief stays 0; the line and the copy are stored. Without the copy,
// "Neu berechnen" after a new relief computes the same relief byte for
// byte. The segment area ("Muster" > "Segmentfläche") on an open line with
// a profile made in the editor (a straight fall from 5 mm to 0 over 5 mm)
// raises each cell within 5 mm of the line to the profile's height at its
// distance (numpy), and recomputes the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace surface_effect_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// Page 50 ("Flächen", bar item 6) line 9 "Effekt 3D"; the effect's popup
// stands 32 pixels below the graphic area's top: rows 21 pixels apart.
constexpr int kPage50 = 5, kEffect = 8;
inline std::string EffectRow(int row) { return Click(925, 134 + 21 * (row - 1)) + Pause(100); }
constexpr int kFormRow = 1, kPositionRow = 2, kOkRow = 13;
// The position panel left of the dialog: row i's value field (the rows 48
// pixels apart), its "OK".
inline std::string PanelValue(int i, const char* value) { return Click(770, 216 + 48 * i) + Typed(value); }
const std::string kPanelOk = Click(814, 175);

// Layer 0: the rectangle 30..60 x 15..35; the relief module with a new
// relief on layer 1, page 50 shown.
std::string RectangleAndNewRelief() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 15", "60 35") + Key("Esc");
  return s + kSelectedIntoReliefModule + NewReliefThen(kPage50);
}

int16_t CellAt(const std::string& relief, int row, int column) {
  int16_t v = 0;
  std::memcpy(&v, relief.data() + 128 + 2 * (row * 101 + column), 2);
  return v;
}

class SurfaceEffectRun : public ReliefSessionTest {};

TEST_F(SurfaceEffectRun, WallsWithBaseFaceFillTheRectangleAndRecomputeByteForByte) {
  std::string s = StartScript() + "wait 10\n" + RectangleAndNewRelief();
  s += Shot(home_, "1-page50.png") + SideItem(kEffect) + Click(ScreenX(30), ScreenY(25)) + Pause(200);
  s += Shot(home_, "2-effect-dialog.png") + EffectRow(kFormRow) + Shot(home_, "2a-form.png") + EffectRow(kPositionRow);
  s += Shot(home_, "2b-position-panel.png") + PanelValue(0, "2") + PanelValue(1, "0") + PanelValue(2, "0");
  s += Shot(home_, "2c-position-preview.png") + kPanelOk + Pause(100);
  s += Shot(home_, "3-effect-form1.png") + EffectRow(kOkRow) + Pause(300) + Shot(home_, "4-effect.png");
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "effect-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nFLAE3D 0.2 0 0 2 0 0 1 0\r\n"), std::string::npos) << store;
  // The position panel shows the turned walls over the relief view (the
  // defaults turn them by 10 and 35 degrees: they reach out left and right
  // of the rectangle, screen x 282..524); once it is closed none of that
  // preview is left there.
  const TPicture dialog = ReadPng(home_.Path() / "2a-form.png");
  const TPicture preview = ReadPng(home_.Path() / "2b-position-panel.png");
  const TPicture closed = ReadPng(home_.Path() / "3-effect-form1.png");
  ASSERT_TRUE(dialog.error.empty() && preview.error.empty() && closed.error.empty());
  for (const auto& [x1, x2] : {std::pair{260, 278}, std::pair{528, 550}}) {
    EXPECT_GT(CountChanged(dialog, preview, x1, 360, x2, 760), 20) << "the preview drawn at x " << x1;
    EXPECT_EQ(CountChanged(dialog, closed, x1, 360, x2, 760), 0) << "the preview gone at x " << x1;
  }
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  float zUnit = 0;
  std::memcpy(&zUnit, relief.data() + 18, 4);
  ASSERT_GT(zUnit, 0);
  const int16_t filled = int16_t(std::nearbyint(2 * 0.2 / zUnit));
  // File row r lies at y = 50 - r; the cells well inside and well outside.
  int inside = 0, outside = 0;
  for (int r = 0; r < 51; ++r)
    for (int c = 0; c < 101; ++c) {
      const double y = 50 - r;
      if (y > 16 && y < 34 && c > 31 && c < 59) {
        ++inside;
        EXPECT_EQ(CellAt(relief, r, c), filled) << r << " " << c;
      } else if (y < 13 || y > 37 || c < 28 || c > 62) {
        ++outside;
        EXPECT_EQ(CellAt(relief, r, c), 0) << r << " " << c;
      }
    }
  EXPECT_EQ(inside, 17 * 27);
  EXPECT_GT(outside, 3000);

  // Without its copy the recompute after a new relief computes it anew.
  fs::remove(home_.Path() / "RO000001.TMR");
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + kNewReliefOnLayer1 + SideItem(kRecompute);
  s += Shot(home_, "5-recomputed.png") + "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  KeepTrialShots(home_, "effect-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Read("RELAR0.TMR").substr(128) == relief.substr(128)) << "the relief recomputed byte for byte";
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the recompute keeps a fresh copy";
}

// Page 49 ("Muster") line 9 "Segmentfläche": its popup stands below the
// profile panel (Row), profile row 1, OK row 4.
constexpr int kSegmentArea = 8, kSegmentProfile = 1, kSegmentOk = 4;

TEST_F(SurfaceEffectRun, SegmentAreaAlongALineThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawLine, "30 25", "70 25") + Key("Esc");
  s += kSelectedIntoReliefModule + NewReliefThen(kPage49);
  s += SideItem(kSegmentArea) + Click(ScreenX(50), ScreenY(25)) + Pause(200);
  s += Row(kSegmentProfile) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
  s += Shot(home_, "6-segment-dialog.png") + Row(kSegmentOk) + Pause(300) + Shot(home_, "7-segment.png");
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "segment-");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nSTREKA \"LINE0001.PLI\" 1.000 1.000 0.000 0.000\r\n"), std::string::npos)
      << store;
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 51 * 101);
  std::string flat = relief;
  std::fill(flat.begin() + 128, flat.end(), '\0');
  WriteFile(home_.Path() / "FLAT.TMR", flat);
  const std::string list = Read("Layer1.TMP");
  ASSERT_GE(list.size(), 2 * sizeof(TVectorRecord));
  WriteFile(home_.Path() / "LINE.TMP", list.substr(0, 2 * sizeof(TVectorRecord)));
  const std::string checker =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_textures" / "check_segment_area.py").string();
  const TContourCheck check = RunPythonScript(
      checker, {(home_.Path() / "RELAR0.TMR").string() + " " + (home_.Path() / "FLAT.TMR").string() + " " +
                (home_.Path() / "LINE.TMP").string() + " 5 5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("raised"), std::string::npos) << check.out;

  fs::remove(home_.Path() / "RO000001.TMR");
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + kNewReliefOnLayer1 + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Read("RELAR0.TMR").substr(128) == relief.substr(128)) << "the relief recomputed byte for byte";
}

}  // namespace

}  // namespace surface_effect_run_test
