// The relief along guide curves and line equalising through the real
// menus, headless. A user
// draws a 40 x 30 rectangle (30 10 to 70 40) on layer 0, enters the relief
// module, lays out a new relief of 0.2 mm cells on layer 1 and chooses
// "Flächen" > "Polygon ausgleich." on the rectangle. One curve is entered
// across the middle by typed points (35 25 to 65 25, its inner control
// points left at the thirds), its four heights typed 5; the profile set to
// straight, the cell step to 1 and the smoothing to 0. Every inside cell
// is 5 a / (a + b) (a to the edge, b to the curve) within one Z unit
// (numpy, check_guide_curve.py). The operation is stored with its line,
// the curve behind the contours in the list; a second start with the
// relief copies deleted lays the relief out again and runs "Neu
// berechnen": the relief is byte for byte that of the first start.
// "Linienausgleich" on the same rectangle with a typed level line (35 25 to
// 65 25), height 2, parabolic transition and cell step 1: every inside cell
// is 2 (1 - (f / g)^2) within one Z unit (check_line_equalising.py), and
// the recompute gives the relief byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace surfaces_to_lines_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage48Bar = 3, kPage50Bar = 5, kGuideCurves = 7, kLineEqualising = 15, kRecomputeLine = 5;
constexpr int kAddRow = 1, kTypeRow = 5, kProfileRow = 6, kCellStepRow = 8, kSmoothingRow = 9, kOkRow = 18;
constexpr double kCurveY = 25, kCurveX[4] = {35, 45, 55, 65};

std::string DrawRectangle() {
  std::string s = kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 10", "70 40") + Key("Esc");
  return s + "key ctrl+a\n" + Pause(300);
}

// The new relief of 0.2 mm cells, then the bar page given.
std::vector<TVectorRecord> Records(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

std::string Bytes(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}

class SurfacesToLinesRun : public ReliefSessionTest {
 protected:
  // The relief as the finished run left it, its new relief flat as its
  // corner cell (far outside the rectangle) in BEFORE.TMR; the row step.
  float KeepFlatBefore(std::string& relief) const {
    relief = Read("RELAR0.TMR");
    EXPECT_GT(relief.size(), 130u);
    if (relief.size() <= 130) return 0;
    std::string flat = relief.substr(0, 128);
    for (size_t i = 128; i + 1 < relief.size(); i += 2) flat += relief.substr(128, 2);
    WriteFile(home_.Path() / "BEFORE.TMR", flat);
    float stepY = 0;
    std::memcpy(&stepY, relief.data() + 14, 4);
    return stepY;
  }
  // The copies deleted, the relief laid out again and recomputed: byte for byte.
  void ExpectRecomputedByteForByte(const std::string& relief) {
    for (const auto& entry : fs::directory_iterator(home_.Path()))
      if (entry.path().filename().string().rfind("RO0", 0) == 0) fs::remove(entry.path());
    ExpectLaidOutAgainAs(home_, relief, "0.2");
  }
  TContourCheck Check(const char* script, const std::vector<std::string>& args) const {
    return RunPythonScript((fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / script).string(), args);
  }
  std::string Host(const char* name) const { return (home_.Path() / name).string(); }
};

TEST_F(SurfacesToLinesRun, ATypedCurveWithTypedHeightsThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + DrawRectangle() + kModuleRelief + NewFineReliefThen(kPage50Bar);
  s += SideItem(kGuideCurves) + Click(ScreenX(50), ScreenY(40)) + Pause(200) + "shot guide_dialog.png\n";
  s += Row(kAddRow) + Typed("35 25") + Typed("65 25") + Key("Enter") + Key("Enter") + Pause(200);
  s += Row(kTypeRow);
  for (const double x : kCurveX) s += Click(ScreenX(x), ScreenY(kCurveY)) + Pause(200) + Typed("5");
  s += Key("Esc") + "shot guide_curve.png\n";
  s += Row(kProfileRow) + Row(kProfileRow);
  for (int i = 0; i < 3; ++i) s += Row(kCellStepRow);
  for (int i = 0; i < 5; ++i) s += Row(kSmoothingRow);
  s += Row(kOkRow) + "shot guide_done.png\nclose\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "guide_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nPOLYLA 0 1 0 1 0 2\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");

  // The list: the rectangle, the mark and the curve (a header, four points).
  const std::vector<TVectorRecord> list = Records(Read("Layer1.TMP"));
  size_t mark = 0;
  while (mark < list.size() && list[mark].z != -10001.0f) ++mark;
  ASSERT_LT(mark + 5, list.size() + 1) << "the curve's mark behind the contours";
  ASSERT_EQ(list.size(), mark + 5);
  std::vector<TVectorRecord> curve = {{11, list[mark].x, list[mark].y, 0}};
  for (int k = 0; k < 4; ++k) {
    const TVectorRecord& p = list[mark + 1 + size_t(k)];
    EXPECT_EQ(p.type, 12);
    EXPECT_NEAR(p.x, kCurveX[k], 1e-3) << k;
    EXPECT_NEAR(p.y, kCurveY, 1e-3) << k;
    EXPECT_EQ(p.z, 5.0f) << "the typed height of point " << k;
    curve.push_back(p);
  }
  WriteFile(home_.Path() / "CURVE.TMP", Bytes(curve));
  std::string relief;
  const float stepY = KeepFlatBefore(relief);
  const TContourCheck check =
      Check("check_guide_curve.py", {Host("RELAR0.TMR"), Host("BEFORE.TMR"), "30", "10", "70", "40",
                                     Host("CURVE.TMP"), "40", "0", "2", "0", std::to_string(0.1 * stepY)});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(relief);
}

TEST_F(SurfacesToLinesRun, ATypedLevelLineWithAParabolicTransitionThroughTheMenusThenRecomputedByteForByte) {
  constexpr int kLineRow = 1, kHeightRow = 2, kTransitionRow = 3, kLevelCellStepRow = 4, kLevelOkRow = 12;
  std::string s = StartScript() + "wait 10\n" + DrawRectangle() + kModuleRelief + NewFineReliefThen(kPage50Bar);
  s += SideItem(kLineEqualising) + Click(ScreenX(50), ScreenY(40)) + Pause(200);
  s += Row(kLineRow) + Typed("35 25") + Typed("65 25") + Pause(200);
  s += Row(kHeightRow) + Typed("2") + Row(kTransitionRow);
  for (int i = 0; i < 4; ++i) s += Row(kLevelCellStepRow);
  s += "shot level_dialog.png\n" + Row(kLevelOkRow) + "shot level_done.png\nclose\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "level_");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nLINIEA 4 35 25 65 25 2 1 1\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  std::string relief;
  const float stepY = KeepFlatBefore(relief);
  const TContourCheck check =
      Check("check_line_equalising.py", {Host("RELAR0.TMR"), Host("BEFORE.TMR"), "30", "10", "70", "40", "35",
                                         "25", "65", "25", "2", "1", std::to_string(0.1 * stepY)});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  ExpectRecomputedByteForByte(relief);
}

}  // namespace

}  // namespace surfaces_to_lines_run_test
