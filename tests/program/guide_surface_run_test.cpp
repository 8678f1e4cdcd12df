// The guide-curve surface through the real menus, headless. A user draws
// two parallel lines 10 mm apart (30 20 to 70 20 and 30 30 to 70 30) on
// layer 0, enters the relief module, lays out a new relief of 0.2 mm cells
// on layer 1 and chooses "Leitkurve": the two lines are picked as guide 1
// and 2, the Z profile is skipped with the right button, the profile row
// opens the guide profile editor, whose OK writes LEITK0001.PLI with the
// values of block 45 (HL = HR = 0, HS = 5, angles 0). With variable height
// off the band is a ridge of 5 mm along the middle, with it on 5 x 10 / 6
// (numpy: tests/relief_operations/check_guide_surface.py). The operation
// is stored (guide 2 after its separator), its relief copy deleted, and a
// second start's "Neu berechnen" computes the relief again byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace guide_surface_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kGuideSurfaceLine = 2, kRecomputeLine = 5;  // page 48
constexpr int kProfileRow = 1, kVariableRow = 3, kOkRow = 13;

std::string DrawTwoLines() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawLine, "30 20", "70 20") + Key("Esc");
  s += Drawn(kDrawLine, "30 30", "70 30") + Key("Esc");
  return s + "key ctrl+a\n" + Pause(300);
}

std::vector<TVectorRecord> Records(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class GuideSurfaceRun : public ReliefSessionTest {
 protected:
  void RunGuideSurface(bool variable) {
    std::string s = StartScript() + "wait 10\n" + DrawTwoLines() + kModuleRelief + NewFineReliefThen(kPage48);
    s += SideItem(kGuideSurfaceLine) + Click(ScreenX(50), ScreenY(20)) + Pause(200) + Click(ScreenX(50), ScreenY(30)) +
         Pause(200) + Click(ScreenX(50), ScreenY(45), "right") + Pause(200);
    s += Row(kProfileRow) + Pause(200) + "shot guide_editor.png\n" + kEditorOk + Pause(200);
    if (!variable) s += Row(kVariableRow);
    s += "shot guide_dialog.png\n" + Row(kOkRow) + "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    KeepTrialShots(home_, variable ? "guide_variable_" : "guide_");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  }

  void ExpectRidge(const char* m) const {
    const std::string script =
        (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_guide_surface.py").string();
    const TContourCheck check =
        RunPythonScript(script, {(home_.Path() / "RELAR0.TMR").string(), "30", "70", "20", "30",
                                 (home_.Path() / "PROJECT" / "LEITK0001.PLI").string(), m, "none", "0", "0"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }

  void ExpectRecomputedByteForByte(const std::string& relief) {
    // Without its copy the operation is computed again from its object.
    std::error_code ec;
    fs::remove(home_.Path() / "RO000001.TMR", ec);
    ASSERT_NO_FATAL_FAILURE(ExpectLaidOutAgainAs(home_, relief, "0.2"));
    EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the recompute keeps its new copy";
  }
};

TEST_F(GuideSurfaceRun, ARidgeBetweenTwoLinesThroughTheMenusThenRecomputedByteForByte) {
  RunGuideSurface(false);
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nLEITKU 0.000 0.000 0.000 0.000 1.000 \"LEITK0001.PLI\"\r\n"),
            std::string::npos)
      << Read("EIGENSCH.TMP");
  // Guide 1 numbered, guide 2 led by its separator.
  const std::vector<TVectorRecord> list = Records(Read("Layer1.TMP"));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].type, 11);
  EXPECT_EQ(list[0].z, -1001.0f);
  EXPECT_EQ(list[2].type, 10);
  EXPECT_EQ(list[2].z, -10001.0f);
  EXPECT_EQ(list[2].y, 30.0f);
  const std::string relief = Read("RELAR0.TMR");
  ExpectRidge("1");
  ExpectRecomputedByteForByte(relief);
}

TEST_F(GuideSurfaceRun, WithVariableHeightTheRidgeGrowsWithTheWidth) {
  RunGuideSurface(true);
  EXPECT_NE(Read("EIGENSCH.TMP").find("LEITKU 0.000 0.000 0.000 1.000 1.000 \"LEITK0001.PLI\""), std::string::npos)
      << Read("EIGENSCH.TMP");
  const std::string relief = Read("RELAR0.TMR");
  ExpectRidge("1.6666667");
  ExpectRecomputedByteForByte(relief);
}

}  // namespace

}  // namespace guide_surface_run_test
