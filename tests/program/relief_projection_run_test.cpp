// Drawings onto the relief in the real program, headless, on a relief that
// numpy writes (a 45 degree slope along X, 20 x 10 mm at 0.5 mm) and a
// 10 mm line in layer 0: the main screen's "Module" -> "Projektionen" ->
// "Projektion" drapes the line with tool 0 (ball 1 mm, plunge 0.5 mm) and
// copies the result into a layer; numpy checks every depth against its own
// bilinear reading of the relief plus the plunge depth. A plane point's
// marker edit takes the click after its line, held or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/projection_params.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "tests/projection/numpy_records.h"
#include "milling_session.h"
#include "projection_session.h"
#include "relief_session.h"

namespace relief_projection_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;
using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;
using namespace projectionrun;

const std::string kDrapeScript = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "relief_drape.py").string();
constexpr float kPlunge = 0.5f, kBall = 1;

// The program folder: shipped files, settings of a first start, the relief
// written by numpy, the line in layer 0 and tool 0.
void PrepareFolder(const TempFolder& home) {
  ASSERT_NO_FATAL_FAILURE(reliefrun::PrepareDrapeReliefFolder(home));
  const fs::path& dir = home.Path();
  WriteFile(dir / "Layer0.TMP", Records({Rec(11, 5, 5), Rec(10, 15, 5)}));
  PutLayer0Current(dir);
  PutParamBytes(dir, kProjectionParamsBlock, 25, "H", 1);
  PutFloat(dir, kProjectionParamsBlock, 17, 0.25f);  // finer than the relief: adopted from the menu
  PutFloat(dir, kProjectionParamsBlock, 21, 0.25f);
  PutBallTool0(dir, kPlunge, kBall);
}

class ReliefProjectionRun : public ::testing::Test {
 protected:
  void TearDown() override { reliefrun::KeepTrialShots(home_, "reliefproj_"); }
  TempFolder home_;
};

TEST_F(ReliefProjectionRun, MainScreenMenuDrapesTheLineAndCopiesItIntoALayer) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  std::string s = StartScript() + "wait 10\n" + Click(415, 8) + Shot(home_, "module.png") + Click(436, 69);
  s += Shot(home_, "menu.png") + Click(495, 127) + Pause(300) + Shot(home_, "values.png") + Key("F1");
  s += Shot(home_, "layers.png") + Click(580, 158) + Shot(home_, "again.png") + Key("Esc");
  s += Shot(home_, "after.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(transcript.find("Reliefraster"), std::string::npos) << "the menu adopts the grid unasked\n" << transcript;
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  float steps[2] = {0, 0};
  const std::string stepBytes = ReadParamBytes(home, kProjectionParamsBlock, 17, 8);
  ASSERT_EQ(stepBytes.size(), 8u);
  std::memcpy(steps, stepBytes.data(), 8);
  EXPECT_FLOAT_EQ(steps[0], 0.5f);
  EXPECT_FLOAT_EQ(steps[1], 0.5f);

  // The draped line, copied from "PLayer0.TMP" into layer 5: the tool
  // header of path kind 33, then the start, the plunge and one point per
  // grid step, each at numpy's bilinear depth plus the plunge depth.
  const std::vector<TRec> layer = ReadRecordsWithNumpy(home / "Layer5.TMP");
  ASSERT_GT(layer.size(), 14u) << transcript;
  EXPECT_EQ(layer[9].type, 155);
  EXPECT_EQ(layer[9].x, 33);
  EXPECT_EQ(layer[12].type, 11);
  const TContourCheck check =
      RunPythonScript(kDrapeScript, {"drape", (home / "RELAR0.TMR").string(), (home / "Layer5.TMP").string(), "0.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("points 21 "), std::string::npos) << check.out;
  // 10 mm along a 45 degree slope: 10 sqrt(2) of surface.
  const size_t at = check.out.find("length ");
  ASSERT_NE(at, std::string::npos) << check.out;
  EXPECT_NEAR(std::stod(check.out.substr(at + 7)), 10 * std::sqrt(2.0), 1e-3);
}

// The same menu's "Projektion" left with Esc in the tool values projects
// nothing, so nothing is offered for copying: the paths of an earlier
// projection still in "PLayer0.TMP" do not reach the drawing. The click
// that would choose layer 5 in the layer list meets the menu again (its
// "Relief laden", whose file dialog the Escs close).
TEST_F(ReliefProjectionRun, MainScreenMenuCopiesNothingWhenTheProjectionIsCancelled) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  // A path block as the projection writes it: the tool header, the path, its end.
  WriteFile(home / "PLayer0.TMP",
            Records({Rec(1, 77, 77), Rec(5, 88, 77), Rec(6, 1, 0), Rec(7, 1, 0), Rec(150, 1, 0.5f), Rec(151, 1, 0),
                     Rec(152, 0, 0), Rec(153, 0, 0), Rec(154, 0, 0), Rec(155, 33, 0, 1), Rec(156, 10, 0.5f, 5),
                     Rec(157, 0, 0), Rec(11, 77, 77), Rec(12, 77, 77, 3), Rec(12, 88, 77, 3), Rec(9, 0, 0)}));
  std::string s = StartScript() + "wait 10\n" + Click(415, 8) + Click(436, 69);
  s += Click(495, 127) + Pause(300) + Key("Esc") + Shot(home_, "cancelled.png") + Click(580, 158) + Pause(300);
  s += Key("Esc") + Key("Esc") + Key("Esc") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  for (int layer = 0; layer < 16; ++layer) {
    const fs::path file = home / ("Layer" + std::to_string(layer) + ".TMP");
    if (!fs::exists(file)) continue;
    for (const TRec& r : ReadRecordsWithNumpy(file))
      EXPECT_NE(r.x, 77) << "the earlier projection reached layer " << layer << "\n" << transcript;
  }
}

// The workplace: the relief module's surface chooser opens it, "Zurück"
// leaves the cylinder for side menu 31, "Drehachse" (9943) opens side menu
// 43. There the Z-zero dialog is looked at, "Abrollen" stretches the line
// of layer 0 along a line at angle 0 through (5, 5), "Projizieren" drapes
// it; back on menu 31 the result goes into layer 5 and "Exportieren"
// writes it as DIN/ISO dialect 0.
constexpr int kPage50 = 5, kChooserOnPage50 = 10, kLeaveOnPage50 = 13;
const std::string kCylinderLine = Click(955, 283);
constexpr int kBackOnPage34 = 13;
constexpr int kReliefLoopOnPage31 = 11, kPathsToLayerOnPage31 = 18, kExportOnPage31 = 19, kLeaveOnPage31 = 25;
// The export menu's line to all formats, its "DIN/ISO" entry, dialect row 0 and OK.
const std::string kAllFormats = Click(968, 467);
const std::string kDinIso = Click(920, 667);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);
constexpr int kZeroFlagOnPage43 = 7, kProjectOnPage43 = 9, kUnrollOnPage43 = 12, kBackOnPage43 = 21;

// From the start into the workplace of a new cylinder relief (side menu 31).
std::string IntoCylinderWorkplace() {
  return StartScript() + "wait 10\n" + reliefrun::kModuleRelief + reliefrun::SideItem(kPage50) +
         reliefrun::SideItem(kChooserOnPage50) + kCylinderLine + Pause(300) + reliefrun::SideItem(kBackOnPage34);
}
// Out of side menu 43 and the relief module.
std::string OutOfPage43() {
  return reliefrun::SideItem(kBackOnPage43) + reliefrun::SideItem(kLeaveOnPage31) + reliefrun::SideItem(kLeaveOnPage50);
}

TEST_F(ReliefProjectionRun, WorkplaceUnrollsTheLineDrapesItAndExportsIt) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  const float line[4] = {5, 5, 0, 0.1f};  // centre x, y, angle, step
  PutParamBytes(home, kProjectionParamsBlock, 2752, line, sizeof line);
  std::string s = IntoCylinderWorkplace() + reliefrun::SideItem(kReliefLoopOnPage31) + Shot(home_, "page43.png");
  s += reliefrun::SideItem(kZeroFlagOnPage43) + Shot(home_, "zeroflag.png") + Key("Esc");
  s += reliefrun::SideItem(kUnrollOnPage43) + Shot(home_, "unroll_menu.png") +
       Click(930, 76 + 17 * kUnrollOnPage43 + 37) + Pause(300);
  s += Shot(home_, "unroll_form.png") + Key("F1") + Shot(home_, "unrolled.png");
  // The tool values, then yes to the grid steps (0.25 is finer than 0.5).
  s += reliefrun::SideItem(kProjectOnPage43) + Key("F1") + Shot(home_, "step_question.png") + Key("Enter") +
       Shot(home_, "draped.png");
  s += reliefrun::SideItem(kBackOnPage43) + reliefrun::SideItem(kPathsToLayerOnPage31) + Click(580, 158);
  s += reliefrun::SideItem(kExportOnPage31) + kAllFormats + kDinIso + kDialectRow0 + kDialectOk;
  s += "text P0\n" + Pause(50) + Key("Enter") + Key("Esc") + Key("Esc");
  s += reliefrun::SideItem(kLeaveOnPage31) + reliefrun::SideItem(kLeaveOnPage50);
  std::string transcript;
  ASSERT_TRUE(reliefrun::RunToTheClose(home_, s, transcript));

  // Layer 0 unrolled along x only: from 5 to 5 + 10 / sqrt 2 on the slope.
  const std::vector<TRec> unrolled = ReadRecordsWithNumpy(home / "Layer0.TMP");
  ASSERT_GE(unrolled.size(), 2u) << transcript;
  EXPECT_EQ(unrolled.front().type, 11);
  EXPECT_FLOAT_EQ(unrolled.front().x, 5);
  EXPECT_NEAR(unrolled.back().x, 5 + 10 / std::sqrt(2.0), 1e-3);
  for (const TRec& r : unrolled) EXPECT_FLOAT_EQ(r.y, 5);

  // Draped (copied into layer 5): every depth numpy's, and the line 10 mm
  // long again over the surface, within the sampling step.
  const TContourCheck check =
      RunPythonScript(kDrapeScript, {"drape", (home / "RELAR0.TMR").string(), (home / "Layer5.TMP").string(), "0.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  const size_t at = check.out.find("length ");
  ASSERT_NE(at, std::string::npos) << check.out;
  EXPECT_NEAR(std::stod(check.out.substr(at + 7)), 10, 0.5);

  // The program: gcode-toolpath reads it; no rapid into the work, every cut
  // on the line at the slope's depth (Z negative downward).
  const fs::path program = millingrun::ExportedProgram(home, "P0");
  ASSERT_FALSE(program.empty()) << "no exported program\n" << transcript;
  const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
  ASSERT_EQ(read.exitCode, 0) << read.out;
  const std::vector<millingrun::TToolMove> cuts = CheckedFeeds(read, true);  // the plunge at the start left out
  for (const millingrun::TToolMove& m : cuts) {
    EXPECT_NEAR(m.y, 5, 1e-3);
    EXPECT_NEAR(-m.z, 20 - m.x + kPlunge, 2e-3) << "at x " << m.x;
  }
  EXPECT_GE(cuts.size(), 10u) << read.out;
}

// "Vekt.Position" on side menu 43, its popup at the clicked line: line 1
// with typed 20 10 puts the drawing's lower left corner there, line 2 moves
// it by typed 5 3, line 3 by typed 2 in x, and line 4 left with Esc moves
// nothing: the line (5 5 to 15 5) ends at 27 13 to 37 13. The prompt shows
// the two markers, which go with the prompt.
constexpr int kShiftOnPage43 = 11;
std::string ShiftLine(int k) { return Click(940, 76 + 17 * kShiftOnPage43 + 37 + 21 * (k - 1)) + Pause(300); }

TEST_F(ReliefProjectionRun, VectorPositionMovesTheDrawingByTypedValues) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  std::string s = IntoCylinderWorkplace() + reliefrun::SideItem(kReliefLoopOnPage31) + Shot(home_, "shift_before.png");
  s += reliefrun::SideItem(kShiftOnPage43) + ShiftLine(1) + Shot(home_, "shift_prompt.png") + Typed("20 10");
  s += reliefrun::SideItem(kShiftOnPage43) + ShiftLine(2) + Typed("5 3");
  s += reliefrun::SideItem(kShiftOnPage43) + ShiftLine(3) + Typed("2");
  s += reliefrun::SideItem(kShiftOnPage43) + ShiftLine(4) + Key("Esc") + Shot(home_, "shift_after.png");
  s += OutOfPage43();
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(transcript.find("msgbox|"), std::string::npos) << transcript;
  const std::vector<TRec> moved = ReadRecordsWithNumpy(home / "VekAR2.TMP");
  ASSERT_EQ(moved.size(), 2u) << transcript;
  EXPECT_NEAR(moved[0].x, 27, 1e-4);
  EXPECT_NEAR(moved[0].y, 13, 1e-4);
  EXPECT_NEAR(moved[1].x, 37, 1e-4);
  EXPECT_NEAR(moved[1].y, 13, 1e-4);
  // The markers of the prompt (the relief centre's flag in colour 14) are
  // gone after Esc: the drawing area as after the moves, not as during the prompt.
  const TPicture prompt = ReadPng(home / "shift_prompt.png");
  const TPicture after = ReadPng(home / "shift_after.png");
  ASSERT_EQ(prompt.width, 1024) << prompt.error;
  ASSERT_EQ(after.width, 1024) << after.error;
  int differing = 0;
  for (int y = 80; y < 760; ++y)
    for (int x = 40; x < 850; ++x) differing += prompt.At(x, y) != after.At(x, y);
  EXPECT_GT(differing, 0) << "the drawing moved and the markers went";
}

// "LG1 als Relief" on side menu 43 (line 4): the lines of an ".LG1" file,
// typed into the file dialog, become the relief over the new-relief form
// (steps 0.1), as from the relief module; numpy finds every point of the
// lines at its depth in the cells and the file named in the comment.
constexpr int kLg1LinesOnPage43 = 4;

TEST_F(ReliefProjectionRun, Lg1LinesOfTheWorkplaceBecomeTheRelief) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  const std::vector<TVectorRecord> lines = {{11, 0, 0, 0},   {12, 0, 0, 1},   {12, 20, 0, 2}, {12, 20, 10, 3},
                                            {11, 0, 10, 0},  {12, 0, 10, 1.5f}, {12, 8, 6, 2.5f}};
  std::ofstream(home / "L.LG1", std::ios::binary) << RecordFileBytes(lines);
  std::string s = IntoCylinderWorkplace() + reliefrun::SideItem(kReliefLoopOnPage31);
  s += reliefrun::SideItem(kLg1LinesOnPage43) + "text " + plat::DosPathOf((home / "L.LG1").string()) + "\n" +
       Pause(50) + Key("Enter") + Shot(home_, "lg1_form.png");
  for (int i = 0; i < 6; ++i) s += Key("Enter");
  s += Typed("0.1") + Typed("0.1") + Key("Enter") + Key("Enter") + Pause(500) + Shot(home_, "lg1_relief.png");
  s += OutOfPage43();
  std::string transcript;
  ASSERT_TRUE(reliefrun::RunToTheClose(home_, s, transcript));
  const TContourCheck check =
      RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_point_import.py").string(),
                      {"lines", (home / "L.LG1").string(), (home / "RELAR0.TMR").string(), "LG1-Zeilen: L.LG1"});
  EXPECT_EQ(check.exitCode, 0) << check.out << transcript;
}

// "Polyring" (the chooser's sixth line): the torus dialog writes the
// profile from block 5's torus values, "Projizieren" drapes the line; numpy
// computes every depth from the ball-offset profile the pass used.
constexpr int kTorusOnPage42 = 2, kPreviewOnPage42 = 7, kProjectOnPage42 = 8, kBackOnPage42 = 16;
const std::string kRingLine = Click(955, 385);

TEST_F(ReliefProjectionRun, RingFromTheTorusDialogDrapesTheLine) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  const float centre[2] = {5, 5};
  PutParamBytes(home, kProjectionParamsBlock, 2707, centre, sizeof centre);
  const float torus[4] = {6, 4, 2, float(2 * std::sqrt(16.0 - 4.0))};  // ring, profile radius, height, width
  PutParamBytes(home, kProjectionParamsBlock, 2736, torus, sizeof torus);
  std::string s = StartScript() + "wait 10\n" + reliefrun::kModuleRelief + reliefrun::SideItem(kPage50);
  s += reliefrun::SideItem(kChooserOnPage50) + kRingLine + Pause(300) + Shot(home_, "ring.png");
  s += reliefrun::SideItem(kTorusOnPage42) + Shot(home_, "torus.png") + Key("F1") + Shot(home_, "ring_sections.png");
  s += reliefrun::SideItem(kPreviewOnPage42) + Shot(home_, "ring_preview.png");
  s += reliefrun::SideItem(kProjectOnPage42) + Key("F1") + Shot(home_, "ring_draped.png");
  // The path layers are deleted when the program ends: a copy goes into layer 5.
  s += reliefrun::SideItem(kBackOnPage42) + reliefrun::SideItem(kPathsToLayerOnPage31) + Click(580, 158);
  std::string transcript;
  ASSERT_TRUE(reliefrun::RunToTheClose(home_, s, transcript));
  const std::vector<TRec> paths = ReadRecordsWithNumpy(home / "Layer5.TMP");
  ASSERT_GT(paths.size(), 14u) << transcript;
  EXPECT_EQ(paths[9].type, 155);
  EXPECT_EQ(paths[9].x, 32);
  const TContourCheck check = RunPythonScript(
      kDrapeScript, {"ring", (home / "VekAR11.TMP").string(), (home / "Layer5.TMP").string(), "5", "5", "0.5"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

// The inclined plane's page 33 (page 31 line 7): its line "P1 X:" starts
// the marker edit of the plane's first point, and the next click in the
// drawing puts the point there, whether the line was clicked at once or
// held down a while (the press that gave the command is no point, nor does
// its release end the edit). The point lies in block 5's inclined plane.
constexpr int kInclinedOnPage31 = 7, kPointOneOnPage33 = 0, kBackOnPage33 = 22;
constexpr int kPlanePointOne = 129 + 12;  // the plane's three depths first

TPointRecord InclinedPointOne(const fs::path& home) {
  TPointRecord p{};
  const std::string bytes = ReadParamBytes(home, kProjectionParamsBlock, kPlanePointOne, sizeof p);
  if (bytes.size() == sizeof p) std::memcpy(&p, bytes.data(), sizeof p);
  return p;
}

TEST_F(ReliefProjectionRun, PlanePointGoesToTheClickAfterItsLineHeldOrNot) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  const std::string toPage33 = IntoCylinderWorkplace() + reliefrun::SideItem(kInclinedOnPage31);
  const std::string leave = reliefrun::SideItem(kBackOnPage33) + reliefrun::SideItem(kLeaveOnPage31) +
                            reliefrun::SideItem(kLeaveOnPage50) + "close\n" + Pause(300);
  ASSERT_TRUE(RunHeadless(home_, toPage33 + leave).finished);
  const TPointRecord before = InclinedPointOne(home);
  const std::string line = std::to_string(920) + " " + std::to_string(76 + 17 * kPointOneOnPage33);
  const std::pair<const char*, std::string> starts[] = {
      {"clicked", reliefrun::SideItem(kPointOneOnPage33)},
      {"held", "move " + line + "\n" + Pause(20) + "press " + line + " left\n" + Pause(400) + "release " + line +
                   " left\n" + Pause(300)},
  };
  std::vector<TPointRecord> placed;
  for (const auto& [how, start] : starts) {
    PutParamBytes(home, kProjectionParamsBlock, kPlanePointOne, &before, sizeof before);
    const TRunResult run = RunHeadless(home_, toPage33 + start + Click(300, 400) + Pause(300) + leave);
    ASSERT_TRUE(run.finished) << how;
    placed.push_back(InclinedPointOne(home));
    EXPECT_GT(std::hypot(placed.back().x - before.x, placed.back().y - before.y), 1.0f) << how << ": moved";
  }
  EXPECT_NEAR(placed[1].x, placed[0].x, 1e-3) << "held as clicked";
  EXPECT_NEAR(placed[1].y, placed[0].y, 1e-3) << "held as clicked";
}

}  // namespace

}  // namespace relief_projection_run_test
