// Sculpting through the real menus, headless. A user draws a line from
// (30, 25) to (70, 25) on layer 0, enters the relief module with it
// selected, lays out a new relief (0.2 mm cells) on layer 1 and on page 48
// chooses "Modellieren" with the point tool as it comes (radius X 5, Y 3,
// height 1, linear, maximum): round(40.002 / 0.4) + 1 = 101 cones at the
// spacing of step X + step Y, so every cell of the line's row holds the
// full height within the cone's fall over the 0.2 mm to the next stamp,
// and nothing is raised beyond radius Y across the line or radius X past
// its ends. A later start with the copy deleted goes straight to "Neu
// berechnen": the relief is rebuilt byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "model/relief_header.h"
#include "relief_session.h"
#include "support/program_runner.h"

namespace sculpt_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kSculpt = 14;     // page 48
constexpr int kSculptOk = 25;   // the dialog's OK row
// The dialog stands at the top of the graphic area, not below a panel.
std::string SculptRow(int row) { return Click(925, 134 + 21 * (row - 1)); }

class SculptRun : public ReliefSessionTest {};

TEST_F(SculptRun, ALineSculptedThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawLine, "30 25", "70 25") + Key("Esc");
  s += kSelectedIntoReliefModule;
  s += NewFineReliefThen(kPage48);
  s += SideItem(kSculpt) + Click(ScreenX(50), ScreenY(25)) + SculptRow(kSculptOk);
  s += Shot(home_, "sculpt.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string properties = Read("EIGENSCH.TMP");
  EXPECT_NE(properties.find("#000001\r\nSCULPT 0 \"\" 1 0 5 3 1 0 0 1 1 0 0 0 1\r\n"), std::string::npos)
      << properties;
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::string made = Read("RELAR0.TMR");
  const TRelief r = ReliefOf(made);
  ASSERT_GT(r.zUnit, 0);
  ASSERT_NEAR(r.stepX, 0.2, 1e-4);
  const double full = 1 / r.zUnit;
  // Along the line: the next stamp at most 0.2 mm away, X counted 3/5 of it.
  for (double x = 30; x <= 70; x += 0.2)
    EXPECT_NEAR(r.At(x, 25), full, full * 0.2 * 3 / 5 / 3 + 2) << x;
  // Across it: 1 - d / 3 at d = 1.5; past radius Y and past radius X beyond the ends nothing.
  EXPECT_NEAR(r.At(50, 26.6), full * (1 - 1.6 / 3), full * 0.02 + 2);
  EXPECT_LE(r.At(50, 28.4), 0);
  EXPECT_LE(r.At(24.6, 25), 0);
  EXPECT_LE(r.At(75.4, 25), 0);

  // A later start: the copy deleted, the relief emptied, "Neu berechnen".
  ExpectRecomputedFromEmpty(home_, made);
  KeepTrialShots(home_, "sculpt_", {"RELAR0.TMR"});
}

}  // namespace

}  // namespace sculpt_run_test
