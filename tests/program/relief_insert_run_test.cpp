// "Relief importieren" in the real program, headless: a 21 x 21 dome
// written with numpy is placed into a new flat relief through the file
// dialog and "Berechnen"; numpy finds the dome's heights above its lowest
// cell added in place and every other cell unchanged; the operation list
// holds the closed frame numbered as the operation, the property store its
// "RELIEF" line. "Objekt bearbeiten" (1730) then moves it by typed numbers
// and scales it to 200 % in X in the parameter form: the line follows.
// The outline with its level contours is drawn in XOR: shot while the
// choice list runs, and gone after it. A move left with Esc, or ended by a
// click on the side menu, keeps the position, and the placement is then
// computed in full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "relief/core/relief_open_save.h"
#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace relief_insert_run_test {

namespace {

using namespace reliefrun;
using torvtest::ParseRecords;
using torvtest::ReadFile;
using torvtest::RunHeadless;
using torvtest::RunPythonScript;
using torvtest::StartScript;
using torvtest::TContourCheck;
using torvtest::TFileRecord;
using torvtest::TPicture;
using torvtest::TRunResult;
using torvtest::ReadPng;

constexpr int kImportOnPage45 = 4;
constexpr int kMoveRow = 1, kParameterRow = 9, kOkRow = 17;

// After the placement, in the same run: 1730 on the frame's right edge,
// moved to 30 20 by typed numbers, 200 % in X in the parameter form (its
// fourth field), OK.
std::string EditLines() {
  std::string s = SideItem(kPage48) + SideItem(kEdit) + Click(ScreenX(20), ScreenY(10)) + Pause(300);
  s += Row(kMoveRow) + Typed("30 20");
  s += Row(kParameterRow) + Key("Down") + Key("Down") + Key("Down");
  for (int i = 0; i < 10; ++i) s += "key Backspace\n";
  s += "text 200\n" + Pause(50) + Key("F1") + Row(kOkRow) + Pause(300);
  return s + "close\n" + Pause(300);
}
const std::string kAfterPlacement = EditLines();

TEST(ReliefInsertRun, PlacedThroughTheMenusStoredAndEdited) {
  TempFolder home;
  fs::path dome;
  ASSERT_NO_FATAL_FAILURE(PrepareDomeHome(home, dome));

  const std::string typedName = "text " + plat::DosPathOf(dome.string()) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage45);
  s += SideItem(kImportOnPage45) + typedName + Shot(home, "choice.png") + Row(kOkRow) + Pause(300);
  s += Shot(home, "placed.png") + SideItem(kBackOnPage45) + Pause(300) + kAfterPlacement;
  TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("nicht verf"), std::string::npos) << transcript;

  TContourCheck check = RunPythonScript(InsertChecker(), {"placed", (home.Path() / "RELAR0.TMR").string(), dome.string(), "0", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out;

  // The outline with its level contours in XOR while the list runs: pixels
  // over the placed rectangle differ from the shot after it, and the work
  // copies are gone.
  const TPicture choice = ReadPng(home.Path() / "choice.png"), placed = ReadPng(home.Path() / "placed.png");
  ASSERT_EQ(choice.error, "");
  ASSERT_EQ(placed.error, "");
  int outlinePixels = 0;
  for (int y = ScreenY(20) - 2; y <= ScreenY(0) + 2; ++y)
    for (int x = ScreenX(0) - 2; x <= ScreenX(20) + 2; ++x) outlinePixels += choice.At(x, y) != placed.At(x, y);
  EXPECT_GT(outlinePixels, 400) << "three rectangles and the level contours";
  EXPECT_FALSE(fs::exists(home.Path() / "RELAR2.TMR"));

  // The frame as the edit left it: a closed rectangle of five records over
  // the dome's 20 x 20 mm at 30 20, twice as wide, its start numbered as
  // operation 1; the line with 3-decimal numbers.
  const std::vector<TFileRecord> list = ParseRecords(ReadFile(home.Path() / "Layer1.TMP"), 0, SIZE_MAX);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].z, -1001.0f);
  const float corners[5][2] = {{30, 20}, {70, 20}, {70, 40}, {30, 40}, {30, 20}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list[size_t(i)].type, i == 0 ? 11 : 10) << i;
    EXPECT_NEAR(list[size_t(i)].x, corners[i][0], 1e-4) << i;
    EXPECT_NEAR(list[size_t(i)].y, corners[i][1], 1e-4) << i;
    if (i > 0) {
      EXPECT_EQ(list[size_t(i)].z, 0.0f) << i;
    }
  }
  const std::string store = ReadFile(home.Path() / "EIGENSCH.TMP");
  EXPECT_EQ(store.rfind("#000001\r\n", 0), 0u) << store;
  const std::string line = InsertPropertyLine(store);
  EXPECT_EQ(line.rfind("RELIEF \"", 0), 0u) << store;
  EXPECT_NE(line.find("DOME.HRL\" 30.000 20.000 0.000 2.000 1.000 1.000 0.000 4.000"), std::string::npos)
      << line << "\n" << transcript;
  KeepTrialShots(home, "insert_");
}

// The move's point prompt left with Esc: the position stays at the
// origin, and "Berechnen" then places the dome in full (the Esc does not
// stop the computation or the view's redraw).
TEST(ReliefInsertRun, AMoveLeftWithEscThenPlacedInFull) {
  TempFolder home;
  fs::path dome;
  ASSERT_NO_FATAL_FAILURE(PrepareDomeHome(home, dome));
  torvtest::PutParamBytes(home.Path(), kReliefSettingsBlock, 6, std::string(1, '\x03'));  // the relief shaded
  const std::string typedName = "text " + plat::DosPathOf(dome.string()) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage45);
  // The shot waits for the prompt: an Esc during the outline's drawing would
  // ask whether to stop it.
  s += SideItem(kImportOnPage45) + typedName + Row(kMoveRow) + Shot(home, "move.png") + Key("Esc") + Pause(200);
  s += Row(kOkRow) + Pause(300) + Shot(home, "placed.png") + "close\n" + Pause(300);
  TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  TContourCheck check = RunPythonScript(InsertChecker(), {"placed", (home.Path() / "RELAR0.TMR").string(), dome.string(), "0", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out << ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(ReadFile(home.Path() / "EIGENSCH.TMP").find("RELIEF \""), std::string::npos);
  KeepTrialShots(home, "insert_esc_");
}

// A click on the side menu while the move waits for its point is no point:
// it ends the move as the right button does (the position stays), the
// placement's list comes back, and its OK places the dome in full at the
// origin.
TEST(ReliefInsertRun, AClickOnTheSideMenuDuringTheMoveKeepsThePosition) {
  TempFolder home;
  fs::path dome;
  ASSERT_NO_FATAL_FAILURE(PrepareDomeHome(home, dome));
  const std::string typedName =
      "text " + plat::DosPathOf(dome.string()) + "\n" + Pause(50) + "key Enter\n" + Pause(300);
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + NewReliefThen(kPage45);
  s += SideItem(kImportOnPage45) + typedName + Row(kMoveRow) + Pause(200) + SideItem(5);
  s += Row(kOkRow) + Pause(300) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const TContourCheck check =
      RunPythonScript(InsertChecker(), {"placed", (home.Path() / "RELAR0.TMR").string(), dome.string(), "0", "0"});
  EXPECT_EQ(check.exitCode, 0) << check.out << ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(ReadFile(home.Path() / "EIGENSCH.TMP").find("RELIEF \""), std::string::npos);
}

}  // namespace

}  // namespace relief_insert_run_test
