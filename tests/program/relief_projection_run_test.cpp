// Drawings onto the relief in the real program, headless, on a relief that
// numpy writes (a 45 degree slope along X, 20 x 10 mm at 0.5 mm) and a
// 10 mm line in layer 0: the main screen's "Module" -> "Projektionen" ->
// "Projektion" drapes the line with tool 0 (ball 1 mm, plunge 0.5 mm) and
// copies the result into a layer; numpy checks every depth against its own
// bilinear reading of the relief plus the plunge depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
#include "tests/projection/numpy_records.h"
#include "milling_session.h"
#include "relief_session.h"

namespace relief_projection_run_test {

namespace {

using namespace torvtest;
using namespace torvtest::script;
using projectiontest::ReadRecordsWithNumpy;
using projectiontest::TRec;

const std::string kDrapeScript = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "relief_drape.py").string();
constexpr float kPlunge = 0.5f, kBall = 1;

void PutFloat(const fs::path& home, int16_t block, int at, float v) { PutParamBytes(home, block, at, &v, 4); }

// The program folder: shipped files, settings of a first start, the relief
// written by numpy, the line in layer 0 and tool 0.
void PrepareFolder(const TempFolder& home) {
  const fs::path& dir = home.Path();
  CopyShippedFiles(dir);
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
  const TContourCheck made = RunPythonScript(kDrapeScript, {"write", (dir / "RELAR0.TMR").string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  WriteFile(dir / "Layer0.TMP", Records({Rec(11, 5, 5), Rec(10, 15, 5)}));
  const int16_t layer0 = 0;
  PutParamBytes(dir, 3, 89, &layer0, 2);
  PutParamBytes(dir, kProjectionParamsBlock, 25, "H", 1);
  PutFloat(dir, kProjectionParamsBlock, 17, 0.25f);  // finer than the relief: adopted from the menu
  PutFloat(dir, kProjectionParamsBlock, 21, 0.25f);
  const int tool = 0;
  PutFloat(dir, kToolTableBlock, tool + 42, kPlunge);
  PutFloat(dir, kToolTableBlock, tool + 50, 0.5f);  // tip radius
  PutFloat(dir, kToolTableBlock, tool + 58, kBall);
  PutFloat(dir, kToolTableBlock, tool + 66, 0.6f);  // XY feed, m/min
  PutFloat(dir, kToolTableBlock, tool + 70, 0.3f);  // Z feed, m/min
  const int16_t station = 1;
  PutParamBytes(dir, kToolTableBlock, tool + 82, &station, 2);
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

}  // namespace

}  // namespace relief_projection_run_test
