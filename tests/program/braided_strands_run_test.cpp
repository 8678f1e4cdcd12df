// The braided strands through the real menus, headless. A user draws a
// closed figure-eight polyline ((5 8) (25 28) (25 8) (5 28) back to the
// start) and a 60 mm line (30 46 to 90 46) on layer 0, enters the relief
// module and lays out a new relief of 0.2 mm cells on layer 1. On page 49:
// "Flechtwerk" on the figure-eight with a profile from the editor (a fall
// from 5 mm to 0 over 5 mm), order 2 (over, then alternating), height
// factor 1.2, inner width 16, no run-outs; "Strang" on the line (heights 1,
// 2, 1, inner width 5); from the texture menu "Spirale und Kreise" (radius
// 10 to 0, step 1, 2 degrees, heights 0.1 to 4, circles "K") round the
// relief's centre. numpy (check_braided_strands.py) finds the plain sweep
// outside the crossing zone and on its flat top the strand found first
// raised and the other lowered by the lift; the strand's middle stretch
// (27.5 to 32.5 mm) raised by h0; the profile's centre height plus the
// path's height at the spiral's points. Each is stored; with the copies
// deleted, "Neu berechnen" gives the relief byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace braided_strands_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

// "Zeichnen" lines 1 (polyline) and 2 (line). Relief page 49: line 0
// "Texturen", 1 "Flechtwerk", 5 "Strang"; the texture popup's row 10 the
// spiral.
constexpr int kPolyline = 1;
constexpr int kBraid = 1, kStrand = 5, kSpiralTexture = 10;
// The dialogs' rows: the braid's order 4, height factor 5, inner width 7,
// run-out ends 9, OK 20; the strand's OK 17; the spiral's circles 4, OK 13.
constexpr int kBraidOrder = 4, kBraidFactor = 5, kBraidInner = 7, kBraidEnds = 9, kBraidOk = 20;
constexpr int kStrandOk = 17, kSpiralCircles = 4, kSpiralOk = 13;
const std::string kEditorFall = Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
constexpr double kEight[5][2] = {{5, 8}, {25, 28}, {25, 8}, {5, 28}, {5, 8}};


std::vector<TVectorRecord> VectorRecords(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class BraidedStrandsRun : public ReliefSessionTest {
 protected:
  std::string Host(const char* name) const { return (home_.Path() / name).string(); }
};

TEST_F(BraidedStrandsRun, BraidStrandAndSpiralThroughTheMenusThenRecomputedByteForByte) {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += SideItem(kPolyline);
  for (const auto& p : kEight) s += Click(ScreenX(p[0]), ScreenY(p[1]));
  s += Click(ScreenX(90), ScreenY(30), "right");
  s += Drawn(kDrawLine, "30 46", "90 46") + Key("Esc") + Shot(home_, "1-drawn.png");
  s += kSelectedIntoReliefModule + NewFineReliefThen(kPage49);
  // The braid on the figure-eight, marked on its right side.
  s += SideItem(kBraid) + Click(ScreenX(25), ScreenY(18)) + kEditorFall + Row(kBraidOrder);
  s += Row(kBraidFactor) + SpinTyped("1.2") + Row(kBraidInner) + SpinTyped("16") + Row(kBraidEnds);
  // The computations poll the input as they go: long pauses keep the next
  // clicks for the next command.
  s += Shot(home_, "2-braid-dialog.png") + Row(kBraidOk) + Pause(3000);
  // The strand on the line.
  s += SideItem(kStrand) + Click(ScreenX(60), ScreenY(46)) + kEditorFall + Shot(home_, "3-strand-dialog.png");
  s += Row(kStrandOk) + Pause(3000);
  // The spiral from the texture menu: circles N -> J -> E -> K.
  s += SideItem(kTextures) + TextureRow(kSpiralTexture) + kEditorFall;
  s += Row(kSpiralCircles) + Row(kSpiralCircles) + Row(kSpiralCircles) + Shot(home_, "4-spiral-dialog.png");
  s += Row(kSpiralOk) + Pause(3000) + Shot(home_, "5-relief.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  KeepTrialShots(home_, "braid-", {"Layer1.TMP", "RELAR0.TMR", "EIGENSCH.TMP"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string store = Read("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000001\r\nRWEAVE \"LINE0001.PLI\" 2 5 2 0 0 1.2 20 16 15 5 0 0 1\r\n"), std::string::npos)
      << store;
  EXPECT_NE(store.find("#000002\r\nRWEAS1 \"LINE0002.PLI\" 5 0.5 1 0.5 2 0.5 1 0 1\r\n"), std::string::npos) << store;
  EXPECT_NE(store.find("#000003\r\nRSCHNE \"LINE0003.PLI\" 50 25 10 0 1 0 2 0.1 4 K 0 1\r\n"), std::string::npos)
      << store;
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"})
    EXPECT_TRUE(fs::exists(home_.Path() / copy)) << copy;
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_EQ(relief.size(), 128u + 2 * 251 * 501);

  // The figure-eight and the line as the list keeps them.
  const std::vector<TVectorRecord> list = VectorRecords(Read("Layer1.TMP"));
  ASSERT_GE(list.size(), 9u);
  std::vector<std::string> args = {Host("RELAR0.TMR")};
  size_t k = 0;
  std::string eight, line;
  for (; k < list.size() && (k == 0 || list[k].type != 11); ++k)
    eight += std::to_string(list[k].x) + "," + std::to_string(list[k].y) + ";";
  ASSERT_EQ(k, 5u) << "the figure-eight's five points";
  for (size_t i = 0; i < 5; ++i)
    EXPECT_LT(std::hypot(double(list[i].x) - kEight[i][0], double(list[i].y) - kEight[i][1]), 1.0);
  ASSERT_GE(list.size(), k + 2);
  line = std::to_string(list[k].x) + "," + std::to_string(list[k].y) + ";" + std::to_string(list[k + 1].x) + "," +
         std::to_string(list[k + 1].y);
  const std::string script =
      (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_braided_strands.py").string();
  const TContourCheck check = RunPythonScript(script, {Host("RELAR0.TMR"), eight, line, "50", "25"});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  // With their copies deleted the recompute after a new relief computes
  // the three anew from their lines.
  for (const char* copy : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"}) fs::remove(home_.Path() / copy);
  s = StartScript() + "wait 10\n" + kLayerZero + kModuleRelief + NewFineReliefThen(kPage48) + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000003.TMR")) << "the copies made again";
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief computed anew byte for byte";
}

}  // namespace

}  // namespace braided_strands_run_test
