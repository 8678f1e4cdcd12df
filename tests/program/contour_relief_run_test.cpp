// The contour relief through the real menus, headless. A user draws a
// 40 x 30 rectangle on layer 0, enters the relief module with it selected,
// lays out a new relief (0.2 mm cells) on layer 1 and adds "Relief aus
// Kontur" on it with a profile from the editor (a straight fall from 5 mm to
// 0 over 5 mm), OK. numpy and shapely read the relief: the cells along the
// edges outside hold the profile by their row from the edge, nothing lies
// beyond 5 mm or inside (check_contour_relief.py); the operation's line,
// its copy and its chain in "Layer1.TMP" at z -1001 are there. A second
// start goes straight to "Neu berechnen" without the new-relief form and
// with the copy deleted: the relief layer kept from the first start is the
// list, and the relief is rebuilt byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace contour_relief_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kContourRelief = 0;  // page 48, line 0

std::vector<TVectorRecord> VectorRecords(const std::string& bytes) {
  return torvtest::RecordsOfFileBytes(bytes);
}

class ContourReliefRun : public ReliefSessionTest {
 protected:
  // The relief falls by 5 mm over 5 mm outside the edges of CHAIN.TMP.
  void ExpectFallOutsideTheChain() const {
    const std::string script =
        (fs::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / "check_contour_relief.py").string();
    const TContourCheck check = RunPythonScript(script, {"edges", (home_.Path() / "RELAR0.TMR").string(),
                                                         (home_.Path() / "CHAIN.TMP").string(), "5", "5", "outside"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
};

// The 40 x 30 rectangle on layer 0, a new relief on layer 1 and the contour
// relief on it (a fall of 5 mm over 5 mm), left on page 48.
std::string ContourReliefOnRectangle() {
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 10", "70 40") + Key("Esc");
  s += kSelectedIntoReliefModule;
  s += NewFineReliefThen(kPage48);
  s += SideItem(kContourRelief) + Click(ScreenX(50), ScreenY(40));  // the rectangle marked at its top
  s += Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk + Row(12);
  return s;
}

TEST_F(ContourReliefRun, NewOperationThroughTheMenusThenRecomputedAfterARestart) {
  std::string s = ContourReliefOnRectangle();
  s += "close\n" + Pause(300);
  TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");

  EXPECT_NE(Read("EIGENSCH.TMP").find("#000001\r\nKONTUR \"LINE0001.PLI\" 1 1 4 0\r\n"), std::string::npos)
      << Read("EIGENSCH.TMP");
  const std::string relief = Read("RELAR0.TMR");
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));
  const std::vector<TVectorRecord> list = VectorRecords(Read("Layer1.TMP"));
  ASSERT_GE(list.size(), 5u);
  EXPECT_EQ(list[0].type, 11);
  EXPECT_EQ(float(list[0].z), -1001.0f);
  WriteFirstChain(home_.Path(), list);
  ExpectFallOutsideTheChain();

  // A second start: no new relief; the list is layer 1's as it was left.
  fs::remove(home_.Path() / "RO000001.TMR");
  WriteFile(home_.Path() / "RELAR0.TMR", relief.substr(0, 128) + std::string(relief.size() - 128, '\0'));
  const size_t boxes = Read("transcript.txt").size();
  s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48) + SideItem(kRecompute);
  s += "close\n" + Pause(300);
  run = RunHeadlessIn(home_.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|", boxes), std::string::npos) << Read("transcript.txt");
  EXPECT_TRUE(Read("RELAR0.TMR") == relief) << "the relief recomputed byte for byte";
  EXPECT_TRUE(fs::exists(home_.Path() / "RO000001.TMR")) << "the copy rebuilt";
  KeepTrialShots(home_, "contour_relief_");
}

// "Konturen ändern": the operation picked at its top edge, "Punkt
// verschieben" from the editor's popup, the corner (70, 40) picked and moved
// to the typed 75 45, the right button ends the editor. The object keeps its
// number and line with the moved corner and nothing else changed, the copy
// is gone, and "Neu berechnen" lays the profile along the moved edges
// (check_contour_relief.py on the edited chain).
TEST_F(ContourReliefRun, ContoursEditedByHandMoveACornerOfTheOperation) {
  constexpr int kEditContours = 9;                   // page 48
  constexpr int kPopupX = 780, kMovePointRow = 440;  // the editor's popup at the pick's height
  std::string s = ContourReliefOnRectangle() + "wait 10\n";
  TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  const std::vector<TVectorRecord> before = VectorRecords(Read("Layer1.TMP"));
  const std::string properties = Read("EIGENSCH.TMP");
  ASSERT_TRUE(fs::exists(home_.Path() / "RO000001.TMR"));

  s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48);
  s += SideItem(kEditContours) + Click(ScreenX(50), ScreenY(40)) + Click(kPopupX, kMovePointRow) + Pause(200);
  s += Click(ScreenX(70), ScreenY(40)) + Pause(200) + Typed("75 45");
  s += Click(kPopupX, kMovePointRow, "right") + Pause(200) + Shot(home_, "edited.png");
  fs::remove(home_.Path() / "transcript.txt");
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::vector<TVectorRecord> after = VectorRecords(Read("Layer1.TMP"));
  ASSERT_EQ(before.size(), after.size());
  int moved = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(before[i].type, after[i].type);
    EXPECT_EQ(float(before[i].z), float(after[i].z)) << "the number and the heights kept";
    if (float(before[i].x) == 70.0f && float(before[i].y) == 40.0f) {
      ++moved;
      EXPECT_NEAR(75.0, double(after[i].x), 1e-4);
      EXPECT_NEAR(45.0, double(after[i].y), 1e-4);
    } else {
      EXPECT_EQ(float(before[i].x), float(after[i].x));
      EXPECT_EQ(float(before[i].y), float(after[i].y));
    }
  }
  EXPECT_GE(moved, 1);
  EXPECT_EQ(properties, Read("EIGENSCH.TMP")) << "the operation's line kept";
  EXPECT_FALSE(fs::exists(home_.Path() / "RO000001.TMR")) << "the copy of the old contours gone";
  EXPECT_FALSE(fs::exists(home_.Path() / "VekARK.TMP"));

  // The recompute from a cleared relief follows the moved corner.
  const std::string relief = Read("RELAR0.TMR");
  WriteFile(home_.Path() / "RELAR0.TMR", relief.substr(0, 128) + std::string(relief.size() - 128, '\0'));
  s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48) + SideItem(kRecompute);
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  WriteFirstChain(home_.Path(), after);
  ExpectFallOutsideTheChain();
  KeepTrialShots(home_, "contour_edit_");
}

// Two kinds of two issues on one relief: the contour relief on the
// rectangle and a sculpted line across its middle (30 25 to 70 25). The
// line's middle holds the sculpt's full height (the contour relief stamps
// outside), and "Neu berechnen" with both copies deleted rebuilds the
// mixed list byte for byte.
TEST_F(ContourReliefRun, AContourReliefAndASculptedLineRecomputedTogether) {
  constexpr int kSculpt = 14, kSculptOkY = 134 + 21 * 24;  // page 48; the sculpt dialog's OK row
  std::string s = StartScript() + "wait 10\n" + kDrawOnLayerZero;
  s += Drawn(kDrawRectangle, "30 10", "70 40") + Key("Esc");
  s += Drawn(kDrawLine, "30 25", "70 25") + Key("Esc");
  s += kSelectedIntoReliefModule;
  s += NewFineReliefThen(kPage48);
  s += SideItem(kContourRelief) + Click(ScreenX(50), ScreenY(40));
  s += Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk + Row(12);
  s += SideItem(kSculpt) + Click(ScreenX(50), ScreenY(25)) + Click(925, kSculptOkY);
  TRunResult run = RunHeadless(home_, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(Read("transcript.txt").find("msgbox|"), std::string::npos) << Read("transcript.txt");
  const std::string properties = Read("EIGENSCH.TMP");
  EXPECT_NE(properties.find("KONTUR "), std::string::npos) << properties;
  EXPECT_NE(properties.find("SCULPT "), std::string::npos) << properties;
  const std::string made = Read("RELAR0.TMR");
  ASSERT_GT(made.size(), sizeof(TReliefHeader));
  TReliefHeader h{};
  std::memcpy(&h, made.data(), sizeof h);
  ASSERT_GT(h.zUnit, 0);
  auto at = [&](double x, double y) {
    const long c = std::lround((x - h.originX) / h.stepX), r = std::lround((y - h.originY) / h.stepY);
    int16_t v = 0;
    std::memcpy(&v, made.data() + sizeof h + 2 * (size_t(h.rows - 1 - r) * h.cellsPerRow + size_t(c)), 2);
    return v;
  };
  EXPECT_NEAR(at(50, 25), 1 / h.zUnit, 0.05 / h.zUnit + 2) << "the sculpt's full height on the line";
  EXPECT_EQ(at(50, 35), 0) << "inside the rectangle, away from the line";
  EXPECT_GT(at(50, 41), 0) << "the contour relief outside the rectangle's top edge";

  for (const char* copy : {"RO000001.TMR", "RO000002.TMR"}) fs::remove(home_.Path() / copy);
  WriteFile(home_.Path() / "RELAR0.TMR", made.substr(0, 128) + std::string(made.size() - 128, '\0'));
  s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48) + SideItem(kRecompute);
  run = RunHeadlessIn(home_.Path(), s + "close\n" + Pause(300), "");
  ASSERT_TRUE(run.finished);
  EXPECT_TRUE(Read("RELAR0.TMR") == made) << "the mixed list recomputed byte for byte";
}

}  // namespace

}  // namespace contour_relief_run_test
