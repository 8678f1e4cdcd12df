// The relief work guide's drawing in the real program, headless: Module ->
// "Reliefassistent" on a relief numpy writes (a 45 degree slope along X,
// 20 x 10 mm at 0.5 mm), the guide's bar "Zeichnung" opens the drawing menu;
// a 12 x 6 mm rectangle file is opened, centred on the relief, scaled to
// 50 %, moved by typed 5 and 5 and projected with a 1 mm ball 0.5 mm deep;
// numpy checks every depth of path layer 0 against the relief under it and
// the rectangle where it must lie. The two oblique views run, and the export
// writes DIN/ISO that gcode-toolpath reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "support/contour_checker.h"
#include "support/golden_pictures.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "tests/projection/numpy_records.h"
#include "milling_session.h"
#include "projection_session.h"
#include "relief_session.h"

namespace relief_guide_drawing_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;
using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;
using namespace projectionrun;

const fs::path kProgramTests = fs::path(TORV_SOURCE_DIR) / "tests" / "program";
const std::string kCheckScript = (kProgramTests / "check_guide_drawing.py").string();
constexpr double kPlunge = 0.5;

// Module -> "Reliefassistent"; the navigation panel shown at the start is
// left without a choice.
const std::string kEnterGuide = Click(414, 8) + Click(440, 44) + Pause(300) + Key("Esc");
// The guide's menu (page 15) in the side panel: "Zeichnung" (8760) and
// "Ende" (9998).
const std::string kDrawingTitle = reliefrun::SideItem(10);
const std::string kLeaveGuide = reliefrun::SideItem(11);
// The export menu's line to all formats, its "DIN/ISO" entry, dialect row 0 and OK.
const std::string kAllFormats = Click(968, 391);
const std::string kDinIso = Click(920, 667);
const std::string kLg1 = Click(920, 289);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);
// OK of the oblique view's angle panel.
const std::string kViewOk = Click(590, 437);
// Row k (1..10) of the drawing menu at the drawing area's right edge.
std::string MenuRow(int k) { return Click(760, 134 + 21 * (k - 1)); }

// The program folder: shipped files, settings of a first start, the relief
// written by numpy as the current relief and the rectangle file.
void PrepareFolder(const TempFolder& home) {
  ASSERT_NO_FATAL_FAILURE(reliefrun::PrepareDrapeReliefFolder(home));
  const fs::path& dir = home.Path();
  WriteFile(dir / "RECHTECK.LG1",
            Records({Rec(11, 0, 0), Rec(10, 12, 0), Rec(10, 12, 6), Rec(10, 0, 6), Rec(10, 0, 0)}));
}

class ReliefGuideDrawingRun : public ::testing::Test {
 protected:
  void TearDown() override { reliefrun::KeepTrialShots(home_, "guidedrawing_"); }
  TempFolder home_;
};

TEST_F(ReliefGuideDrawingRun, ARectangleCentredScaledMovedAndProjectedOntoTheRelief) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  std::string s = StartScript() + "wait 10\n" + kEnterGuide + Shot(home_, "guide.png");
  s += kDrawingTitle + Shot(home_, "menu.png");
  s += MenuRow(1) + "text " + plat::DosPathOf((home / "RECHTECK.LG1").string()) + "\n" + Pause(50) + Key("Enter");
  s += Shot(home_, "opened.png") + MenuRow(2) + Shot(home_, "centred.png");
  s += MenuRow(5) + Typed("50") + Shot(home_, "scaled.png");
  s += MenuRow(4) + Typed("5") + Typed("5") + Shot(home_, "moved.png");
  // The tool choice: name, tip radius, ball radius 0.5 (a 1 mm ball), plunge
  // depth 0.5, change station 1, OK.
  s += MenuRow(7) + Shot(home_, "tool.png") + Typed("Kugel") + Key("Enter") + Typed("0.5") + Key("Enter");
  s += Typed("0.5") + Typed("0.5") + Key("Enter") + Key("Enter") + Key("Enter") + Key("Enter") + Key("Enter");
  s += "text 1\n" + Pause(50) + Shot(home_, "tool_set.png") + Key("F1") + Shot(home_, "projected.png");
  // The oblique views: the angle panel's OK draws the paths.
  s += MenuRow(8) + Shot(home_, "view.png") + kViewOk + Shot(home_, "view_drawn.png");
  // The zoomed view asks the window's two corners first.
  s += MenuRow(9) + Click(100, 150) + Click(800, 650) + Shot(home_, "view_zoom.png") + kViewOk;
  s += Shot(home_, "view_zoom_drawn.png");
  // The export: the format list offers "LG1Obj" first (a drawing file, which
  // keeps the projected paths for numpy: the path layers go when the
  // program ends), then DIN/ISO dialect 0.
  s += MenuRow(10) + Shot(home_, "export.png") + kAllFormats + Shot(home_, "formats.png") + kLg1 + "text " +
       plat::DosPathOf((home / "PROJ.LG1").string()) + "\n" + Pause(50) + Key("Enter") + Shot(home_, "lg1_form.png");
  s += Key("F1") + kDinIso + Shot(home_, "dialects.png") + kDialectRow0 + kDialectOk;
  s += "text P0\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc") + Shot(home_, "exported.png");
  // The menu again: the drawing is still there (kept: "n"). A move by 1 1
  // empties the path layers, so the export now finds no paths (3762).
  s += kDrawingTitle + Shot(home_, "question.png") + Key("n") + Shot(home_, "kept.png");
  s += MenuRow(4) + Typed("1") + Typed("1") + MenuRow(10) + Shot(home_, "no_paths.png") + Key("Enter") + Key("Esc");
  s += kLeaveGuide + Shot(home_, "left.png");
  std::string transcript;
  ASSERT_TRUE(reliefrun::RunToTheClose(home_, s, transcript));
  // The export keeps the drawing: the menu opened again asks whether to drop
  // it; after the move the export refuses.
  EXPECT_NE(transcript.find("msgbox|TORV|Es ist bereits eine Zeichnung geladen."), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("msgbox|TORV|Keine Bahnen (erst projizieren)|"), std::string::npos) << transcript;
  // The relief (0..20 x 0..10 mm, bottom left) is drawn again after the
  // export menu was left by Esc, not painted black.
  {
    const TPicture exported = ReadPng(home / "exported.png");
    ASSERT_TRUE(exported.error.empty()) << exported.error;
    int dark = 0;
    for (int y = 700; y < 759; y += 3)
      for (int x = 45; x < 176; x += 3) {
        const uint32_t p = exported.At(x, y);
        dark += (p & 0xFF) < 40 && (p >> 8 & 0xFF) < 40 && (p >> 16 & 0xFF) < 40;
      }
    EXPECT_EQ(dark, 0) << "dark pixels where the relief lies";
  }
  // Each oblique view drew the paths: the screen changed under it.
  for (const auto& [before, after] : {std::pair{"projected.png", "view_drawn.png"},
                                      std::pair{"view_drawn.png", "view_zoom_drawn.png"}}) {
    const TPicture a = ReadPng(home / before), b = ReadPng(home / after);
    ASSERT_TRUE(a.error.empty() && b.error.empty()) << a.error << b.error;
    EXPECT_GT(ComparePictures(a, b).differing, 5000) << after;
  }

  // Path layer 0 as exported: the tool header (a 1 mm ball, 0.5 deep), then every point
  // on the rectangle at numpy's depth of the relief under it plus 0.5. The
  // rectangle centred on the relief (10, 5), halved about the origin and
  // moved by 5 5 lies at 7..13 x 6..9.
  const TContourCheck check = RunPythonScript(
      kCheckScript, {"check", (home / "RELAR0.TMR").string(), (home / "PROJ.LG1").string(), "0.5", "0.5", "7",
                     "6", "13", "9"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;

  // The program: gcode-toolpath reads it; no rapid into the work, every cut
  // on the rectangle at the slope's depth (the relief is 20 - x below its
  // top; Z negative downward).
  const fs::path program = millingrun::ExportedProgram(home, "P0");
  ASSERT_FALSE(program.empty()) << "no exported program\n" << transcript;
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const std::vector<millingrun::TToolMove> cuts = CheckedFeeds(read, true);  // the plunge at the start left out
  for (const millingrun::TToolMove& m : cuts) {
    EXPECT_TRUE(m.x > 7 - 1e-3 && m.x < 13 + 1e-3 && m.y > 6 - 1e-3 && m.y < 9 + 1e-3) << m.x << " " << m.y;
    EXPECT_NEAR(-m.z, 20 - m.x + kPlunge, 2e-3) << "at " << m.x << " " << m.y;
  }
  EXPECT_GE(cuts.size(), 12u) << read.out;
}

}  // namespace

}  // namespace relief_guide_drawing_run_test
