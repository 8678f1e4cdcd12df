// Hammer blows and an ellipse through the real menus, headless. A user
// draws a 60 x 30 rectangle (5 10 to 65 40) on layer 0, enters the relief
// module and lays out a new relief of 0.2 mm cells on layer 1. On page 49:
// "Hammerschlag" on the rectangle (radii 4, variations 0, seed 5, spacing
// 9, level 1), then "Ellipse" at the relief's centre with R1 = R2 = 10 and
// the shown height 2. numpy (check_hammer_ellipse.py) lays the blows on
// their exact grid, cut at the rectangle, and the dome sqrt(100 - d^2) - 8
// of radius 6 on top. Both are stored; with the copies deleted, "Neu
// berechnen" gives the relief byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace hammer_ellipse_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// "Zeichnen > Rechteck dx dy" from the menu bar's popup.
const std::string kRectangleDxDy = Click(115, 8) + Click(150, 27 + 17 * 22);
// Relief page 49: line 6 "Ellipse", 7 "Hammerschlag".
constexpr int kEllipse = 6, kHammer = 7;
// The hammer's popup stands 32 pixels below the top of the drawing area:
// radius x 1, radius y 2, variation x 3, variation y 4, seed 5, start 19.
// The ellipse's at 160: the shown height 2, OK 14.
inline std::string HammerRow(int row) { return Click(925, 134 + 21 * (row - 1)); }
constexpr int kEllipseHeight = 2, kEllipseOk = 14, kHammerStart = 19;

class HammerEllipseRun : public ReliefSessionTest {
 protected:
  std::string Host(const char* name) const { return (home_.Path() / name).string(); }
};

TEST_F(HammerEllipseRun, HammerAndEllipseThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kLayerZero + kRectangleDxDy + Typed("5 10") + Typed("60 30");
  s += Key("Esc") + Shot(home_, "1-drawn.png") + kSelectedIntoReliefModule + NewFineReliefThen(kPage49);
  // The hammer on the rectangle, marked on its left side.
  s += SideItem(kHammer) + Click(ScreenX(5), ScreenY(25));
  s += HammerRow(1) + SpinTyped("4") + HammerRow(2) + SpinTyped("4") + HammerRow(3) + SpinTyped("0");
  s += HammerRow(4) + SpinTyped("0") + HammerRow(5) + SpinTyped("5") + Shot(home_, "2-hammer-dialog.png");
  // The computations poll the input as they go: long pauses keep the next
  // clicks for the next command.
  s += HammerRow(kHammerStart) + Pause(3000);
  s += SideItem(kEllipse) + Row(kEllipseHeight) + SpinTyped("2") + Shot(home_, "3-ellipse-dialog.png");
  s += Row(kEllipseOk) + Pause(3000) + Shot(home_, "4-relief.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "hammer-", {"Layer1.TMP", "RELAR0.TMR", "EIGENSCH.TMP"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nHAMMER 1 0 0 4 4 0 0 5 9 9 4 5 0\r\n"), std::string::npos) << store;
  EXPECT_NE(store.find("#000002\r\nELLIPS -2.000 10.000 10.000 4.000\r\n"), std::string::npos) << store;
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) EXPECT_TRUE(fs::exists(home_.Path() / copy)) << copy;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 251 * 501);

  // The rectangle as the list keeps it, then the ellipse's centre.
  const std::string list = Read("Layer1.TMP");
  ASSERT_EQ(list.size(), 7 * sizeof(TVectorRecord));
  WriteFile(home_.Path() / "PLATE.TMP", list.substr(0, 5 * sizeof(TVectorRecord)));
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_hammer_ellipse.py").string();
  const TContourCheck check = RunPythonScript(script, {Host("RELAR0.TMR"), Host("PLATE.TMP")});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  // With their copies deleted the recompute after a new relief computes
  // both anew from their lines.
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) fs::remove(home_.Path() / copy);
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewFineReliefThen(kPage48) + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000002.TMR")) << "the copies made again";
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief computed anew byte for byte";
}

}  // namespace

}  // namespace hammer_ellipse_run_test
