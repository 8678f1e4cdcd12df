// The contour fills through the real menus, headless. A user draws a
// 40 x 30 rectangle and a circle (centre 85 25, radius 10) on layer 0,
// enters the relief module with them selected and lays out a new relief
// (0.2 mm cells, 300 mm high) on layer 1. On page 50 "Profil in Kontur" goes on the
// rectangle with a rising profile from the editor, the nearest-distance
// method and every column computed (gap width 1); "Spiegelfläche" on the
// circle with P = 2 (both directions, apex 0, tilt 1). numpy reads the
// relief (check_contour_fills.py): every cell inside the rectangle holds
// the curve's height at its distance from the edge within one unit, the
// cells outside are as they were; the dome is 2 mm at the centre and
// mirror-symmetric about both axes within one unit. "Glätten" (page 48)
// goes over a second rectangle on the same place: linear weights, radius
// 1, level 2, copy; numpy's direct sum over the rectangle's cells (columns
// 150..350, rows 50..199) gives every cell, the others stay (the relief
// before it from a recompute with the smoothing inactive). Later starts
// with the copies deleted go straight to "Neu berechnen": the relief is
// rebuilt byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace contour_fills_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage50 = 5;              // the "Flächen" line of the relief bar
constexpr int kProfileInContour = 13;   // page 50
constexpr int kProfileContourOk = 18;   // the dialog's OK row
constexpr int kMirrorSurface = 14;      // page 50
constexpr int kMirrorOk = 17;
constexpr int kBackOnPage50 = 16;
constexpr int kSmoothing = 13;          // page 48
constexpr int kSmoothingOk = 13;
constexpr int16_t kNewReliefBlock = 58;  // its first float: the height of a new relief

std::string FindFile(const fs::path& home, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(home, ec))
    if (entry.path().filename() == name) return entry.path().string();
  return "";
}

class ContourFillsRun : public ReliefSessionTest {
 protected:
  void SetUp() override {
    ReliefSessionTest::SetUp();
    if (HasFatalFailure()) return;
    // A new relief 300 mm high: a Z unit of about 0.02 mm, so that one unit
    // is more than a circle drawn as a polygon leaves between its halves.
    const float height = 300;
    PutParamBytes(home_.Path(), kNewReliefBlock, 0, &height, sizeof height);
  }
  ::testing::AssertionResult Check(const std::vector<std::string>& args) const {
    const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_contour_fills.py").string();
    const TContourCheck run = RunPythonScript(script, args);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_contour_fills.py exit " << run.exitCode << ": " << run.out;
  }
};

TEST_F(ContourFillsRun, FillsThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 10", "70 40");
  s += Drawn(kDrawCircleCentre, "85 25", "10");
  s += Drawn(kDrawRectangle, "30 10", "70 40") + Key("Esc");  // the smoothing's
  s += kSelectedIntoReliefModule;
  s += NewFineReliefThen(kPage50);
  // "Profil in Kontur": the rectangle marked at its top; a straight rise
  // of 2 mm over 4 mm from the editor.
  s += SideItem(kProfileInContour) + Click(ScreenX(50), ScreenY(40));
  s += Row(1) + EditorField(297, "2") + EditorField(313, "0") + EditorField(329, "4") +
       EditorField(345, "26.565") + EditorField(361, "26.565") + kEditorOk;
  s += Row(3) + Row(3) + Row(3) + Row(3) + Row(kProfileContourOk);  // gap width 2 -> 1: every column computed
  // "Spiegelfläche" on the circle, marked at its top: P = 2, the rest as it comes.
  s += SideItem(kMirrorSurface) + Click(ScreenX(85), ScreenY(35)) + Row(1) + Typed("2") + Row(kMirrorOk);
  // "Glätten" on page 48 over the second rectangle: linear weights (cubic ->
  // step -> linear), radius 1, level 2, copy.
  s += SideItem(kBackOnPage50) + SideItem(kPage48) + SideItem(kSmoothing) + Click(ScreenX(50), ScreenY(40));
  s += Row(2) + Row(2) + Row(3) + Typed("1") + Row(1) + Typed("2") + Row(kSmoothingOk);
  s += Shot(home_, "fills.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nSPIEGF \"SPIE0001.PLI\" 4 1 0.000 0 1 1.000 1.000 0\r\n"),
            std::string::npos)
      << Read("EIGENSCH.TMP");
  EXPECT_NE(Read("EIGENSCH.TMP").find("#000002\r\nSURFA2 2 0 0 0 1 1 0 2 0 4\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  const std::string properties = Read("EIGENSCH.TMP");
  const std::string smoothing = "#000003\r\nRSSKAL 2 1 1 0 0 0 1\r\n";
  const size_t smoothingAt = properties.find(smoothing);
  ASSERT_NE(smoothingAt, std::string::npos) << properties;
  EXPECT_FALSE(fs::exists(home_.Path() / "RO000003.TMR")) << "the smoothing keeps no copy";
  const std::string curve = FindFile(home_.Path(), "SPIE0001.PLI");
  ASSERT_FALSE(curve.empty());
  const std::string relief = Read("RELAR0.TMR");
  const std::string file = (home_.Path() / "RELAR0.TMR").string();
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) ASSERT_TRUE(fs::exists(home_.Path() / copy)) << copy;
  WriteFile(home_.Path() / "SMOOTHED.TMR", relief);

  // Later starts: the copies deleted, the relief emptied, "Neu berechnen".
  const auto recompute = [&](const std::string& lines) {
    for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) fs::remove(home_.Path() / copy);
    WriteFile(home_.Path() / "EIGENSCH.TMP", lines);
    WriteFile(home_.Path() / "RELAR0.TMR", relief.substr(0, 128) + std::string(relief.size() - 128, '\0'));
    const size_t boxes = Read("transcript.txt").size();
    const std::string again = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48) + SideItem(kRecompute) +
                              "close\n" + Pause(300);
    const TRunResult rerun = RunHeadlessIn(home_.Path(), again, "");
    EXPECT_TRUE(rerun.finished);
    EXPECT_EQ(rerun.exitCode, 0);
    EXPECT_EQ(Read("transcript.txt").find("msgbox|", boxes), std::string::npos) << Read("transcript.txt");
  };
  // The smoothing inactive: the relief it smoothed, for numpy.
  std::string inactive = properties;
  inactive.replace(smoothingAt, smoothing.size(), "#000003\r\nRSSKAL 2 1 1 0 128 0 1\r\n");
  recompute(inactive);
  WriteFile(home_.Path() / "UNSMOOTHED.TMR", Read("RELAR0.TMR"));
  EXPECT_TRUE(Check({"profile", (home_.Path() / "UNSMOOTHED.TMR").string(), curve, "30", "10", "70", "40", "--",
                     "dome", file, "85", "25", "10", "2", "--", "smooth", (home_.Path() / "UNSMOOTHED.TMR").string(),
                     (home_.Path() / "SMOOTHED.TMR").string(), "150", "350", "50", "199", "1", "2"}));
  recompute(properties);
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief recomputed byte for byte";
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"})
    EXPECT_TRUE(fs::exists(home_.Path() / copy)) << copy << " rebuilt";
  KeepTrialShots(home_, "contour_fills_", {"RELAR0.TMR", "SPIE0001.PLI", "SPVERL.TMP"});
}

}  // namespace

}  // namespace contour_fills_run_test
