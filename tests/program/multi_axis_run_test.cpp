// Paths for machines that tilt the tool, in the real program, headless, on
// a relief that numpy writes (20 degrees along X, 20 x 10 mm at 0.5 mm) and
// a 10 mm line in layer 0: the projection workplace's "Mehrachsprojektion"
// (8729) drapes the line with a tilted tool; numpy checks every angle
// against the relief's slope and the entry along the tilted axis. The
// machine set-ups (8850) convert the result for three axes and for the
// standing mould's two hands, copied into layers and exported as DIN/ISO
// programs that gcode-toolpath reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/projection_params.h"
#include "paths/tool_table.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "milling_session.h"
#include "projection_session.h"
#include "relief_session.h"

namespace multi_axis_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;
using namespace projectionrun;

const std::string kCheckScript =
    (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_tilted_session.py").string();
constexpr float kPlunge = 0.5f, kBall = 1;
constexpr float kOffsetA = 0.05f, kOffsetB = 0.1f;
// The approach points lie 3 mm up the tool axis.
constexpr float kApproachRadius = 3;

// The program folder: shipped files, settings of a first start, the relief
// written by numpy, the line in layer 0, tool 0 and the multi-axis settings
// (offsets of the tilts, swivels within 90 degrees).
void PrepareFolder(const TempFolder& home) {
  const fs::path& dir = home.Path();
  CopyShippedFiles(dir);
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  const TContourCheck made = RunPythonScript(kCheckScript, {"write", (dir / "RELAR0.TMR").string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  WriteFile(dir / "Layer0.TMP", Records({Rec(11, 5, 5), Rec(10, 15, 5)}));
  PutLayer0Current(dir);
  TProjectionParams p;
  const std::string block = ReadParamBytes(dir, kProjectionParamsBlock, 0, sizeof p);
  ASSERT_EQ(block.size(), sizeof p);
  std::memcpy(&p, block.data(), sizeof p);
  p.ProjectionMode = 'H';
  p.StepX = p.StepY = 0.5f;
  p.AngleAOffset = kOffsetA;
  p.AngleBOffset = kOffsetB;
  p.SwivelUpper = p.SecondAxisUpper = float(M_PI / 2);
  p.SwivelLower = p.SecondAxisLower = float(-M_PI / 2);
  p.MultiAxisClearance = 10;
  p.ApproachToolRadius = kApproachRadius;
  p.AxisDistance = 40;
  PutParamBytes(dir, kProjectionParamsBlock, 0, &p, sizeof p);
  PutBallTool0(dir, kPlunge, kBall);
}

// Into the workplace: the relief module's surface chooser, the cylinder,
// "Zurück" to side menu 31.
constexpr int kPage50 = 5, kChooserOnPage50 = 10;
const std::string kCylinderLine = Click(955, 283);
constexpr int kBackOnPage34 = 13;
constexpr int kMultiAxisOnPage31 = 12, kPathsToLayerOnPage31 = 18, kMultiAxisSettingsOnPage31 = 20,
              kSetupsOnPage31 = 24;
// Rows of the layer chooser, 20 pixels apart from layer 0.
const std::string kLayer5InChooser = Click(580, 158), kLayer6InChooser = Click(580, 178);
// The quick export menu's two lines, the file note's OK, the DIN/ISO
// dialect row 0 and its OK.
const std::string kQuickDrawing = Click(965, 490);
const std::string kQuickDinIso = Click(960, 511);
const std::string kCloseFileNote = Click(378, 14) + Pause(300);
const std::string kDialectRow0 = Click(400, 104);
const std::string kDialectOk = Click(690, 312);
const std::string kIntoWorkplace = reliefrun::kModuleRelief + reliefrun::SideItem(kPage50) +
                                   reliefrun::SideItem(kChooserOnPage50) + kCylinderLine + Pause(300) +
                                   reliefrun::SideItem(kBackOnPage34);

// One pass of the set-ups menu: the kind's line (1 three axes, 3 and 4 the
// standing mould's left and right hand, whose dialog is confirmed), then
// "Ausgeben": the converted paths as drawing file drawing (its file note
// closed) and, when program is named, as DIN/ISO dialect 0; then the quick
// export menu is left.
std::string SetupPass(const TempFolder& home, int line, const std::string& drawing, const std::string& program,
                      const std::string& dialogKeys = Key("F1")) {
  std::string s = reliefrun::SideItem(kSetupsOnPage31);
  for (int i = 1; i < line; ++i) s += Key("Down");
  s += Key("Enter") + (line > 1 ? dialogKeys : "");
  s += Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Enter") + Pause(300);
  s += Shot(home, ("export_" + drawing + ".png").c_str());
  s += kQuickDrawing + Pause(300) + Typed(drawing) + Pause(50) + Key("Enter") + Pause(300) + kCloseFileNote;
  if (!program.empty())
    s += kQuickDinIso + Pause(300) + kDialectRow0 + kDialectOk + Typed(program) + Pause(50) + Key("Enter") +
         Pause(300);
  return s + Key("Esc") + Pause(300);
}

class MultiAxisRun : public ::testing::Test {
 protected:
  void TearDown() override { reliefrun::KeepTrialShots(home_, "multiaxis_", {"transcript.txt"}); }
  TempFolder home_;
};

TEST_F(MultiAxisRun, TiltedProjectionAndTheMachineSetups) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  std::string s = StartScript() + "wait 10\n" + kIntoWorkplace + Shot(home_, "page31.png");
  // The settings as they stand (limits of 45 degrees), the tool values.
  s += reliefrun::SideItem(kMultiAxisOnPage31) + Shot(home_, "settings.png") + Key("F1");
  s += Shot(home_, "values.png") + Key("F1") + Shot(home_, "tilted.png");
  s += reliefrun::SideItem(kPathsToLayerOnPage31) + kLayer5InChooser + Shot(home_, "copied.png");
  s += SetupPass(home_, 1, "D1", "");
  s += SetupPass(home_, 3, "D3", "P3");
  s += SetupPass(home_, 4, "D4", "P4");
  s += Shot(home_, "end.png") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;

  // The tilted path (copied from "PLayer0.TMP" into layer 5): an angle
  // record before every point, the angles of the slope with the offsets.
  const TContourCheck tilted =
      RunPythonScript(kCheckScript, {"tilted", (home / "Layer5.TMP").string(), (home / "RELAR0.TMR").string(),
                                     std::to_string(kOffsetA), std::to_string(kOffsetB),
                                     std::to_string(kApproachRadius), "0.5"});
  EXPECT_EQ(tilted.exitCode, 0) << tilted.out << transcript;
  // Three axes: the collected paths (as "Bahnen in Layer" collected them
  // into layer 5) without their angle records.
  const TContourCheck plain =
      RunPythonScript(kCheckScript, {"without", (home / "Layer5.TMP").string(), (home / "D1.SLD").string()});
  EXPECT_EQ(plain.exitCode, 0) << plain.out << transcript;
  // The standing mould's two hands.
  const TContourCheck sides =
      RunPythonScript(kCheckScript, {"sides", (home / "D3.SLD").string(), (home / "D4.SLD").string()});
  EXPECT_EQ(sides.exitCode, 0) << sides.out << transcript;
  EXPECT_NE(sides.out.find("points "), std::string::npos) << sides.out;
  // Both programs read by gcode-toolpath.
  for (const char* stem : {"P3", "P4"}) {
    const fs::path program = millingrun::ExportedProgram(home, stem);
    ASSERT_FALSE(program.empty()) << "no program " << stem << "\n" << transcript;
    const millingrun::TToolMoveRead read = millingrun::ReadProgramMoves(program);
    EXPECT_EQ(read.exitCode, 0) << read.out;
    EXPECT_GE(read.moves.size(), 10u) << stem << " " << read.out;
  }
  // Rapid moves 10 mm up collide with nothing: no warning.
  EXPECT_EQ(transcript.find("Leerbewegungen k"), std::string::npos) << transcript;

}

// The standing mould's left hand with the second tilt held at 0 (lower
// limit 0 in its dialog): the points keep their depths, and the retract
// at the line's end lies 0.95 mm above the relief's top. Rapid moves 0.5 mm
// up pass below it: the conversion warns. At 2 mm they pass above: no
// warning.
TEST_F(MultiAxisRun, RapidsBelowTheRetractAreWarnedOf) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  // Kind 3 with the second lower limit and the clearance typed, then
  // "Ausgeben" (the warning, when it comes, pictured and answered) and the
  // export menu left.
  auto standingLeft = [&](const char* clearance, const char* shot, bool warned) {
    std::string s = reliefrun::SideItem(kSetupsOnPage31) + Key("Down") + Key("Down") + Key("Enter");
    s += Key("Enter") + Key("Enter") + Key("Enter") + Typed("0") + Key("Enter") + Typed(clearance);
    s += Shot(home_, shot) + Key("Down") + Key("Down") + Key("Down") + Key("Down") + Key("Enter") + Pause(300);
    if (warned) s += Shot(home_, (std::string("warning_") + shot).c_str()) + "answer Enter\n" + Pause(300);
    return s + Shot(home_, (std::string("export_") + shot).c_str()) + Key("Esc") + Pause(300);
  };
  std::string s = StartScript() + "wait 10\n" + kIntoWorkplace;
  s += reliefrun::SideItem(kMultiAxisOnPage31) + Key("F1") + Key("F1") + Shot(home_, "tilted.png");
  s += standingLeft("0.5", "low.png", true) + standingLeft("2", "high.png", false);
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  const size_t warning = transcript.find("Leerbewegungen k");
  EXPECT_NE(warning, std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Leerbewegungen k", warning + 1), std::string::npos) << transcript;
  TProjectionParams p;
  const std::string block = ReadParamBytes(home, kProjectionParamsBlock, 0, sizeof p);
  ASSERT_EQ(block.size(), sizeof p);
  std::memcpy(&p, block.data(), sizeof p);
  EXPECT_EQ(p.SecondAxisLower, 0.0f);
  EXPECT_FLOAT_EQ(p.MultiAxisClearance, 2.0f);
}

// "Mehrachs-Parameter" (8730) alone sets the x distance of the second
// reference point; the next projection offers the tilt correction, whose
// angle edit takes a typed 120 as 90 degrees: the written path (copied to
// layer 6) is the uncorrected one (copied to layer 5 by a first run
// without the reference point) turned by 90 degrees about Y, as numpy
// turns it.
TEST_F(MultiAxisRun, TiltCorrectionTurnsByATypedAngleHeldToItsLimit) {
  PrepareFolder(home_);
  const fs::path& home = home_.Path();
  std::string s = StartScript() + "wait 10\n" + kIntoWorkplace;
  s += reliefrun::SideItem(kMultiAxisOnPage31) + Key("F1") + Key("F1");
  s += reliefrun::SideItem(kPathsToLayerOnPage31) + kLayer5InChooser;
  // The settings alone: eight fields, the switch, then the x distance.
  s += reliefrun::SideItem(kMultiAxisSettingsOnPage31);
  for (int i = 0; i < 9; ++i) s += Key("Enter");
  s += Typed("2") + Shot(home_, "reference.png") + Key("F1");
  s += reliefrun::SideItem(kMultiAxisOnPage31) + Key("F1") + Key("F1") + Shot(home_, "correction.png");
  // Line 1, 120 typed: the signal, the field shows 90, Enter takes it.
  s += Key("Enter") + "text 120\n" + Pause(50) + Key("Enter") + Shot(home_, "held.png") + Key("Enter");
  s += Shot(home_, "turned-preview.png") + Key("Down") + Key("Down") + Key("Enter") + Shot(home_, "turned.png");
  s += reliefrun::SideItem(kPathsToLayerOnPage31) + kLayer6InChooser + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  const TContourCheck turned = RunPythonScript(
      kCheckScript, {"turned", (home / "Layer5.TMP").string(), (home / "Layer6.TMP").string(), "90", "0"});
  EXPECT_EQ(turned.exitCode, 0) << turned.out << transcript;
  EXPECT_NE(turned.out.find("points "), std::string::npos) << turned.out;
}

}  // namespace

}  // namespace multi_axis_run_test
