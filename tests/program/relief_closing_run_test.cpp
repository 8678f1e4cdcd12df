// Closing narrow hollows in a drawn area of the relief, in the real
// program, headless, on numpy's 10 mm plate of 0.25 mm cells with a groove
// 1 mm wide, a pit 4 mm wide (both 2 mm deep) and a V-groove along the
// rows: "Bereich schließen" (page 46) dragged over X 10..50, Y 10..30 fills
// the groove to the plate, keeps the pit's bottom, changes nothing outside
// the box and leaves the relief before in "RELAR0.BAK" (the undo brings it
// back). "Scheitellinie" leaves the relief byte for byte. The screens go to
// TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <string>

#include "relief_session.h"
#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace relief_closing_run_test {

namespace {

using namespace torvtest;
using namespace reliefrun;

constexpr int kPage46 = 1, kClosing = 20, kVertexLines = 21, kBackOnPage46 = 22;

// The screen point of X, Y (mm) in the relief view of the layout area.
std::string OnPoint(double x, double y) {
  return Click(int(40.5 + x * 8.0733), int(762.5 - y * 8.0733));
}

fs::path Checker() { return fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_closing.py"; }

class ReliefClosingRun : public ::testing::Test {
 protected:
  void TearDown() override { KeepTrialShots(home_, "closing_", {"RELAR0.TMR", "RELAR0.BAK", "VekAR1.TMP", "VekArZw.TMP", "transcript.txt"}); }
  void SetUp() override {
    CopyShippedFiles(home_.Path());
    ASSERT_EQ(RunHeadless(home_, StartScript()).exitCode, 0);
    const TContourCheck run = RunPythonScript(Checker().string(), {"fixture", Path("fixture.tmr")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    fixture_ = ReadFile(home_.Path() / "fixture.tmr");
    WriteFile(home_.Path() / "RELAR0.TMR", fixture_);
    PutLayoutArea100x50(home_.Path());
  }
  std::string Path(const char* name) const { return (home_.Path() / name).string(); }
  TempFolder home_;
  std::string fixture_;
};

TEST_F(ReliefClosingRun, TheGrooveIsFilledAndThePitKept) {
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46) + Shot(home_, "page46.png");
  s += SideItem(kClosing) + OnPoint(10, 30) + OnPoint(50, 10) + Pause(300) + Shot(home_, "closed.png");
  s += SideItem(kBackOnPage46) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  // Columns 40..200 and file rows 80..160 (row r at Y 50 - r / 4).
  const TContourCheck closed = RunPythonScript(
      Checker().string(), {"closing", Path("fixture.tmr"), Path("RELAR0.TMR"), "40", "80", "200", "160"});
  EXPECT_EQ(closed.exitCode, 0) << closed.out;
}

TEST_F(ReliefClosingRun, UndoBringsBackTheReliefBefore) {
  // The closing, then "Rückgängig" (page 45 line 7): the undo copy
  // "RELAR0.BAK" was the relief before the closing.
  constexpr int kPage45 = 0, kUndo = 6, kBackOnPage45 = 10;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46);
  s += SideItem(kClosing) + OnPoint(10, 30) + OnPoint(50, 10) + Pause(300);
  s += SideItem(kBackOnPage46) + SideItem(kPage45) + SideItem(kUndo) + Key("Enter") + Pause(300);
  s += SideItem(kBackOnPage45) + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Letzte Relief"), std::string::npos) << transcript;
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
}

TEST_F(ReliefClosingRun, TheVertexLinesLeaveTheReliefAsItWas) {
  // "Scheitellinie" (page 46) with the threshold 1 as offered (the spin
  // popup's OK): the relief file stays byte for byte and no backup is left
  // in its place. The lines themselves go to the parked store, which the
  // program's end clears; their place is checked by the unit test on the
  // same plate.
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage46);
  s += SideItem(kVertexLines) + Shot(home_, "threshold.png") + Click(983, 197) + Pause(300) + Shot(home_, "vertex.png");
  s += "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home_, s);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string transcript = ReadFile(home_.Path() / "transcript.txt");
  EXPECT_EQ(transcript.find("noch nicht verf"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
  EXPECT_EQ(ReadFile(home_.Path() / "Scan0.TMP").size(), 0u);
}

}  // namespace

}  // namespace relief_closing_run_test
