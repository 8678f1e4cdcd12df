// Closing narrow hollows in a drawn area of the relief, in the real
// program, headless, on numpy's 10 mm plate of 0.25 mm cells with a groove
// 1 mm wide, a pit 4 mm wide (both 2 mm deep) and a V-groove along the
// rows: "Bereich schließen" (page 46) dragged over X 10..50, Y 10..30 fills
// the groove to the plate, keeps the pit's bottom, changes nothing outside
// the box and leaves the relief before in "RELAR0.BAK" (the undo brings it
// back). "Scheitellinie" leaves the relief byte for byte. "Werkzeugsimulation"
// (page 47) with a 1 mm ball at 0 % stepover, clicked on the groove, draws
// its four panels and leaves no material on the plate. The screens go to
// TORV_TRIAL_SHOTS when it is set.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frame/defaults.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"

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

// The mouse over X 20.4, Y 25 of the relief view.
const std::string kMarkerAt = std::to_string(int(40.5 + 20.4 * 8.0733)) + " " + std::to_string(int(762.5 - 25 * 8.0733));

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
  s += SideItem(kBackOnPage46);
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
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
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  EXPECT_EQ(transcript.find("Nichts zu bearbeiten"), std::string::npos) << transcript;
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
  EXPECT_EQ(ReadFile(home_.Path() / "Scan0.TMP").size(), 0u);
}

TEST_F(ReliefClosingRun, TheToolWindowShowsWhatABallLeaves) {
  // Tool 0 a ball of 0.5 mm radius, block 25's roughing slot on it at 0 %.
  PutBallRoughing(home_.Path(), 0.5f, 0);
  constexpr int kPage47 = 2, kToolWindow = 17;
  std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + Shot(home_, "before.png");
  s += SideItem(kToolWindow) + Shot(home_, "simulation_form.png") + "key F1\n" + Pause(300);
  s += Shot(home_, "simulation_open.png") + "move " + kMarkerAt + "\n" + Pause(300) + Shot(home_, "marker.png");
  s += OnPoint(20.4, 25) + Pause(300) + Shot(home_, "simulation.png");
  s += "click 300 400 right\n" + Pause(300) + Shot(home_, "simulation_closed.png");
  std::string transcript;
  ASSERT_TRUE(RunToTheClose(home_, s, transcript));
  // The four panels (x 600..848 of the frame over the drawing area's right
  // part, one under another) hold more than one colour after the click,
  // none before it.
  const TPicture open = ReadPng(home_.Path() / "simulation_open.png");
  const TPicture shown = ReadPng(home_.Path() / "simulation.png");
  ASSERT_EQ(open.width, 1024) << open.error;
  ASSERT_EQ(shown.width, 1024) << shown.error;
  for (int y : {180, 345, 510, 675}) {
    std::set<uint32_t> before, after;
    for (int x = 610; x < 840; ++x) {
      before.insert(open.At(x, y));
      after.insert(shown.At(x, y));
    }
    EXPECT_EQ(before.size(), 1u) << "panel row " << y;
    EXPECT_GT(after.size(), 1u) << "panel row " << y;
  }
  // The remaining material below the pit: one colour over the plate, where
  // the ball reaches (0 mm), and another on the groove's floor (X 20..20.75,
  // panel columns 80..83), which a 1 mm ball cannot reach.
  const uint32_t plate = shown.At(620, 720);
  bool grooveLeft = false;
  for (int x = 610; x < 840; ++x) {
    if (x >= 676 && x <= 688) grooveLeft = grooveLeft || shown.At(x, 720) != plate;
    else EXPECT_EQ(shown.At(x, 720), plate) << "x " << x;
  }
  EXPECT_TRUE(grooveLeft);
  // The mouse over the relief shows the piece a click examines: 248 x 147
  // cells of 0.25 mm, the window held inside the relief, so from X 0 to 62
  // (screen x 40..541) at the left edge; nothing right of it. The marker
  // goes with the window: the view is as before it opened.
  const TPicture marker = ReadPng(home_.Path() / "marker.png");
  const TPicture before = ReadPng(home_.Path() / "before.png");
  const TPicture closed = ReadPng(home_.Path() / "simulation_closed.png");
  ASSERT_EQ(marker.width, 1024) << marker.error;
  ASSERT_EQ(before.width, 1024) << before.error;
  ASSERT_EQ(closed.width, 1024) << closed.error;
  const auto changedInColumn = [&](int x) {
    int n = 0;
    for (int y = 420; y < 600; ++y) n += marker.At(x, y) != open.At(x, y);
    return n;
  };
  int edge = 0;
  for (int x = 538; x <= 544; ++x) edge = std::max(edge, changedInColumn(x));
  EXPECT_GT(edge, 150) << "the marker's right edge";
  for (int x = 550; x < 590; ++x) EXPECT_EQ(changedInColumn(x), 0) << "x " << x;
  int left = 0;
  for (int y = 68; y < 765; ++y)
    for (int x = 38; x < 590; ++x) left += closed.At(x, y) != before.At(x, y);
  EXPECT_EQ(left, 0) << "pixels of the view changed after the window closed";
  // The relief itself is not touched.
  EXPECT_TRUE(ReadFile(home_.Path() / "RELAR0.TMR") == fixture_);
}

// The settings dialog: Down to the stepover field, 50 typed, F1 confirms:
// block 25 keeps tool 0 at 50 % and the window opens. Esc instead leaves
// the block as it was and opens no window.
TEST_F(ReliefClosingRun, TheSettingsDialogStoresWhatItConfirms) {
  const std::string block = PutBallRoughing(home_.Path(), 0.5f, 10);
  constexpr int kPage47 = 2, kToolWindow = 17;
  const struct {
    const char* keys;
    int16_t percent;
    bool opened;
  } cases[] = {{"key Down\nwait 1\ntext 50\nkey F1\n", 50, true}, {"key Esc\n", 10, false}};
  for (const auto& c : cases) {
    PutParamBytes(home_.Path(), kLayerMillingBlock, 0, block);
    std::string s = StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage47) + SideItem(kToolWindow);
    s += std::string(c.keys) + Pause(300) + Shot(home_, "after_dialog.png") + "click 300 400 right\n" + Pause(300);
    s += "close\n" + Pause(300);
    const TRunResult run = RunHeadless(home_, s);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    TLayerMillingBlock b;
    std::memcpy(&b, ReadParamBytes(home_.Path(), kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
    EXPECT_EQ(b.slots[kRoughingSlot].tool, 0) << c.keys;
    EXPECT_EQ(b.slots[kRoughingSlot].stepPercent, c.percent) << c.keys;
    // The window's frame stands over the drawing area's right part: its
    // panels are white.
    const TPicture shot = ReadPng(home_.Path() / "after_dialog.png");
    ASSERT_EQ(shot.width, 1024) << shot.error;
    EXPECT_EQ(shot.At(700, 180) == shot.At(800, 675) && (shot.At(700, 180) & 0xFFFFFF) == 0xFFFFFF, c.opened)
        << c.keys;
  }
}

}  // namespace

}  // namespace relief_closing_run_test
